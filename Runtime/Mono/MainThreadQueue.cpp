// The main thread's queue of work posted by other threads.

#include "Runtime/Mono/MainThreadQueue.h"

void MainThreadQueue::SetMainThread()
{
    Mutex::AutoLock lock(m_Mutex);
    m_MainThread = pthread_self();
    m_HasMainThread = true;
}

bool MainThreadQueue::IsMainThread() const
{
    return m_HasMainThread && pthread_equal(m_MainThread, pthread_self()) != 0;
}

void MainThreadQueue::Post(Work* work, void* data)
{
    if (work == nullptr)
        return;
    if (IsMainThread())
    {
        work(data);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_Pending.emplace_back(work, data);
}

int MainThreadQueue::RunPending()
{
    if (!IsMainThread())
        return 0;
    int count = 0;
    for (;;)
    {
        // The work runs outside the lock: it may post again or take a while.
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_Pending.empty())
                return count;
            m_Running.swap(m_Pending);
        }
        for (auto const& entry : m_Running)
            entry.first(entry.second);
        count += static_cast<int>(m_Running.size());
        m_Running.clear();
    }
}

size_t MainThreadQueue::GetPendingCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Pending.size();
}

MainThreadQueue& GetMainThreadQueue()
{
    static MainThreadQueue queue;
    return queue;
}

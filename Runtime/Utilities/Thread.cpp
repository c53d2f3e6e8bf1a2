#include "Runtime/Utilities/Thread.h"

#include "Runtime/Utilities/ThreadForTests.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
std::atomic<Thread::CreateFunction> gCreateThread{nullptr};
}

Thread::Thread()
    : m_Thread(), m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false), m_QuitRequested(false), m_Joinable(false)
{
}

Thread::~Thread()
{
    if (m_Running)
        printf_console("***Thread was not cleaned up!***\n");
    // A thread that was never joined releases its resources when it ends.
    if (m_Joinable)
        pthread_detach(m_Thread);
}

bool Thread::Run(EntryFunction entry, void* userData)
{
    if (m_Joinable)
    {
        // The previous thread of this object is still unjoined: wait for it before reusing the fields.
        WaitForExit();
    }
    m_UserData = userData;
    m_EntryPoint = entry;
    m_Running = true;
    m_QuitRequested = false;
    CreateFunction create = gCreateThread.load();
    if (create == nullptr)
        create = pthread_create;
    if (create(&m_Thread, nullptr, RunThreadWrapper, this) != 0)
    {
        m_Running = false;
        return false;
    }
    m_Joinable = true;
    return true;
}

void* Thread::RunThreadWrapper(void* thread)
{
    Thread* self = static_cast<Thread*>(thread);
    void* result = self->m_EntryPoint(self->m_UserData);
    self->m_Running = false;
    return result;
}

void Thread::WaitForExit()
{
    // A thread that already ended is still joined, so that its resources are released.
    if (!m_Running && !m_Joinable)
        return;
    m_QuitRequested = true;
    if (m_Joinable)
    {
        m_Joinable = false;
        if (pthread_join(m_Thread, nullptr) != 0)
            DebugStringToFile("Error joining threads", 0, "Runtime/Utilities/Thread", 160, kModeError);
    }
    if (m_Running)
        DebugStringToFile("Thread shouldn't be running anymore", 0, "Runtime/Utilities/Thread", 163, kModeError);
    m_Running = false;
}

void Thread::Cancel()
{
    if (!m_Running)
        return;
    pthread_cancel(m_Thread);
    m_Running = false;
    // Nobody joins a cancelled thread: it releases its resources when it ends.
    if (m_Joinable)
    {
        pthread_detach(m_Thread);
        m_Joinable = false;
    }
}

timespec Thread::SleepInterval(double seconds)
{
    timespec interval = {0, 0};
    if (!(seconds > 0.0))
        return interval;
    double const kLongest = 1e9; // about 31 years
    if (seconds >= kLongest)
    {
        interval.tv_sec = static_cast<time_t>(kLongest);
        return interval;
    }
    long long whole = static_cast<int>(std::floor(static_cast<float>(seconds)));
    long long micro = static_cast<int>((seconds - static_cast<double>(whole)) * 1000000.0);
    // The float rounding of large values can move the whole seconds past the value or short of it.
    if (micro < 0 || micro >= 1000000)
    {
        long long carry = micro >= 0 ? micro / 1000000 : -((999999 - micro) / 1000000);
        whole += carry;
        micro -= carry * 1000000;
    }
    if (whole < 0)
        return interval;
    interval.tv_sec = static_cast<time_t>(whole);
    interval.tv_nsec = static_cast<long>(micro * 1000);
    return interval;
}

void Thread::Sleep(double seconds)
{
    timespec interval = SleepInterval(seconds);
    nanosleep(&interval, nullptr);
}

void SetThreadCreateFunctionForTests(Thread::CreateFunction create)
{
    gCreateThread.store(create);
}

#pragma once

// Work that other threads hand to the main thread: the managed runtime's finalizer thread must not
// touch engine state, so a finalizer's native clean-up (a handle's release, a record's deletion) is
// posted here and runs when the main thread drains the queue once per frame.

#include "Runtime/Utilities/Mutex.h"

#include <pthread.h>
#include <utility>
#include <vector>

class MainThreadQueue
{
public:
    typedef void Work(void* data);

    // The calling thread becomes the main thread (the script host's start-up thread).
    void SetMainThread();
    bool IsMainThread() const;
    // On the main thread the work runs at once; from any other thread it waits for RunPending.
    void Post(Work* work, void* data);
    // Main thread: runs the queued work in posting order, also work posted meanwhile; the count run.
    int RunPending();
    size_t GetPendingCount();

private:
    Mutex m_Mutex;
    pthread_t m_MainThread = pthread_t();
    bool m_HasMainThread = false;
    std::vector<std::pair<Work*, void*>> m_Pending;
    std::vector<std::pair<Work*, void*>> m_Running;
};

MainThreadQueue& GetMainThreadQueue();

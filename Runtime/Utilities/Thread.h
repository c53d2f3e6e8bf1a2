#pragma once

// A joinable thread that runs one function with one argument and tracks whether it is still running.
// Run, WaitForExit and Cancel are called by the owner on one thread; the object must outlive its thread.

#include <pthread.h>
#include <time.h>

#include <atomic>

class Thread
{
public:
    typedef void* (*EntryFunction)(void*);
    typedef int (*CreateFunction)(pthread_t*, pthread_attr_t const*, void* (*)(void*), void*);

    Thread();
    // Prints "***Thread was not cleaned up!***" when the thread is still running; never waits.
    ~Thread();
    Thread(Thread const&) = delete;
    Thread& operator=(Thread const&) = delete;

    // Starts entry(userData) on a new thread. False, with running left false, when no thread could
    // be created.
    bool Run(EntryFunction entry, void* userData);
    // Joins the thread (requesting it to quit first); logs when the join fails.
    void WaitForExit();
    // Cancels a running thread without joining it.
    void Cancel();

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitRequested() const { return m_QuitRequested.load(); }

    // Suspends the calling thread; an interrupted sleep is not resumed.
    static void Sleep(double seconds);
    // The interval Sleep asks for: whole seconds and the rest in nanoseconds (microsecond steps).
    static timespec SleepInterval(double seconds);

private:
    static void* RunThreadWrapper(void* thread);

    pthread_t m_Thread;
    void* m_UserData;
    EntryFunction m_EntryPoint;

public:
    // True from Run until the entry function returns or the thread is cancelled or joined. Owners
    // may read it (and a worker may clear it) directly.
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;

private:
    bool m_Joinable; // a created thread not yet joined or detached
};

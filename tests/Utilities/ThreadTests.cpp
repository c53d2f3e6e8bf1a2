/*
 * Drives the recursive mutex and the thread wrapper through their states: idle, running, returned,
 * joined, cancelled and failed to start. Entry functions and tests signal each other through
 * atomics instead of relying on timing. Some tests replace the function that creates threads; that
 * setting is global, so they pass null again right after Run.
 */
#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Thread.h"
#include "Runtime/Utilities/ThreadForTests.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <thread>

namespace
{
TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // The owner's TryLock succeeds and adds a third level, so three unlocks are needed before
    // another thread can get in.
    EXPECT_TRUE(mutex.TryLock());
    bool otherGotIt = true;
    // Joining at once makes the plain bool readable here without a lock.
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt); // still held once
    mutex.Unlock();
    std::thread([&] {
        otherGotIt = mutex.TryLock();
        // The thread that took the lock has to give it back; left locked by a finished thread, the
        // mutex would block the counting below.
        if (otherGotIt)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);

    // Counting under the lock from two threads loses no increment.
    int counter = 0;
    auto add = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            Mutex::AutoLock lock(mutex);
            // The second lock nests in the first, and both are released at the end of the
            // iteration.
            Mutex::AutoLock again(mutex);
            ++counter;
        }
    };
    std::thread t1(add), t2(add);
    t1.join();
    t2.join();
    EXPECT_EQ(40000, counter);
}

std::atomic<bool> gRelease{false};

// Keeps its thread alive until the test sets gRelease, so IsRunning can be seen as true without a
// race.
void* WaitForRelease(void* argument)
{
    while (!gRelease)
        std::this_thread::yield();
    return argument;
}

void* Increment(void* argument)
{
    ++*static_cast<std::atomic<int>*>(argument);
    return nullptr;
}

TEST(Thread, RunAndWaitForExit)
{
    Thread idle;
    EXPECT_FALSE(idle.IsRunning());
    LogRecorder recorder;
    idle.WaitForExit(); // never run: returns at once
    idle.Cancel();      // not running: nothing
    EXPECT_FALSE(idle.IsQuitRequested());

    gRelease = false;
    Thread thread;
    int value = 5;
    ASSERT_TRUE(thread.Run(WaitForRelease, &value));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitRequested());
    gRelease = true;
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    // Waiting for a started thread also sets the quit request, unlike the wait on the idle thread
    // above.
    EXPECT_TRUE(thread.IsQuitRequested());

    // After the function has returned on its own, the thread is still joined without a message.
    std::atomic<int> count{0};
    ASSERT_TRUE(thread.Run(Increment, &count));
    // IsRunning turns false once the function has returned, yet the thread must still be joined by
    // the wait that follows.
    while (thread.IsRunning())
        std::this_thread::yield();
    thread.WaitForExit();
    EXPECT_EQ(1, count);
    EXPECT_FALSE(thread.IsRunning());

    // Running again without waiting first joins the previous thread.
    ASSERT_TRUE(thread.Run(Increment, &count));
    ASSERT_TRUE(thread.Run(Increment, &count));
    thread.WaitForExit();
    // One increment from the earlier run and two from these; the second Run joined the first, so
    // none is lost.
    EXPECT_EQ(3, count);
    EXPECT_TRUE(recorder.Messages().empty());
}

// Returns its error code directly, as pthread_create does, and leaves the handle unset.
int FailingCreate(pthread_t*, pthread_attr_t const*, void* (*)(void*), void*)
{
    return EAGAIN;
}

TEST(Thread, FailedCreationIsReported)
{
    SetThreadCreateFunctionForTests(FailingCreate);
    Thread thread;
    std::atomic<int> count{0};
    bool started = thread.Run(Increment, &count);
    SetThreadCreateFunctionForTests(nullptr);
    EXPECT_FALSE(started);
    EXPECT_FALSE(thread.IsRunning());

    // Recording starts after Run, so the silence expected here is that of WaitForExit: with no
    // thread created there is nothing to join.
    LogRecorder recorder;
    StdoutCapture capture;
    thread.WaitForExit();
    EXPECT_EQ("", capture.Finish());
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(0, count);
}

void* ReturnAtOnce(void*)
{
    return nullptr;
}

// Starts a real thread that is not the wrapper, so the Thread's running flag stays set.
int CreateWithoutWrapper(pthread_t* handle, pthread_attr_t const* attributes, void* (*)(void*), void*)
{
    // The entry function and argument passed in are dropped, but the handle is that of a real
    // thread and can be joined.
    return pthread_create(handle, attributes, ReturnAtOnce, nullptr);
}

TEST(Thread, DestroyingARunningThreadPrintsAWarning)
{
    SetThreadCreateFunctionForTests(CreateWithoutWrapper);
    // Created outside the inner scope so that it is still capturing when the Thread's destructor
    // prints.
    StdoutCapture capture;
    {
        Thread thread;
        ASSERT_TRUE(thread.Run(ReturnAtOnce, nullptr));
        SetThreadCreateFunctionForTests(nullptr);
    }
    EXPECT_EQ("***Thread was not cleaned up!***\n", capture.Finish());
}

TEST(Thread, JoinOfAThreadThatStillClaimsToRunIsLogged)
{
    SetThreadCreateFunctionForTests(CreateWithoutWrapper);
    Thread thread;
    ASSERT_TRUE(thread.Run(ReturnAtOnce, nullptr));
    SetThreadCreateFunctionForTests(nullptr);
    LogRecorder recorder;
    StdoutCapture capture;
    thread.WaitForExit();
    EXPECT_EQ("Thread shouldn't be running anymore (Filename: Runtime/Utilities/Thread Line: 163)\n", capture.Finish());
    // The message does not stop the wait from finishing: the running flag is cleared all the same.
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_EQ(1u, recorder.Messages().size());
    EXPECT_EQ(kModeError, recorder.Messages()[0].mode);
}

std::atomic<bool> gCancelTargetStarted{false};

void* WaitForCancel(void*)
{
    gCancelTargetStarted = true;
    for (;;)
    {
        // The loop has no other exit. Cancellation is deferred by default and sched_yield is not a
        // cancellation point, so without this call the request would never take effect.
        pthread_testcancel();
        std::this_thread::yield();
    }
    return nullptr;
}

TEST(Thread, CancelStopsWithoutJoining)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(WaitForCancel, nullptr));
    while (!gCancelTargetStarted) // cancel inside the entry function, not during thread start-up
        std::this_thread::yield();
    thread.Cancel();
    // Cancel clears the running flag itself, without a wait.
    EXPECT_FALSE(thread.IsRunning());
    LogRecorder recorder;
    thread.WaitForExit(); // nothing left to wait for
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST(Thread, SleepIntervals)
{
    struct Case { double seconds; long sec; long nsec; };
    // Fractions are cut to whole microseconds: 4096 / 44100 is about 0.0928798 s and gives
    // 92879000 ns. Negative times become 0 and huge ones stop at 1000000000 s. 16777217.5 does not
    // fit a float exactly, so the calculation has to stay in double.
    Case const cases[] = {
        {1.25, 1, 250000000}, {0.0005, 0, 500000}, {0.0, 0, 0}, {-3.0, 0, 0}, {2.0, 2, 0},
        {4096.0 / 44100.0, 0, 92879000}, {16777217.5, 16777217, 500000000}, {1e12, 1000000000, 0},
    };
    for (Case const& c : cases)
    {
        timespec interval = Thread::SleepInterval(c.seconds);
        EXPECT_EQ(c.sec, static_cast<long>(interval.tv_sec)) << c.seconds;
        EXPECT_EQ(c.nsec, interval.tv_nsec) << c.seconds;
    }
    Thread::Sleep(0.001);
}
} // namespace

#pragma once

// Calls run later, at fixed points of the player loop: after a delay in game time, once or repeatedly,
// bound to an engine object so that a call whose object has gone away is dropped. Each call names the
// update points at which it may run (a mode mask).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/OwnedPoolAllocator.h"

#include <set>
#include <vector>

class DelayedCallManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)

    typedef void DelayedCall(Object* object, void* userData);
    typedef void CleanupUserData(void* userData);
    typedef bool ShouldCancelCall(void* callUserData, void* cancelUserData);

    // Update points (mode bits) and the next-frame hold.
    enum
    {
        // Once in every fixed physics step.
        kRunFixedFrameRate = 1,
        // Twice per frame: after the behaviour updates and after the late behaviour updates.
        kRunDynamicFrameRate = 2,
        // Once per frame, right after input processing.
        kRunAfterInput = 4,
        // Not an update point: the call may not run before the frame after the one it was (re)scheduled in.
        kWaitForNextFrame = 8,
        // When a level load has finished.
        kAfterLoadingCompleted = 16,
        // Once per frame, after the cameras and the immediate GUI have drawn.
        kEndOfFrame = 32
    };

    struct Callback
    {
        // Due time in the time manager's seconds; the sort key.
        float time;
        // -1, or the first frame number in which the call may run.
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        PPtr<Object> object;
        int mode;
        // The manager's update counter when the call was scheduled.
        int timeStamp;
    };

    // By time alone; equal times keep their insertion order. A time that is not a number sorts after
    // every number, so the ordering stays strict.
    struct CallbackOrder
    {
        bool operator()(Callback const& a, Callback const& b) const;
    };
    // Nodes come from the manager's own pool: a steady stream of calls (every coroutine resuming each
    // frame) reuses freed nodes and allocates nothing.
    typedef std::multiset<Callback, CallbackOrder, OwnedPoolAllocator<Callback>> Container;

    explicit DelayedCallManager(ObjectCreationMode mode);
    // Runs the clean-ups of the remaining calls.
    virtual ~DelayedCallManager() override;

    // Runs the calls of this update point that are due.
    virtual void Update(int modeMask);

    bool HasDelayedCall(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* compare, void* compareData);
    // Removes, with clean-up, every call that HasDelayedCall would match.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* compare, void* compareData);
    // Removes, with clean-up, every call bound to the object whose callback is a or b.
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall* a, DelayedCall* b);
    // Erase one call; the running update continues after it. Remove also runs the clean-up.
    void Remove(Container::iterator position);
    void RemoveNoCleanup(Container::iterator position);
    // Runs every clean-up, then empties the set.
    void ClearAll();

private:
    friend void CallDelayed(DelayedCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                            CleanupUserData* cleanup, int mode);

    // A walk over the calls (an update, a cancellation) registers the position it continues from, and
    // every removal moves such a position on past the erased call, so callbacks and clean-ups may remove
    // or cancel calls (nested walks included).
    class WalkPosition;

    // Before the container: it gives its nodes back first.
    OwnedPoolAllocator<Callback>::PoolSlot m_NodePool;
    Container m_CallObjects;
    std::vector<Container::iterator*> m_WalkPositions;
    int m_TimeStamp;
};

DelayedCallManager* GetDelayedCallManager();

// Schedules a call: due at now + delay (a delay of exactly 0 means now - 1, before every call scheduled
// for the same moment). A non-zero repeat rate makes it repeat; the clean-up runs with the user data when
// the call is dropped, cancelled, cleared, or has run for the last time.
void CallDelayed(DelayedCallManager::DelayedCall* call, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode);

// Destroys the object after the delay (mode 3); a call for a null object is dropped when it comes due.
void DestroyObjectDelayed(Object* object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);

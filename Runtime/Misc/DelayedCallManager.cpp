/*
 * Keeps scheduled calls in a set sorted by due time and runs them when the player loop calls
 * Update with a matching mode. CallDelayed inserts entries, Update walks them from the earliest up
 * to the current time, and the cancel functions remove them by object and callback. Callbacks and
 * clean-ups may change the set during a walk, so each walk registers its next position in
 * m_WalkPositions and each removal corrects the registered positions.
 */
#include "Runtime/Misc/DelayedCallManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <iterator>

namespace
{
void CurrentTimeAndFrame(double& time, int& frame)
{
    TimeManager* timeManager = GetTimeManager();
    time = timeManager != nullptr ? timeManager->GetCurTime() : 0.0;
    frame = timeManager != nullptr ? timeManager->GetFrameCount() : 0;
}
} // namespace

bool DelayedCallManager::CallbackOrder::operator()(Callback const& a, Callback const& b) const
{
    // Two such times compare as equal, which a strict ordering needs; a plain < alone would make
    // them equal to every number as well.
    if (std::isnan(a.time))
        return false;
    if (std::isnan(b.time))
        return true;
    return a.time < b.time;
}

DelayedCallManager::DelayedCallManager(ObjectCreationMode mode)
    : Super(mode), m_CallObjects(CallbackOrder(), OwnedPoolAllocator<Callback>(&m_NodePool, "delayed calls")), m_TimeStamp(0)
{
}

class DelayedCallManager::WalkPosition
{
public:
    WalkPosition(DelayedCallManager& manager, Container::iterator start) : m_Manager(manager), position(start)
    {
        m_Manager.m_WalkPositions.push_back(&position);
    }
    // Drops the last entry, whichever it is, so these objects must be destroyed in reverse order
    // of creation, as locals in nested calls are.
    ~WalkPosition() { m_Manager.m_WalkPositions.pop_back(); }

private:
    DelayedCallManager& m_Manager;

public:
    Container::iterator position;
};

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void CallDelayed(DelayedCallManager::DelayedCall* call, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
    {
        // The caller has handed over its user data, so the clean-up runs even though the call
        // never will.
        ErrorString("A delayed call was scheduled without a delayed call manager; it is dropped");
        if (cleanup != nullptr && userData != nullptr)
            cleanup(userData);
        return;
    }

    double now;
    int frame;
    CurrentTimeAndFrame(now, frame);

    DelayedCallManager::Callback callback;
    // At time 10 a delay of 2 gives 12, and a delay of 0 gives 9, which is already due. The sum is
    // made in double and rounded to float once.
    callback.time = static_cast<float>((delay == 0.0f ? -1.0 : static_cast<double>(delay)) + now);
    // A call scheduled in frame 41 with the hold gets 42; -1 lies below any frame count and so
    // holds nothing back.
    callback.frame = (mode & DelayedCallManager::kWaitForNextFrame) != 0 ? frame + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0f;
    callback.userData = userData;
    callback.call = call;
    callback.cleanup = cleanup;
    callback.object = object;
    callback.mode = mode;
    callback.timeStamp = manager->m_TimeStamp;
    manager->m_CallObjects.insert(callback);
}

void DelayedCallManager::Update(int modeMask)
{
    double nowTime;
    int frame;
    CurrentTimeAndFrame(nowTime, frame);
    float now = static_cast<float>(nowTime);
    // Raised before the walk, so calls that callbacks schedule during it carry the current stamp
    // and are skipped until a later update. Calls scheduled between updates carry an older stamp
    // and may run at once.
    ++m_TimeStamp;

    WalkPosition next(*this, m_CallObjects.begin());
    Container::iterator it = m_CallObjects.begin();
    // A time that is not a number ends the walk (such calls sort last).
    while (it != m_CallObjects.end() && it->time <= now)
    {
        next.position = std::next(it);
        Callback const& callback = *it;
        if ((callback.mode & modeMask) == 0 || callback.timeStamp == m_TimeStamp || frame < callback.frame)
        {
            it = next.position;
            continue;
        }

        Object* object = callback.object;
        if (object == nullptr)
            Remove(it);
        else if (callback.repeat)
        {
            // A copy, because the original node is erased before the call. The next due time
            // counts from the old one, not from now: due at 1.0 with a rate of 0.5 and run at 1.2,
            // the call is next due at 1.5.
            Callback repeated = callback;
            repeated.time += repeated.repeatRate;
            if ((repeated.mode & kWaitForNextFrame) != 0)
                repeated.frame = frame + 1;
            // A rate too small to move the time (a large time in float) would put the call right back in
            // this walk's path for ever: it waits for the next update instead.
            if (repeated.time == callback.time)
                repeated.timeStamp = m_TimeStamp;
            // Back in the set before the callback runs, so the callback can find and cancel its
            // own repetition.
            m_CallObjects.insert(repeated);
            RemoveNoCleanup(it);
            repeated.call(object, repeated.userData);
        }
        else
        {
            // Copied out because the erase destroys the entry. Erasing first also means that a
            // callback cancelling itself finds nothing, so the clean-up runs once, after the call
            // has finished with the user data.
            DelayedCall* call = callback.call;
            CleanupUserData* cleanup = callback.cleanup;
            void* userData = callback.userData;
            RemoveNoCleanup(it);
            call(object, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        // Removals made by the callbacks have kept the next position valid.
        it = next.position;
    }
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* compare,
                                        void* compareData)
{
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end(); ++it)
    {
        if (it->object == object && it->call == call && (compare == nullptr || compare(it->userData, compareData)))
            return true;
    }
    return false;
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* compare,
                                           void* compareData)
{
    WalkPosition next(*this, m_CallObjects.begin());
    while (next.position != m_CallObjects.end())
    {
        // Moves on before the test, so removing the current entry leaves the walk's position
        // alone; entries that a clean-up removes are handled through the registration.
        Container::iterator current = next.position++;
        if (current->object == object && current->call == call &&
            (compare == nullptr || compare(current->userData, compareData)))
            Remove(current);
    }
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall* a, DelayedCall* b)
{
    WalkPosition next(*this, m_CallObjects.begin());
    while (next.position != m_CallObjects.end())
    {
        Container::iterator current = next.position++;
        if (current->object == object && (current->call == a || current->call == b))
            Remove(current);
    }
}

void DelayedCallManager::RemoveNoCleanup(Container::iterator position)
{
    for (size_t i = 0; i < m_WalkPositions.size(); ++i)
    {
        // Erasing invalidates only iterators to the erased entry, so just the walks about to visit
        // it are moved on.
        if (*m_WalkPositions[i] == position)
            ++*m_WalkPositions[i];
    }
    m_CallObjects.erase(position);
}

void DelayedCallManager::Remove(Container::iterator position)
{
    CleanupUserData* cleanup = position->cleanup;
    void* userData = position->userData;
    // Erased before the clean-up, which may itself cancel calls and must not meet this one again.
    RemoveNoCleanup(position);
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

void DelayedCallManager::ClearAll()
{
    // Taken out first: a clean-up may schedule or cancel calls.
    Container calls(m_CallObjects.key_comp(), m_CallObjects.get_allocator());
    // Swapping is valid because both containers use the same allocator and so the same node pool.
    calls.swap(m_CallObjects);
    // Ends the walks in progress: an update whose callback clears the manager stops after that
    // callback.
    for (size_t i = 0; i < m_WalkPositions.size(); ++i)
        *m_WalkPositions[i] = m_CallObjects.end();
    for (Container::iterator it = calls.begin(); it != calls.end(); ++it)
    {
        if (it->cleanup != nullptr && it->userData != nullptr)
            it->cleanup(it->userData);
    }
}

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObject(object);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // With both mode bits set, whichever of the two update points comes first once the delay is
    // over destroys the object.
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
                DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}

DEFINE_MANAGER_ACCESSOR(GetDelayedCallManager, DelayedCallManager, ManagerContext::kDelayedCallManager)

IMPLEMENT_CLASS(DelayedCallManager)

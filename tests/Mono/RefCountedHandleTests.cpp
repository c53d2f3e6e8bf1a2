// Managed handles of reference-counted objects, and finalizer-thread clean-up queued for the main
// thread.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoRefCounted.h"

#include <thread>

namespace
{
class CountedProbe : public RefCounted
{
public:
    explicit CountedProbe(bool* deleted, int* lastReleases) : m_Deleted(deleted), m_LastReleases(lastReleases) {}

protected:
    ~CountedProbe() override { *m_Deleted = true; }
    void LastRelease() override { (*m_LastReleases)++; }

private:
    bool* m_Deleted;
    int* m_LastReleases;
};

MonoClass* StateClass()
{
    return GetMonoManager()->GetCommonClasses().animationState;
}

TEST(RefCountedHandles, EachHandleHoldsOneManagedReference)
{
    bool deleted = false;
    int lastReleases = 0;
    CountedProbe* probe = new CountedProbe(&deleted, &lastReleases);
    ASSERT_NE(StateClass(), nullptr);
    MonoObject* first = RefCountedToMonoObjectImpl(probe, StateClass());
    MonoObject* second = RefCountedToMonoObjectImpl(probe, StateClass());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(mono_object_get_class(first), StateClass());
    EXPECT_EQ(GetRefCountedPtr(first), probe);
    EXPECT_EQ(probe->GetManagedRefCount(), 2);

    // The native owner lets go first: the hook runs, the handles keep the object.
    probe->Release();
    EXPECT_EQ(lastReleases, 1);
    EXPECT_FALSE(deleted);
    ReleaseRefCountedHandle(first);
    EXPECT_EQ(GetRefCountedPtr(first), nullptr);
    ReleaseRefCountedHandle(first); // released already: nothing
    EXPECT_FALSE(deleted);
    EXPECT_EQ(probe->GetManagedRefCount(), 1);
    ReleaseRefCountedHandle(second);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(lastReleases, 1);
}

TEST(RefCountedHandles, NoHandleForNullOrAClassOutsideTheFamily)
{
    bool deleted = false;
    int lastReleases = 0;
    CountedProbe* probe = new CountedProbe(&deleted, &lastReleases);
    EXPECT_EQ(RefCountedToMonoObjectImpl(nullptr, StateClass()), nullptr);
    EXPECT_EQ(RefCountedToMonoObjectImpl(probe, nullptr), nullptr);
    // A wrapper class of engine objects has no native-pointer field at the handle's offset to write.
    EXPECT_EQ(RefCountedToMonoObjectImpl(probe, GetMonoManager()->GetBuiltinMonoClass("GameObject")), nullptr);
    EXPECT_EQ(probe->GetManagedRefCount(), 0);
    ReleaseRefCountedHandle(nullptr);
    probe->Release();
    EXPECT_TRUE(deleted);
}

// A finalizer runs on the runtime's own thread: its release waits for the main thread's drain.
TEST(RefCountedHandles, AReleaseFromAnotherThreadRunsOnTheMainThread)
{
    bool deleted = false;
    int lastReleases = 0;
    CountedProbe* probe = new CountedProbe(&deleted, &lastReleases);
    MonoObject* handle = RefCountedToMonoObjectImpl(probe, StateClass());
    probe->Release();
    ASSERT_TRUE(GetMainThreadQueue().IsMainThread());
    std::thread finalizer([handle] {
        EXPECT_FALSE(GetMainThreadQueue().IsMainThread());
        ReleaseRefCountedHandle(handle);
        EXPECT_EQ(GetMainThreadQueue().RunPending(), 0) << "only the main thread drains";
    });
    finalizer.join();
    EXPECT_EQ(GetRefCountedPtr(handle), nullptr);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(GetMainThreadQueue().GetPendingCount(), 1u);
    // The player loop drains the queue through the hook the script host installs.
    ASSERT_NE(GetSubsystemHooks().runQueuedFinalizerWork, nullptr);
    GetSubsystemHooks().runQueuedFinalizerWork();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GetMainThreadQueue().RunPending(), 0);
}

TEST(MainThreadQueue, PostedWorkRunsInOrderOnTheMainThread)
{
    std::vector<int> ran;
    auto record = [](void* data) {
        auto* entry = static_cast<std::pair<std::vector<int>*, int>*>(data);
        entry->first->push_back(entry->second);
    };
    std::pair<std::vector<int>*, int> entries[] = {{&ran, 1}, {&ran, 2}, {&ran, 3}};
    std::thread other([&] {
        GetMainThreadQueue().Post(record, &entries[0]);
        GetMainThreadQueue().Post(record, &entries[1]);
    });
    other.join();
    EXPECT_TRUE(ran.empty());
    // Posted on the main thread: at once.
    GetMainThreadQueue().Post(record, &entries[2]);
    EXPECT_EQ(ran, (std::vector<int>{3}));
    EXPECT_EQ(GetMainThreadQueue().RunPending(), 2);
    EXPECT_EQ(ran, (std::vector<int>{3, 1, 2}));
    GetMainThreadQueue().Post(nullptr, nullptr);
    EXPECT_EQ(GetMainThreadQueue().GetPendingCount(), 0u);
}
} // namespace

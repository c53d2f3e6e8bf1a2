/*
 * Tests the queue of delayed calls: order, modes, repeats, cancellation and cleanup. The tests
 * schedule calls through CallDelayed, which reaches the manager through the global context slots
 * that the fixture fills, then step time with Frame and run due calls with Update. The callbacks
 * append labels to gRuns and gCleanups, and the tests compare those lists with the expected order.
 * Frame has to come before Update, since due times and next-frame holds are judged against the
 * time manager.
 */
#include "Runtime/Misc/DelayedCallManager.h"

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
typedef DelayedCallManager M;

// A constant real time keeps the tests independent of the machine's speed; they set game time
// through Frame.
double FixedNow()
{
    return 50.0;
}

std::vector<std::string> gRuns;
std::vector<std::string> gCleanups;

// User data of the test calls: a label.
void Record(Object*, void* userData)
{
    gRuns.push_back(*static_cast<std::string*>(userData));
}

void Cleanup(void* userData)
{
    gCleanups.push_back(*static_cast<std::string*>(userData));
}

bool SameLabel(void* callData, void* compareData)
{
    return *static_cast<std::string*>(callData) == *static_cast<std::string*>(compareData);
}

// The time and delayed-call managers in their slots, on a clock the test sets.
class DelayedCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TimeManager::SetRealtimeFunction(&FixedNow);
        time = new TimeManager(kObjectCreationDefault);
        calls = new DelayedCallManager(kObjectCreationDefault);
        GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;
        GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = calls;
        target = new EditorExtension(kObjectCreationDefault);
        gRuns.clear();
        gCleanups.clear();
    }
    void TearDown() override
    {
        // The manager goes first, because its destructor still runs the cleanups of queued calls.
        // A test that has destroyed calls or target itself sets the pointer to null, which arrives
        // here as a null pointer or as ID 0.
        DestroyObject(calls);
        DestroyObject(time);
        DestroyObject(Object::IDToPointer(targetID()));
        TimeManager::SetRealtimeFunction(nullptr);
    }
    int targetID() const { return target != nullptr ? target->GetInstanceID() : 0; }

    // Starts a new frame at game time t.
    void Frame(double t)
    {
        time->Update();
        // SetTime comes last so that t holds whatever Update computed. Passing the same t twice
        // still makes a new frame.
        time->SetTime(t);
    }
    void Call(std::string* label, float delay, int mode, float repeatRate = 0.0f)
    {
        CallDelayed(&Record, PPtr<Object>(target), delay, label, repeatRate, &Cleanup, mode);
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    Object* target = nullptr;
};

std::vector<std::string> Labels(std::initializer_list<char const*> labels)
{
    return std::vector<std::string>(labels.begin(), labels.end());
}
} // namespace

TEST_F(DelayedCallTest, ZeroDelayRunsFirstAndNegativeDelaysOrderTheRest)
{
    // The labels are static because a queued call keeps the pointer: late is still waiting when
    // the test body ends, and the manager hands it to Cleanup during TearDown.
    static std::string small = "small", zeroA = "zeroA", zeroB = "zeroB", awake = "awake", start = "start",
                late = "late";
    Frame(10.0);
    Call(&small, 0.5f, M::kRunDynamicFrameRate);
    Call(&zeroA, 0.0f, M::kRunDynamicFrameRate);
    Call(&start, -10.0f, M::kRunDynamicFrameRate);
    Call(&zeroB, 0.0f, M::kRunDynamicFrameRate);
    Call(&awake, -1000.0f, M::kRunDynamicFrameRate);
    Call(&late, 5.0f, M::kRunDynamicFrameRate);

    Frame(10.5);
    calls->Update(M::kRunDynamicFrameRate);
    // Counted from 10.0, awake is due at -990, start at 0, the zero delays at 10 in the order they
    // were added, and small at 10.5, which runs at exactly that time. late is due at 15 and stays
    // queued.
    EXPECT_EQ(gRuns, Labels({"awake", "start", "zeroA", "zeroB", "small"}));
    // One-shot calls clean up once, after running.
    EXPECT_EQ(gCleanups, gRuns);
    EXPECT_TRUE(calls->HasDelayedCall(PPtr<Object>(target), &Record, nullptr, nullptr));
}

TEST_F(DelayedCallTest, ModesAndFrames)
{
    static std::string fixed = "fixed", scheduled = "scheduled", nextFrame = "nextFrame";
    Frame(1.0);
    Call(&fixed, 0.0f, M::kRunFixedFrameRate);
    // Scheduled from a callback of the first frame update: runs in the second one of the same frame.
    static std::string first = "first";
    CallDelayed(
        [](Object* object, void* userData) {
            Record(object, userData);
            // The queued call owns this string: its cleanup deletes it after Record has copied the
            // label.
            CallDelayed(&Record, PPtr<Object>(object), 0.0f, new std::string("scheduled"), 0.0f,
                        [](void* data) { delete static_cast<std::string*>(data); }, M::kRunDynamicFrameRate);
        },
        PPtr<Object>(target), 0.0f, &first, 0.0f, nullptr, M::kRunDynamicFrameRate);
    Call(&nextFrame, 0.0f, M::kRunDynamicFrameRate | M::kWaitForNextFrame);

    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns, Labels({"first"})) << "the fixed-step call waits; the next-frame call is held";
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns, Labels({"first", "scheduled"}));
    calls->Update(M::kRunFixedFrameRate);
    EXPECT_EQ(gRuns, Labels({"first", "scheduled", "fixed"}));

    // Game time stays at 1.0, so it is the new frame that releases the held call.
    Frame(1.0);
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns.back(), "nextFrame");
    EXPECT_EQ(gRuns.size(), 4u);
}

TEST_F(DelayedCallTest, OverdueRepeatingCallCatchesUpOncePerUpdate)
{
    static std::string tick = "tick";
    Frame(0.0);
    Call(&tick, 0.1f, M::kRunDynamicFrameRate, 0.1f);
    Frame(0.45);
    // Six updates but four runs: an update runs the call at most once and moves it on by 0.1, and
    // the last two find it due at 0.5, past 0.45.
    for (int update = 0; update < 6; ++update)
        calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns.size(), 4u) << "due at 0.1, 0.2, 0.3 and 0.4";
    EXPECT_TRUE(gCleanups.empty()) << "a repeating call cleans up only when it ends";

    calls->CancelCallDelayed(PPtr<Object>(target), &Record, nullptr, nullptr);
    EXPECT_EQ(gCleanups, Labels({"tick"}));
    EXPECT_FALSE(calls->HasDelayedCall(PPtr<Object>(target), &Record, nullptr, nullptr));
}

// A rate too small to move a large float time must neither hang the walk nor hold up later calls.
TEST_F(DelayedCallTest, RepeatThatCannotAdvanceRunsOncePerUpdate)
{
    static std::string stuck = "stuck", after = "after";
    // Near 1e7 neighbouring floats are 1 apart, so adding 1e-4 leaves the due time where it was.
    Frame(1e7);
    Call(&stuck, 1.0f, M::kRunDynamicFrameRate, 1e-4f);
    Call(&after, 2.0f, M::kRunDynamicFrameRate);
    Frame(1e7 + 10.0);
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns, Labels({"stuck", "after"}));
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns, Labels({"stuck", "after", "stuck"}));
}

TEST_F(DelayedCallTest, DownloadStylePollRunsOncePerFrame)
{
    static std::string poll = "poll", other = "other";
    Frame(3.0);
    // Repeat rate -1 with the next-frame hold: due again at once, one run per frame.
    Call(&poll, 0.0f, M::kRunDynamicFrameRate | M::kWaitForNextFrame, -1.0f);
    Call(&other, 0.0f, M::kRunDynamicFrameRate);
    Frame(3.0);
    // The second update in a frame adds nothing: other is finished, and poll is held until the
    // next frame.
    calls->Update(M::kRunDynamicFrameRate);
    calls->Update(M::kRunDynamicFrameRate);
    Frame(3.0);
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns, Labels({"poll", "other", "poll"}));
}

TEST_F(DelayedCallTest, CancellationAndCleanups)
{
    static std::string a = "a", b = "b", c = "c";
    Frame(0.0);
    Call(&a, 1.0f, M::kRunDynamicFrameRate);
    Call(&b, 1.0f, M::kRunDynamicFrameRate);
    CallDelayed(&Record, PPtr<Object>(target), 1.0f, &c, 0.0f, &Cleanup, M::kRunDynamicFrameRate);

    static std::string wanted = "b";
    EXPECT_TRUE(calls->HasDelayedCall(PPtr<Object>(target), &Record, &SameLabel, &wanted));
    calls->CancelCallDelayed(PPtr<Object>(target), &Record, &SameLabel, &wanted);
    EXPECT_EQ(gCleanups, Labels({"b"}));
    EXPECT_FALSE(calls->HasDelayedCall(PPtr<Object>(target), &Record, &SameLabel, &wanted));

    // A call cancelled from inside an earlier callback of the same walk does not run.
    static DelayedCallManager* manager;
    static Object* object;
    manager = calls;
    object = target;
    CallDelayed(
        [](Object*, void*) { manager->CancelCallDelayed(PPtr<Object>(object), &Record, nullptr, nullptr); },
        PPtr<Object>(target), 0.5f, nullptr, 0.0f, nullptr, M::kRunDynamicFrameRate);
    // The cancelling call is due at 0.5 and a and c at 1.0, so all three are due by 2.0 when it
    // removes the other two; their cleanups run, Record does not.
    Frame(2.0);
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_TRUE(gRuns.empty());
    EXPECT_EQ(gCleanups, Labels({"b", "a", "c"}));

    // CancelCallDelayed2 takes either callback; the destructor cleans up what is left.
    static std::string d = "d", e = "e", f = "f";
    Call(&d, 1.0f, M::kRunDynamicFrameRate);
    CallDelayed([](Object*, void*) {}, PPtr<Object>(target), 1.0f, &e, 0.0f, &Cleanup, M::kRunDynamicFrameRate);
    // e was queued with a different callback, so it stays while d is removed.
    calls->CancelCallDelayed2(PPtr<Object>(target), &Record, nullptr);
    EXPECT_EQ(gCleanups.back(), "d");
    Call(&f, 1.0f, M::kRunDynamicFrameRate, 0.5f);
    gCleanups.clear();
    DestroyObject(calls);
    calls = nullptr;
    EXPECT_EQ(gCleanups, Labels({"e", "f"}));
    EXPECT_EQ(GetDelayedCallManager(), nullptr);
}

TEST_F(DelayedCallTest, CallsOfVanishedObjectsAreDropped)
{
    static std::string lost = "lost";
    Frame(0.0);
    Call(&lost, 1.0f, M::kRunDynamicFrameRate, 1.0f);
    DestroyObjectDelayed(nullptr, 1.0f);
    Object* doomed = new EditorExtension(kObjectCreationDefault);
    // The ID is kept because the pointer cannot be used once the object is gone; a dead ID looks
    // up as null.
    int doomedID = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 2.0f);
    DestroyObject(target);
    target = nullptr;

    Frame(1.5);
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_TRUE(gRuns.empty());
    EXPECT_EQ(gCleanups, Labels({"lost"}));
    EXPECT_NE(Object::IDToPointer(doomedID), nullptr);
    Frame(2.5);
    // The destroy was due at 2.0, and a fixed-rate update is enough to run it.
    calls->Update(M::kRunFixedFrameRate);
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
}

TEST_F(DelayedCallTest, NotANumberSortsLastAndNeverRuns)
{
    static std::string odd = "odd", plain = "plain";
    Frame(0.0);
    // Ordered comparisons with NaN are false, so the queue needs a definite place for it; sitting
    // last keeps it from blocking plain.
    Call(&odd, std::numeric_limits<float>::quiet_NaN(), M::kRunDynamicFrameRate);
    Call(&plain, 1.0f, M::kRunDynamicFrameRate);
    Frame(5.0);
    calls->Update(M::kRunDynamicFrameRate);
    EXPECT_EQ(gRuns, Labels({"plain"}));
    EXPECT_TRUE(calls->HasDelayedCall(PPtr<Object>(target), &Record, nullptr, nullptr));
    // Clearing still runs the cleanup of the call that could not run.
    calls->ClearAll();
    EXPECT_EQ(gCleanups, Labels({"plain", "odd"}));
}

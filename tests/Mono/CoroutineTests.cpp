// Coroutines and the Invoke family through the loop's delayed-call points, with virtual time.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadQueue.h"

namespace
{
using Lines = std::vector<std::string>;

// The record a managed handle names (null once the coroutine ended).
Coroutine* RecordOf(MonoObject* handle)
{
    // The field holds a raw native pointer, copied out here. It is a snapshot: the record is freed
    // when its coroutine stops, so read it again instead of keeping it.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(handle), "m_Ptr");
    Coroutine* record = nullptr;
    mono_field_get_value(handle, field, &record);
    return record;
}

// Tests start coroutines through script methods or the native calls, advance them with
// RunLoopFrame and compare the script lines in order. Each frame lasts a fixed 1/64 s, so the
// results don't depend on the speed of the machine.
class CoroutineTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        TimeManager* time = GetTimeManager();
        time->ResetTime();
        // 1/64 is a power of two and exact in a float, so 32 frames add up to exactly 0.5 s
        // without rounding. The fixed step below has the same length, which keeps fixed steps and
        // frames in pace.
        time->SetCaptureFramerate(64);
        time->SetFixedDeltaTime(1.0f / 64.0f);
    }
    // The time manager is shared by all tests, so the capture rate goes back to 0; otherwise later
    // tests would go on in virtual time. The base class cleans up first, while the rate still
    // holds.
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        GetTimeManager()->SetCaptureFramerate(0);
    }
    void Call(MonoBehaviour* behaviour, char const* method, MonoObject* argument = nullptr)
    {
        CallMethodChecked(behaviour->GetInstance(), method, argument, behaviour);
    }
    // The method has to return a string or null, as the result is cast unchecked. Null becomes
    // "<null>", which keeps it apart from an empty string.
    std::string CallText(MonoBehaviour* behaviour, char const* method, MonoObject* argument = nullptr)
    {
        MonoObject* result = CallMethodChecked(behaviour->GetInstance(), method, argument, behaviour);
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "<null>";
    }
    // The script lines of the frame, without the per-frame callbacks' own lines.
    static Lines CoroutineLines(ScriptLog& log)
    {
        // Each compare is a prefix test. Lines that start with "co ", "Update", "Fixed" or "Late"
        // are kept in their order, and all others are dropped.
        Lines lines;
        for (std::string const& line : log.ScriptLines())
            if (line.compare(0, 3, "co ") == 0 || line.compare(0, 6, "Update") == 0 || line.compare(0, 5, "Fixed") == 0 ||
                line.compare(0, 4, "Late") == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(CoroutineTest, EachYieldResumesAtItsPointOfTheLoop)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("Y", "YieldProbe");
    // The last line checked belongs to frame 37, so 40 frames are enough to reach it.
    for (int i = 0; i < 40; ++i)
        RunLoopFrame();
    Lines lines = log.ScriptLines();
    // Gives the place of the first line equal to the text, or the number of lines if there is
    // none.
    auto index = [&](std::string const& text) {
        return static_cast<int>(std::find(lines.begin(), lines.end(), text) - lines.begin());
    };
    // Started from Start before the first Update; null resumes after the next frame's Update
    EXPECT_LT(index("co begin 0"), index("Update 1"));
    // A difference of exactly 1 means that the coroutine resumed directly after that Update, with
    // no other script line between.
    EXPECT_EQ(index("co after null 2"), index("Update 2") + 1);
    // Two more nulls: after Update of frame 4
    EXPECT_EQ(index("co after 3 frames 4"), index("Update 4") + 1);
    // Half a second is 32 frames of 1/64 s: after Update of frame 36
    EXPECT_EQ(index("co after 0.5 s 36"), index("Update 36") + 1);
    // The next fixed step comes before frame 37's Update
    EXPECT_EQ(index("co after fixed 36"), index("FixedUpdate 36") + 1);
    // The line still says 36 because the fixed step of frame 37 runs before that frame's Update
    // has moved the count on.
    EXPECT_LT(index("co after fixed 36"), index("Update 37"));
    // End of frame: after LateUpdate of the same frame
    EXPECT_EQ(index("co after end of frame 37"), index("LateUpdate 37") + 1);
    // A coroutine that has run to its end leaves no record on its behaviour.
    EXPECT_EQ(behaviour->GetCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, NestedCoroutineResumesItsWaiterAndASecondWaiterIsRefused)
{
    {
        ScriptLog log;
        MonoBehaviour* behaviour = Behaviour("N", "NestedProbe");
        Call(behaviour, "StartNested");
        for (int i = 0; i < 4; ++i)
            RunLoopFrame();
        // The inner coroutine runs its first step before the outer one starts to wait. When it
        // ends, the waiter is resumed, so "outer end" comes directly after "inner end".
        EXPECT_EQ(log.ScriptLines(), (Lines{"inner begin", "outer begin", "inner end", "outer end"}));
    }
    {
        ScriptLog log;
        MonoBehaviour* behaviour = Behaviour("W", "NestedProbe");
        Call(behaviour, "StartTwoWaiters");
        for (int i = 0; i < 4; ++i)
            RunLoopFrame();
        // The second waiter runs up to its yield and no further: it has a "second begin" line but
        // no end, even after four frames. The first waiter is not disturbed.
        EXPECT_EQ(log.ScriptLines(), (Lines{"inner begin", "outer begin", "second begin", "inner end", "outer end"}));
        std::vector<LoggedMessage> refused = log.Find(
            "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!");
        ASSERT_EQ(refused.size(), 1u);
        // The refusal is an ordinary log message, with the behaviour as its context.
        EXPECT_EQ(refused[0].mode & kModeLog, kModeLog);
        EXPECT_EQ(refused[0].context, behaviour);
    }
}

// No frame runs in this test: the first step is taken inside the start call itself. A coroutine
// that ends there gives the script a null handle, as does a method name that doesn't exist, which
// is also logged.
TEST_F(CoroutineTest, FinishedAtOnceGivesNullAndLeavesNothing)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("F", "NestedProbe");
    Call(behaviour, "StartFinished");
    Call(behaviour, "StartMissing");
    EXPECT_EQ(log.ScriptLines(), (Lines{"done", "handle null", "missing null"}));
    EXPECT_EQ(log.Find("Coroutine 'NoSuchMethod' couldn't be started!").size(), 1u);
    EXPECT_EQ(behaviour->GetCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, StopByNameLeavesEnumeratorCoroutinesAndDeactivationStopsAll)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("S", "NestedProbe");
    Call(behaviour, "StartTickers");
    RunLoopFrame();
    Call(behaviour, "StopTickerByName");
    RunLoopFrame();
    // Both tickers write once when started and once in the first frame, which makes four lines.
    // After the stop by name only the enumerator's ticker writes in the second frame, the fifth
    // line.
    EXPECT_EQ(log.ScriptLines(), (Lines{"by name", "by enumerator", "by name", "by enumerator", "by enumerator"}));
    EXPECT_EQ(behaviour->GetCoroutineCount(), 1u);

    // Deactivating the game object stops the rest; a start while inactive is refused
    behaviour->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    // Checked before the next frame: deactivation removes the records at once. The line count that
    // stays at 5 then shows that nothing was left to resume.
    EXPECT_EQ(behaviour->GetCoroutineCount(), 0u);
    RunLoopFrame();
    EXPECT_EQ(log.ScriptLines().size(), 5u);
    EXPECT_EQ(behaviour->StartCoroutine("Ticker", nullptr), nullptr);
    EXPECT_EQ(log.Find("Coroutine 'Ticker' couldn't be started because the the game object 'S' is inactive!").size(), 1u);
}

TEST_F(CoroutineTest, DestroyingTheBehaviourFreesItsRecords)
{
    // The live count covers all behaviours, so it is compared with its value before the test and
    // not with 0.
    int const before = Coroutine::GetLiveCount();
    MonoBehaviour* behaviour = Behaviour("D", "NestedProbe");
    MonoObject* label = reinterpret_cast<MonoObject*>(MonoStringNew("native"));
    ASSERT_NE(behaviour->StartCoroutine("Ticker", label), nullptr);
    ASSERT_NE(behaviour->StartCoroutine("Ticker", label), nullptr);
    EXPECT_EQ(Coroutine::GetLiveCount(), before + 2);
    Krelo::GameObject* gameObject = behaviour->GetGameObjectPtr();
    // Taken off the fixture's list first, because the test destroys the object itself and cleanup
    // must not meet it again.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
    DestroyObject(gameObject);
    EXPECT_EQ(Coroutine::GetLiveCount(), before);
    // A delayed call left behind by the destroyed behaviour would come due in this frame.
    RunLoopFrame();
}

TEST_F(CoroutineTest, AHandleNamesItsRecordOnlyWhileTheCoroutineRuns)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("G", "NestedProbe");
    MonoObject* handle = behaviour->StartCoroutineManaged("Ticker", reinterpret_cast<MonoObject*>(MonoStringNew("t")));
    ASSERT_NE(handle, nullptr);
    // A strong, unpinned handle keeps the managed object alive, so that its pointer field can
    // still be read after the record is gone.
    UInt32 const held = mono_gchandle_new(handle, false);
    EXPECT_NE(RecordOf(handle), nullptr);
    // Counted after the start, so this coroutine is included and stopping it must give live - 1.
    int const live = Coroutine::GetLiveCount();
    RunLoopFrame();
    EXPECT_EQ(log.ScriptLines(), (Lines{"t", "t"}));
    EXPECT_NE(RecordOf(handle), nullptr);

    // Stopped: the record goes at once, though its handle lives on and names none
    behaviour->StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveCount(), live - 1);
    EXPECT_EQ(RecordOf(handle), nullptr);
    mono_gchandle_free(held);
}

TEST_F(CoroutineTest, ACoroutineRunsOnWhetherOrNotItsHandleIsCollected)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("H", "NestedProbe");
    ASSERT_NE(behaviour->StartCoroutineManaged("Ticker", reinterpret_cast<MonoObject*>(MonoStringNew("t"))), nullptr);
    int const live = Coroutine::GetLiveCount();
    // The returned handle was not kept, so the collector is free to take it. Whether it does is
    // not checked; the coroutine has to tick on in both cases.
    mono_gc_collect(mono_gc_max_generation());
    RunLoopFrame();
    EXPECT_EQ(log.ScriptLines(), (Lines{"t", "t"}));
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
    behaviour->StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveCount(), live - 1);
}

TEST_F(CoroutineTest, InvokeRatesCancellationAndDisabledBehaviours)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("I", "InvokeProbe");
    MonoDomain* domain = mono_domain_get();
    struct RateCase
    {
        float rate;
        char const* result;
    };
    // The limit itself is refused too, as the rate must be larger than it. Zero is the exception:
    // it is accepted and means a single call.
    RateCase const rates[] = {
        {0.000001f, "KreloException: Invoke repeat rate has to be larger than 0.00001F)"},
        {0.00001f, "KreloException: Invoke repeat rate has to be larger than 0.00001F)"},
        {-1.0f, "KreloException: Invoke repeat rate has to be larger than 0.00001F)"},
        {0.0f, "scheduled"},
    };
    for (RateCase const& c : rates)
    {
        float rate = c.rate;
        // The float is boxed because script methods take their argument as an object.
        EXPECT_EQ(CallText(behaviour, "Repeat", mono_value_box(domain, mono_get_single_class(), &rate)), c.result) << c.rate;
    }
    // Rate 0 runs once
    for (int i = 0; i < 3; ++i)
        RunLoopFrame();
    // One "Ping" over three frames shows two things: rate 0 doesn't repeat, and the three refused
    // rates scheduled nothing.
    EXPECT_EQ(log.ScriptLines(), (Lines{"Ping"}));

    // Exact, case-sensitive cancellation
    Call(behaviour, "InvokeThree");
    EXPECT_EQ(CallText(behaviour, "Pending"), "True True True True False");
    Call(behaviour, "CancelA");
    // Only the second flag changes. Cancelling "A" leaves both "a", which differs in case, and
    // "AB", which merely begins with it, and these two run in the next frame.
    EXPECT_EQ(CallText(behaviour, "Pending"), "True False True True False");
    RunLoopFrame();
    EXPECT_EQ(log.ScriptLines(), (Lines{"Ping", "a", "AB"}));

    // A repeating call runs on a disabled behaviour and goes on after exceptions, until cancelled
    behaviour->SetEnabled(false);
    Call(behaviour, "RepeatThrows");
    RunLoopFrame();
    RunLoopFrame();
    Lines lines = log.ScriptLines();
    // The runs are counted, not fixed, and each must have logged its exception exactly once. After
    // the cancellation another frame must leave the count as it was.
    int const throwsRuns = static_cast<int>(std::count(lines.begin(), lines.end(), "Throws"));
    EXPECT_GE(throwsRuns, 2);
    EXPECT_EQ(static_cast<int>(log.Find("invoke boom").size()), throwsRuns);
    Call(behaviour, "CancelAll");
    EXPECT_EQ(CallText(behaviour, "Pending"), "False False False False False");
    RunLoopFrame();
    lines = log.ScriptLines();
    EXPECT_EQ(static_cast<int>(std::count(lines.begin(), lines.end(), "Throws")), throwsRuns);
}
} // namespace

// An exception in a step is logged once with the behaviour as its context and ends that coroutine only.
TEST_F(CoroutineTest, AnExceptionInAStepEndsThatCoroutineAndIsLoggedWithItsBehaviour)
{
    ScriptLog log;
    // The error count goes on across tests, so only the difference is checked.
    int const errorsBefore = GetScriptErrorCount();
    MonoBehaviour* behaviour = Behaviour("X", "ThrowingCoroutineProbe");
    for (int frame = 0; frame < 5; frame++)
        RunLoopFrame();
    // One coroutine throws in its first step, during the start, and another when it is resumed.
    // The third writes 0, 1 and 2 around them, untouched by either exception.
    EXPECT_EQ(CoroutineLines(log), (Lines{"co at once", "co later begin", "co goes on 0", "co later throws", "co goes on 1",
                                          "co goes on 2"}));
    EXPECT_EQ(GetScriptErrorCount(), errorsBefore + 2);
    for (char const* text : {"InvalidOperationException: first step boom", "InvalidOperationException: later step boom"})
    {
        std::vector<LoggedMessage> logged = log.Find(text);
        ASSERT_EQ(logged.size(), 1u) << text;
        EXPECT_EQ(logged[0].context, behaviour) << text;
    }
    EXPECT_EQ(behaviour->GetCoroutineCount(), 0u);
}

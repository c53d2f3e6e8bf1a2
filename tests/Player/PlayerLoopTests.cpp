/*
 * Runs single passes of the player loop and compares the steps they record in gTrace with the list
 * that Frame puts together. For that, the fixture swaps the engine's hooks and several managers
 * for ones that only write down their names, after the player has started. Further tests cover
 * what surrounds a pass: pausing, input, and when stored preferences reach the disk. Ticks and
 * pauses share the player's global state, so the order of calls within a test matters.
 */
#include "tests/Player/PlayerTestSupport.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStoreForTests.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/Player/PlayerLoop.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace
{
// Managers that record their updates instead of running them.
class TraceDelayedCalls : public DelayedCallManager
{
public:
    TraceDelayedCalls() : DelayedCallManager(kObjectCreationDefault) {}
    // The mode goes into the trace because one pass calls this manager at several points and only
    // the number tells them apart.
    void Update(int mode) override { gTrace.push_back("delayed " + std::to_string(mode)); }
};
// One template serves the four behaviour managers, whose Update differs here only in the name it
// records.
template<class Base>
class TraceBehaviours : public Base
{
public:
    explicit TraceBehaviours(char const* name) : Base(kObjectCreationDefault), m_Name(name) {}
    void Update() override { gTrace.push_back(m_Name); }

private:
    // Holds just the pointer, so the name must outlive the manager; the fixture passes string
    // literals.
    char const* m_Name;
};

std::vector<std::string> const kFixedStep = {"physicsResetInterpolatedTransformPosition",
                                             "audioFixedUpdate", "FixedUpdate", "animationUpdate",
                                             "physicsFixedUpdate", "delayed 1"};

// Lists the steps of one pass that contains exactly one fixed step. Each flag takes out what a
// special pass lacks: the first has no earlier frame to present, a stopped world skips physics,
// animation and character steps, and a frame that did not begin skips the drawing.
std::vector<std::string> Frame(bool first, bool playing, bool begun = true)
{
    std::vector<std::string> steps;
    if (!first)
        steps = {"presentFrame", "resetFrameStats"};
    steps.insert(steps.end(), {"beginFrame", "renderBufferGarbageCollect", "textMeshGarbageCollect", "delayed 4"});
    if (playing)
    {
        steps.insert(steps.end(), kFixedStep.begin(), kFixedStep.end());
        steps.push_back("physicsDynamicUpdate");
    }
    // These behaviour updates stand outside the condition: they are called even with the world
    // stopped.
    steps.insert(steps.end(), {"guiSendQueuedEvents", "Update", "delayed 2"});
    if (playing)
        steps.insert(steps.end(), {"animationUpdate", "updateCharacterControllers"});
    steps.insert(steps.end(), {"LateUpdate", "delayed 2", "audioUpdate", "updateAllParticleSystems",
                               "updateAllRenderers", "updateAllSkinnedMeshes", "UpdateManager"});
    // Only the drawing depends on the frame having begun; endFrame follows in either case.
    if (begun)
        steps.insert(steps.end(), {"renderCameras", "guiRepaint", "delayed 32", "clearIntermediateRenderers"});
    steps.insert(steps.end(), {"updateCaptureScreenshot", "endFrame"});
    return steps;
}

class PlayerLoopTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BuildBundle(TwoLevels());
        ASSERT_EQ(-1, Start());
        // Start-up installed the renderers' loop steps: record them again instead.
        InstallRecordingHooks();
        ManagerContext& context = GetManagerContext();
        // Set after Start, so nothing done during start-up can put other managers in their place.
        context.m_Managers[ManagerContext::kDelayedCallManager] = new TraceDelayedCalls();
        context.m_Managers[ManagerContext::kBehaviourManager] = new TraceBehaviours<BehaviourManager>("Update");
        context.m_Managers[ManagerContext::kFixedBehaviourManager] =
            new TraceBehaviours<FixedBehaviourManager>("FixedUpdate");
        context.m_Managers[ManagerContext::kLateBehaviourManager] =
            new TraceBehaviours<LateBehaviourManager>("LateUpdate");
        context.m_Managers[ManagerContext::kUpdateManager] = new TraceBehaviours<UpdateManager>("UpdateManager");
        gTrace.clear();
    }
};

TEST_F(PlayerLoopTest, RunsTheStepsInOrder)
{
    Tick();
    EXPECT_EQ(Frame(true, true), gTrace) << "the first pass presents nothing";
    EXPECT_EQ(1u, GetFrameStats()->fixedStepCount);
    gTrace.clear();
    Tick();
    EXPECT_EQ(Frame(false, true), gTrace);
    EXPECT_EQ(1u, GetFrameStats()->fixedStepCount);
}

TEST_F(PlayerLoopTest, WithTheWorldStoppedOnlyFrameWorkRuns)
{
    SetIsWorldPlaying(false);
    // Made while the world is stopped, to see that the pass leaves the request pending and "Menu"
    // alive.
    PlayerLoadLevel(1, false);
    Tick();
    EXPECT_EQ(Frame(true, false), gTrace);
    EXPECT_EQ(1u, GetFrameStats()->fixedStepCount) << "steps are counted even though nothing runs in them";
    EXPECT_TRUE(IsLoadingLevel()) << "the request waits until the world plays";
    EXPECT_NE(nullptr, Find("Menu"));
}

TEST_F(PlayerLoopTest, AFrameNotBegunRendersNothing)
{
    // Works on a copy of the device and changes one function, so the other steps are recorded as
    // before. The replacement has to record its own name, as the expected list still contains it.
    PlayerDevice device = GetPlayerDevice();
    device.beginFrame = [] {
        gTrace.push_back("beginFrame");
        return false;
    };
    SetPlayerDevice(device);
    Tick();
    EXPECT_EQ(Frame(true, true, false), gTrace);
}

TEST_F(PlayerLoopTest, AShortFrameRunsNoFixedStep)
{
    Tick();
    Tick();
    gTrace.clear();
    // Called directly, since Tick would let time pass first.
    KreloPlayerLoop(); // no time passed since the last pass
    EXPECT_EQ(0u, GetFrameStats()->fixedStepCount);
    EXPECT_EQ(0, std::count(gTrace.begin(), gTrace.end(), "FixedUpdate"));
}

TEST_F(PlayerLoopTest, InputFrameEndsAndAxesMoveOnlyWhilePlaying)
{
    InputManager& input = *GetInputManager();
    int right = StringToKey("right");
    input.SetKeyState(right, true);
    Tick();
    Tick();
    EXPECT_TRUE(input.GetKey(right));
    EXPECT_FALSE(input.GetKeyDown(right)) << "the input frame ended";
    // Taken while the key is held and the world plays. The key stays down in the later pass, so
    // the axis would move on if stopping the world did not hold it.
    float moved = input.GetAxis("Horizontal");
    EXPECT_GT(moved, 0.0f);
    SetIsWorldPlaying(false);
    Tick();
    EXPECT_EQ(moved, input.GetAxis("Horizontal"));
}

TEST_F(PlayerLoopTest, PauseStopsTheLoopAndTellsEveryObjectOnce)
{
    Tick();
    gTrace.clear();
    KreloPause(true);
    // The second call changes nothing, which is why the trace holds one entry of each kind.
    KreloPause(true);
    EXPECT_EQ((std::vector<std::string>{"audioSetPause true", "OnApplicationPause true"}), gTrace);
    EXPECT_TRUE(GetPlayerPause());
    EXPECT_FALSE(GetScreenManager().m_MouseInWindow);
    EXPECT_FALSE(GetScreenManager().m_AllowCursorLock);

    gTrace.clear();
    Tick();
    KreloSendTouchesBegin(nullptr, 0, nullptr, 0);
    EXPECT_TRUE(gTrace.empty()) << "neither input nor the loop run while paused";

    KreloPause(false);
    // Input is reset before the objects hear of the resume, so their handlers do not see keys from
    // before the pause.
    EXPECT_EQ((std::vector<std::string>{"audioSetPause false", "resetInputAfterPause", "OnApplicationPause false"}),
              gTrace);
    gTrace.clear();
    Tick();
    EXPECT_EQ(Frame(false, true), gTrace);
}

// A change stored just before the app goes to the background reaches the file while it is paused: a
// paused player runs no loop pass, so the timed write never comes, and the phone may kill it there. The
// pause hands it to the store's writer thread, and the shell's first paused tick waits for it.
TEST_F(PlayerLoopTest, PausingWritesTheStoredChanges)
{
    // Reads the file and not the store, so it shows what would survive the app's end; a key not
    // yet written gives "none".
    auto stored = [](std::string const& key) {
        std::ifstream in(PlayerPrefs::GetStore().GetPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, PlayerPrefsStore::Value> values;
        PlayerPrefsStore::Parse(text.str(), &values);
        return values.count(key) ? values[key].text : std::string("none");
    };
    std::vector<std::thread::id> writers;
    // Notes the thread of each write just before the file is replaced, which tells a write by the
    // caller from one by the writer thread.
    PlayerPrefsStoreForTests::SetBeforeReplaceHook(PlayerPrefs::GetStore(), [&writers] { writers.push_back(std::this_thread::get_id()); });
    Tick();
    PlayerPrefs::SetInt("best", 1);
    PlayerPrefs::Sync();
    ASSERT_EQ("1", stored("best"));
    PlayerPrefs::SetInt("best", 2); // no loop pass after it
    KreloPause(true);
    EXPECT_FALSE(PlayerPrefs::GetStore().IsDirty()) << "handed to the writer";
    Tick();
    EXPECT_EQ("2", stored("best"));
    PlayerPrefs::SetInt("best", 3); // a pause handler's or a background change
    // The player is already paused, so this call hands nothing over and the file keeps 2 until a
    // real resume and pause follow.
    KreloPause(true);
    Tick();
    EXPECT_EQ("2", stored("best")) << "a second pause is no pause";
    KreloPause(false);
    KreloPause(true);
    Tick();
    EXPECT_EQ("3", stored("best"));
    KreloPause(false);
    // The hook refers to the local list, so it is removed before the list goes out of scope.
    PlayerPrefsStoreForTests::SetBeforeReplaceHook(PlayerPrefs::GetStore(), nullptr);
    // Three writes: the Sync with 1, the first pause with 2 and the pause after the resume with 3.
    ASSERT_EQ(3u, writers.size());
    EXPECT_EQ(std::this_thread::get_id(), writers[0]) << "Sync writes on its caller's thread";
    for (size_t write : {1, 2})
        EXPECT_NE(std::this_thread::get_id(), writers[write]) << "a pause's write " << write << " on the frame's thread";
}

// A level load hands its changes to the store's writer thread and goes on; the next pass waits for the
// write before it draws, so what that frame shows of them outlives a kill.
TEST_F(PlayerLoopTest, ALevelLoadsChangesAreOnDiskBeforeTheNextFrameDraws)
{
    Tick();
    PlayerPrefs::SetInt("loaded", 7);
    PlayerPrefs::SyncBeforeNextDraw();
    // Clean here means handed over, not yet written; the Tick that follows is what waits for the
    // file.
    EXPECT_FALSE(PlayerPrefs::GetStore().IsDirty());
    Tick();
    std::ifstream in(PlayerPrefs::GetStore().GetPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, PlayerPrefsStore::Value> values;
    PlayerPrefsStore::Parse(text.str(), &values);
    EXPECT_EQ("7", values["loaded"].text);
}

TEST_F(PlayerLoopTest, TheMouseInWindowCheckIsInclusive)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The screen is 320 by 480, and both far edges still count as inside: x = 320 is in, 320.5 is
    // out, and so is y = 481.
    Case const cases[] = {{0, 0, true}, {320, 480, true}, {320.5f, 10, false}, {-0.5f, 10, false}, {10, 481, false}};
    for (Case const& c : cases)
    {
        GetInputManager()->m_MousePos = Vector2f(c.x, c.y);
        // Called on its own, without a pass, so the position set above is judged as it stands.
        ProcessMouseInWindow();
        EXPECT_EQ(c.inside, GetScreenManager().m_MouseInWindow) << c.x << ", " << c.y;
    }
}
} // namespace

// The delegate's set of touches down as the engine's touch slots receive it: bounded at the slots, the
// excess ignored with a message, ended touches leaving it, and an input script's touches delivered
// frame by frame as the headless driver delivers them.

#include "app-shell/InputScript.h"
#include "app-shell/ShellDelegate.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gLog;
void CaptureLog(std::string const& message, int, char const*, int, int, Object const*, int)
{
    gLog.push_back(message);
}

// What the engine was handed: events, and the largest touch set of one event (its cost).
long gEvents = 0;
int gLargestSet = 0;
void CountAndProcess(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    gEvents++;
    gLargestSet = std::max(gLargestSet, allCount);
    iphone::OnProcessTouchEvents(changed, changedCount, all, allCount);
}

class ShellTouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = GetSubsystemHooks();
        InstallTouchInput();
        GetSubsystemHooks().touchEvents = &CountAndProcess;
        GetScreenManager().m_Portrait = true;
        iphone::SetMultiTouchEnabled(true);
        iphone::InputInit();
        gLog.clear();
        gEvents = 0;
        gLargestSet = 0;
        RegisterLogToConsole(&CaptureLog);
    }
    void TearDown() override
    {
        RegisterLogToConsole(nullptr);
        iphone::InputShutdown();
        GetSubsystemHooks() = saved;
    }
    // The script's touches of frames 0 .. frames-1 delivered to the delegate, each frame's input then
    // processed (as a repaint starts).
    void Play(std::string const& text, long frames)
    {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(text, "touches.txt", &error)) << error;
        for (long frame = 0; frame < frames; frame++)
        {
            for (ScriptedEvent const& event : script.EventsOfFrame(frame))
                shell.Touch(event.touchID, event.phase, event.x, event.y, static_cast<double>(frame) / 60.0);
            KreloInputProcess();
        }
    }
    // Finger and phase of each touch of the frame just processed.
    std::vector<std::pair<int, int>> Visible() const
    {
        std::vector<std::pair<int, int>> touches;
        iphone::Touch touch;
        for (unsigned i = 0; iphone::GetTouch(i, touch); i++)
            touches.push_back({touch.fingerId, touch.phase});
        return touches;
    }

    SubsystemHooks saved;
    ShellDelegate shell;
};

// Lines "F touch ID began" for IDs first .. last.
std::string Began(long frame, long first, long last)
{
    std::string lines;
    for (long id = first; id <= last; id++)
        lines += std::to_string(frame) + " touch " + std::to_string(id) + " began 10 10\n";
    return lines;
}

// Fingers 0 .. 15 with one phase, or with finger `odd` in another.
std::vector<std::pair<int, int>> AllSlots(int phase, int odd = -1, int oddPhase = 0)
{
    std::vector<std::pair<int, int>> touches;
    for (int finger = 0; finger < iphone::kMaxTouches; finger++)
        touches.push_back({finger, finger == odd ? oddPhase : phase});
    return touches;
}

TEST_F(ShellTouchTest, TheSetOfTouchesDownIsBoundedAtTheEnginesSlots)
{
    struct Case
    {
        char const* name;
        std::string script;
        long frames;
        std::vector<std::pair<int, int>> visible; // after the last frame
        long ignored;
        size_t messages;
    };
    Case const cases[] = {
        {"20 touches begin in one frame: 16 are let in, 4 ignored with one message",
         Began(0, 1, 20), 1, AllSlots(iphone::kTouchBegan), 4, 1},
        {"touches that never end keep their slots, and moves of the ignored ones are ignored too",
         Began(0, 1, 16) + Began(1, 17, 17) + "2 touch 17 moved 12 12\n2 touch 17 ended 12 12\n", 3,
         AllSlots(iphone::kTouchStationary), 2, 1},
        {"a touch that ends makes room: the next one is let in, and a full set speaks again",
         Began(0, 1, 16) + Began(1, 17, 17) + "2 touch 1 ended 10 10\n" + Began(3, 18, 19), 4,
         AllSlots(iphone::kTouchStationary, 0, iphone::kTouchBegan), 2, 2},
        {"an ended ID reused in the same frame takes a second slot",
         "0 touch 5 began 1 1\n0 touch 5 ended 1 1\n0 touch 5 began 2 2\n", 1,
         {{0, iphone::kTouchEnded}, {1, iphone::kTouchBegan}}, 0, 0},
        {"an ended ID reused in a later frame takes its freed slot",
         "0 touch 5 began 1 1\n1 touch 5 ended 1 1\n2 touch 5 began 2 2\n", 3, {{0, iphone::kTouchBegan}}, 0, 0},
        {"with 16 down, an ID that ends and begins again in one frame keeps its place: a new touch is "
         "ignored, and the ID's next move takes its freed slot",
         Began(0, 1, 16) + "1 touch 3 ended 10 10\n1 touch 3 began 10 10\n" + Began(1, 17, 17) +
             "2 touch 3 moved 11 11\n", 3,
         AllSlots(iphone::kTouchStationary, 2, iphone::kTouchMoved), 1, 1},
        {"moves, rests and ends of a touch that is not down (never began, or ended) are dropped",
         "0 touch 7 moved 5 5\n1 touch 7 stationary 5 5\n2 touch 8 began 1 1\n3 touch 8 ended 1 1\n"
         "4 touch 8 moved 2 2\n5 touch 8 stationary 2 2\n5 touch 9 ended 3 3\n", 7, {}, 0, 0},
        {"... and take no slot from a touch that begins",
         "0 touch 7 moved 5 5\n1 touch 8 began 1 1\n", 2, {{0, iphone::kTouchBegan}}, 0, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        shell = ShellDelegate();
        SetUp();
        Play(c.script, c.frames);
        EXPECT_EQ(c.visible, Visible());
        EXPECT_EQ(c.ignored, shell.ignoredTouches);
        EXPECT_EQ(c.messages, gLog.size());
        for (std::string const& message : gLog)
            EXPECT_NE(std::string::npos, message.find("16 touches are down already")) << message;
        EXPECT_LE(gLargestSet, iphone::kMaxTouches);
    }
}

// 200,000 touches that begin with distinct IDs over five frames and never end: the engine is handed
// only the 16 it has slots for, each event with a set of at most 16, and hears of the rest once.
TEST_F(ShellTouchTest, TwoHundredThousandTouchesThatNeverEndCostNoMoreThanSixteen)
{
    long const total = 200000;
    std::string script;
    for (long frame = 0; frame < 5; frame++)
        script += Began(frame, frame * total / 5, (frame + 1) * total / 5 - 1);
    Play(script, 5);
    EXPECT_EQ(iphone::kMaxTouches, gEvents);
    EXPECT_EQ(iphone::kMaxTouches, gLargestSet);
    EXPECT_EQ(total - iphone::kMaxTouches, shell.ignoredTouches);
    EXPECT_EQ(1u, gLog.size());
    EXPECT_EQ(AllSlots(iphone::kTouchStationary), Visible());
}
} // namespace

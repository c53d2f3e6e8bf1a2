// Touch slots over input frames, the simulated mouse and its GUI events, accelerometer samples, the
// orientation switch and the multiple-touch flag.

#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Filled by the hooks that SetUp installs. It outlives a single test, so SetUp empties it;
// otherwise one test would count the messages of another.
std::vector<std::string> gLog;
// Keeps the message and its source file as "message @file" and drops the other arguments, so a
// test can compare the whole log with a list of strings.
void CaptureLog(std::string const& message, int, char const* file, int, int, Object const*, int)
{
    gLog.push_back(message + " @" + file);
}

// The GUI events of the latest frame only: Frame empties the list just before the touch step
// refills it.
std::vector<InputEvent> gEvents;
void RecordEvent(InputEvent const& event)
{
    gEvents.push_back(event);
}

// The shell's side: the set of touches down, handed on with every event as the delegate does.
class TouchInputTest : public ::testing::Test
{
protected:
    // The order matters: the input manager is registered before InputInit, and the log and event
    // hooks go in last, after both lists are emptied, so a test starts with no record of the
    // setup.
    void SetUp() override
    {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/krelo-touch-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        // The new folder gives each test a store without keys. OrientationSwitch needs that when
        // it checks that no resolution has been stored.
        PlayerPrefs::OpenStore(folder + "/prefs");
        GetScreenManager().m_Portrait = true;
        input = new InputManager(kObjectCreationDefault);
        input->Reset();
        // The iphone functions take no manager argument; registering this one lets the tests read
        // the effect of touches through the same object.
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = input;
        // The flag is not part of the fixture and MultipleTouchFlag turns it off, so each test
        // sets it again before sending two fingers.
        iphone::SetMultiTouchEnabled(true);
        iphone::InputInit();
        gLog.clear();
        gEvents.clear();
        RegisterLogToConsole(&CaptureLog);
        SetInputEventQueueFunction(&RecordEvent);
    }
    // Undoes SetUp roughly backwards. The hooks go first, so the shutdown records nothing, and the
    // manager's slot in the context is cleared before the object is destroyed, so no dangling
    // pointer stays there.
    void TearDown() override
    {
        SetInputEventQueueFunction(nullptr);
        RegisterLogToConsole(nullptr);
        iphone::InputShutdown();
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = nullptr;
        DestroyObject(input);
        GetScreenManager().m_Portrait = true;
        PlayerPrefs::OpenStore(folder + "/unused");
        ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
    }
    // Delivers one changed touch together with the full list of touches that are down, in device
    // points with y growing downward. Call it any number of times before Frame to put several
    // events into one frame.
    void Send(long id, int phase, float x, float y, double time = 0.0, int taps = 1)
    {
        KreloTouch changed = {id, phase, x, y, taps, time};
        // An id already down is updated in place, so the list never holds the same touch twice.
        auto same = [id](KreloTouch const& t) { return t.id == id; };
        auto found = std::find_if(down.begin(), down.end(), same);
        if (found == down.end())
            down.push_back(changed);
        else
            *found = changed;
        // Copied before the lifted touch is removed: the event that ends a touch still lists it,
        // and only later events leave it out. A touch missing from the list counts as stale, as
        // AStaleTouchIsCancelled shows.
        std::vector<KreloTouch> all = down;
        // Covers both ended (3) and cancelled (4).
        if (phase >= iphone::kTouchEnded)
            down.erase(std::find_if(down.begin(), down.end(), same));
        iphone::OnProcessTouchEvents(&changed, 1, all.data(), static_cast<int>(all.size()));
    }
    // One frame: the touch step, then the frame's end (scripts read in between).
    void Frame()
    {
        // Closes the previous frame first, so that after Frame returns, the state this frame's
        // touches produced, such as GetButtonDown, can still be read.
        input->InputEndFrame();
        gEvents.clear();
        iphone::InputProcess();
    }
    // Reads the touches by index from 0 to the count, and also checks that the index one past the
    // last is refused.
    std::vector<iphone::Touch> Touches()
    {
        std::vector<iphone::Touch> touches(static_cast<size_t>(iphone::GetTouchCount()));
        for (size_t i = 0; i < touches.size(); i++)
            EXPECT_TRUE(iphone::GetTouch(static_cast<unsigned>(i), touches[i]));
        iphone::Touch extra;
        EXPECT_FALSE(iphone::GetTouch(static_cast<unsigned>(touches.size()), extra));
        return touches;
    }

    std::string folder;
    InputManager* input = nullptr;
    std::vector<KreloTouch> down;
};

// The arguments of one Send, in device points.
struct Event
{
    long id;
    int phase;
    float x, y;
};

// What a script should read after a frame. dy is positive for upward movement, the reverse of the
// y in Event.
struct Seen
{
    int phase;
    float dx, dy;
    bool button0;
};

TEST_F(TouchInputTest, PhasesAndMovementOverFrames)
{
    struct Case
    {
        char const* name;
        std::vector<std::vector<Event>> frames; // events before each frame
        std::vector<Seen> seen;                 // the one touch after each frame; phase -1 = none visible
    };
    // Deltas add up over the events of a frame: from (10, 20) by (14, 17) to (16, 10) gives dx 6
    // and dy 10, since y falls from 20 to 10. Phases are 0 began, 1 moved, 2 stationary, 3 ended,
    // 4 cancelled.
    Case const cases[] = {
        {"down and up within one frame reads ended and never holds the button",
         {{{1, 0, 10, 20}, {1, 3, 10, 20}}, {}},
         {{3, 0, 0, false}, {-1, 0, 0, false}}},
        {"began then moved within one frame stays began with both movements summed",
         {{{1, 0, 10, 20}, {1, 1, 14, 17}, {1, 1, 16, 10}}, {}},
         {{0, 6, 10, true}, {2, 0, 0, true}}},
        {"a finger held still reads stationary with no movement",
         {{{1, 0, 10, 20}}, {{1, 1, 11, 20}}, {}, {}},
         {{0, 0, 0, true}, {1, 1, 0, true}, {2, 0, 0, true}, {2, 0, 0, true}}},
        {"stationary then moved in one frame reads moved",
         {{{1, 0, 10, 20}}, {{1, 2, 10, 20}, {1, 1, 10, 25}}},
         {{0, 0, 0, true}, {1, 0, -5, true}}},
        {"ended is seen for one frame, then the slot is free",
         {{{1, 0, 10, 20}}, {{1, 3, 10, 20}}, {}, {{1, 0, 30, 30}}},
         {{0, 0, 0, true}, {3, 0, 0, false}, {-1, 0, 0, false}, {0, 0, 0, true}}},
        {"a touch that ends without having begun is ignored",
         {{{7, 3, 10, 20}}, {{7, 4, 10, 20}}},
         {{-1, 0, 0, false}, {-1, 0, 0, false}}},
        {"a touch first seen moving takes a slot",
         {{{2, 1, 10, 20}}},
         {{1, 0, 0, true}}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp once, so each case closes that state and opens a new
        // one; the last is closed by the fixture itself.
        TearDown();
        SetUp();
        for (size_t f = 0; f < c.frames.size(); f++)
        {
            for (Event const& e : c.frames[f])
                Send(e.id, e.phase, e.x, e.y);
            Frame();
            std::vector<iphone::Touch> touches = Touches();
            Seen const& expected = c.seen[f];
            if (expected.phase < 0)
            {
                EXPECT_TRUE(touches.empty()) << "frame " << f;
                continue;
            }
            ASSERT_EQ(1u, touches.size()) << "frame " << f;
            // One finger always lands in slot 0, also when a new touch follows one that ended.
            EXPECT_EQ(0, touches[0].fingerId);
            EXPECT_EQ(expected.phase, touches[0].phase) << "frame " << f;
            EXPECT_EQ(expected.dx, touches[0].deltaPosition.x) << "frame " << f;
            EXPECT_EQ(expected.dy, touches[0].deltaPosition.y) << "frame " << f;
            // 323 is the key code of mouse button 0, and 324 that of button 1.
            EXPECT_EQ(expected.button0, input->GetKey(323)) << "frame " << f;
        }
    }
    EXPECT_TRUE(gLog.empty());
}

TEST_F(TouchInputTest, TimesAndTapsOfATouch)
{
    // Both events fall into one frame: the delta time is 5.25 - 5.0 = 0.25, and the tap count is
    // that of the later event.
    Send(1, 0, 10, 20, 5.0, 1);
    Send(1, 1, 12, 20, 5.25, 2);
    Frame();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_FLOAT_EQ(0.25f, touches[0].deltaTime);
    EXPECT_EQ(2, touches[0].tapCount);
    // A clock that goes back adds nothing; a stationary touch keeps its time.
    Send(1, 1, 13, 20, 4.0, 2);
    Frame();
    EXPECT_EQ(0.0f, Touches()[0].deltaTime);
    Frame();
    EXPECT_EQ(iphone::kTouchStationary, Touches()[0].phase);
    EXPECT_EQ(0.0f, Touches()[0].deltaTime);
    EXPECT_EQ(2, Touches()[0].tapCount);
}

TEST_F(TouchInputTest, PositionsFollowTheScreenForm)
{
    struct Case
    {
        bool portrait;
        float x, y;
        float px, py;
    };
    // Portrait flips y against the height of 480, so (10, 20) reads as (10, 460). Landscape swaps
    // the axes, so (10, 300) reads as (300, 10).
    Case const cases[] = {{true, 10, 20, 10, 460}, {false, 10, 20, 20, 10}, {true, 0, 0, 0, 480},
                          {false, 10, 300, 300, 10}};
    long id = 1;
    for (Case const& c : cases)
    {
        GetScreenManager().m_Portrait = c.portrait;
        Send(id, 0, c.x, c.y);
        Frame();
        std::vector<iphone::Touch> touches = Touches();
        ASSERT_EQ(1u, touches.size());
        EXPECT_EQ(c.px, touches[0].position.x) << c.portrait << " " << c.x << "," << c.y;
        EXPECT_EQ(c.py, touches[0].position.y) << c.portrait << " " << c.x << "," << c.y;
        // Lifts the finger and uses a new id for the next case, so each case reads a single touch
        // that has just begun.
        Send(id++, 3, c.x, c.y);
        Frame();
    }
}

TEST_F(TouchInputTest, TwoFingersHoldTwoButtonsAtTheirMidpoint)
{
    // In script coordinates the fingers are at (10, 400) and (30, 440), which puts the mouse at
    // (20, 420).
    Send(1, 0, 10, 80);
    Send(2, 0, 30, 40);
    Frame();
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_TRUE(input->GetKey(324));
    EXPECT_FALSE(input->GetKey(325));
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButtonDown("Fire2"));
    EXPECT_EQ(Vector2f(20, 420), input->m_MousePos);
    EXPECT_EQ(Vector3f(20, 420, 0), input->m_MouseDelta) << "measured from the start position (0, 0)";

    // A finger that ends no longer counts toward the mean in that same frame, so the mouse jumps
    // to the remaining finger at (10, 400).
    Send(2, 3, 30, 40);
    Frame();
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_FALSE(input->GetKey(324));
    EXPECT_TRUE(input->GetButtonUp("Fire2"));
    EXPECT_EQ(Vector2f(10, 400), input->m_MousePos);
    EXPECT_EQ(Vector3f(-10, -20, 0), input->m_MouseDelta);

    // No finger: the position stays; the next contact's delta starts from it.
    Send(1, 3, 10, 80);
    // The first frame still shows the ended touch, the second has none at all; the position must
    // survive both.
    Frame();
    Frame();
    EXPECT_FALSE(input->GetKey(323));
    EXPECT_EQ(Vector2f(10, 400), input->m_MousePos);
    // Reads as (15, 410), which is (5, 10) away from the kept (10, 400).
    Send(3, 0, 15, 70);
    Frame();
    EXPECT_EQ(Vector3f(5, 10, 0), input->m_MouseDelta);
}

TEST_F(TouchInputTest, SixteenSlotsAtMost)
{
    // Two touches more than there are slots; x carries the order of arrival, so it tells which
    // touch got which slot.
    for (long id = 0; id < 18; id++)
        Send(100 + id, 0, static_cast<float>(id), 0);
    Frame();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(16u, touches.size());
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(i, touches[static_cast<size_t>(i)].fingerId);
    EXPECT_EQ(15.0f, touches[15].position.x) << "the seventeenth and eighteenth are not seen";
    // A freed slot takes the next new touch; the fingers of slots 0 and 2 keep their numbers.
    Send(101, 3, 1, 0);
    Frame();
    // Touches 116 and 117 are still listed as down but do not move into the freed slot; the x of
    // 50 below shows that touch 120 has it.
    Send(120, 0, 50, 0);
    Frame();
    touches = Touches();
    ASSERT_EQ(16u, touches.size());
    EXPECT_EQ(50.0f, touches[1].position.x);
    EXPECT_EQ(1, touches[1].fingerId);
}

TEST_F(TouchInputTest, SlotNumbersSkipFreeSlots)
{
    Send(1, 0, 1, 0);
    Send(2, 0, 2, 0);
    Send(3, 0, 3, 0);
    Frame();
    // The first frame after this shows touch 2 as ended, the second no longer shows it.
    Send(2, 3, 2, 0);
    Frame();
    Frame();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(0, touches[0].fingerId);
    // The index runs over occupied slots only, while fingerId is the slot's own number, so index 1
    // gives finger 2.
    EXPECT_EQ(2, touches[1].fingerId);
}

TEST_F(TouchInputTest, AStaleTouchIsCancelled)
{
    Send(1, 0, 10, 20);
    Frame();
    // The platform forgets touch 1: the next event lists only touch 2.
    down.clear();
    Send(2, 0, 40, 40);
    Frame();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(iphone::kTouchCancelled, touches[0].phase);
    EXPECT_EQ(iphone::kTouchBegan, touches[1].phase);
    EXPECT_EQ((std::vector<std::string>{"Stale touch detected! @PlatformDependent/iPhonePlayer/iPhoneInputImpl"}), gLog);
    Frame();
    touches = Touches();
    ASSERT_EQ(1u, touches.size()) << "the cancelled touch was seen for one frame";
    // Touch 2 keeps slot 1 although it is now the only touch.
    EXPECT_EQ(1, touches[0].fingerId);
    Send(2, 1, 41, 40);
    Send(3, 0, 41, 40);
    Frame();
    touches = Touches();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(0, touches[0].fingerId) << "the cancelled slot was freed by the next events";
    EXPECT_EQ(1u, gLog.size());
}

TEST_F(TouchInputTest, ResumingFromAPauseKeepsTheTouches)
{
    Send(1, 0, 10, 20);
    Frame();
    // No frame runs after the two resets, so the checks read exactly what they left of the frame
    // before.
    iphone::ResetInputAfterPause();
    iphone::ResetInput();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(iphone::kTouchBegan, touches[0].phase);
    EXPECT_TRUE(input->GetKey(323));
}

TEST_F(TouchInputTest, MultipleTouchFlag)
{
    iphone::SetMultiTouchEnabled(false);
    EXPECT_FALSE(iphone::IsMultiTouchEnabled());
    Send(1, 0, 10, 20);
    Send(2, 0, 30, 20);
    Frame();
    EXPECT_EQ(1, iphone::GetTouchCount()) << "a second finger is not delivered";
    EXPECT_FALSE(input->GetKey(324));
    iphone::SetMultiTouchEnabled(true);
    EXPECT_TRUE(iphone::IsMultiTouchEnabled());
}

TEST_F(TouchInputTest, AccelerometerSamplesPerFrame)
{
    EXPECT_EQ(Vector3f(0, 0, 0), iphone::GetAcceleration());
    EXPECT_EQ(0u, iphone::GetAccelerationCount());
    double const step = 1.0 / 60.0;
    struct Case
    {
        std::vector<float> samples; // x of each sample that arrives before the frame
        std::vector<float> deltas;  // the frame's samples' delta times
        float last;
    };
    Case const cases[] = {
        {{0.1f}, {0.0f}, 0.1f},             // the run's first sample
        {{0.2f}, {float(step)}, 0.2f},      // one a frame
        {{}, {float(step)}, 0.2f},          // none: the previous frame's list again
        {{0.3f, 0.4f}, {float(2 * step), float(step)}, 0.4f},
    };
    double time = 10.0;
    // Delta times are measured from sample to sample, not from frame to frame. The frame without a
    // sample moves the clock on one step, so 0.3 comes two steps after 0.2, and 0.4 one step after
    // 0.3.
    for (size_t f = 0; f < sizeof(cases) / sizeof(cases[0]); f++)
    {
        Case const& c = cases[f];
        for (float x : c.samples)
        {
            iphone::OnDidAccelerate(Vector3f(x, 0.0f, -1.0f), time);
            time += step;
        }
        if (c.samples.empty())
            time += step;
        Frame();
        ASSERT_EQ(c.deltas.size(), iphone::GetAccelerationCount()) << "frame " << f;
        for (unsigned i = 0; i < c.deltas.size(); i++)
        {
            iphone::Acceleration sample;
            iphone::GetAcceleration(i, sample);
            EXPECT_NEAR(c.deltas[i], sample.deltaTime, 1e-5) << "frame " << f << " sample " << i;
        }
        EXPECT_EQ(Vector3f(c.last, 0.0f, -1.0f), iphone::GetAcceleration()) << "frame " << f;
    }
}

TEST_F(TouchInputTest, GUIEventsOfTheSimulatedMouse)
{
    // The first contact moves the mouse from (0, 0): a drag, then the down.
    Send(1, 0, 10, 20);
    Frame();
    ASSERT_EQ(2u, gEvents.size());
    EXPECT_EQ(InputEvent::kMouseDrag, gEvents[0].type);
    Send(1, 3, 10, 20);
    Frame();
    ASSERT_EQ(1u, gEvents.size());
    EXPECT_EQ(InputEvent::kMouseUp, gEvents[0].type);
    // A finger down where the mouse is: only a mouse-down at the finger (top-left origin), then nothing.
    Send(2, 0, 10, 20);
    Frame();
    ASSERT_EQ(1u, gEvents.size());
    EXPECT_EQ(InputEvent::kMouseDown, gEvents[0].type);
    EXPECT_EQ(0, gEvents[0].button);
    EXPECT_EQ(Vector2f(10, 20), gEvents[0].mousePosition);
    // Puts a copy in front, so the checks at index 1 read the original event after the vector has
    // shifted it.
    gEvents.insert(gEvents.begin(), gEvents[0]);
    EXPECT_EQ(1.0f, gEvents[1].pressure);
    EXPECT_EQ(1, gEvents[1].clickCount);
    EXPECT_EQ(1.0f, gEvents[1].reservedA[5]);
    EXPECT_EQ(0.0f, gEvents[1].reservedB[0]);
    Frame();
    EXPECT_TRUE(gEvents.empty());
    // Moving from (10, 20) to (10, 30): a drag at (10, 30).
    Send(2, 1, 10, 30);
    Frame();
    ASSERT_EQ(1u, gEvents.size());
    EXPECT_EQ(InputEvent::kMouseDrag, gEvents[0].type);
    EXPECT_EQ(0, gEvents[0].button);
    EXPECT_EQ(Vector2f(10, 30), gEvents[0].mousePosition);
    // The event's own delta stays zero although the mouse moved by 10.
    EXPECT_EQ(Vector2f(0, 0), gEvents[0].delta);
    // A second finger: a drag with button 1 (the mean moved), then a mouse-down of button 1.
    Send(3, 0, 30, 30);
    Frame();
    ASSERT_EQ(2u, gEvents.size());
    EXPECT_EQ(InputEvent::kMouseDrag, gEvents[0].type);
    EXPECT_EQ(1, gEvents[0].button);
    // The mean of (10, 30) and (30, 30).
    EXPECT_EQ(Vector2f(20, 30), gEvents[0].mousePosition);
    EXPECT_EQ(InputEvent::kMouseDown, gEvents[1].type);
    EXPECT_EQ(1, gEvents[1].button);
    // Both lift: ups of buttons 0 and 1 (no move: no finger left to move the mouse).
    Send(2, 3, 10, 30);
    Send(3, 3, 30, 30);
    Frame();
    ASSERT_EQ(2u, gEvents.size());
    EXPECT_EQ(InputEvent::kMouseUp, gEvents[0].type);
    EXPECT_EQ(0, gEvents[0].button);
    EXPECT_EQ(InputEvent::kMouseUp, gEvents[1].type);
    EXPECT_EQ(1, gEvents[1].button);
}

TEST(InputEventRecord, InitCopyAndRepaint)
{
    InputEvent a;
    EXPECT_EQ(InputEvent::kIgnore, a.type);
    EXPECT_EQ(0, a.button);
    EXPECT_EQ(0.0f, a.pressure);
    EXPECT_EQ(nullptr, a.GetCommandName());
    a.type = InputEvent::kMouseDown;
    a.button = 1;
    a.SetCommandName("Copy");
    InputEvent b;
    // Gives b a text of its own first, so the assignment has to replace one and not just fill an
    // empty field.
    b.SetCommandName("Paste");
    {
        InputEvent source(a);
        b = source;
        EXPECT_NE(source.GetCommandName(), b.GetCommandName()) << "each record owns its text";
    }
    // The source is destroyed by now; a shared text would be gone here.
    EXPECT_STREQ("Copy", b.GetCommandName());
    EXPECT_EQ(1, b.button);
    InputEvent& same = b;
    // Self-assignment must not free the text before copying it.
    b = same;
    EXPECT_STREQ("Copy", b.GetCommandName());
    InputEvent none;
    b = none;
    EXPECT_EQ(nullptr, b.GetCommandName());
    // Must also clear the button and the command name set above, not only change the type.
    a.EmptyRepaintEvent();
    EXPECT_EQ(InputEvent::kRepaint, a.type);
    EXPECT_EQ(nullptr, a.GetCommandName());
    EXPECT_EQ(0, a.button);
}

TEST_F(TouchInputTest, OrientationSwitch)
{
    EXPECT_TRUE(iphone::IsVerticalOrientation());
    iphone::SetVerticalOrientation(true);
    EXPECT_FALSE(PlayerPrefs::HasKey("Screenmanager Resolution Width")) << "already portrait: nothing stored";
    // Set directly, which stores nothing, so that the next call is a real switch and writes the
    // portrait size of 320 x 480.
    GetScreenManager().m_Portrait = false;
    iphone::SetVerticalOrientation(true);
    EXPECT_TRUE(iphone::IsVerticalOrientation());
    EXPECT_EQ(320, PlayerPrefs::GetInt("Screenmanager Resolution Width"));
    EXPECT_EQ(480, PlayerPrefs::GetInt("Screenmanager Resolution Height"));
    iphone::SetVerticalOrientation(false);
    EXPECT_EQ(480, GetScreenManager().GetWidth());
    EXPECT_TRUE(gLog.empty());

    EXPECT_FALSE(iphone::IsOrientationReporting());
    // The first query returns 0 and turns the reporting on; it stays on until InputShutdown.
    EXPECT_EQ(0, iphone::GetOrientation());
    EXPECT_TRUE(iphone::IsOrientationReporting());
    // TearDown calls this again, so a second shutdown in a row has to be harmless.
    iphone::InputShutdown();
    EXPECT_FALSE(iphone::IsOrientationReporting());
}
} // namespace

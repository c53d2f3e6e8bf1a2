// The GUI clip stack: conversions between screen and area coordinates, areas cut to their parents with
// the cut absorbed by the scroll offset, the mouse seen inside an area (half-open), the balance checks
// and their messages, refused matrices, and the scroll wheel's delta.

#include "Runtime/GUI/GUIClip.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Drives the static clip stack through whole event passes and compares the rewritten event, the
// top entry and the log with values worked out by hand. A pass runs from Begin, which puts a root
// entry on the stack, through nested Push and Pop calls to End. Those calls rewrite the mouse
// position and delta of the event they are given, so the fixture keeps one event for the whole
// pass. The stack and its absolute scroll outlive a test, so the fixture resets the scroll before
// and closes the pass after.
const int kMouseMove = 2;

class GUIClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first test leaves a scroll of (5, 7) behind. Without this reset a mouse at (130,
        // 125) would start the next test at (125, 118).
        GUIClip::SetAbsoluteGUIScroll(Vector2f(0, 0));
        m_Event.Init();
        m_Event.type = kMouseMove;
    }
    void TearDown() override { GUIClip::EndThroughException(); }
    // Starts a pass with the mouse in screen coordinates, which GUIClip::Begin then converts in
    // place. The type goes in as an argument alone: m_Event.type keeps the value from SetUp, even
    // in the scroll wheel test.
    void Begin(Vector2f mouse, Vector2f delta = Vector2f(0, 0), int type = kMouseMove)
    {
        m_Event.mousePosition = mouse;
        m_Event.delta = delta;
        GUIClip::Begin(m_Event, type);
    }
    // Takes over the recorded messages without filtering them by severity, so an empty result
    // means that nothing at all was recorded since the last ClearLog.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (LoggedMessage const& m : m_Log->Messages())
            errors.push_back(m.message);
        return errors;
    }

    void ClearLog()
    {
        // The old recorder is destroyed before the new one is built, so two never exist at once. A
        // single reset(new LogRecorder()) would construct the second while the first was still
        // alive.
        m_Log.reset();
        m_Log.reset(new LogRecorder());
    }

    InputEvent m_Event;
    std::unique_ptr<LogRecorder> m_Log{new LogRecorder()};
};
} // namespace

TEST_F(GUIClipTest, RootIsScreenSpaceShiftedByTheAbsoluteScroll)
{
    Begin(Vector2f(50, 60));
    EXPECT_EQ(GUIClip::Clip(Vector2f(12, 34)), Vector2f(12, 34));
    EXPECT_EQ(GUIClip::Unclip(Vector2f(12, 34)), Vector2f(12, 34));
    EXPECT_EQ(m_Event.mousePosition, Vector2f(50, 60));
    EXPECT_TRUE(GUIClip::GetEnabled());
    GUIClip::End(kMouseMove);

    GUIClip::SetAbsoluteGUIScroll(Vector2f(5, 7));
    Begin(Vector2f(50, 60));
    EXPECT_EQ(m_Event.mousePosition, Vector2f(45, 53));
    EXPECT_EQ(GUIClip::Unclip(Vector2f(45, 53)), Vector2f(50, 60));
    GUIClip::End(kMouseMove);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GUIClipTest, NestedAreasConvertPointsAndMouseAndPopBack)
{
    Begin(Vector2f(130, 125), Vector2f(10, 5));
    GUIClip::Push(m_Event, kMouseMove, Rectf(100, 100, 50, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    // The mouse in the area's coordinates, its delta against the previous position converted alike.
    EXPECT_EQ(m_Event.mousePosition, Vector2f(30, 25));
    // The previous position was (120, 120), which is (20, 20) in the area. From there to (30, 25)
    // is again (10, 5).
    EXPECT_EQ(m_Event.delta, Vector2f(10, 5));
    EXPECT_EQ(GUIClip::Unclip(Vector2f(30, 25)), Vector2f(130, 125));
    EXPECT_EQ(GUIClip::Clip(Rectf(110, 120, 5, 6)), Rectf(10, 20, 5, 6));
    EXPECT_EQ(GUIClip::Unclip(Rectf(10, 20, 5, 6)), Rectf(110, 120, 5, 6));
    // A scrolled child inside.
    GUIClip::Push(m_Event, kMouseMove, Rectf(10, 10, 20, 20), Vector2f(-4, 0), Vector2f(0, 0), false);
    EXPECT_EQ(GUIClip::GetTop()->screenRect, Rectf(110, 110, 20, 20));
    // The child starts at 110 on screen, and its scroll offset is subtracted too: 130 - 110 + 4 =
    // 24 in x, 125 - 110 = 15 in y.
    EXPECT_EQ(m_Event.mousePosition, Vector2f(24, 15));
    GUIClip::Pop(m_Event, kMouseMove);
    EXPECT_EQ(m_Event.mousePosition, Vector2f(30, 25));
    GUIClip::Pop(m_Event, kMouseMove);
    EXPECT_EQ(m_Event.mousePosition, Vector2f(130, 125));
    GUIClip::End(kMouseMove);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GUIClipTest, ChildIsCutToItsParentKeepingItsContentInPlace)
{
    Begin(Vector2f(0, 0));
    GUIClip::Push(m_Event, kMouseMove, Rectf(100, 100, 50, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    // Unclip converts from the area on top of the stack, so this must be taken before the child is
    // pushed.
    const Vector2f before = GUIClip::Unclip(Vector2f(5, 5));
    // 30 units left of the parent: starts at the parent's edge with the scroll offset reduced by 30.
    GUIClip::Push(m_Event, kMouseMove, Rectf(-30, 0, 60, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    // Uncut, the child would span 70 to 130 in x; the parent starts at 100, which leaves a width
    // of 30. Point 35 still lands on 100 + 35 - 30 = 105, where the parent's own point 5 lies.
    EXPECT_EQ(GUIClip::GetTop()->screenRect, Rectf(100, 100, 30, 10));
    EXPECT_EQ(GUIClip::GetTop()->scrollOffset, Vector2f(-30, 0));
    EXPECT_EQ(GUIClip::Unclip(Vector2f(35, 5)), before);
    GUIClip::Pop(m_Event, kMouseMove);

    // Entirely outside: no size (the far edge moves to the near one), and the mouse is never inside.
    struct Case
    {
        Rectf rect;
        Rectf expected;
    };
    const Case cases[] = {{Rectf(80, 5, 10, 10), Rectf(180, 105, 0, 10)}, {Rectf(5, 60, 10, 10), Rectf(105, 160, 10, 0)}};
    for (Case const& c : cases)
    {
        // The mouse is put on the empty rectangle's own corner, the one point that a test
        // including both edges would accept.
        GUIClip::SetAbsoluteMousePosition(Vector2f(c.expected.x, c.expected.y));
        GUIClip::Push(m_Event, kMouseMove, c.rect, Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(GUIClip::GetTop()->screenRect, c.expected);
        EXPECT_FALSE(GUIClip::GetEnabled());
        GUIClip::Pop(m_Event, kMouseMove);
    }
    GUIClip::Pop(m_Event, kMouseMove);
    GUIClip::End(kMouseMove);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GUIClipTest, MouseInsideIsHalfOpen)
{
    struct Case
    {
        Vector2f mouse;
        bool inside;
    };
    // The area spans 100 to 150 in x and 100 to 140 in y. The near edges belong to it and the far
    // ones do not, so two areas sharing an edge cannot both hold the mouse.
    const Case cases[] = {{Vector2f(100, 100), true}, {Vector2f(149.5f, 139.5f), true}, {Vector2f(150, 120), false},
                          {Vector2f(120, 140), false}, {Vector2f(99.9f, 120), false}};
    for (Case const& c : cases)
    {
        Begin(c.mouse);
        GUIClip::Push(m_Event, kMouseMove, Rectf(100, 100, 50, 40), Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(GUIClip::GetEnabled(), c.inside) << c.mouse.x << ", " << c.mouse.y;
        GUIClip::Pop(m_Event, kMouseMove);
        GUIClip::End(kMouseMove);
    }
}

TEST_F(GUIClipTest, UnbalancedPassesLogTheirErrorAndTheNextPassStartsClean)
{
    // The number in the text is the type handed to End, here 7 and 2, not the type of the event or
    // of the earlier Push.
    const std::string pushing = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced (type:7)";
    const std::string popping = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:2)";
    // One push too many on a repaint pass: the message with the type, one entry popped.
    Begin(Vector2f(0, 0), Vector2f(0, 0), kMouseMove);
    GUIClip::Push(m_Event, kMouseMove, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    GUIClip::End(7);
    EXPECT_EQ(Errors(), (std::vector<std::string>{pushing}));
    // End removed one of the two entries, so the next Begin starts with one left over.
    EXPECT_EQ(GUIClip::GetCount(), 1u);
    // A used event pops silently.
    ClearLog();
    Begin(Vector2f(0, 0));
    GUIClip::Push(m_Event, kMouseMove, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    GUIClip::End(12);
    EXPECT_TRUE(Errors().empty());
    // Popping the root, pushing on nothing, ending twice.
    Begin(Vector2f(0, 0));
    GUIClip::Pop(m_Event, kMouseMove);
    GUIClip::End(kMouseMove);
    GUIClip::End(kMouseMove);
    GUIClip::Push(m_Event, kMouseMove, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    // Four unbalanced calls give three messages, in this order. The refused Push adds no entry, so
    // the count stays 0.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Invalid GUIClip stack popping", popping, "GUIClip pushing empty stack not allowed."}));
    EXPECT_EQ(GUIClip::GetCount(), 0u);
    // The next pass is clean.
    ClearLog();
    Begin(Vector2f(0, 0));
    EXPECT_EQ(GUIClip::GetCount(), 1u);
    GUIClip::End(kMouseMove);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GUIClipTest, MatrixScalesConversionsAndASingularOneIsRefused)
{
    Begin(Vector2f(40, 60));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 1));
    GUIClip::SetMatrix(m_Event, kMouseMove, scale);
    // The screen position is divided by the scale: 40 / 2 = 20 and 60 / 3 = 20.
    EXPECT_EQ(m_Event.mousePosition, Vector2f(20, 20));
    EXPECT_EQ(GUIClip::Unclip(Vector2f(20, 20)), Vector2f(40, 60));
    Matrix4x4f flat;
    // A zero scale on z leaves x and y alone but makes the determinant 0, so there is no inverse
    // to convert screen points with.
    flat.SetScale(Vector3f(1, 1, 0));
    GUIClip::SetMatrix(m_Event, kMouseMove, flat);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                                                   "Did you scale by 0 on Z-axis?"}));
    // The y scale is still 3 from the earlier matrix, where the refused one has 1.
    EXPECT_EQ(GUIClip::GetMatrix().Get(1, 1), 3.0f);
    GUIClip::End(kMouseMove);
}

TEST_F(GUIClipTest, ScrollWheelKeepsItsDelta)
{
    const int kScrollWheel = 6;
    // For the wheel the delta is an amount scrolled, not a distance between two mouse positions,
    // so it has to read the same at the root, inside the area and after the Pop.
    Begin(Vector2f(120, 120), Vector2f(0, 3), kScrollWheel);
    EXPECT_EQ(m_Event.delta, Vector2f(0, 3));
    GUIClip::Push(m_Event, kScrollWheel, Rectf(100, 100, 50, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(m_Event.delta, Vector2f(0, 3));
    GUIClip::Pop(m_Event, kScrollWheel);
    EXPECT_EQ(m_Event.delta, Vector2f(0, 3));
    GUIClip::End(kScrollWheel);
}

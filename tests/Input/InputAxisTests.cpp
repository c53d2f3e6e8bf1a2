// Axis smoothing (sensitivity, gravity, snap, dead zone, inversion), the choice among axes of one
// name, and the key-state rules of the input manager.

#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Destroyer
{
    void operator()(Object* object) const { DestroyObject(object); }
};

std::unique_ptr<InputManager, Destroyer> MakeInput()
{
    std::unique_ptr<InputManager, Destroyer> input(new InputManager(kObjectCreationDefault));
    input->Reset();
    return input;
}

float const kDt = 1.0f / 60.0f;

TEST(InputAxis, DefaultHorizontalOverFrames)
{
    auto input = MakeInput();
    InputAxis axis = input->m_Axes[0];
    ASSERT_EQ("Horizontal", axis.m_Name);
    int const right = StringToKey("right"), left = StringToKey("left");
    struct Step
    {
        int frames;
        bool right, left;
        float value; // after the frames
        float raw;
    };
    Step const steps[] = {
        {1, true, false, 0.05f, 1.0f},   // 3 units per second at 1/60 s
        {19, true, false, 1.0f, 1.0f},   // 20 frames reach 1
        {5, true, false, 1.0f, 1.0f},    // and stay there
        {1, true, true, 1.0f, 0.0f},     // both held: unchanged, raw 0
        {4, false, false, 0.8f, 0.0f},   // gravity at the same rate
        {1, false, true, 0.0f, -1.0f},   // left while positive snaps to 0
        {1, false, true, -0.05f, -1.0f}, // then moves
        {2, false, false, 0.0f, 0.0f},   // gravity stops at 0
    };
    for (Step const& s : steps)
    {
        input->SetKeyState(right, s.right);
        input->SetKeyState(left, s.left);
        for (int f = 0; f < s.frames; f++)
        {
            axis.Step(*input, kDt);
            input->InputEndFrame();
        }
        EXPECT_NEAR(s.value, axis.GetValue(), 1e-5) << s.frames << " " << s.right << s.left;
        EXPECT_EQ(s.raw, axis.GetValueRaw());
    }
}

TEST(InputAxis, JoystickDeadZoneAndInversion)
{
    auto input = MakeInput();
    struct Case
    {
        float position;
        bool invert;
        float value;
        float raw;
    };
    Case const cases[] = {
        {0.5f, true, -(0.5f - 0.19f) / 0.81f, -0.5f},
        {0.5f, false, (0.5f - 0.19f) / 0.81f, 0.5f},
        {-0.5f, false, -(0.5f - 0.19f) / 0.81f, -0.5f},
        {0.1f, false, 0.0f, 0.1f},  // inside the dead zone
        {-0.18f, true, 0.0f, 0.18f},
        {1.5f, false, 1.0f, 1.5f},  // clamped
        {-3.0f, true, 1.0f, 3.0f},
    };
    for (Case const& c : cases)
    {
        InputAxis axis("Stick");
        axis.MakeJoystick(3);
        axis.joyNum = 2;
        axis.invert = c.invert;
        input->m_JoystickPos[2][3] = c.position;
        // Two frames: the inversion of the previous frame is undone before the next update.
        axis.Step(*input, kDt);
        axis.Step(*input, kDt);
        EXPECT_FLOAT_EQ(c.value, axis.GetValue()) << c.position << " " << c.invert;
        EXPECT_FLOAT_EQ(c.raw, axis.m_RawValue);
        EXPECT_EQ(axis.GetValue(), axis.GetValueRaw()) << "the raw reading of other types is the value";
    }
}

TEST(InputAxis, MouseAndWindowAxesScaleTheirSource)
{
    auto input = MakeInput();
    input->m_MouseDelta = Vector3f(10.0f, -20.0f, 3.0f);
    input->m_WindowMovement = Vector2f(4.0f, 5.0f);
    auto update = [&input] {
        for (InputAxis& axis : input->m_Axes)
            axis.Step(*input, kDt);
    };
    update();
    EXPECT_FLOAT_EQ(1.0f, input->GetAxis("Mouse X"));
    EXPECT_FLOAT_EQ(-2.0f, input->GetAxis("Mouse Y"));
    EXPECT_FLOAT_EQ(0.3f, input->GetAxis("Mouse ScrollWheel"));
    EXPECT_FLOAT_EQ(0.4f, input->GetAxis("Window Shake X"));
    EXPECT_FLOAT_EQ(0.5f, input->GetAxisRaw("Window Shake Y")) << "the raw reading of a window axis is its value";
    EXPECT_FLOAT_EQ(5.0f, input->m_Axes[10].m_RawValue);
    input->InputEndFrame();
    update();
    EXPECT_EQ(0.0f, input->GetAxis("Mouse X"));
}

TEST(InputAxis, TheLargestMagnitudeWins)
{
    auto input = MakeInput();
    input->m_Axes[0].m_Value = 0.3f;   // key "Horizontal"
    input->m_Axes[11].m_Value = -0.6f; // joystick "Horizontal"
    EXPECT_FLOAT_EQ(-0.6f, input->GetAxis("Horizontal"));
    input->m_Axes[11].m_Value = -0.3f;
    EXPECT_FLOAT_EQ(0.3f, input->GetAxis("Horizontal")) << "a later axis wins only when strictly larger";
    input->m_Axes[0].m_RawValue = 1.0f;
    EXPECT_FLOAT_EQ(1.0f, input->GetAxisRaw("Horizontal"));
    input->ResetInputAxes();
    EXPECT_EQ(0.0f, input->GetAxis("Horizontal"));
    EXPECT_EQ(0.0f, input->GetAxisRaw("Horizontal"));
}

TEST(InputKeys, StatesAcrossFramesAndRanges)
{
    auto input = MakeInput();
    // Down and up within one frame still reads held in that frame.
    input->SetKeyState(32, true);
    input->SetKeyState(32, false);
    EXPECT_TRUE(input->GetKey(32));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetButtonUp("Jump"));
    input->InputEndFrame();
    EXPECT_FALSE(input->GetKey(32));
    // Buttons of a joystick axis count for GetButton but not for GetButtonDown.
    input->m_Axes[11].positiveButton = 330;
    input->m_Axes[13].positiveButton = 0;
    input->SetKeyState(330, true);
    EXPECT_TRUE(input->GetButton("Horizontal"));
    EXPECT_FALSE(input->GetButtonDown("Horizontal"));
    // Codes outside 1..529 read as not held and change nothing.
    for (int code : {0, -1, -530, 530, 100000})
    {
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code)) << code;
        EXPECT_FALSE(input->GetKeyDown(code)) << code;
        EXPECT_FALSE(input->GetKeyUp(code)) << code;
    }
    input->ResetInputAxes();
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_FALSE(input->GetKey(529));
    input->SetKeyState(529, true);
    EXPECT_TRUE(input->GetKeyDown(529));
    EXPECT_TRUE(input->GetAnyKeyDown());
    input->InputEndFrame();
    EXPECT_TRUE(input->GetAnyKey());
    EXPECT_FALSE(input->GetAnyKeyDown());
    // Joystick positions outside 0..9 / 0..19 read 0.
    input->m_JoystickPos[0][0] = 0.5f;
    for (auto p : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {10, 0}, {0, 20}, {-100000, -1}})
        EXPECT_EQ(0.0f, input->GetJoystickPosition(p.first, p.second)) << p.first << "," << p.second;
    EXPECT_EQ(0.5f, input->GetJoystickPosition(0, 0));
}
} // namespace

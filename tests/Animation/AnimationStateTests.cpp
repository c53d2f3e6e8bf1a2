// Animation states: wrapping and event firing by wrap mode, the event cursor after jumps, weight fades
// and the automatic fade-out, and states over clips without a usable range.

#include "tests/Animation/AnimationTestUtility.h"

#include <cmath>

using namespace animation_test;

namespace
{
class StateTest : public AnimationFixture
{
protected:
    // A state over a clip of range 0..1 with the events, enabled at game time 0 with weight 1. The
    // clip's curve clamps after its last key, or loops (then its playable range has no end).
    AnimationState& NewState(int wrapMode, std::vector<AnimationEvent> const& events, bool loopingCurve = false)
    {
        AnimationClip& clip = NewClip("clip");
        AnimationCurve curve = Line(0, 0, 1, 1);
        if (loopingCurve)
            curve.SetPostInfinity(kWrapModeLoop);
        clip.SetCurve("", ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.x", &curve);
        for (AnimationEvent const& event : events)
            clip.AddEvent(event);
        m_State = new AnimationState();
        m_State->Init("clip", &clip, 0.0, wrapMode);
        m_State->SetEnabled(true);
        m_State->SetWeight(1.0f);
        m_Owner = &NewAnimation(NewGameObject("owner"), {});
        return *m_State;
    }
    void Advance(double time)
    {
        bool destroyed = false;
        m_State->UpdateAnimationState(time, *m_Owner, destroyed);
        EXPECT_FALSE(destroyed);
    }
    void TearDown() override
    {
        if (m_State != nullptr)
            m_State->Release();
        AnimationFixture::TearDown();
    }
    AnimationState* m_State = nullptr;
    Animation* m_Owner = nullptr;
};

TEST_F(StateTest, WrapModesPlaceTheTimeAndFireEachEventOncePerPass)
{
    struct Row
    {
        char const* what;
        int wrapMode;
        std::vector<AnimationEvent> events;
        std::vector<double> times;
        std::vector<std::string> fired;
        float wrapped;
        bool loopingCurve = false;
    };
    // The first advance only places the event cursor, so each row starts with a short step
    Row const rows[] = {
        {"loop past the end", kWrapModeLoop, {Event(0.25f, "a"), Event(0.75f, "b")}, {0.01, 0.5, 0.9, 1.3}, {"a", "b", "a"}, 0.3f},
        {"ping-pong turning at the end", kWrapModePingPong, {Event(0.2f, "a"), Event(0.8f, "b")}, {0.01, 0.7, 1.1}, {"a", "b"}, 0.9f},
        {"ping-pong on the way down", kWrapModePingPong, {Event(0.2f, "a"), Event(0.8f, "b")}, {0.01, 0.7, 1.1, 1.9}, {"a", "b", "b", "a"}, 0.1f},
        {"event at the start, first pass", kWrapModeLoop, {Event(0.0f, "z")}, {0.5}, {}, 0.5f},
        {"event at the start, later passes", kWrapModeLoop, {Event(0.0f, "z")}, {0.5, 1.2, 2.2}, {"z", "z"}, 0.2f},
        {"once, event at the end, then rewound by the stop", kWrapModeOnce, {Event(1.0f, "e")}, {0.01, 0.5, 1.2}, {"e"}, 0.0f},
        {"clamp forever holds the end", kWrapModeClampForever, {Event(0.5f, "m")}, {0.01, 0.6, 3.0}, {"m"}, 1.0f},
        {"default mode stops at the playable end", kWrapModeDefault, {Event(0.5f, "m")}, {0.01, 0.6, 1.1}, {"m"}, 0.0f},
        {"default mode runs on while the curve plays", kWrapModeDefault, {Event(0.5f, "m")}, {0.01, 0.6, 1.25}, {"m"}, 1.25f, true},
    };
    for (Row const& row : rows)
    {
        m_Fired.clear();
        NewState(row.wrapMode, row.events, row.loopingCurve);
        for (double time : row.times)
            Advance(time);
        EXPECT_EQ(FiredNames(), row.fired) << row.what;
        EXPECT_NEAR(m_State->GetWrappedTime(), row.wrapped, 1e-5f) << row.what;
        m_State->Release();
        m_State = nullptr;
    }
}

TEST_F(StateTest, AJumpOfTimeEndsTheRunOfEvents)
{
    // A handler setting the time ends the run: b, passed in the same advance, is not fired
    AnimationState& state = NewState(kWrapModeLoop, {Event(0.2f, "a"), Event(0.3f, "b"), Event(0.9f, "c")});
    m_OnEvent = [](AnimationEvent const& event, AnimationState& firing) {
        if (event.functionName == "a")
            firing.SetTime(0.35f);
    };
    Advance(0.01);
    Advance(0.5);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({"a"}));
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kEventCursorUnset);
    EXPECT_FLOAT_EQ(static_cast<float>(state.GetTime()), 0.35f);

    // A change of direction resets the cursor, a change of speed alone does not
    struct Row
    {
        float from, to;
        bool resets;
    };
    for (Row const& row : {Row{1, -1, true}, Row{1, 2, false}, Row{-1, -2, false}, Row{-1, 0.5f, true}})
    {
        state.SetSpeed(row.from);
        state.SetEventCursor(1);
        state.SetSpeed(row.to);
        EXPECT_EQ(state.GetEventCursor() == AnimationState::kEventCursorUnset, row.resets) << row.from << " to " << row.to;
    }
}

TEST_F(StateTest, WeightFades)
{
    AnimationState& state = NewState(kWrapModeLoop, {});
    // A fade to the weight the state has ends at the next advance
    state.SetWeightTarget(1.0f, 0.5f, false);
    Advance(0.01);
    EXPECT_EQ(state.GetFlags() & AnimationState::kFading, 0);
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);

    // The faster of two fades to one target stays in force
    state.SetWeight(0.0f);
    state.SetWeightTarget(1.0f, 0.2f, false);
    state.SetWeightTarget(1.0f, 1.0f, false);
    Advance(0.11);
    EXPECT_NEAR(state.GetWeight(), 0.5f, 1e-4f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);

    // Fading out with a stop: the state stops and keeps weight 0
    state.SetWeightTarget(0.0f, 0.1f, true);
    bool destroyed = false;
    EXPECT_FALSE(state.UpdateAnimationState(0.3, *m_Owner, destroyed));
    EXPECT_TRUE(state.UpdateAnimationState(0.4, *m_Owner, destroyed));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetTime(), 0.0);
}

TEST_F(StateTest, OnceStopsAtTheFirstAdvancePastTheEnd)
{
    AnimationState& state = NewState(kWrapModeOnce, {});
    bool destroyed = false;
    EXPECT_FALSE(state.UpdateAnimationState(0.99, *m_Owner, destroyed));
    EXPECT_TRUE(state.GetEnabled());
    // No fade-out length: the weight falls at 1000 per second from the first advance past the end
    EXPECT_TRUE(state.UpdateAnimationState(1.01, *m_Owner, destroyed));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(state.GetStoppedWrappedTime(), 1.0f);
}

TEST_F(StateTest, ClipsWithoutARangeKeepTimesFinite)
{
    struct Row
    {
        char const* what;
        bool withKeys;
        int wrapMode;
    };
    Row const rows[] = {{"zero length, loop", true, kWrapModeLoop},
                        {"zero length, ping-pong", true, kWrapModePingPong},
                        {"zero length, once", true, kWrapModeOnce},
                        {"no keys, loop", false, kWrapModeLoop},
                        {"no keys, ping-pong", false, kWrapModePingPong},
                        {"no keys, clamp forever", false, kWrapModeClampForever}};
    Animation& owner = NewAnimation(NewGameObject("owner"), {});
    for (Row const& row : rows)
    {
        AnimationClip& clip = NewClip("flat");
        if (row.withKeys)
        {
            // Both keys at 0.5: the range is (0.5, 0.5)
            clip.AddEvent(Event(0.5f, "at"));
        }
        AnimationState* state = new AnimationState();
        state->Init("flat", &clip, 0.0, row.wrapMode);
        state->SetEnabled(true);
        state->SetWeight(1.0f);
        bool destroyed = false;
        for (double time : {0.25, 0.75, 1.5, 2.25})
        {
            state->UpdateAnimationState(time, owner, destroyed);
            EXPECT_TRUE(std::isfinite(state->GetWrappedTime())) << row.what << " at " << time;
            EXPECT_TRUE(std::isfinite(state->GetNormalizedTime())) << row.what << " at " << time;
            EXPECT_TRUE(std::isfinite(state->GetNormalizedSpeed())) << row.what;
        }
        if (row.withKeys)
        {
            EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.5f) << row.what;
        }
        state->Release();
    }
}
} // namespace

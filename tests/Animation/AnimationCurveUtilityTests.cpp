// Curve editing: the smooth and looping tangent rules, in-between keys, smooth key insertion, moving
// keys, cutting to a frame range with a looping frame, rotation continuity and merging component curves.

#include "Runtime/Animation/AnimationCurveUtility.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace
{
// A float curve of (time, value) keys with flat slopes.
AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (auto const& key : keys)
        curve.AddKey(KeyframeTpl<float>(key.first, key.second));
    return curve;
}

AnimationCurveQuat Rotations(std::initializer_list<Quaternionf> values)
{
    AnimationCurveQuat curve;
    float t = 0.0f;
    for (Quaternionf const& value : values)
        curve.AddKey(KeyframeTpl<Quaternionf>(t++, value));
    return curve;
}

TEST(AnimationCurveUtilityTest, SmoothTangentRuleByBias)
{
    struct Row
    {
        int key;
        float bias, slope;
    };
    Row const rows[] = {{1, 0.0f, 0.5f}, {1, 1.0f, 1.0f}, {1, -1.0f, 0.0f}, {0, 0.0f, 1.0f}, {2, 0.0f, 0.0f}};
    for (Row const& row : rows)
    {
        AnimationCurve curve = Keys({{0, 0}, {1, 1}, {3, 1}});
        RecalculateSplineSlope(curve, row.key, row.bias);
        EXPECT_FLOAT_EQ(curve.GetKey(row.key).inSlope, row.slope) << row.key << " " << row.bias;
        EXPECT_FLOAT_EQ(curve.GetKey(row.key).outSlope, row.slope) << row.key << " " << row.bias;
    }
    // Looping: the ends see each other's neighbours
    AnimationCurve loop = Keys({{0, 0}, {1, 1}, {2, 0}});
    RecalculateSplineSlopeLoop(loop, 0, 0.0f);
    RecalculateSplineSlopeLoop(loop, 2, 0.0f);
    EXPECT_FLOAT_EQ(loop.GetKey(0).outSlope, 1.0f);
    EXPECT_FLOAT_EQ(loop.GetKey(2).inSlope, -1.0f);
    // Fewer than two keys: nothing
    AnimationCurve single = Keys({{0, 5}});
    RecalculateSplineSlope(single, 0, 0.0f);
    EXPECT_EQ(single.GetKey(0).outSlope, 0.0f);
}

TEST(AnimationCurveUtilityTest, InbetweenKeys)
{
    KeyframeTpl<float> const a(0.0f, 0.0f), b(1.0f, 1.0f);
    struct Row
    {
        float time, value, slope;
    };
    Row const rows[] = {{0.5f, 0.5f, 1.5f}, {1.5f, 1.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (Row const& row : rows)
    {
        KeyframeTpl<float> const key = CalculateInbetweenKey(a, b, row.time);
        EXPECT_EQ(key.time, row.time);
        EXPECT_NEAR(key.value, row.value, 1e-6f) << row.time;
        EXPECT_NEAR(key.inSlope, row.slope, 1e-5f) << row.time;
        EXPECT_EQ(key.inSlope, key.outSlope) << row.time;
    }
    // Keys closer than the slope limit give the largest slope
    KeyframeTpl<Vector3f> const near0(0.0f, Vector3f(0, 0, 0)), near1(1e-07f, Vector3f(1, 1, 1));
    KeyframeTpl<Vector3f> const steep = CalculateInbetweenKey(near0, near1, 0.5e-07f);
    EXPECT_EQ(steep.inSlope, Vector3f(5729578.0f, 5729578.0f, 5729578.0f));
    // The curve overload takes the segment of the time
    AnimationCurve curve = Keys({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_NEAR(CalculateInbetweenKey(curve, 1.5f).value, curve.EvaluateWithoutCache(1.5f), 1e-6f);
}

TEST(AnimationCurveUtilityTest, AddSmoothAndMoveKeys)
{
    AnimationCurve curve = Keys({{0, 0}, {2, 2}});
    EXPECT_EQ(AddKeySmoothTangents(curve, 1.0f, 0.0f), 1);
    float const slopes[] = {0.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(curve.GetKey(i).outSlope, slopes[i]) << i;
    EXPECT_EQ(AddKeySmoothTangents(curve, 2.0f, 9.0f), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 2.0f);

    struct Row
    {
        int index;
        float newTime;
        int newIndex;
        float keptTime;
    };
    Row const rows[] = {
        {0, 5.0f, 2, 5.0f},       // moves to the end
        {2, -1.0f, 0, -1.0f},     // moves to the front
        {0, 1.000001f, 0, 0.0f},  // onto another key: keeps its old time
        {1, 1.5f, 1, 1.5f},       // between its neighbours
        {3, 1.0f, -1, 0.0f},      // no such key
    };
    for (Row const& row : rows)
    {
        AnimationCurve moved = Keys({{0, 0}, {1, 1}, {2, 2}});
        KeyframeTpl<float> key(row.newTime, 7.0f);
        EXPECT_EQ(MoveCurveKey(moved, row.index, key), row.newIndex) << row.index << " " << row.newTime;
        if (row.newIndex >= 0)
        {
            EXPECT_EQ(moved.GetKey(row.newIndex).time, row.keptTime);
            EXPECT_EQ(moved.GetKey(row.newIndex).value, 7.0f);
            EXPECT_EQ(moved.GetKeyCount(), 3);
        }
    }
}

TEST(AnimationCurveUtilityTest, ClippingToFrameRanges)
{
    struct Row
    {
        int start, end;
        std::vector<float> times;
    };
    Row const rows[] = {
        {0, 60, {0.0f, 1.0f, 2.0f}},
        {15, 45, {0.0f, 0.5f, 1.0f}},
        {80, 90, {}},
        {30, 30, {}},
    };
    for (Row const& row : rows)
    {
        AnimationCurve curve = Keys({{0, 0}, {1, 1}, {2, 0}});
        AnimationCurve const original = curve;
        ClipAnimationCurve(curve, row.start, row.end, 30.0f);
        ASSERT_EQ(curve.GetKeyCount(), static_cast<int>(row.times.size())) << row.start << ".." << row.end;
        for (size_t i = 0; i < row.times.size(); ++i)
        {
            EXPECT_NEAR(curve.GetKey(static_cast<int>(i)).time, row.times[i], 1e-6f);
            // The clipped curve keeps the original's shape, shifted
            EXPECT_NEAR(curve.GetKey(static_cast<int>(i)).value,
                        original.EvaluateWithoutCache(row.times[i] + static_cast<float>(row.start) / 30.0f), 1e-5f);
        }
    }
    AnimationCurve single = Keys({{0, 1}});
    ClipAnimationCurve(single, 0, 10, 30.0f);
    EXPECT_EQ(single.GetKeyCount(), 0);

    // A looping frame one frame after the end repeats the first value
    AnimationCurve loop = Keys({{0, 0}, {1, 1}});
    AddLoopingFrame(loop, 31, 30.0f);
    ASSERT_EQ(loop.GetKeyCount(), 3);
    EXPECT_NEAR(loop.GetKey(2).time, 31.0f / 30.0f, 1e-6f);
    EXPECT_EQ(loop.GetKey(2).value, 0.0f);
}

TEST(AnimationCurveUtilityTest, QuaternionContinuity)
{
    Quaternionf const up(0, 0, 0, 1), down(0, 0, 0, -1);
    struct Row
    {
        std::vector<Quaternionf> input, output;
    };
    Row const rows[] = {
        {{up, down}, {down, down}},
        {{up, down, up}, {up, up, up}},
    };
    for (Row const& row : rows)
    {
        AnimationCurveQuat curve;
        for (size_t i = 0; i < row.input.size(); ++i)
            curve.AddKey(KeyframeTpl<Quaternionf>(static_cast<float>(i), row.input[i]));
        EnsureQuaternionContinuity(curve);
        for (size_t i = 0; i < row.output.size(); ++i)
            EXPECT_EQ(curve.GetKey(static_cast<int>(i)).value, row.output[i]) << i;
        // Equal neighbours: flat tangents
        EXPECT_EQ(curve.GetKey(0).outSlope, Quaternionf(0, 0, 0, 0));
    }
    AnimationCurveQuat loop = Rotations({up, up, down});
    EnsureQuaternionContinuityLoopFrame(loop);
    EXPECT_EQ(loop.GetKey(2).value, up);
}

TEST(AnimationCurveUtilityTest, CombiningComponentCurves)
{
    AnimationCurve y = Keys({{0, 2}, {1, 4}});
    AnimationCurveVec3 target;
    CombineCurve(y, 1, target);
    ASSERT_EQ(target.GetKeyCount(), 2);
    EXPECT_EQ(target.GetKey(0).value, Vector3f(0, 2, 0));
    EXPECT_EQ(target.GetKey(1).value, Vector3f(0, 4, 0));

    // A second component with another key time adds an in-between key and writes its own values
    AnimationCurve x = Keys({{0, 1}, {0.5f, 3}, {1, 1}});
    CombineCurve(x, 0, target);
    ASSERT_EQ(target.GetKeyCount(), 3);
    EXPECT_EQ(target.GetKey(1).time, 0.5f);
    EXPECT_EQ(target.GetKey(1).value.x, 3.0f);
    EXPECT_NEAR(target.GetKey(1).value.y, y.EvaluateWithoutCache(0.5f), 1e-5f);
    EXPECT_EQ(target.GetKey(2).value, Vector3f(1, 4, 0));

    // Rotations take w too; an empty component curve changes nothing
    AnimationCurveQuat rotation;
    CombineCurve(Keys({{0, 1}}), 3, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 1);
    EXPECT_EQ(rotation.GetKey(0).value, Quaternionf(0, 0, 0, 1));
    CombineCurve(AnimationCurve(), 0, rotation);
    EXPECT_EQ(rotation.GetKeyCount(), 1);
}
} // namespace

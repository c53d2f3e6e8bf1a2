// Keyframed curves: evaluation inside and outside the keys under each wrap rule, the cache, stepped
// segments, key insertion and ranges, frame lookups, and the stored form through the transfer kinds.

#include "Runtime/Animation/AnimationCurve.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// Plays several parts below: a slope of infinity makes a step, a range from plus to minus infinity
// is empty, and a cache that starts at infinity holds nothing.
float const kInf = std::numeric_limits<float>::infinity();

// Keys (0, 0) and (1, 1), flat slopes, with the given public wrap modes.
AnimationCurve UnitCurve(int pre = kWrapModeClampForever, int post = kWrapModeClampForever)
{
    AnimationCurve curve;
    curve.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
    curve.AddKey(KeyframeTpl<float>(1.0f, 1.0f));
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Evaluates one curve before, between and after its keys under different pairs of wrap modes, with
// and without the cache.
TEST(AnimationCurveTest, EvaluatesTheHermiteSplineUnderEachWrapRule)
{
    // The flat unit segment: 3s² − 2s³
    auto smooth = [](float s) { return 3.0f * s * s - 2.0f * s * s * s; };
    struct Row
    {
        int pre, post;
        float t, expected;
    };
    // At 0.25 the flat segment gives 3 · 0.0625 − 2 · 0.015625 = 0.15625. Looping moves −0.25 to
    // 0.75, while ping-pong mirrors it to 0.25. After the last key, ping-pong takes 1.25 back to
    // 0.75 and 2.25 forward again to 0.25.
    Row const rows[] = {
        {kWrapModeClampForever, kWrapModeClampForever, 0.5f, 0.5f},
        {kWrapModeClampForever, kWrapModeClampForever, 0.25f, 0.15625f},
        {kWrapModeClampForever, kWrapModeClampForever, -3.0f, 0.0f},
        {kWrapModeClampForever, kWrapModeClampForever, -0.001f, 0.0f},
        {kWrapModeClampForever, kWrapModeClampForever, 1.001f, 1.0f},
        {kWrapModeClampForever, kWrapModeClampForever, 250.0f, 1.0f},
        {kWrapModeOnce, kWrapModeDefault, 7.0f, 1.0f}, // other public modes clamp
        {kWrapModeClampForever, kWrapModeLoop, 1.25f, smooth(0.25f)},
        {kWrapModeClampForever, kWrapModeLoop, 3.75f, smooth(0.75f)},
        {kWrapModeLoop, kWrapModeClampForever, -0.25f, smooth(0.75f)},
        {kWrapModePingPong, kWrapModeClampForever, -0.25f, smooth(0.25f)},
        {kWrapModeClampForever, kWrapModePingPong, 1.25f, smooth(0.75f)},
        {kWrapModeClampForever, kWrapModePingPong, 2.25f, smooth(0.25f)},
    };
    for (Row const& row : rows)
    {
        // A new curve for each row, so no cached segment carries over from another wrap mode.
        AnimationCurve curve = UnitCurve(row.pre, row.post);
        // Twice: the first call fills the cache, the second may answer from it
        EXPECT_NEAR(curve.Evaluate(row.t), row.expected, 1e-5f) << row.pre << "/" << row.post << " t=" << row.t;
        EXPECT_NEAR(curve.Evaluate(row.t), row.expected, 1e-5f) << row.pre << "/" << row.post << " t=" << row.t;
        EXPECT_NEAR(curve.EvaluateWithoutCache(row.t), row.expected, 1e-5f) << row.pre << "/" << row.post << " t=" << row.t;
    }
}

// Checks the index and the time window the cache holds after different evaluations, and that the
// cached path gives the values of the uncached one.
TEST(AnimationCurveTest, CacheFollowsSegmentsAndClampedEnds)
{
    AnimationCurve curve;
    // Values alternate between 0 and 1, so neighbouring segments run in opposite directions, and
    // the sloped ends make each of them bend.
    for (int i = 0; i < 8; ++i)
        curve.AddKey(KeyframeTpl<float>(static_cast<float>(i), static_cast<float>(i % 2), 0.5f, -0.5f));
    // Walking forward and back through the segments gives the uncached values
    float const times[] = {0.5f, 1.5f, 2.5f, 6.5f, 5.5f, 0.2f, 3.0f, 7.0f, 4.999f};
    for (float t : times)
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateWithoutCache(t), 1e-5f) << t;
    // 2.5 lies between the keys at 2 and 3, so the cache holds index 2 and is valid from 2 to 3.
    curve.Evaluate(2.5f);
    EXPECT_EQ(curve.GetCache().index, 2);
    EXPECT_EQ(curve.GetCache().time, 2.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 3.0f);

    // The clamped pre end is a constant cached 1000 s below the time that filled it
    curve.Evaluate(-5.0f);
    EXPECT_EQ(curve.GetCache().time, -1005.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 0.0f);
    // The clamped far end is cached from the last key, at 7, without an upper limit, unlike the
    // bounded window before the first key.
    curve.Evaluate(9.0f);
    EXPECT_EQ(curve.GetCache().time, 7.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, kInf);

    // Loop: the cache lives in unwrapped time
    curve.SetPostInfinity(kWrapModeLoop);
    // The keys span 7 seconds, so 9.5 wraps once to 2.5.
    EXPECT_NEAR(curve.Evaluate(9.5f), curve.EvaluateWithoutCache(2.5f), 1e-5f);
    // The segment from 2 to 3 is kept shifted by one length of 7. Later times near 9.5 can then be
    // compared with it directly, without wrapping first.
    EXPECT_EQ(curve.GetCache().time, 9.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 10.0f);

    // Key edits invalidate it
    curve.AddKey(KeyframeTpl<float>(20.0f, 3.0f));
    EXPECT_EQ(curve.GetCache().index, 0);
    // No finite time reaches a start of infinity, so the next evaluation has to fill the cache
    // again.
    EXPECT_EQ(curve.GetCache().time, kInf);
}

// An infinite slope on either end of a segment turns it into a constant, and which end carries it
// decides which key's value is taken.
TEST(AnimationCurveTest, InfiniteSlopesMakeSteppedSegments)
{
    AnimationCurve out;
    // An infinite outgoing slope jumps to the next key's value at once, so 0.3 already gives 5.
    out.AddKey(KeyframeTpl<float>(0.0f, 2.0f, 0.0f, kInf));
    out.AddKey(KeyframeTpl<float>(1.0f, 5.0f));
    EXPECT_EQ(out.Evaluate(0.3f), 5.0f);
    EXPECT_EQ(out.Evaluate(0.9f), 5.0f);

    AnimationCurve in;
    in.AddKey(KeyframeTpl<float>(0.0f, 2.0f));
    // An infinite incoming slope holds the left key's value until the key itself, so 0.7 still
    // gives 2.
    in.AddKey(KeyframeTpl<float>(1.0f, 5.0f, kInf, 0.0f));
    EXPECT_EQ(in.Evaluate(0.7f), 2.0f);

    // Per component for vectors
    AnimationCurveVec3 vector;
    // Just x has the infinite slope and steps to 3. At the middle of the segment, y and z have
    // gone smoothly from 1 halfway to 3.
    vector.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0)));
    vector.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(3, 3, 3)));
    Vector3f const value = vector.Evaluate(0.5f);
    EXPECT_EQ(value.x, 3.0f);
    EXPECT_NEAR(value.y, 2.0f, 1e-5f);
    EXPECT_NEAR(value.z, 2.0f, 1e-5f);
}

// Infinite slopes must not leak into the arithmetic at the keys or beyond them, where clamping and
// wrapping decide which segment answers.
TEST(AnimationCurveTest, SteppedCurvesStayFiniteOnEverySideOfTheirKeys)
{
    int const clamp = kWrapModeClampForever, loop = kWrapModeLoop, pingPong = kWrapModePingPong;
    struct Row
    {
        int pre, post;
        float t;
    };
    // Covers both key times, a point between them, and times on either side under each wrap mode.
    Row const rows[] = {{clamp, clamp, -1.0f}, {clamp, clamp, 2.0f},       {clamp, clamp, 0.0f},
                        {clamp, clamp, 1.0f},  {clamp, clamp, 0.5f},       {pingPong, pingPong, -1.5f},
                        {pingPong, pingPong, 2.5f}, {loop, loop, -0.5f}, {loop, loop, 3.25f}};
    // Out steps at the first key, in steps at the last: the outgoing step wins, the curve is 1 throughout
    for (Row const& row : rows)
    {
        AnimationCurve curve;
        curve.AddKey(KeyframeTpl<float>(0.0f, 0.0f, 0.0f, kInf));
        curve.AddKey(KeyframeTpl<float>(1.0f, 1.0f, kInf, 0.0f));
        curve.SetPreInfinity(row.pre);
        curve.SetPostInfinity(row.post);
        // Compared exactly. Infinity times zero gives NaN, which equals nothing, so a slope that
        // slips into the sum fails here.
        EXPECT_EQ(curve.Evaluate(row.t), 1.0f) << row.pre << "/" << row.post << " t=" << row.t;
        EXPECT_EQ(curve.Evaluate(row.t), 1.0f) << row.pre << "/" << row.post << " t=" << row.t;
        EXPECT_EQ(curve.EvaluateWithoutCache(row.t), 1.0f) << row.pre << "/" << row.post << " t=" << row.t;
    }

    // A step that holds its left value holds it beyond the last key too
    AnimationCurve hold;
    // The step keeps the left value of 2, so even past the last key, whose own value is 5, the
    // curve gives 2.
    hold.AddKey(KeyframeTpl<float>(0.0f, 2.0f));
    hold.AddKey(KeyframeTpl<float>(1.0f, 5.0f, kInf, 0.0f));
    EXPECT_EQ(hold.Evaluate(3.0f), 2.0f);
    EXPECT_EQ(hold.Evaluate(-1.0f), 2.0f);
    hold.SetPostInfinity(pingPong);
    // 1.5 mirrors to 0.5, inside the step.
    EXPECT_EQ(hold.Evaluate(1.5f), 2.0f);

    // Vectors step per component; the others stay smooth
    AnimationCurveVec3 vector;
    vector.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0)));
    vector.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(3, 3, 3)));
    EXPECT_EQ(vector.Evaluate(2.0f), Vector3f(3, 3, 3));
    // Before the first key, x already has the value it steps to, 3, while y and z clamp to the
    // first key's 1.
    EXPECT_EQ(vector.Evaluate(-1.0f), Vector3f(3, 1, 1));
    vector.SetPostInfinity(pingPong);
    // 1.5 mirrors to 0.5, so x is on its step and y and z are halfway between 1 and 3.
    Vector3f const mirrored = vector.Evaluate(1.5f);
    EXPECT_EQ(mirrored.x, 3.0f);
    EXPECT_NEAR(mirrored.y, 2.0f, 1e-5f);
    EXPECT_NEAR(mirrored.z, 2.0f, 1e-5f);
}

// Two keys at the same time make a segment of zero length. There is no span to divide by or to
// wrap over, so each rule has to fall back to a constant.
TEST(AnimationCurveTest, KeysAtOneTimeGiveTheFirstKeysValueUnderEveryRule)
{
    KeyframeTpl<float> const keys[] = {{2.0f, 3.0f}, {2.0f, 7.0f}};
    int const modes[] = {kWrapModeClampForever, kWrapModeLoop, kWrapModePingPong};
    for (int pre : modes)
        for (int post : modes)
        {
            AnimationCurve curve;
            // Assign takes the keys as they are. AddKey would refuse the second one because its
            // time is taken.
            curve.Assign(keys, keys + 2);
            curve.SetPreInfinity(pre);
            curve.SetPostInfinity(post);
            for (float t : {-5.0f, 2.0f, 9.0f, 1e6f})
            {
                EXPECT_EQ(curve.Evaluate(t), 3.0f) << pre << "/" << post << " t=" << t;
                EXPECT_EQ(curve.Evaluate(t), 3.0f) << pre << "/" << post << " t=" << t;
                EXPECT_EQ(curve.EvaluateWithoutCache(t), 3.0f) << pre << "/" << post << " t=" << t;
            }
        }
}

// Checks that Repeat maps a time into the range from 0 up to, but not including, the length, for
// negative and very large times too, and that looping curves rely on the same result.
TEST(AnimationCurveTest, RepeatStaysWithinItsLengthAtAnyTime)
{
    struct Row
    {
        float t, length, expected;
    };
    // 1e10 over 3 has the quotient 3333333333, above the 2147483647 a signed 32-bit integer can
    // hold. Negative times count up from the multiple below, so −0.25 over 1 gives 0.75, and a
    // length of zero gives 0.
    Row const rows[] = {
        {1.25f, 1.0f, 0.25f}, {-0.25f, 1.0f, 0.75f},
        {3e9f, 7.0f, 4.0f},  // 3e9 = 7 · 428571428 + 4
        {-3e9f, 7.0f, 3.0f}, // −3e9 = 7 · −428571429 + 3
        {1e10f, 3.0f, 1.0f}, // a quotient beyond 31 bits
        {2.0f, 0.0f, 0.0f},  // nothing to repeat over
    };
    for (Row const& row : rows)
        EXPECT_EQ(Repeat(row.t, row.length), row.expected) << row.t << " over " << row.length;
    // Rounding never reaches the length itself
    for (float t : {-1e-8f, -1e-30f, 0.7f * 3.0f, -0.7f * 5.0f, 1e10f, -1e20f})
    {
        // For −1e-8 the exact answer lies just under 0.7, closer than the spacing of floats there,
        // so plain rounding would return the length itself.
        float const r = Repeat(t, 0.7f);
        EXPECT_TRUE(r >= 0.0f && r < 0.7f) << t << " gave " << r;
    }

    // A looping curve evaluated far from its keys gives the value at the wrapped time
    AnimationCurve curve = UnitCurve(kWrapModeClampForever, kWrapModeLoop);
    // Moves the last key in place, which shortens the loop to 0.7 and keeps the keys in order.
    curve.GetKey(1).time = 0.7f;
    // Needed by hand because writing through GetKey does not go through AddKey, which resets the
    // cache itself.
    curve.InvalidateCache();
    for (float t : {1e10f, 3e9f + 256.0f, 123456.78f})
    {
        // The first key is at 0, so the repeated time is the time on the curve with no offset to
        // add.
        float const wrapped = Repeat(t, 0.7f);
        float const expected = curve.EvaluateWithoutCache(wrapped);
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5f) << t;
        EXPECT_NEAR(curve.EvaluateWithoutCache(t), expected, 1e-5f) << t;
    }
}

// Covers insertion and its return value, segment lookup with and without a cache, ranges, wrap
// modes read back, and changing the keys in bulk.
TEST(AnimationCurveTest, KeysRangesAndIndices)
{
    AnimationCurve curve = UnitCurve();
    // A key at a time already taken is refused with −1, and the old key keeps its value of 1.
    EXPECT_EQ(curve.AddKey(KeyframeTpl<float>(1.0f, 9.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
    // AddKey returns the place where the key went: 0.5 falls between 0 and 1 at index 1, and −1
    // goes in front at 0. The times are then −1, 0, 0.5 and 1.
    EXPECT_EQ(curve.AddKey(KeyframeTpl<float>(0.5f, 9.0f)), 1);
    EXPECT_EQ(curve.AddKey(KeyframeTpl<float>(-1.0f, 9.0f)), 0);

    // Without a cache, even the exact times of the first and last key count as outside and give
    // −1. 0.75 lies in the segment that starts at index 2.
    EXPECT_EQ(curve.FindIndex(-1.0f), -1);
    EXPECT_EQ(curve.FindIndex(1.0f), -1);
    EXPECT_EQ(curve.FindIndex(0.75f), 2);
    AnimationCurve::Cache cache;
    // With a cache the lookup clamps instead, so its result is the left key of a real segment:
    // index 2 of the four keys at the end and 0 before the start.
    EXPECT_EQ(curve.FindIndex(cache, 1.0f), curve.GetKeyCount() - 2);
    EXPECT_EQ(curve.FindIndex(cache, -7.0f), 0);

    EXPECT_EQ(curve.GetRange(), std::make_pair(-1.0f, 1.0f));
    EXPECT_EQ(curve.GetPlayableRange(), std::make_pair(-1.0f, 1.0f));
    // Loop and ping-pong have no end in their direction, so the playable range becomes unbounded
    // on both sides while GetRange still describes the keys.
    curve.SetPreInfinity(kWrapModeLoop);
    curve.SetPostInfinity(kWrapModePingPong);
    EXPECT_EQ(curve.GetPlayableRange(), std::make_pair(-kInf, kInf));
    EXPECT_EQ(curve.GetPreInfinity(), kWrapModeLoop);
    EXPECT_EQ(curve.GetPostInfinity(), kWrapModePingPong);
    curve.SetPostInfinity(kWrapModeOnce);
    // Once is not kept as a mode of its own; it is stored as a clamp and reads back as
    // ClampForever.
    EXPECT_EQ(curve.GetPostInfinity(), kWrapModeClampForever);
    EXPECT_EQ(AnimationCurve().GetRange(), std::make_pair(kInf, -kInf));
    // With no keys there is nothing to play, so this range is inverted too.
    EXPECT_EQ(AnimationCurve().GetPlayableRange(), std::make_pair(kInf, -kInf));

    // Assign keeps the given order; Sort puts it right
    KeyframeTpl<float> const keys[] = {{2.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 4.0f}};
    curve.Assign(keys, keys + 3);
    EXPECT_EQ(curve.GetKey(0).time, 2.0f);
    curve.Sort();
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    // The end index is not included, so just the key at time 1 goes and those at 0 and 2 stay.
    curve.RemoveKeys(1, 2);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
}

// With fewer than two keys there is no segment to interpolate: an empty curve gives 0 and a single
// key gives its value at any time.
TEST(AnimationCurveTest, CurvesWithoutASegmentEvaluateSafely)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(0.5f), 0.0f);
    AnimationCurve single;
    single.AddKey(KeyframeTpl<float>(1.0f, 4.0f));
    // Looping over a single key means a span of zero length, and the value must still be the
    // key's.
    single.SetPostInfinity(kWrapModeLoop);
    for (float t : {-2.0f, 1.0f, 3.0f})
        EXPECT_EQ(single.Evaluate(t), 4.0f) << t;
}

// Looks up keys by frame number at a given rate, searching forwards with FindFirstFrame and
// backwards with FindLastFrame.
TEST(AnimationCurveTest, FrameLookups)
{
    AnimationCurve curve;
    for (float t : {0.0f, 1.0f, 2.0f})
        curve.AddKey(KeyframeTpl<float>(t, t));
    // first is the index of the first key at or after the frame and last that of the last key at
    // or before it, with −1 for none. Frame 15 lies between keys 0 and 1, so first is 1 and last
    // is 0.
    struct Row
    {
        int frame, first, last;
    };
    // At 30 frames per second the keys are frames 0, 30 and 60
    Row const rows[] = {{0, 0, 0}, {15, 1, 0}, {30, 1, 1}, {45, 2, 1}, {60, 2, 2}, {80, -1, 2}, {-5, 0, -1}};
    for (Row const& row : rows)
    {
        EXPECT_EQ(curve.FindFirstFrame(row.frame, 30.0f), row.first) << row.frame;
        EXPECT_EQ(curve.FindLastFrame(row.frame, 30.0f), row.last) << row.frame;
    }
}

// Checks the curve's type tree and byte layout, then reads the same data back directly, through
// the tree and with swapped bytes.
TEST(AnimationCurveTest, StoredFormRoundTripsInEveryKind)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3), Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    curve.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(4, 5, 6)));
    curve.SetPreInfinity(kWrapModePingPong);
    curve.SetPostInfinity(kWrapModeLoop);

    TypeTree const tree = BuildTypeTree(curve);
    EXPECT_EQ(tree.m_TypeName, "AnimationCurve");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 3u);
    TypeTree const& keys = tree.m_Children.front();
    EXPECT_EQ(keys.m_Name, "m_Curve");
    EXPECT_EQ(keys.m_TypeName, "set");
    EXPECT_EQ(keys.m_MetaFlags & 1, 1);
    // The key list holds an array node, and the last child of that node describes one key.
    TypeTree const& key = keys.m_Children.front().m_Children.back();
    EXPECT_EQ(key.m_TypeName, "Keyframe");
    ASSERT_EQ(key.m_Children.size(), 4u);
    EXPECT_EQ(std::next(key.m_Children.begin(), 1)->m_TypeName, "Vector3f");
    EXPECT_EQ(key.m_Children.back().m_Name, "outSlope");
    EXPECT_EQ(std::next(tree.m_Children.begin(), 1)->m_TypeName, "int");
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_PostInfinity");

    Bytes bytes = WriteStreamed(curve);
    // count, 2 × 40 bytes of keys, two codes (ping-pong 0, loop 1)
    ASSERT_EQ(bytes.size(), 4u + 80u + 8u);
    // The code before the keys starts after the 4 + 80 bytes and the one after them 4 bytes later.
    // Both are small, so the low byte tells them apart.
    EXPECT_EQ(bytes[84], 0);
    EXPECT_EQ(bytes[88], 1);

    // Shared by the three ways of reading, with kind naming the one that failed. It also checks
    // that the stored codes turn back into the public modes and that the cache is empty after a
    // read.
    auto same = [&](AnimationCurveVec3 const& read, char const* kind) {
        ASSERT_EQ(read.GetKeyCount(), 2) << kind;
        EXPECT_EQ(read.GetKey(1).value, Vector3f(4, 5, 6)) << kind;
        EXPECT_EQ(read.GetKey(0).outSlope, Vector3f(1, 1, 1)) << kind;
        EXPECT_EQ(read.GetPreInfinity(), kWrapModePingPong) << kind;
        EXPECT_EQ(read.GetPostInfinity(), kWrapModeLoop) << kind;
        EXPECT_EQ(read.GetCache().time, kInf) << kind;
    };
    AnimationCurveVec3 streamed;
    // Uses the curve before the read, so the check on its cache covers a curve that was already
    // evaluated.
    streamed.Evaluate(0.0f);
    ReadStreamed<false>(bytes, streamed);
    same(streamed, "streamed");
    AnimationCurveVec3 safe;
    ReadSafe(tree, bytes, safe);
    same(safe, "safe");
    Bytes swapped = SwapStreamedBytes(tree, bytes);
    AnimationCurveVec3 swappedRead;
    ReadStreamed<true>(swapped, swappedRead);
    same(swappedRead, "swapped");
}

// A damaged key count must not make the reader take keys from beyond the data, and the curve has
// to stay usable afterwards.
TEST(AnimationCurveTest, TruncatedStoredCurveReadsNoKeysPastTheEnd)
{
    AnimationCurve curve = UnitCurve();
    Bytes bytes = WriteStreamed(curve);
    // A key count far beyond the bytes
    bytes[0] = 0xFF;
    // With the low byte first, the four bytes make 0x0FFFFFFF, or 268435455 keys of 16 bytes each,
    // while just 40 bytes follow the count.
    bytes[1] = 0xFF;
    bytes[2] = 0xFF;
    bytes[3] = 0x0F;
    LogRecorder log;
    AnimationCurve read;
    ReadStreamed<false>(bytes, read);
    // The count is refused as a whole; the two keys that really are in the data are not read
    // either.
    EXPECT_EQ(read.GetKeyCount(), 0);
    EXPECT_EQ(read.Evaluate(0.5f), 0.0f);
}
} // namespace

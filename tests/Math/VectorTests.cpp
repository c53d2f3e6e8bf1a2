/*
 * Holds the vector constants, memory layouts and free functions to known results, so a change in
 * rounding, fallback or clamping shows up as a failed test. The tests share no state and can run
 * in any order. Results that pass through square roots or trigonometry are mostly compared with a
 * small tolerance, the rest for equality. Much of the work goes into edge cases: zero, parallel
 * and opposite vectors, negative distances and factors past the end.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "MathTestUtils.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

TEST(Vector, ConstantsHaveTheirBitPatterns)
{
    struct Case
    {
        const char* name;
        float value;
        UInt32 bits;
    };
    // Bits are compared instead of values, so a constant that is off by one unit in the last place
    // fails. Halving or doubling moves only the exponent: pi is 0x40490FDB, and pi/2 and 2pi are
    // that minus and plus 0x00800000.
    const Case cases[] = {
        {"epsilon", Vector3f::epsilon, 0x3727C5AC},
        {"Vector2f::epsilon", Vector2f::epsilon, 0x3727C5AC},
        {"pi", MathConstants::kPI, 0x40490FDB},
        {"pi/2", MathConstants::kHalfPI, 0x3FC90FDB},
        {"2pi", MathConstants::kTwoPI, 0x40C90FDB},
        {"1/sqrt2", MathConstants::kInvSqrt2, 0x3F3504F3},
        {"slerp linear", MathConstants::kQuaternionSlerpLinear, 0x3F733333},
        {"vector slerp", MathConstants::kVectorSlerpParallel, 0x3F7FFF58},
        {"vector slerp opposite", -MathConstants::kVectorSlerpParallel, 0xBF7FFF58},
        {"euler pole", MathConstants::kEulerPole, 0x3F7FBE77},
        {"make positive low", MathConstants::kMakePositiveLow, 0xB8D1B717},
        {"make positive high", MathConstants::kMakePositiveHigh, 0x40C90F09},
        {"look rotation", MathConstants::kLookRotationOrtho, 0x358637BD},
        {"perspective w", MathConstants::kPerspectiveMinW, 0x33D6BF95},
        {"1/32767", MathConstants::kInv32767, 0x38000100},
        {"1/3", MathConstants::kOneThird, 0x3EAAAAAB},
        {"noise offset", MathConstants::kNoiseOffset, 0x3F30A3D7},
        {"noise scale", MathConstants::kNoiseScale, 0x3FBDD2F2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatBits(c.value), c.bits) << c.name;

    EXPECT_TRUE(std::isinf(Vector3f::infinity) && Vector3f::infinity > 0);
    EXPECT_EQ(Vector3f::infinityVec, Vector3f(Vector3f::infinity, Vector3f::infinity, Vector3f::infinity));
    EXPECT_EQ(Vector2f::infinityVec, Vector2f(Vector2f::infinity, Vector2f::infinity));
    EXPECT_EQ(Vector3f::one, Vector3f(1, 1, 1));
    EXPECT_EQ(Vector3f::xAxis, Vector3f(1, 0, 0));
    EXPECT_EQ(Vector3f::yAxis, Vector3f(0, 1, 0));
    EXPECT_EQ(Vector3f::zAxis, Vector3f(0, 0, 1));
    EXPECT_EQ(Vector2f::yAxis, Vector2f(0, 1));
    // +X = up x forward.
    EXPECT_EQ(Cross(Vector3f::yAxis, Vector3f::zAxis), Vector3f::xAxis);
}

TEST(Vector, LayoutsAreFieldsInOrder)
{
    Vector4f v(1, 2, 3, 4);
    const float* f = v.GetPtr();
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[3], 4);
    // Four bytes per float and no padding: 2, 3 and 4 floats give 8, 12 and 16.
    EXPECT_EQ(sizeof(Vector2f), 8u);
    EXPECT_EQ(sizeof(Vector3f), 12u);
    EXPECT_EQ(sizeof(Vector4f), 16u);
}

TEST(Vector, NormalizationEdges)
{
    // The vector form needs a length greater than epsilon.
    const Vector3f tiny(Vector3f::epsilon, 0, 0);
    // The length has to come out as epsilon, or the next check would no longer sit on the
    // boundary; a length equal to epsilon still counts as too short.
    ASSERT_EQ(Magnitude(tiny), Vector3f::epsilon);
    EXPECT_EQ(NormalizeSafe(tiny), Vector3f::zero);
    EXPECT_TRUE(VectorNear(NormalizeSafe(Vector3f(0, 3, 4)), Vector3f(0, 0.6f, 0.8f), 1e-6f));

    // Zero gives zero here, where a plain 1/sqrt(0) would give infinity. The sign of -0 is kept
    // too, which needs signbit because -0 and 0 compare equal.
    EXPECT_EQ(FastInvSqrt(0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(FastInvSqrt(-0.0f)));
    EXPECT_EQ(FastInvSqrt(4.0f), 0.5f);
    EXPECT_EQ(NormalizeFast(Vector3f::zero), Vector3f::zero);
    EXPECT_TRUE(VectorNear(NormalizeFast(Vector3f(3, 0, 4)), Vector3f(0.6f, 0, 0.8f), 1e-6f));
    // Normalize has no guard for zero length, so the result is NaN, unlike NormalizeSafe and
    // NormalizeFast above.
    EXPECT_TRUE(std::isnan(Normalize(Vector3f::zero).x));
}

TEST(Vector, LerpAndClampedMove)
{
    EXPECT_EQ(Lerp(Vector3f(0, 0, 0), Vector3f(2, 4, 6), 1.5f), Vector3f(3, 6, 9)); // not clamped
    // The third argument caps the step: from 1 to 5 by 2 gives 3, and from 5 down to 1 by 2 gives
    // 3 as well. Where the gap is smaller than the step, the result stops on the target.
    EXPECT_EQ(ClampedMove(1.0f, 5.0f, 2.0f), 3.0f);
    EXPECT_EQ(ClampedMove(5.0f, 1.0f, 2.0f), 3.0f);
    EXPECT_EQ(ClampedMove(1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(ClampedMove(2.0f, 2.0f, 5.0f), 2.0f);
}

TEST(Vector, MoveTowards)
{
    const Vector3f target(1.0f, 2.0f, 2.0f); // distance 3
    EXPECT_EQ(MoveTowards(Vector3f::zero, target, 3.0f), target);
    EXPECT_TRUE(VectorNear(MoveTowards(Vector3f::zero, target, 1.5f), target * 0.5f, 1e-6f));
    // 0 <= maxDistance^2 even for a negative distance.
    EXPECT_EQ(MoveTowards(target, target, -1.0f), target);
    // A negative distance beyond reach moves away.
    EXPECT_TRUE(VectorNear(MoveTowards(Vector3f::zero, target, -2.0f), target * (-2.0f / 3.0f), 1e-6f));
    // The reach test squares the distance, so -3 gives 9, equal to the squared gap of 1 + 4 + 4,
    // and the target is returned; -2 gives 4, falls short and moves away.
    EXPECT_EQ(MoveTowards(Vector3f::zero, target, -3.0f), target);
}

TEST(Vector, RotateTowards)
{
    // Quarter turn limited to 30 degrees, length moves by at most 1.
    const float a = MathConstants::kPI / 6.0f;
    // The length goes from 2 towards 5 by at most 1, giving 3, while the direction turns 30 of the
    // 90 degrees.
    Vector3f r = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 5, 0), a, 1.0f);
    EXPECT_TRUE(VectorNear(r, Vector3f(std::cos(a) * 3, std::sin(a) * 3, 0), 1e-5f));

    // Within reach: ends exactly on the target direction with the clamped length.
    r = RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 10.0f, 0.0f);
    EXPECT_TRUE(VectorNear(r, Vector3f(0, 1, 0), 1e-6f));

    // Exactly opposite: the full maxAngle about OrthoNormalVectorFast of the start direction.
    const Vector3f from(1, 0, 0);
    const Vector3f axis = OrthoNormalVectorFast(from);
    EXPECT_TRUE(VectorNear(axis, Vector3f(0, 1, 0), 0));
    r = RotateTowards(from, Vector3f(-1, 0, 0), 0.5f, 0.0f);
    // Rotation about +Y by 0.5 takes +X towards -Z.
    EXPECT_TRUE(VectorNear(r, Vector3f(std::cos(0.5f), 0, -std::sin(0.5f)), 1e-6f));

    // Parallel and zero vectors go through MoveTowards.
    EXPECT_TRUE(VectorNear(RotateTowards(Vector3f(1, 0, 0), Vector3f(4, 0, 0), 1.0f, 1.0f), Vector3f(2, 0, 0), 1e-6f));
    EXPECT_EQ(RotateTowards(Vector3f::zero, Vector3f(0, 0, 3), 1.0f, 1.0f), Vector3f(0, 0, 1));
}

TEST(Vector, Slerp)
{
    // Length and direction blend separately: halfway between 1 and 2 is 1.5, and halfway through a
    // right angle makes x and y equal.
    const Vector3f r = Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    EXPECT_NEAR(Magnitude(r), 1.5f, 1e-6f);
    EXPECT_NEAR(r.x, r.y, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);

    // Near-parallel and zero-length inputs blend linearly.
    EXPECT_EQ(Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0));
    EXPECT_EQ(Slerp(Vector3f::zero, Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0));

    // Opposite: half a turn about the orthonormal axis.
    const Vector3f h = Slerp(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
    EXPECT_TRUE(VectorNear(h, Vector3f(0, 0, -1), 1e-6f));

    // t is not clamped: extrapolates past the end.
    const Vector3f e = Slerp(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 2.0f);
    EXPECT_TRUE(VectorNear(e, Vector3f(-1, 0, 0), 1e-5f));
}

TEST(Vector, OrthoNormalVectorFastIsPerpendicular)
{
    const Vector3f normals[] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 1, 0.5f))};
    for (const Vector3f& n : normals)
    {
        const Vector3f o = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Dot(o, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(o), 1.0f, 1e-6f);
    }
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
}

TEST(Vector, OrthoNormalize)
{
    Vector3f u = Vector3f::zero, v(0, 2, 0);
    OrthoNormalize(&u, &v);
    // A zero u cannot be normalized and falls back to the X axis; v is already perpendicular to
    // that and just shrinks to unit length.
    EXPECT_EQ(u, Vector3f(1, 0, 0));
    EXPECT_EQ(v, Vector3f(0, 1, 0));

    u = Vector3f(0, 0, 2);
    v = Vector3f(0, 0, 5); // parallel to u
    OrthoNormalize(&u, &v);
    EXPECT_EQ(u, Vector3f(0, 0, 1));
    // Removing the part along u leaves nothing of v, so a perpendicular to the normalized u takes
    // its place.
    EXPECT_EQ(v, OrthoNormalVectorFast(u));

    u = Vector3f(1, 1, 0);
    v = Vector3f(0, 1, 0);
    Vector3f w(1, 1, 1);
    OrthoNormalize(&u, &v, &w);
    EXPECT_NEAR(Dot(u, v), 0, 1e-6f);
    EXPECT_NEAR(Dot(u, w), 0, 1e-6f);
    EXPECT_NEAR(Dot(v, w), 0, 1e-6f);
    EXPECT_NEAR(Magnitude(w), 1, 1e-6f);
    // u becomes (1, 1, 0)/sqrt2, v loses its part (0.5, 0.5, 0) along u, and w loses its x and y
    // parts, which leaves +Z.
    EXPECT_TRUE(VectorNear(w, Vector3f(0, 0, 1), 1e-6f));

    // A w in the plane of u and v becomes their cross product.
    u = Vector3f(1, 0, 0);
    v = Vector3f(0, 1, 0);
    w = Vector3f(3, 4, 0);
    OrthoNormalize(&u, &v, &w);
    EXPECT_EQ(w, Vector3f(0, 0, 1));
}

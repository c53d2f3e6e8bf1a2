/*
 * Checks the quaternion functions against references that do not go through them: rotation
 * matrices built in double precision, known axis-angle results and hand-computed components. The
 * helpers multiply elementary rotations into an expected matrix and compare it element by element,
 * or compare angles across the 2·pi wrap. Exact comparisons pin down which branch or formula was
 * taken, while tolerances are kept for results that pass through different arithmetic. Since q and
 * -q describe the same rotation, several tests look at how the sign is chosen or remove it before
 * comparing.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "MathTestUtils.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Elementary rotations written out independently of the library: row r, column c in m[r][c].
struct M3
{
    double m[3][3];
};

M3 Mul(const M3& a, const M3& b)
{
    // The value initialisation zeroes all nine sums; the loops below only add to them.
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

M3 RotX(double a) { return M3{{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}}; }
M3 RotY(double a) { return M3{{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}}; }
M3 RotZ(double a) { return M3{{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }

// R = RY·RX·RZ: z about Z first, then x about X, then y about Y.
M3 EulerReference(const Vector3f& e) { return Mul(RotY(e.y), Mul(RotX(e.x), RotZ(e.z))); }

::testing::AssertionResult MatrixMatches(const Matrix3x3f& m, const M3& ref, double tolerance)
{
    // The comparison is written as a negated <= so that a NaN element counts as a mismatch; a
    // plain > test would let NaN pass.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(m.Get(r, c) - ref.m[r][c]) <= tolerance))
                return ::testing::AssertionFailure() << "element (" << r << "," << c << ") " << m.Get(r, c) << " vs "
                                                     << ref.m[r][c];
    return ::testing::AssertionSuccess();
}

// Angles equal modulo 2·pi.
bool SameAngle(float a, float b, float tolerance)
{
    // fmod keeps the sign of its first argument, so d lies in (-2·pi, 2·pi) and is shifted to a
    // non-negative value next.
    double d = std::fmod(double(a) - double(b), 2.0 * M_PI);
    if (d < 0)
        d += 2.0 * M_PI;
    // Both ends of the turn count as close. With a = 6.28318 and b = 0, d is 6.28318, but 2·pi - d
    // is about 0.000005, which passes at a tolerance of 2e-5.
    return d <= tolerance || 2.0 * M_PI - d <= tolerance;
}
} // namespace

TEST(Quaternion, ProductComposesRotations)
{
    const Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, 0.7f);
    const Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, -1.3f);
    const Vector3f v(0.3f, -2.0f, 1.5f);
    // q1·q2 rotates by q2 first.
    EXPECT_TRUE(VectorNear((qx * qz) * v, qx * (qz * v), 1e-5f));

    // The compound form must give exactly the components of the binary product, so no tolerance is
    // used.
    Quaternionf q = qx;
    q *= qz;
    EXPECT_EQ(q, qx * qz);
    q = qx;
    q *= q; // reads every input before writing
    EXPECT_TRUE(QuaternionNear(q, AxisAngleToQuaternion(Vector3f::xAxis, 1.4f), 1e-6f));

    // A quarter turn about Z maps X to Y.
    const Quaternionf qz90(0, 0, std::sin(MathConstants::kPI / 4), std::cos(MathConstants::kPI / 4));
    // The components use half the rotation angle: pi/4 in the sine and cosine stands for a turn of
    // pi/2.
    EXPECT_TRUE(VectorNear(qz90 * Vector3f::xAxis, Vector3f::yAxis, 1e-6f));
}

TEST(Quaternion, NormalizeSafeEdges)
{
    // The quaternion form divides when the length is not smaller than epsilon.
    const Quaternionf tiny(0, 0, 0, Vector3f::epsilon);
    // The length equals epsilon, so the division takes place and w becomes epsilon / epsilon = 1.
    EXPECT_EQ(NormalizeSafe(tiny), Quaternionf(0, 0, 0, 1));
    const Quaternionf tinier(0, 0, 0, Vector3f::epsilon * 0.5f);
    EXPECT_EQ(NormalizeSafe(tinier), Quaternionf::identity());
    EXPECT_EQ(NormalizeSafe(Quaternionf(0, 0, 0, 0)), Quaternionf::identity());
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    EXPECT_TRUE(QuaternionNear(NormalizeSafe(Quaternionf(0, 3, 0, 4)), Quaternionf(0, 0.6f, 0, 0.8f), 1e-6f));
}

TEST(Quaternion, LerpTakesTheShorterArc)
{
    const Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.9f);
    // The dot product of q and -q is -1. Without a sign flip the midpoint would be 0.5q - 0.5q, a
    // zero quaternion with no direction to normalize.
    EXPECT_TRUE(QuaternionNear(Lerp(q, -q, 0.5f), q, 1e-6f));
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 1.0f);
    EXPECT_TRUE(QuaternionNear(Lerp(a, b, 0.5f), Normalize(a + b), 1e-6f));
}

TEST(Quaternion, SlerpSwitchesToLerpAtPoint95)
{
    const Quaternionf a = Quaternionf::identity();
    // Rotations whose dot product with the identity is cos(angle/2).
    auto withDot = [](float d) { return Quaternionf(std::sqrt(1 - d * d), 0, 0, d); };

    // The x component sqrt(1 - d²) keeps the quaternion at unit length, and the identity has only
    // w, so the dot product is d itself.
    const Quaternionf near95 = withDot(0.95f);
    // Guards the premise: rounding below 0.95 would send the next check into the other branch.
    ASSERT_GE(Dot(a, near95), 0.95f);
    EXPECT_EQ(Slerp(a, near95, 0.3f), Lerp(a, near95, 0.3f));

    const Quaternionf b = withDot(0.949f);
    ASSERT_LT(Dot(a, b), 0.95f);
    const float angle = std::acos(Dot(a, b));
    // The slerp weights for t = 0.3 are sin((1 - t)·angle) and sin(t·angle), divided by
    // sin(angle). The result is compared exactly, so the order of operations here matters as well
    // as the formula.
    const Quaternionf expected = (a * std::sin(0.7f * angle) + b * std::sin(0.3f * angle)) * (1.0f / std::sin(angle));
    EXPECT_EQ(Slerp(a, b, 0.3f), expected);
    EXPECT_NE(Slerp(a, b, 0.3f), Lerp(a, b, 0.3f));

    // Constant angular speed on a wide arc, and the sign flip for the shorter way.
    const Quaternionf c = AxisAngleToQuaternion(Vector3f::zAxis, 2.0f);
    // The dot product is cos(1), about 0.54, so this takes the spherical branch; a quarter of the
    // 2.0 radian turn is 0.5.
    EXPECT_TRUE(QuaternionNear(Slerp(a, c, 0.25f), AxisAngleToQuaternion(Vector3f::zAxis, 0.5f), 1e-6f));
    // Negating c makes the dot product negative. The flip must bring back the same path, not the
    // long way round.
    EXPECT_TRUE(QuaternionNear(Slerp(a, -c, 0.25f), AxisAngleToQuaternion(Vector3f::zAxis, 0.5f), 1e-6f));
}

TEST(Quaternion, EulerConvention)
{
    const float a = 0.8f, b = -0.4f;
    EXPECT_TRUE(QuaternionNear(EulerToQuaternion(Vector3f(0, 0, a)), AxisAngleToQuaternion(Vector3f::zAxis, a), 1e-7f));
    const Quaternionf qX = AxisAngleToQuaternion(Vector3f::xAxis, a);
    const Quaternionf qY = AxisAngleToQuaternion(Vector3f::yAxis, b);
    // With z = 0 the product qY * qX applies the x rotation first, the same order as in
    // EulerReference.
    EXPECT_TRUE(QuaternionNear(EulerToQuaternion(Vector3f(a, b, 0)), qY * qX, 1e-7f));
}

TEST(Quaternion, EulerMatchesIndependentMatricesOverAGrid)
{
    // Grid over x in (-pi/2, pi/2), y and z over a full turn and beyond.
    int checked = 0;
    for (int ix = -7; ix <= 7; ++ix)
        for (int iy = -8; iy <= 8; ++iy)
            for (int iz = -8; iz <= 8; ++iz)
            {
                // x reaches at most 1.4, short of pi/2 (about 1.571). At pi/2 the y and z turns
                // share an axis and can no longer be recovered separately, so the round trip would
                // not be unique.
                const Vector3f e(ix * 0.2f, iy * 0.45f, iz * 0.45f);
                Matrix3x3f m;
                QuaternionToMatrix(EulerToQuaternion(e), m);
                ASSERT_TRUE(MatrixMatches(m, EulerReference(e), 2e-6)) << e.x << " " << e.y << " " << e.z;

                // Round trip through MatrixToEuler; angles come back positive.
                const Vector3f back = QuaternionToEuler(EulerToQuaternion(e));
                for (int i = 0; i < 3; ++i)
                {
                    // The small negative allowance admits angles that rounding leaves just under
                    // zero.
                    ASSERT_GE(back[i], -0.0001f);
                    ASSERT_LE(back[i], MathConstants::kMakePositiveHigh);
                    ASSERT_TRUE(SameAngle(back[i], e[i], 2e-5f)) << i << ": " << back[i] << " vs " << e[i];
                }
                ++checked;
            }
    // 4335 grid points, which confirms that no loop ended early.
    EXPECT_EQ(checked, 15 * 17 * 17);
}

TEST(Quaternion, MatrixRoundTrips)
{
    // A tolerance of 0 demands the exact identity for zero angles.
    EXPECT_TRUE(QuaternionNear(EulerToQuaternion(Vector3f::zero), Quaternionf::identity(), 0));
    Matrix3x3f m;
    QuaternionToMatrix(Quaternionf::identity(), m);
    Matrix3x3f id;
    id.SetIdentity();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], id[i]);

    // The 4x4 form writes every element.
    Matrix4x4f m4;
    // The filler value makes any element that the conversion leaves unwritten show up in the
    // checks below.
    for (int i = 0; i < 16; ++i)
        m4[i] = 99.0f;
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f::yAxis, 0.5f), m4);
    EXPECT_EQ(m4.Get(3, 0), 0);
    EXPECT_EQ(m4.Get(0, 3), 0);
    EXPECT_EQ(m4.Get(3, 3), 1);
    // For a turn about Y, row 0, column 2 holds sin(angle), as in RotY.
    EXPECT_NEAR(m4.Get(0, 2), std::sin(0.5f), 1e-6f);

    // Quaternion -> matrix -> quaternion over many rotations, every branch of MatrixToQuaternion.
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f axis = Normalize(Vector3f(std::sin(i * 1.3f), std::cos(i * 0.7f), std::sin(i * 2.9f + 1)));
        // Angles run from -6.0 to 5.94, so both directions and turns beyond pi are covered.
        const float angle = -6.0f + i * 0.06f;
        const Quaternionf q = AxisAngleToQuaternion(axis, angle);
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        // q and -q produce the same matrix, so the conversion may return either; the signs are
        // aligned before comparing.
        if (Dot(back, q) < 0)
            back = -back;
        ASSERT_TRUE(QuaternionNear(back, q, 1e-5f)) << i;
    }

    // A half turn about X has trace -1 and takes the i = 0 branch.
    QuaternionToMatrix(Quaternionf(1, 0, 0, 0), m);
    // The diagonal is (1, -1, -1) and w is 0, so a formula that divides by w could not recover x.
    Quaternionf q;
    MatrixToQuaternion(m, q);
    EXPECT_EQ(q, Quaternionf(1, 0, 0, 0));
}

TEST(Quaternion, FromToAndLookRotation)
{
    const Vector3f from = Normalize(Vector3f(1, 2, -1));
    const Vector3f to = Normalize(Vector3f(-2, 0.5f, 3));
    EXPECT_TRUE(VectorNear(FromToQuaternion(from, to) * from, to, 1e-6f));
    // Opposite vectors have a zero cross product and so no unique rotation axis. Only the rotated
    // vector is checked, which leaves the choice of perpendicular axis open.
    EXPECT_TRUE(VectorNear(FromToQuaternion(Vector3f::xAxis, -Vector3f::xAxis) * Vector3f::xAxis, -Vector3f::xAxis, 1e-6f));
    // The safe form accepts vectors of length 3 and 2; only their directions affect the rotation.
    EXPECT_TRUE(VectorNear(FromToQuaternionSafe(Vector3f(3, 0, 0), Vector3f(0, 0, 2)) * Vector3f::xAxis, Vector3f::zAxis, 1e-6f));
    EXPECT_EQ(FromToQuaternionSafe(Vector3f::zero, Vector3f::xAxis), Quaternionf::identity());
    EXPECT_EQ(FromToQuaternionSafe(Vector3f::xAxis, Vector3f::zero), Quaternionf::identity());

    // Recognisable values show that a failed call leaves the output as it was.
    Quaternionf q(5, 6, 7, 8);
    // The view direction is parallel to up, so their cross product gives no sideways axis.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f::yAxis, &q));
    EXPECT_EQ(q, Quaternionf(5, 6, 7, 8));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::zero, Vector3f::yAxis, &q));
    EXPECT_EQ(q, Quaternionf(5, 6, 7, 8));

    // This direction has length sqrt(2) and is perpendicular to up, so the result must carry Z
    // onto it and leave Y in place.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 1), Vector3f::yAxis, &q));
    EXPECT_TRUE(VectorNear(q * Vector3f::zAxis, Normalize(Vector3f(1, 0, 1)), 1e-6f));
    EXPECT_TRUE(VectorNear(q * Vector3f::yAxis, Vector3f::yAxis, 1e-6f));
}

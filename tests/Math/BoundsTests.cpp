/*
 * Checks boxes, rectangles, planes, colors and float-to-int conversion on small values that can be
 * worked out by hand. The box tests cover containment, the change between center-extent and
 * min-max form, transformation by matrices and distance to a point. Where a result is harder to
 * predict it is compared with a second way of computing it, such as moving the eight corners one
 * by one or calling std::floor. Exact comparison is used where the numbers are representable in
 * binary, VectorNear where a rotation rounds them. The tests share no state and can run in any
 * order.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MathTestUtils.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"

TEST(Bounds, InsideAndContained)
{
    // Spans 0..2 in x, 1..3 in y and 2..4 in z; the border counts as inside.
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.IsInside(Vector3f(2, 2, 3)));  // on a face
    EXPECT_TRUE(box.IsInside(Vector3f(0, 1, 2)));  // on a corner
    EXPECT_FALSE(box.IsInside(Vector3f(2.001f, 2, 3)));
    EXPECT_FALSE(box.IsInside(Vector3f(1, 2, 4.5f)));
    // Ordered comparisons with NaN are false, so the check has to be phrased so that such a point
    // ends up outside.
    EXPECT_FALSE(box.IsInside(Vector3f(1, std::numeric_limits<float>::quiet_NaN(), 3)));
    EXPECT_TRUE(IsContainedInAABB(box, box));
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 0)), box));
    // In x this box spans 0.9 to 2.1 and sticks out past 2, although its center is inside.
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1.5f, 2, 3), Vector3f(0.6f, 0, 0)), box));
}

TEST(Bounds, VerticesFollowTheCornerBits)
{
    // Bit 0 of the index selects the high x side, bit 1 the high y side and bit 2 the high z side.
    // Index 5 is binary 101: high x, low y, high z.
    Vector3f v[8];
    AABB(Vector3f::zero, Vector3f(1, 2, 3)).GetVertices(v);
    EXPECT_EQ(v[0], Vector3f(-1, -2, -3));
    EXPECT_EQ(v[1], Vector3f(1, -2, -3));
    EXPECT_EQ(v[5], Vector3f(1, -2, 3));
    EXPECT_EQ(v[6], Vector3f(-1, 2, 3));
    EXPECT_EQ(v[7], Vector3f(1, 2, 3));
}

TEST(Bounds, MinMaxConversionsAndGrowth)
{
    MinMaxAABB mm;
    // An empty box is inverted, minimum at +infinity and maximum at -infinity, so the first
    // Encapsulate sets both to the point without a special case.
    EXPECT_EQ(mm.m_Min, Vector3f::infinityVec);
    EXPECT_EQ(mm.m_Max, -Vector3f::infinityVec);
    mm.Encapsulate(Vector3f(1, -2, 3));
    EXPECT_EQ(mm.m_Min, Vector3f(1, -2, 3));
    EXPECT_EQ(mm.m_Max, Vector3f(1, -2, 3));
    // The added box spans -2..2 in x and -1..1 in y and z; joined with the point (1, -2, 3) that
    // gives (-2, -2, -1) to (2, 1, 3).
    mm.Encapsulate(AABB(Vector3f(0, 0, 0), Vector3f(2, 1, 1)));
    EXPECT_EQ(mm.m_Min, Vector3f(-2, -2, -1));
    EXPECT_EQ(mm.m_Max, Vector3f(2, 1, 3));
    // Each side moves out by 0.5, so the box grows by 1 along each axis.
    mm.Expand(0.5f);
    EXPECT_EQ(mm.m_Min, Vector3f(-2.5f, -2.5f, -1.5f));
    EXPECT_EQ(mm.m_Max, Vector3f(2.5f, 1.5f, 3.5f));

    AABB box;
    // The center is the midpoint, for y (-2.5 + 1.5) / 2 = -0.5, and the extent is half the size,
    // for y 4 / 2 = 2. These values are exact in binary, so the way back can be compared exactly.
    box.FromMinMaxAABB(mm);
    EXPECT_EQ(box.m_Center, Vector3f(0, -0.5f, 1));
    EXPECT_EQ(box.m_Extent, Vector3f(2.5f, 2, 2.5f));
    MinMaxAABB back;
    back.FromAABB(box);
    EXPECT_EQ(back.m_Min, mm.m_Min);
    EXPECT_EQ(back.m_Max, mm.m_Max);
}

TEST(Bounds, TransformAABB)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    const Quaternionf rot = AxisAngleToQuaternion(Vector3f::yAxis, MathConstants::kPI / 4);
    const float r2 = std::sqrt(2.0f);

    Matrix4x4f m;
    m.SetTR(Vector3f(0, 5, 0), rot);
    AABB out;
    TransformAABB(box, m, kNoScaleTransform, out);
    // After 45 degrees about y, cos + sin = sqrt(2) of the unit extents reaches along x and z,
    // while y keeps 1. The center (1, 0, 0) turns to (0.707, 0, -0.707) and is then raised by 5.
    EXPECT_TRUE(VectorNear(out.m_Extent, Vector3f(r2, 1, r2), 1e-6f));
    EXPECT_TRUE(VectorNear(out.m_Center, Vector3f(1 / r2, 5, -1 / r2), 1e-6f));

    // Rotation and position without a matrix give the same box; the inverse brings it back.
    AABB viaRot;
    TransformAABB(box, rot, Vector3f(0, 5, 0), viaRot);
    EXPECT_TRUE(VectorNear(viaRot.m_Center, out.m_Center, 1e-6f));
    EXPECT_TRUE(VectorNear(viaRot.m_Extent, out.m_Extent, 1e-6f));
    AABB local;
    // Only the center can be expected to return. Fitting an axis-aligned box around a rotated one
    // enlarges it, so rotating back does not restore the extents.
    InverseTransformAABB(AABB(out.m_Center, Vector3f(1, 1, 1)), rot, Vector3f(0, 5, 0), local);
    EXPECT_TRUE(VectorNear(local.m_Center, box.m_Center, 1e-6f));

    // With a uniform scale the eight-corner method gives the same box as the extent rotation.
    m.SetTRS(Vector3f(0, 5, 0), rot, Vector3f(2, 2, 2));
    AABB corners, cheap;
    // The matrix is the same in both calls and only the type argument differs, which selects the
    // method. The scale of 2 is part of the matrix axes, so both give 2 * sqrt(2) in x and z.
    TransformAABB(box, m, kUniformScaleTransform, corners);
    TransformAABB(box, m, kNoScaleTransform, cheap);
    EXPECT_TRUE(VectorNear(corners.m_Center, cheap.m_Center, 1e-5f));
    EXPECT_TRUE(VectorNear(corners.m_Extent, cheap.m_Extent, 1e-5f));
    EXPECT_TRUE(VectorNear(corners.m_Extent, Vector3f(2 * r2, 2, 2 * r2), 1e-5f));

    // In place, non-uniform scale.
    m.SetTRS(Vector3f(1, 1, 1), Quaternionf::identity(), Vector3f(2, 3, 4));
    AABB inPlace = box;
    // Source and destination are one object, so the function must not overwrite a member it still
    // needs. The center becomes 1 * 2 + 1 = 3 in x.
    TransformAABB(inPlace, m, kNonUniformScaleTransform, inPlace);
    EXPECT_EQ(inPlace.m_Center, Vector3f(3, 1, 1));
    EXPECT_EQ(inPlace.m_Extent, Vector3f(2, 3, 4));

    Matrix3x3f r3;
    QuaternionToMatrix(rot, r3);
    EXPECT_TRUE(VectorNear(RotateExtents(Vector3f(1, 1, 1), r3), Vector3f(r2, 1, r2), 1e-6f));

    // Rotated non-uniform, negative and sheared (a scaled father's rotated child) matrices: the box
    // around the eight moved corners.
    Matrix4x4f rotatedScale, negative, father, child, sheared;
    rotatedScale.SetTRS(Vector3f(1, -2, 3), rot, Vector3f(2, 0.5f, 3));
    // A negative scale swaps the low and high sides of an axis; the resulting extents must still
    // be positive.
    negative.SetTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f::xAxis, 0.3f), Vector3f(-1, 2, -4));
    father.SetTRS(Vector3f(4, 0, 0), Quaternionf::identity(), Vector3f(1, 3, 1));
    child.SetTR(Vector3f(0, 1, 0), rot);
    sheared = father * child;
    const AABB offCentre(Vector3f(0.5f, -1, 2), Vector3f(1, 2, 0.25f));
    for (const Matrix4x4f* matrix : {&rotatedScale, &negative, &sheared})
    {
        Vector3f corners8[8];
        offCentre.GetVertices(corners8);
        // The reference grows from an empty box around each moved corner and does not go through
        // TransformAABB.
        MinMaxAABB around;
        for (const Vector3f& corner : corners8)
            around.Encapsulate(matrix->MultiplyPoint3(corner));
        AABB moved;
        TransformAABB(offCentre, *matrix, kNonUniformScaleTransform, moved);
        EXPECT_TRUE(VectorNear(moved.m_Center - moved.m_Extent, around.m_Min, 1e-5f));
        EXPECT_TRUE(VectorNear(moved.m_Center + moved.m_Extent, around.m_Max, 1e-5f));
    }
}

TEST(Bounds, DistanceAndClosestPoint)
{
    const AABB unit(Vector3f::zero, Vector3f(1, 1, 1));
    Vector3f closest;
    // A squared distance cannot be negative, so a value left unwritten would show.
    float sqr = -1;
    CalculateClosestPoint(Vector3f(0.5f, -0.25f, 1), unit, closest, sqr);
    EXPECT_EQ(closest, Vector3f(0.5f, -0.25f, 1));
    EXPECT_EQ(sqr, 0);
    // The distance is returned squared: a gap of 2 gives 4.
    CalculateClosestPoint(Vector3f(3, 0, 0), unit, closest, sqr);
    EXPECT_EQ(closest, Vector3f(1, 0, 0));
    EXPECT_EQ(sqr, 4);
    // The point misses the box by 2 in x, by 1 in y and not at all in z: 4 + 1 = 5.
    EXPECT_EQ(CalculateSqrDistance(Vector3f(-3, 2, 1), unit), 5);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(0, 0.5f, 0), unit), 0);
    const AABB offset(Vector3f(10, 0, 0), Vector3f(1, 2, 3));
    // Each coordinate is clamped on its own to 9..11, -2..2 and -3..3; the gaps 1, 2 and 0.5 give
    // 1 + 4 + 0.25.
    CalculateClosestPoint(Vector3f(12, -4, 3.5f), offset, closest, sqr);
    EXPECT_EQ(closest, Vector3f(11, -2, 3));
    EXPECT_EQ(sqr, 1 + 4 + 0.25f);
}

TEST(Rect, ClampIsTheIntersection)
{
    const Rectf zero;
    EXPECT_EQ(zero, Rectf(0, 0, 0, 0));

    Rectf r(0, 0, 10, 10);
    // The other rectangle covers 5..15 in x and -5..5 in y, so the common part is 5..10 by 0..5.
    r.Clamp(Rectf(5, -5, 10, 10));
    EXPECT_EQ(r, Rectf(5, 0, 5, 5));

    // Disjoint rectangles leave an empty rectangle at the clamped corner.
    r = Rectf(0, 0, 2, 2);
    // The overlap in x would run from 5 to 2, a width of -3; it is held at 0 instead.
    r.Clamp(Rectf(5, 6, 3, 3));
    EXPECT_EQ(r, Rectf(5, 6, 0, 0));

    r = Rectf(1, 1, 2, 2);
    r.Clamp(Rectf(0, 0, 10, 10));
    EXPECT_EQ(r, Rectf(1, 1, 2, 2));
}

TEST(Plane, Normalize)
{
    Plane p(Vector3f(0, 3, 4), 10);
    // The normal has length 5, and the distance must be divided by it as well, 10 / 5 = 2, or the
    // plane would move.
    p.Normalize();
    EXPECT_TRUE(VectorNear(p.normal, Vector3f(0, 0.6f, 0.8f), 1e-6f));
    EXPECT_NEAR(p.distance, 2.0f, 1e-6f);
}

TEST(Color, ByteConversions)
{
    struct Case
    {
        float in;
        int out;
    };
    // Input is limited to 0..1 and rounded to the nearest byte: 0.5 * 255 = 127.5 gives 128, and
    // 0.498 * 255 = 126.99 gives 127. NaN becomes 0.
    const Case cases[] = {{-3.0f, 0}, {2.0f, 255}, {0.5f, 128}, {0.498f, 127}, {0.0f, 0}, {1.0f, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FastNormalizedToByte(c.in), c.out) << c.in;

    ColorRGBA32 c32;
    c32.Set(ColorRGBAf(1.0f, 0.5f, 0.0f, 0.2f));
    EXPECT_EQ(c32, ColorRGBA32(255, 128, 0, 51));
    const ColorRGBAf back = ColorRGBA32(10, 20, 30, 255);
    EXPECT_EQ(back.r, 10 / 255.0f);
    EXPECT_EQ(back.g, 20 / 255.0f);
    EXPECT_EQ(back.a, 1.0f);

    // Memory order r, g, b, a.
    const ColorRGBA32 bytes(10, 20, 30, 40);
    const UInt8* raw = reinterpret_cast<const UInt8*>(&bytes);
    EXPECT_EQ(raw[0], 10);
    EXPECT_EQ(raw[3], 40);

    // Every byte survives the round trip through floats.
    for (int i = 0; i < 256; ++i)
    {
        // Green runs opposite to red and blue at half the pace, so a mix-up among these three
        // would show.
        ColorRGBA32 c(UInt8(i), UInt8(255 - i), UInt8(i / 2), UInt8(i));
        ColorRGBA32 round;
        round.Set(ColorRGBAf(c));
        ASSERT_EQ(round, c) << i;
    }

    const ColorRGBAf l = Lerp(ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 2, 4, 8), 0.25f);
    EXPECT_EQ(l, ColorRGBAf(0.25f, 0.5f, 1.0f, 2.0f));
    EXPECT_EQ(Lerp(ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 1, 1, 1), 2.0f), ColorRGBAf(2, 2, 2, 2)); // not clamped
}

TEST(FloatConversion, FloorfToIntIsTheFloor)
{
    // Covers both signs, both zeros, halves, values so large that floats have no fraction left,
    // and the ends of the int range. The tiny negative values matter most: -1e-45 must give -1,
    // where truncation would give 0.
    const float cases[] = {-1.5f, -2.0f, 2.9f, -0.75f, -0.5f, -0.25f, -0.125f, 0.0f, -0.0f, 0.5f, 1.0f,
                           -1.0f, 123456.75f, -123456.75f, 8388607.5f, -8388607.5f, 16777216.0f, -16777218.0f,
                           1e-30f, -1e-30f, 1e-45f, -1e-45f, 2147483520.0f, -2147483648.0f};
    for (float f : cases)
        EXPECT_EQ(FloorfToInt(f), int(std::floor(double(f)))) << f;

    // Exhaustive over every float with 8 fractional bits in a range around zero.
    for (int i = -70000; i <= 70000; ++i)
    {
        // The values run from about -273.4 to 273.4 in steps of 1/256. Each is exact in a float,
        // so std::floor on the double sees the same number.
        const float f = float(i) / 256.0f;
        ASSERT_EQ(FloorfToInt(f), int(std::floor(double(f)))) << f;
    }

    // Out of range saturates instead of overflowing.
    EXPECT_EQ(FloorfToInt(3e9f), std::numeric_limits<int>::max());
    EXPECT_EQ(FloorfToInt(-3e9f), std::numeric_limits<int>::min());
    EXPECT_EQ(FloorfToInt(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(FloorfToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

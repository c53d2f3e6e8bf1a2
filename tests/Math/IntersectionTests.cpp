/*
 * Checks ray, frustum, box and sphere intersection and the finite check of a matrix on shapes
 * placed by hand. Several cases sit exactly on a border, which fixes whether touching counts as a
 * hit.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"

TEST(Intersection, RayAABB)
{
    // Its z range is 4 to 6, so a ray from the origin along z enters at 4 and leaves at 6. From
    // inside the box the entry distance is negative.
    const AABB box(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f origin, direction;
        bool hit;
        float enter, exit;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 1), true, 4, 6},
        {Vector3f(0, 0, 5), Vector3f(0, 0, 1), true, -1, 1},   // origin inside
        {Vector3f(0, 0, 10), Vector3f(0, 0, 1), false, 0, 0},  // box behind
        {Vector3f(3, 0, 0), Vector3f(0, 0, 1), false, 0, 0},   // parallel, outside the slab
    };
    for (const Case& c : cases)
    {
        // On a miss the distances are not compared, so callers should read them only after a hit.
        float enter = 99, exit = 99;
        EXPECT_EQ(IntersectRayAABB(Ray(c.origin, c.direction), box, &enter, &exit), c.hit);
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(enter, c.enter);
            EXPECT_FLOAT_EQ(exit, c.exit);
        }
    }
}

TEST(Intersection, FrustumPlanesAndMask)
{
    Matrix4x4f proj;
    proj.SetOrtho(-1, 1, -1, 1, 0.5f, 10);
    Plane planes[6];
    ExtractProjectionPlanes(proj, planes);
    // Starts at a nonzero value, so the 0 expected below must have been written by the call.
    UInt32 out = 7;
    // Mask 63 sets the six low bits, one for each plane. The ortho camera looks down -z, so a box
    // at z = -5 lies between 0.5 and 10.
    EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(0, 0, -5), Vector3f(0.1f, 0.1f, 0.1f)), planes, 63, out));
    EXPECT_EQ(out, 0u);
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(3, 0, -5), Vector3f(0.1f, 0.1f, 0.1f)), planes, 63, out));
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 0, -20), Vector3f(0.1f, 0.1f, 0.1f)), planes, 63, out));
    // Plane mask 0 passes every box.
    EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(3, 0, -50), Vector3f(0, 0, 0)), planes, 0, out));
    EXPECT_TRUE(IntersectAABBAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1))));
    // The first box ends at x = 1 where the second begins; touching alone is not an intersection.
    EXPECT_FALSE(IntersectAABBAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_TRUE(IntersectAABBSphere(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), Sphere(Vector3f(1.5f, 0, 0), 0.6f)));
    // The nearest box point is at x = 1, a gap of 0.5. A radius of 0.5 only touches and fails,
    // while 0.6 reaches in.
    EXPECT_FALSE(IntersectAABBSphere(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), Sphere(Vector3f(1.5f, 0, 0), 0.5f)));
}

TEST(Intersection, MatrixIsFinite)
{
    Matrix4x4f m;
    m.SetIdentity();
    EXPECT_TRUE(m.IsFinite());
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        Matrix4x4f b = m;
        // Element 13 is the y translation, so checking the rotation part alone would not be
        // enough.
        b.m_Data[13] = bad;
        EXPECT_FALSE(b.IsFinite());
    }
}

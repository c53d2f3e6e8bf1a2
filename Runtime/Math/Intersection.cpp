// Ray, sphere, box and frustum tests.

#include "Runtime/Math/Intersection.h"

#include <cmath>
#include <limits>

#include "Runtime/Math/Matrix4x4.h"

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outEnter, float* outExit)
{
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // With origin -5, direction 1, centre 0 and extent 1 on this axis, offset is 5, so t0 is 6
        // and t1 is 4. A negative direction swaps which face comes first, hence the min and max
        // below.
        const float inverse = 1.0f / ray.direction[axis];
        const float offset = box.m_Center[axis] - ray.origin[axis];
        const float t0 = inverse * (offset + box.m_Extent[axis]);
        const float t1 = inverse * (offset - box.m_Extent[axis]);
        const float nearT = std::fmin(t0, t1);
        const float farT = std::fmax(t0, t1);
        // A direction of 0 gives ±infinity (inside the slab) or NaN (on its face); fmin/fmax drop NaN.
        if (nearT > enter)
            enter = nearT;
        if (farT < exit)
            exit = farT;
        // Enter and exit bound the part of the ray inside all slabs so far. Equality passes, so a
        // ray grazing an edge still hits.
        if (exit < enter || exit < 0.0f)
            return false;
    }
    if (outEnter != nullptr)
        *outEnter = enter;
    if (outExit != nullptr)
        *outExit = exit;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outEnter)
{
    return IntersectRayAABB(ray, box, outEnter, nullptr);
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.center, box) < sphere.radius * sphere.radius;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(b.m_Center[axis] - a.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane* out)
{
    for (int i = 0; i < 6; ++i)
    {
        // Clip space keeps -w <= x <= w, and likewise y and z, so each plane is row 3 plus or
        // minus one axis row: i = 0 gives w + x >= 0, i = 1 gives w - x >= 0.
        const int row = i / 2;
        const float sign = (i & 1) != 0 ? -1.0f : 1.0f;
        Plane& p = out[i];
        p.normal = Vector3f(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                            m.Get(3, 2) + sign * m.Get(row, 2));
        p.distance = m.Get(3, 3) + sign * m.Get(row, 3);
        const float length = Magnitude(p.normal);
        // Normal and distance must share the divisor or the plane would move; a zero normal is
        // left unscaled.
        if (length > 0.0f)
        {
            p.normal /= length;
            p.distance /= length;
        }
    }
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, UInt32 planeMask, UInt32& outMask)
{
    outMask = 0;
    // The i < 32 test is needed when bit 31 is set: the next shift makes bit 0, which would still
    // pass bit <= planeMask.
    for (UInt32 i = 0, bit = 1; bit <= planeMask && i < 32; ++i, bit <<= 1)
    {
        if ((planeMask & bit) == 0)
            continue;
        const Plane& p = planes[i];
        // Signed distance of the box corner farthest along the normal. Normal (1,0,0), distance 0,
        // centre x -2 and extent 1 give -1: outside. A box that is beyond the frustum but not
        // wholly behind one tested plane still returns true.
        const float d = Dot(p.normal, box.m_Center) + p.distance + std::fabs(p.normal.x) * box.m_Extent.x +
                        std::fabs(p.normal.y) * box.m_Extent.y + std::fabs(p.normal.z) * box.m_Extent.z;
        if (d < 0.0f)
            return false;
    }
    return true;
}

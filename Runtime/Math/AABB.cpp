/*
 * Tests, grows, converts and transforms axis-aligned boxes and measures the distance from a point
 * to a box. Centre and extent is the form for transforming and measuring, two corners the form for
 * accumulating points, and FromMinMaxAABB and FromAABB convert between them. The transforms move
 * the centre as a point and pass the extent through RotateExtents; both distance functions rest on
 * ClampToBox.
 */
#include "Runtime/Math/AABB.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

bool AABB::IsInside(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as the inside test so that a NaN coordinate is outside
        if (!(p[i] >= m_Center[i] - m_Extent[i] && p[i] <= m_Center[i] + m_Extent[i]))
            return false;
    }
    return true;
}

void AABB::GetVertices(Vector3f* out) const
{
    for (int i = 0; i < 8; ++i)
    {
        out[i] = Vector3f(m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z));
    }
}

void AABB::FromMinMaxAABB(const MinMaxAABB& b)
{
    // The source box must hold at least one point: an empty one gives a NaN centre (+infinity plus
    // -infinity) and an extent of -infinity.
    m_Center = (b.m_Max + b.m_Min) * 0.5f;
    m_Extent = (b.m_Max - b.m_Min) * 0.5f;
}

void MinMaxAABB::Encapsulate(const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
    {
        // Two separate tests, not if and else, because the first point put into an empty box has
        // to set both corners. A NaN coordinate fails both and changes nothing.
        if (p[i] < m_Min[i])
            m_Min[i] = p[i];
        if (p[i] > m_Max[i])
            m_Max[i] = p[i];
    }
}

void MinMaxAABB::Encapsulate(const AABB& a)
{
    // Two opposite corners reach both limits on every axis, so the other six need no test.
    Encapsulate(a.m_Center + a.m_Extent);
    Encapsulate(a.m_Center - a.m_Extent);
}

void MinMaxAABB::Expand(float d)
{
    // A negative d shrinks the box and can turn it inside out: 0 to 4 with d = -3 becomes 3 to 1.
    const Vector3f e(d, d, d);
    m_Min -= e;
    m_Max += e;
}

void MinMaxAABB::FromAABB(const AABB& a)
{
    m_Min = a.m_Center - a.m_Extent;
    m_Max = a.m_Center + a.m_Extent;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.m_Center - inner.m_Extent, innerMax = inner.m_Center + inner.m_Extent;
    const Vector3f outerMin = outer.m_Center - outer.m_Extent, outerMax = outer.m_Center + outer.m_Extent;
    for (int i = 0; i < 3; ++i)
    {
        if (!(innerMin[i] >= outerMin[i] && innerMax[i] <= outerMax[i]))
            return false;
    }
    return true;
}

namespace
{
template <class Matrix>
inline Vector3f RotateExtentsImpl(const Vector3f& e, const Matrix& m)
{
    Vector3f out;
    // Some corner has the signs that make all three terms positive, so the sum of absolute values
    // is the farthest reach along axis r. Extent (1, 1, 0) turned 45 degrees about z gives 0.707 +
    // 0.707 = 1.414 on x. Only the 3 x 3 part is read, so a translation has no effect.
    for (int r = 0; r < 3; ++r)
        out[r] = std::fabs(m.Get(r, 0) * e.x) + std::fabs(m.Get(r, 1) * e.y) + std::fabs(m.Get(r, 2) * e.z);
    return out;
}
} // namespace

Vector3f RotateExtents(const Vector3f& e, const Matrix3x3f& m)
{
    return RotateExtentsImpl(e, m);
}

Vector3f RotateExtents(const Vector3f& e, const Matrix4x4f& m)
{
    return RotateExtentsImpl(e, m);
}

void TransformAABB(const AABB& box, const Quaternionf& rot, const Vector3f& pos, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(rot, m);
    const Vector3f extent = RotateExtents(box.m_Extent, m);
    out.m_Center = m.MultiplyVector3(box.m_Center) + pos;
    out.m_Extent = extent;
}

void InverseTransformAABB(const AABB& box, const Quaternionf& rot, const Vector3f& pos, AABB& out)
{
    Matrix3x3f m;
    // The conjugate is the inverse only for a unit quaternion, so rot must be normalised. The box
    // comes back larger after a round trip at most angles: the 1.414 from a 45 degree turn becomes
    // 2 when turned back.
    QuaternionToMatrix(Conjugate(rot), m);
    const Vector3f extent = RotateExtents(box.m_Extent, m);
    out.m_Center = m.MultiplyVector3(box.m_Center - pos);
    out.m_Extent = extent;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, TransformType, AABB& out)
{
    // The box of the eight moved corners, scaled or not: the centre moved, the extent through |m|.
    const Vector3f extent = RotateExtents(box.m_Extent, m);
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

namespace
{
// Clamps d = p - centre into the box; returns the squared distance.
inline float ClampToBox(Vector3f& d, const Vector3f& extent)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (d[i] < -extent[i])
        {
            // With d = 3 and extent 1 the overshoot is 2, which adds 4 to the sum and leaves d at
            // 1.
            const float delta = d[i] + extent[i];
            sum += delta * delta;
            d[i] = -extent[i];
        }
        else if (d[i] > extent[i])
        {
            const float delta = d[i] - extent[i];
            sum += delta * delta;
            d[i] = extent[i];
        }
    }
    return sum;
}
} // namespace

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    Vector3f d = p - box.m_Center;
    return ClampToBox(d, box.m_Extent);
}

void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& closest, float& sqrDistance)
{
    Vector3f d = p - box.m_Center;
    const float sum = ClampToBox(d, box.m_Extent);
    if (sum == 0.0f)
    {
        // Returns p itself, since subtracting the centre and adding it again could round.
        closest = p;
        sqrDistance = 0.0f;
    }
    else
    {
        closest = d + box.m_Center;
        sqrDistance = sum;
    }
}

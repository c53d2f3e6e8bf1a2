#pragma once

#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;
class Quaternionf;
class MinMaxAABB;

// Axis-aligned box as centre and extent (half the size along each axis; a valid box has extents >= 0).
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default; // not initialised
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    // Bounds included; a NaN coordinate is outside.
    bool IsInside(const Vector3f& p) const;
    // Writes the eight corners; corner i takes +extent on x, y, z when bit 0, 1, 2 of i is set.
    void GetVertices(Vector3f* out) const;
    void FromMinMaxAABB(const MinMaxAABB& b);

    // Serialized form: type name "AABB", every transfer kind.
    static constexpr bool kTransferHoldsNoReferences = true;
    static char const* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

// Axis-aligned box as corners, for accumulating points. Default-constructed it is empty
// (minimum +infinity, maximum -infinity), so the first Encapsulate sets both corners.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    void Encapsulate(const Vector3f& p);
    void Encapsulate(const AABB& a);
    void Expand(float d);
    void FromAABB(const AABB& a);
};

bool IsContainedInAABB(const AABB& inner, const AABB& outer);

// Extent of the rotated box: component r = sum over c of |m(r,c)·e[c]|.
Vector3f RotateExtents(const Vector3f& extent, const Matrix3x3f& m);
Vector3f RotateExtents(const Vector3f& extent, const Matrix4x4f& m);

void TransformAABB(const AABB& box, const Quaternionf& rot, const Vector3f& pos, AABB& out);
void InverseTransformAABB(const AABB& box, const Quaternionf& rot, const Vector3f& pos, AABB& out);
// The box around the eight moved corners, from the moved centre and the extent through |m| (m affine);
// box and out may be the same object.
void TransformAABB(const AABB& box, const Matrix4x4f& m, TransformType type, AABB& out);

// Squared distance from p to the box, 0 inside.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);
void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& closest, float& sqrDistance);

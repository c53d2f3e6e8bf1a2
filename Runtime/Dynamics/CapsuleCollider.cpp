// Capsule collider: a kit capsule from radius, height and direction under the Transform's scale.

#include "Runtime/Dynamics/CapsuleCollider.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

// Describes a capsule by radius, total height, axis and centre, and turns these into what the kit
// takes: a radius with the length of the segment between the caps, and a world pose without scale.
// GetGlobalExtents gives the sizes to Create, ScaleChanged and the size setters;
// CalculateTransform gives the pose, both in world space and relative to a body. The kit shape is
// touched only while m_Shape exists, so values set earlier wait in the fields for Create.
CapsuleCollider::CapsuleCollider(ObjectCreationMode mode)
    : Collider(mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0.0f, 0.0f, 0.0f)
{
}

void CapsuleCollider::InitializeClass()
{
    REGISTER_MESSAGE(CapsuleCollider, kTransformChanged, TransformChanged, int);
}

// The kit height leaves out the caps, so twice the scaled radius comes off the scaled total.
// Radius 0.5 and height 2 under scale (1, 2, 3) give r = 0.5 * 3 = 1.5 and h = 4, hence (1.5, 1).
// A capsule no taller than its two caps, such as radius 0.5 with height 1 at scale 1, keeps a
// segment of kMinSize.
std::pair<float, float> CapsuleCollider::GetGlobalExtents() const
{
    Vector3f const s = GetTransform().GetWorldScaleLossy();
    float const r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    float const radius = std::max(r, kMinSize);
    float const h = std::max(std::fabs(m_Height * s.y), kMinSize);
    float const height = std::max(h - 2.0f * r, kMinSize);
    return std::make_pair(radius, height);
}

Matrix4x4f CapsuleCollider::CalculateTransform() const
{
    Transform& transform = GetTransform();
    Vector3f const p = transform.TransformPoint(m_Center);
    Quaternionf q = transform.GetRotation();
    // The kit capsule lies along y. A quarter turn about x takes y to z, a quarter turn about z
    // takes it to -x, and the half turn takes it to -y; the sign does not matter because both ends
    // are alike. Values other than 0 and 2 count as y.
    if (m_Direction == 2)
        q = q * AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 1.5707964f);
    else if (m_Direction == 0)
        q = q * AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f);
    else
        q = q * AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 3.1415927f);
    Matrix4x4f matrix;
    // The scale stays out of the matrix because GetGlobalExtents has already put it into the
    // sizes; here it would count twice.
    matrix.SetTR(p, q);
    return matrix;
}

void CapsuleCollider::Create()
{
    if (!CanMakeShape())
        return;
    if (m_Shape != nullptr)
        Cleanup();
    std::pair<float, float> const extents = GetGlobalExtents();
    kit::ShapeDesc desc;
    desc.type = kit::kShapeCapsule;
    desc.radius = extents.first;
    desc.height = extents.second;
    desc.flags = 0;
    FinalizeCreate(desc, false);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // Both sizes are refreshed because the segment depends on the x and z scales, through the
    // radius, as well as on y.
    std::pair<float, float> const extents = GetGlobalExtents();
    m_Shape->SetRadius(extents.first);
    m_Shape->SetHeight(extents.second);
}

bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& body, Matrix4x4f& matrix)
{
    // The world pose is taken into the body's unscaled space. The first parameter is unnamed
    // because CalculateTransform reads this component's own Transform.
    return CheckRelativePose(body.GetWorldToLocalMatrixNoScale() * CalculateTransform(), matrix);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    if (m_Shape != nullptr)
        FetchPoseFromMatrixUtility(CalculateTransform(), "CapsuleCollider pose");
}

void CapsuleCollider::SetRadius(float radius)
{
    if (!CheckFiniteArgument(radius, "CapsuleCollider.radius"))
        return;
    m_Radius = radius;
    SetDirty();
    if (m_Shape != nullptr)
        m_Shape->SetRadius(GetGlobalExtents().first);
}

void CapsuleCollider::SetHeight(float height)
{
    if (!CheckFiniteArgument(height, "CapsuleCollider.height"))
        return;
    m_Height = height;
    SetDirty();
    if (m_Shape != nullptr)
        m_Shape->SetHeight(GetGlobalExtents().second);
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    TransformChanged(0);
}

void CapsuleCollider::SetCenter(Vector3f const& centre)
{
    if (!CheckFiniteArgument(centre, "CapsuleCollider.center"))
        return;
    m_Center = centre;
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void CapsuleCollider::TransformChanged(int mask)
{
    UpdateShapePose(mask);
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // Extents are half sizes, and the wider horizontal one becomes the radius: (0.5, 1, 0.3)
        // gives radius 0.5 and height 2.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        m_Center = bounds.m_Center;
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
    m_Direction = 1;
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
    if constexpr (TransferFunction::ReadsData())
    {
        // One non-finite value resets radius, height and centre together; the direction is an
        // integer and keeps what was read.
        if (!std::isfinite(m_Radius) || !std::isfinite(m_Height) || !std::isfinite(m_Center.x) ||
            !std::isfinite(m_Center.y) || !std::isfinite(m_Center.z))
        {
            ErrorStringObject("CapsuleCollider: a stored size or centre is not finite; the default is used", this);
            m_Radius = 0.5f;
            m_Height = 1.0f;
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
}

IMPLEMENT_CLASS_INIT_ONLY(CapsuleCollider)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

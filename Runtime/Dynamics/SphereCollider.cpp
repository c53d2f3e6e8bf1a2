// Sphere collider: a kit sphere from m_Radius and m_Center under the Transform's scale.

#include "Runtime/Dynamics/SphereCollider.h"

#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

// Keeps one kit sphere in step with a local radius and centre. Create builds the shape description
// from the world radius and hands it to FinalizeCreate. After that, setters and scale changes
// store the new value and adjust the live shape in place. Centre changes and Transform messages
// both go through TransformChanged, so there is one route for moving the shape. The fields stay
// unscaled, and the world radius is worked out again each time it is needed.
SphereCollider::SphereCollider(ObjectCreationMode mode) : Collider(mode), m_Radius(0.5f), m_Center(0.0f, 0.0f, 0.0f)
{
}

void SphereCollider::InitializeClass()
{
    REGISTER_MESSAGE(SphereCollider, kTransformChanged, TransformChanged, int);
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

// With radius 0.5 and world scale (1, -3, 2) the result is 1.5. The outer fabs makes a radius of
// -0.5 give the same size.
float SphereCollider::GetScaledRadius() const
{
    Vector3f const s = GetTransform().GetWorldScaleLossy();
    float const scale = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(std::fabs(m_Radius * scale), kMinSize);
}

void SphereCollider::Create()
{
    if (!CanMakeShape())
        return;
    // A repeated Create drops the old shape first, so the collider does not end up holding two.
    if (m_Shape != nullptr)
        Cleanup();
    kit::ShapeDesc desc;
    desc.type = kit::kShapeSphere;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, false);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetRadius(GetScaledRadius());
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(own, body, m_Center, matrix);
}

void SphereCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void SphereCollider::SetRadius(float radius)
{
    if (!CheckFiniteArgument(radius, "SphereCollider.radius"))
        return;
    // The value is stored as given, even when zero or negative; only the shape gets the corrected
    // size, so GetRadius returns what was set.
    m_Radius = radius;
    SetDirty();
    if (m_Shape != nullptr)
        m_Shape->SetRadius(GetScaledRadius());
}

void SphereCollider::SetCenter(Vector3f const& centre)
{
    if (!CheckFiniteArgument(centre, "SphereCollider.center"))
        return;
    m_Center = centre;
    SetDirty();
    // The centre is part of the shape's pose, so this runs the same update as a moved and rotated
    // Transform.
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void SphereCollider::TransformChanged(int mask)
{
    UpdateShapePose(mask);
}

void SphereCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // The largest extent becomes the radius: extents (0.5, 1, 0.25) give 1.
        m_Radius = std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z));
        m_Center = bounds.m_Center;
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    SetDirty();
    if (m_Shape != nullptr)
    {
        m_Shape->SetRadius(GetScaledRadius());
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
    }
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Center, "m_Center");
    // Only transfers that read data compile this check. One bad component resets both radius and
    // centre.
    if constexpr (TransferFunction::ReadsData())
    {
        if (!std::isfinite(m_Radius) || !std::isfinite(m_Center.x) || !std::isfinite(m_Center.y) ||
            !std::isfinite(m_Center.z))
        {
            ErrorStringObject("SphereCollider: a stored radius or centre is not finite; the default is used", this);
            m_Radius = 0.5f;
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
}

IMPLEMENT_CLASS_INIT_ONLY(SphereCollider)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

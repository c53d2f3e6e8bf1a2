// Raycast collider: the thin kit capsule of a downward segment and its pose.

#include "Runtime/Dynamics/RaycastCollider.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
float const kTriggerRadius = 0.05f;
}

RaycastCollider::RaycastCollider(ObjectCreationMode mode) : Collider(mode), m_Center(0.0f, 0.0f, 0.0f), m_Length(1.0f)
{
}

void RaycastCollider::InitializeClass()
{
    REGISTER_MESSAGE(RaycastCollider, kTransformChanged, TransformChanged, int);
}

float RaycastCollider::GetGlobalLength() const
{
    // The sign of the scale is dropped so that a mirrored object still gives a positive height,
    // and kMinSize takes over when the length or the scale is zero. With m_Length 2 and a y scale
    // of -3 the height is 6.
    return std::max(std::fabs(m_Length * GetTransform().GetWorldScaleLossy().y), kMinSize);
}

Matrix4x4f RaycastCollider::CalculateTransform() const
{
    Transform& transform = GetTransform();
    // The middle of the segment, since the pose is that of the capsule's centre: with m_Center.y 1
    // and m_Length 4 the local y is -1, halfway between the ends at 1 and -3.
    Vector3f const start(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    // Half a turn about x makes the capsule's y axis run down the object's local negative y.
    Quaternionf const q = transform.GetRotation() * AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 3.1415927f);
    Matrix4x4f matrix;
    matrix.SetTR(transform.TransformPoint(start), q);
    return matrix;
}

void RaycastCollider::Create()
{
    // Tested before the cleanup: when no shape can be made, one that already exists is left as it
    // is.
    if (!CanMakeShape())
        return;
    if (m_Shape != nullptr)
        Cleanup();
    kit::ShapeDesc desc;
    desc.type = kit::kShapeCapsule;
    desc.radius = m_IsTrigger ? kTriggerRadius : kMinSize;
    desc.height = GetGlobalLength();
    FinalizeCreate(desc, false);
}

void RaycastCollider::ScaleChanged()
{
    // Only the height follows the scale; the radius stays as Create chose it.
    if (m_Shape != nullptr)
        m_Shape->SetHeight(GetGlobalLength());
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& body, Matrix4x4f& matrix)
{
    // Takes the world pose into the body's frame. The body's matrix is used without scale because
    // the kit actor is posed by position and rotation alone.
    return CheckRelativePose(body.GetWorldToLocalMatrixNoScale() * CalculateTransform(), matrix);
}

void RaycastCollider::FetchPoseFromTransform()
{
    if (m_Shape != nullptr)
        FetchPoseFromMatrixUtility(CalculateTransform(), "RaycastCollider pose");
}

void RaycastCollider::SetLength(float length)
{
    if (!CheckFiniteArgument(length, "RaycastCollider.length"))
        return;
    m_Length = length;
    SetDirty();
    if (m_Shape != nullptr)
    {
        m_Shape->SetHeight(GetGlobalLength());
        // The capsule's centre lies half the length below the start: it moves with the length.
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
    }
}

void RaycastCollider::SetCenter(Vector3f const& centre)
{
    if (!CheckFiniteArgument(centre, "RaycastCollider.center"))
        return;
    m_Center = centre;
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void RaycastCollider::TransformChanged(int mask)
{
    UpdateShapePose(mask);
}

void RaycastCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // The extent is half the box's size, so a segment from the box's centre down by that much
        // ends at its bottom face: a box 2 high gives a length of 1.
        m_Length = bounds.m_Extent.y;
        m_Center = bounds.m_Center;
    }
    else
    {
        m_Length = 1.0f;
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    SetDirty();
    if (m_Shape != nullptr)
    {
        m_Shape->SetHeight(GetGlobalLength());
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
    }
}

template <class TransferFunction> void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 2048);
    transfer.Transfer(m_Length, "m_Length", 2048);
    if constexpr (TransferFunction::ReadsData())
    {
        // Loading bypasses the setters and their checks. One bad number puts both fields back to
        // the constructor's defaults, so a default length is not paired with a stored centre.
        if (!std::isfinite(m_Length) || !std::isfinite(m_Center.x) || !std::isfinite(m_Center.y) ||
            !std::isfinite(m_Center.z))
        {
            ErrorStringObject("RaycastCollider: a stored length or centre is not finite; the default is used", this);
            m_Length = 1.0f;
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
}

IMPLEMENT_CLASS_INIT_ONLY(RaycastCollider)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

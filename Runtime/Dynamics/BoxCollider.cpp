// Box collider: a kit box from m_Size and m_Center under the Transform's scale.

#include "Runtime/Dynamics/BoxCollider.h"

#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Keeps a box's size and centre as local values and brings them, under the Transform's scale, into
// the kit shape held in m_Shape. Create builds that shape; ScaleChanged and the setters then
// update it in place, and leave the kit alone while m_Shape is null. Sizes go through
// GetGlobalExtents, whereas a new centre travels through TransformChanged as a pose update. The
// setters refuse non-finite values before a field changes.
BoxCollider::BoxCollider(ObjectCreationMode mode)
    : Collider(mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f)
{
}

void BoxCollider::InitializeClass()
{
    REGISTER_MESSAGE(BoxCollider, kTransformChanged, TransformChanged, int);
}

// Returns half edge lengths. The absolute value makes a mirrored scale positive, and the kMinSize
// floor applies to the half, not to the full edge. Size 2 under scale -3 gives 2 * -3 * 0.5 = -3,
// so 3.
Vector3f BoxCollider::GetGlobalExtents() const
{
    Vector3f const s = GetTransform().GetWorldScaleLossy();
    Vector3f half;
    for (int i = 0; i < 3; ++i)
        half[i] = std::max(std::fabs(m_Size[i] * s[i] * 0.5f), kMinSize);
    return half;
}

void BoxCollider::Create()
{
    if (!CanMakeShape())
        return;
    // The old shape goes only when a new one can be made; if the check above fails, an existing
    // shape stays.
    if (m_Shape != nullptr)
        Cleanup();
    kit::ShapeDesc desc;
    desc.type = kit::kShapeBox;
    desc.dimensions = GetGlobalExtents();
    FinalizeCreate(desc, false);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetDimensions(GetGlobalExtents());
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(own, body, m_Center, matrix);
}

void BoxCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void BoxCollider::SetSize(Vector3f const& size)
{
    if (!CheckFiniteArgument(size, "BoxCollider.size"))
        return;
    m_Size = size;
    SetDirty();
    if (m_Shape != nullptr)
        m_Shape->SetDimensions(GetGlobalExtents());
}

void BoxCollider::SetCenter(Vector3f const& centre)
{
    if (!CheckFiniteArgument(centre, "BoxCollider.center"))
        return;
    m_Center = centre;
    SetDirty();
    // A centre change moves the shape without resizing it, so it is reported as a change of pose.
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void BoxCollider::TransformChanged(int mask)
{
    UpdateShapePose(mask);
}

void BoxCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // m_Extent is a half size: 0.5 gives an edge of 1. The centre is then set directly, and
        // the pose update waits until both fields are in place.
        SetSize(bounds.m_Extent * 2.0f);
        m_Center = bounds.m_Center;
    }
    else
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
    {
        if (transfer.IsOldVersion(1))
        {
            // Version 1 holds half sizes, so a stored 0.5 becomes an edge of 1. Starting from half
            // the present size means that an extent the read leaves unchanged gives the same
            // m_Size back.
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents", 2048);
            m_Size = extents * 2.0f;
            transfer.Transfer(m_Center, "m_Center");
            return;
        }
    }
    transfer.Transfer(m_Size, "m_Size", 2048);
    transfer.Transfer(m_Center, "m_Center");
    if constexpr (TransferFunction::ReadsData())
    {
        // Reading bypasses the setters and their checks. One bad component resets size and centre
        // together.
        if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y) || !std::isfinite(m_Size.z) ||
            !std::isfinite(m_Center.x) || !std::isfinite(m_Center.y) || !std::isfinite(m_Center.z))
        {
            ErrorStringObject("BoxCollider: a stored size or centre is not finite; the default is used", this);
            m_Size = Vector3f(1.0f, 1.0f, 1.0f);
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
}

IMPLEMENT_CLASS_INIT_ONLY(BoxCollider)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

// The joint base: the frame in world space and in each body, the shared finalisation of every kind's kit
// descriptor, break limits, the connected body and the kit joint's life with the component.

#include "Runtime/Dynamics/Joint.h"

#include "Platform/PhysicsKit/PhysicsScene.h"
#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Manages one kit joint through m_Joint, which is null whenever none exists. Loading, activation
// and a new connected body lead to the kind's Create; its CreateJoint fills a descriptor and
// passes it to FinalizeCreateImpl, which sets the actors and, when needed, has SetupAxes write the
// frame. SetupAxes takes the world frame from CalculateGlobalHingeSpace and expresses it in each
// body's space. Deactivation, destruction and a change of actors end in ReleaseKitJoint.
Vector3f GlobalToLocalUnscaledSpace(Transform& transform, Vector3f const& point)
{
    // The conjugate undoes a unit rotation. Scale stays in the result: with no rotation, position
    // (1, 0, 0) and scale 2, the world point (3, 0, 0) gives (2, 0, 0), not (1, 0, 0).
    return Conjugate(transform.GetRotation()) * (point - transform.GetPosition());
}

Joint::Joint(ObjectCreationMode mode)
    : Krelo::Component(mode), m_Joint(nullptr), m_Anchor(0, 0, 0), m_Axis(1, 0, 0), m_DidSetupAxes(false),
      m_BreakForce(std::numeric_limits<float>::infinity()), m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint()
{
    ReleaseKitJoint();
}

void Joint::ReleaseKitJoint()
{
    if (m_Joint == nullptr)
        return;
    kit::Joint* joint = m_Joint;
    // Cleared before the release, so the component no longer points at the joint while the kit
    // takes it down.
    m_Joint = nullptr;
    joint->GetScene().ReleaseJoint(*joint);
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A load can also reach a component that already has a kit joint; Create then updates that
    // joint or replaces it.
    if (IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Activate()
{
    Create();
}

void Joint::Deactivate(Krelo::DeactivateOperation)
{
    ReleaseKitJoint();
}

void Joint::Reset()
{
    Super::Reset();
    // The anchor at the top centre of the game object's local box.
    AABB box;
    // Only the height comes from the box: centre y 0.5 and extent y 1 give (0, 1.5, 0), and x and
    // z stay 0 even when the box lies off centre.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &box))
        m_Anchor = Vector3f(0.0f, box.m_Center.y + box.m_Extent.y, 0.0f);
    else
        m_Anchor = Vector3f(0, 0, 0);
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
    {
        m_ConnectedBody = body;
        SetDirty();
    }
    // Runs even when the body is the same, which also picks up a connected body that has become
    // active or inactive since the last Create.
    if (IsActive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    SetDirty();
    m_BreakForce = force;
    // The kit takes both limits in one call, so the unchanged one is passed again.
    if (m_Joint != nullptr)
        m_Joint->SetBreakable(KitBreakLimit(m_BreakForce), KitBreakLimit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    SetDirty();
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->SetBreakable(KitBreakLimit(m_BreakForce), KitBreakLimit(m_BreakTorque));
}

Rigidbody* Joint::GetActiveConnectedBody() const
{
    Rigidbody* body = m_ConnectedBody;
    // An inactive connected body counts as none, so the joint is then tied to the world.
    return body != nullptr && body->IsActive() ? body : nullptr;
}

bool Joint::UsesRigidbody(Rigidbody const& body) const
{
    // The connected body is compared by instance ID, the own body by pointer.
    return QueryComponent<Rigidbody>() == &body || m_ConnectedBody.GetInstanceID() == body.GetInstanceID();
}

Transform* Joint::BeginGlobalHingeSpace(Vector3f& anchor, Vector3f& localAxis) const
{
    localAxis = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1, 0, 0) : m_Axis;
    Transform* transform = QueryComponent<Transform>();
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    return transform;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f localAxis;
    Transform* transform = BeginGlobalHingeSpace(anchor, localAxis);
    axis = transform != nullptr ? transform->TransformDirection(localAxis) : localAxis;
    // The cross product is perpendicular to the axis and to the line from the anchor to the
    // object's position. Position (0, 0, 0), anchor (0, 1, 0) and axis (1, 0, 0) give (0, 0, 1).
    normal = Cross((transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0)) - anchor, axis);
    OrthoNormalize(&axis, &normal);
}

void Joint::SetupAxes(kit::JointDesc& desc, int mode) const
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    Transform* ownTransform = QueryComponent<Transform>();
    if (ownTransform == nullptr)
        return;
    Transform& own = *ownTransform;
    Rigidbody* connected = GetActiveConnectedBody();
    Transform* other = connected != nullptr ? connected->QueryComponent<Transform>() : nullptr;
    // Must agree with the swap argument of FinalizeCreateImpl, which picks the actor slots; a kind
    // that passes true there also has to override SwapsActors, or the frames would land in the
    // slots of the opposite actors.
    int const ownSlot = SwapsActors() ? 1 : 0;
    int const otherSlot = 1 - ownSlot;
    // Parts not named in mode keep what the descriptor already holds, so UpdateFrame can move the
    // anchor without touching the axes.
    if ((mode & kSetupAnchors) != 0)
        desc.localAnchor[ownSlot] = GlobalToLocalUnscaledSpace(own, anchor);
    if ((mode & kSetupAxes) != 0)
    {
        desc.localNormal[ownSlot] = own.InverseTransformDirection(normal);
        desc.localAxis[ownSlot] = own.InverseTransformDirection(axis);
    }
    if (other != nullptr)
    {
        // The same world anchor and directions are written for both bodies, so the two frames
        // coincide at the current poses.
        if ((mode & kSetupAnchors) != 0)
            desc.localAnchor[otherSlot] = GlobalToLocalUnscaledSpace(*other, anchor);
        if ((mode & kSetupAxes) != 0)
        {
            desc.localAxis[otherSlot] = other->InverseTransformDirection(axis);
            desc.localNormal[otherSlot] = other->InverseTransformDirection(normal);
        }
    }
    else
    {
        // A world joint: the other frame is the world frame itself.
        if ((mode & kSetupAnchors) != 0)
            desc.localAnchor[otherSlot] = anchor;
        if ((mode & kSetupAxes) != 0)
        {
            desc.localAxis[otherSlot] = axis;
            desc.localNormal[otherSlot] = normal;
        }
    }
}

bool Joint::FinalizeCreateImpl(kit::JointDesc& desc, bool swap)
{
    // 1. Break limits and the way back to this component.
    desc.maxForce = KitBreakLimit(m_BreakForce);
    desc.maxTorque = KitBreakLimit(m_BreakTorque);
    desc.userData = this;
    // 2. The own body, in the active scene on the Transform's pose.
    Rigidbody* body = QueryComponent<Rigidbody>();
    if (body == nullptr)
        return false;
    body->Create(true);
    body->FetchPoseFromTransform();
    // This return comes before any release, so a joint that already exists is left as it was.
    if (body->GetActor() == nullptr)
        return false;
    // 3. The actors; a change of either makes a new kit joint.
    int const ownSlot = swap ? 1 : 0;
    int const otherSlot = 1 - ownSlot;
    bool changed = false;
    // A descriptor saved from the live joint holds that joint's actors, so a difference means it
    // ties other bodies than the component now asks for.
    if (desc.actor[ownSlot] != body->GetActor())
    {
        desc.actor[ownSlot] = body->GetActor();
        changed = true;
    }
    // 4. The connected body, or the world.
    Rigidbody* connected = GetActiveConnectedBody();
    if (connected != nullptr)
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        if (desc.actor[otherSlot] != connected->GetActor())
        {
            desc.actor[otherSlot] = connected->GetActor();
            changed = true;
        }
    }
    else if (desc.actor[otherSlot] != nullptr)
    {
        // Reached when the connected body was cleared or went inactive; the empty slot stands for
        // the world.
        desc.actor[otherSlot] = nullptr;
        changed = true;
    }
    // 5. A kit joint on other actors goes.
    if (changed)
        ReleaseKitJoint();
    // 6. The frame, when none was written or the joint is new.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupAxes(desc, kSetupAxes | kSetupAnchors);
        m_DidSetupAxes = true;
    }
    return true;
}

template <class TransferFunction> void Joint::JointTransferPre(TransferFunction& transfer)
{
    Krelo::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
    transfer.Transfer(m_Anchor, "m_Anchor", 2048);
    transfer.Transfer(m_Axis, "m_Axis", 2048);
}

template <class TransferFunction> void Joint::JointTransferPreNoAxis(TransferFunction& transfer)
{
    // Leaves m_Axis out, for kinds that do not transfer it at this point.
    Krelo::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
    transfer.Transfer(m_Anchor, "m_Anchor", 2048);
}

template <class TransferFunction> void Joint::JointTransferPost(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}

// Every kind's Transfer runs these for every transfer kind.
#define KRELO_JOINT_TRANSFER(Kind)                                                                          \
    template void Joint::JointTransferPre(Kind&);                                                           \
    template void Joint::JointTransferPreNoAxis(Kind&);                                                     \
    template void Joint::JointTransferPost(Kind&);
// The template bodies above are visible only in this source file, while the kinds call them from
// their own. A transfer kind without a line here would leave those calls unresolved at link time.
KRELO_JOINT_TRANSFER(ProxyTransfer)
KRELO_JOINT_TRANSFER(SafeBinaryRead)
KRELO_JOINT_TRANSFER(StreamedBinaryWrite<false>)
KRELO_JOINT_TRANSFER(StreamedBinaryRead<true>)
KRELO_JOINT_TRANSFER(StreamedBinaryRead<false>)
KRELO_JOINT_TRANSFER(RemapPPtrTransfer)
#undef KRELO_JOINT_TRANSFER

IMPLEMENT_CLASS(Joint)

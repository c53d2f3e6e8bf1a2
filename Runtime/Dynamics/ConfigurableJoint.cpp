// Configurable joint: the six-degree descriptor from the component, its frame (world-space axes on
// request) and the two ways a change reaches a live kit joint.

#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Turns the component's fields into a six-degree kit joint and keeps the two in step. SetupD6Desc
// is where the fields become descriptor values, both for Create and for updates in place. The
// header's field setters store a value and call ApplyKeepConfigurationSpace, which edits the live
// joint, while switching between local and world axes calls ApplyRebuildConfigurationSpace, which
// makes a new one. The target setters bypass both and write straight to the kit joint.
ConfigurableJoint::ConfigurableJoint(ObjectCreationMode mode)
    : Joint(mode), m_XMotion(2), m_YMotion(2), m_ZMotion(2), m_AngularXMotion(2), m_AngularYMotion(2),
      m_AngularZMotion(2), m_ProjectionMode(0), m_ProjectionDistance(0.1f), m_ProjectionAngle(5.0f),
      m_RotationDriveMode(0), m_ConfiguredInWorldSpace(false), m_TargetPosition(0, 0, 0),
      m_TargetRotation(Quaternionf::identity()), m_TargetVelocity(0, 0, 0), m_TargetAngularVelocity(0, 0, 0),
      m_SecondaryAxis(0, 1, 0)
{
}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kit::kMotionFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kit::kMotionFree;
    // Limits and drives go back to the defaults of their own types. These assignments change
    // fields only; neither apply method is called here.
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_TargetPosition = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf::identity();
    m_TargetVelocity = Vector3f(0, 0, 0);
    m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

// Writes no actors, anchors or axes, so an update in place keeps those the descriptor already
// holds.
void ConfigurableJoint::SetupD6Desc(kit::D6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    // The kit names rotations by their role about the joint axis: X is the twist, Y the first
    // swing and Z the second. The limits below follow the same pairing and must change together
    // with it.
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    // Copied by hand because this limit is a distance: ToKit would treat it as degrees and turn 2
    // units into about 0.035.
    desc.linearLimit.value = m_LinearLimit.limit;
    desc.linearLimit.restitution = m_LinearLimit.bouncyness;
    desc.linearLimit.spring = m_LinearLimit.spring;
    desc.linearLimit.damping = m_LinearLimit.damper;
    desc.swing1Limit = CharacterJoint::ToKit(m_AngularYLimit);
    desc.swing2Limit = CharacterJoint::ToKit(m_AngularZLimit);
    // The pair is converted together so that it can be put in order: a low limit of 40 and a high
    // one of -20 reach the kit as about -0.35 and 0.70 radians.
    desc.twistLimit = CharacterJoint::ToKitTwist(m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = CharacterJoint::ToKit(m_XDrive, m_XDrive.mode);
    desc.yDrive = CharacterJoint::ToKit(m_YDrive, m_YDrive.mode);
    desc.zDrive = CharacterJoint::ToKit(m_ZDrive, m_ZDrive.mode);
    // One drive serves both swing axes, and the twist has its own. The slerp drive is filled in as
    // well, whatever the mode; the flag below tells the kit about the choice.
    desc.swingDrive = CharacterJoint::ToKit(m_AngularYZDrive, m_AngularYZDrive.mode);
    desc.twistDrive = CharacterJoint::ToKit(m_AngularXDrive, m_AngularXDrive.mode);
    desc.slerpDrive = CharacterJoint::ToKit(m_SlerpDrive, m_SlerpDrive.mode);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    // The default of 5 degrees becomes about 0.087 radians.
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    // Assigned, not combined, so flags saved from a live joint are replaced; any mode other than 0
    // sets the slerp flag.
    desc.flags = m_RotationDriveMode != 0 ? static_cast<unsigned>(kit::kD6SlerpDrive) : 0u;
    desc.drivePosition = m_TargetPosition;
    desc.driveOrientation = m_TargetRotation;
    desc.driveLinearVelocity = m_TargetVelocity;
    desc.driveAngularVelocity = m_TargetAngularVelocity;
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f localAxis;
    Transform* transform = BeginGlobalHingeSpace(anchor, localAxis);
    if (transform == nullptr)
    {
        // Without a Transform to work from, the base class supplies the whole frame.
        Joint::CalculateGlobalHingeSpace(anchor, axis, normal);
        return;
    }
    if (m_ConfiguredInWorldSpace)
    {
        // The stored axes are already world directions here, so turning them by the Transform
        // would rotate them twice.
        axis = localAxis;
        normal = m_SecondaryAxis;
    }
    else
    {
        axis = transform->TransformDirection(localAxis);
        normal = transform->TransformDirection(m_SecondaryAxis);
    }
    // The two axes are set independently and need not be perpendicular or of unit length, so they
    // are made so before being returned.
    OrthoNormalize(&axis, &normal);
}

void ConfigurableJoint::SetAxis(Vector3f const& axis)
{
    StoreAxis<kit::D6JointDesc>(m_Axis, axis);
}

void ConfigurableJoint::SetSecondaryAxis(Vector3f const& axis)
{
    StoreAxis<kit::D6JointDesc>(m_SecondaryAxis, axis);
}

void ConfigurableJoint::SetAnchor(Vector3f const& anchor)
{
    StoreAnchor<kit::D6JointDesc>(anchor);
}

void ConfigurableJoint::Create()
{
    // The lambda adds this component's values to the descriptor of the base class's build. The
    // second argument is the same flag that SwapsActors returns.
    CreateJoint<kit::D6JointDesc>([this](kit::D6JointDesc& desc) { SetupD6Desc(desc); }, m_ConfiguredInWorldSpace);
}

void ConfigurableJoint::ApplyKeepConfigurationSpace()
{
    SetDirty();
    // Without a simulating joint only the field changes, and the next Create picks it up through
    // SetupD6Desc.
    if (m_Joint == nullptr || m_Joint->GetState() != kit::kJointSimulating)
        return;
    kit::D6JointDesc desc;
    // The descriptor must start from the live joint: SetupD6Desc does not write its frame and
    // bodies, so a fresh one would lose them on loading.
    m_Joint->SaveToDesc(desc);
    SetupD6Desc(desc);
    m_Joint->LoadFromDesc(desc);
}

void ConfigurableJoint::ApplyRebuildConfigurationSpace()
{
    SetDirty();
    // The world-space flag affects the frame and the order of the bodies, which an update in place
    // would carry over from the old joint. The old joint is therefore released first, and Create
    // runs whether or not there was one.
    ReleaseKitJoint();
    Create();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool world)
{
    m_ConfiguredInWorldSpace = world;
    ApplyRebuildConfigurationSpace();
}

void ConfigurableJoint::SetTargetPosition(Vector3f const& position)
{
    // The field must be kept as well as the kit's value: SetupD6Desc writes all the targets again
    // on each update, so a stale field would undo this target at the next change of a limit or
    // drive.
    m_TargetPosition = position;
    if (m_Joint != nullptr)
        m_Joint->SetDrivePosition(position);
}

void ConfigurableJoint::SetTargetRotation(Quaternionf const& rotation)
{
    m_TargetRotation = rotation;
    if (m_Joint != nullptr)
        m_Joint->SetDriveOrientation(rotation);
}

void ConfigurableJoint::SetTargetVelocity(Vector3f const& velocity)
{
    m_TargetVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->SetDriveLinearVelocity(velocity);
}

void ConfigurableJoint::SetTargetAngularVelocity(Vector3f const& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->SetDriveAngularVelocity(velocity);
}

template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    // The base class's fields are split around this class's own. The order of the calls is the
    // layout for a stream read by position, so moving one would misread stored data.
    JointTransferPre(transfer);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    // The bool before this can leave the stream unaligned for the base class's remaining fields.
    transfer.Align();
    JointTransferPost(transfer);
}

IMPLEMENT_CLASS(ConfigurableJoint)
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

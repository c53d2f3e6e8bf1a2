// Character joint: soft limits in kit units, the configuration rotation of its frame and its six-degree
// descriptor.

#include "Runtime/Dynamics/CharacterJoint.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>
#include <utility>

// Builds a six-degree kit joint with locked linear motion, limited twist and swings, and a spring
// drive towards a target rotation. Create fills the descriptor; the limit and drive setters store
// their value and bring it to the live joint through ApplyLive. CalculateGlobalHingeSpace leaves a
// rotation in m_ConfigurationSpace that UpdateTargetRotation reads, so the frame has to be
// computed before a target is set. Limits are kept in degrees and become radians on the way to the
// kit.
CharacterJoint::CharacterJoint(ObjectCreationMode mode)
    : Joint(mode), m_RotationDriveType(0), m_TargetRotation(Quaternionf::identity()), m_TargetAngularVelocity(0, 0, 0),
      m_ConfigurationSpace(Quaternionf::identity()), m_SwingAxis(0, 1, 0)
{
}

kit::JointLimitSoftDesc CharacterJoint::ToKit(SoftJointLimit const& limit)
{
    kit::JointLimitSoftDesc kit;
    kit.value = JointDegreesToRadians(limit.limit);
    kit.restitution = limit.bouncyness;
    kit.spring = limit.spring;
    kit.damping = limit.damper;
    return kit;
}

kit::JointLimitSoftPairDesc CharacterJoint::ToKitTwist(SoftJointLimit const& low, SoftJointLimit const& high)
{
    kit::JointLimitSoftPairDesc pair;
    pair.low = ToKit(low);
    pair.high = ToKit(high);
    // Whole limits are swapped, so spring and damping stay with their angle. Low 70 and high -20
    // reach the kit as -20 to 70, while the members keep the order in which they were set.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

kit::JointDriveDesc CharacterJoint::ToKit(JointDrive const& drive, int driveType)
{
    kit::JointDriveDesc kit;
    kit.driveType = driveType;
    kit.spring = drive.positionSpring;
    kit.damping = drive.positionDamper;
    kit.forceLimit = drive.maximumForce;
    return kit;
}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    // Assigning a fresh limit first puts spring, damper and bounciness back to their defaults, so
    // nothing of an earlier setting is left beside the new angle.
    m_LowTwistLimit = SoftJointLimit();
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit = SoftJointLimit();
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit = SoftJointLimit();
    m_Swing1Limit.limit = 40.0f;
    m_Swing2Limit = SoftJointLimit();
    m_Swing2Limit.limit = 0.0f;
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Twist is signed and held to -180 to 180, while the swings start at 0. A twist of -200
    // becomes -180, and a swing of -30 becomes 0.
    m_LowTwistLimit.limit = std::max(-180.0f, std::min(180.0f, m_LowTwistLimit.limit));
    m_HighTwistLimit.limit = std::max(-180.0f, std::min(180.0f, m_HighTwistLimit.limit));
    m_Swing1Limit.limit = std::max(0.0f, std::min(180.0f, m_Swing1Limit.limit));
    m_Swing2Limit.limit = std::max(0.0f, std::min(180.0f, m_Swing2Limit.limit));
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f localAxis;
    Transform* transform = BeginGlobalHingeSpace(anchor, localAxis);
    // Without a Transform the base class supplies the frame, and m_ConfigurationSpace keeps its
    // previous value.
    if (transform == nullptr)
    {
        Joint::CalculateGlobalHingeSpace(anchor, axis, normal);
        return;
    }
    axis = transform->TransformDirection(localAxis);
    normal = transform->TransformDirection(m_SwingAxis);
    // The stored axes need not be perpendicular or of unit length, but the basis below is a
    // rotation only if they are.
    OrthoNormalize(&axis, &normal);
    // The rotation from world space into the joint's frame.
    Matrix3x3f basis;
    basis.SetOrthoNormalBasisInverse(axis, normal, Cross(axis, normal));
    Quaternionf frame;
    MatrixToQuaternion(basis, frame);
    // Kept for UpdateTargetRotation although this method is const. With an unrotated Transform it
    // equals the frame rotation.
    m_ConfigurationSpace = frame * Conjugate(transform->GetRotation());
}

void CharacterJoint::SetAxis(Vector3f const& axis)
{
    StoreAxis<kit::D6JointDesc>(m_Axis, axis);
}

void CharacterJoint::SetSwingAxis(Vector3f const& axis)
{
    StoreAxis<kit::D6JointDesc>(m_SwingAxis, axis);
}

void CharacterJoint::SetAnchor(Vector3f const& anchor)
{
    StoreAnchor<kit::D6JointDesc>(anchor);
}

void CharacterJoint::WriteDrives(kit::D6JointDesc& desc) const
{
    // The three drives get the same values, whichever of them the descriptor's flags select.
    desc.slerpDrive = desc.twistDrive = desc.swingDrive = ToKit(m_RotationDrive, m_RotationDriveType);
}

void CharacterJoint::Create()
{
    CreateJoint<kit::D6JointDesc>([this](kit::D6JointDesc& desc) {
        desc.xMotion = desc.yMotion = desc.zMotion = kit::kMotionLocked;
        desc.twistLimit = ToKitTwist(m_LowTwistLimit, m_HighTwistLimit);
        desc.swing1Limit = ToKit(m_Swing1Limit);
        desc.swing2Limit = ToKit(m_Swing2Limit);
        // An angular velocity set earlier survives a rebuild through this line, whereas the target
        // rotation is replaced by the present pose below.
        desc.driveAngularVelocity = m_TargetAngularVelocity;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kit::kMotionLimited;
        desc.flags = kit::kD6SlerpDrive;
        WriteDrives(desc);
    });
    // The drive's target starts at the present pose.
    if (Transform* transform = QueryComponent<Transform>())
        SetTargetRotation(transform->GetRotation());
}

// Edits the live joint instead of rebuilding it. Callers must store the new value first, because
// their callbacks read the members. If there is no kit joint or its descriptor cannot be saved,
// the object is still marked dirty and the value waits for the next Create.
template <class Change> void CharacterJoint::ApplyLive(Change const& change)
{
    SetDirty();
    // Starting from the joint's own descriptor preserves the settings that the change does not
    // touch.
    kit::D6JointDesc desc;
    if (m_Joint == nullptr || !m_Joint->SaveToDesc(desc))
        return;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kit::kMotionLimited;
    change(desc);
    m_Joint->LoadFromDesc(desc);
}

void CharacterJoint::SetLowTwistLimit(SoftJointLimit const& limit)
{
    m_LowTwistLimit = limit;
    // Both ends are written for a change of one, since the order may flip: raising low from -20 to
    // 80 with high at 70 must give 70 to 80.
    ApplyLive([this](kit::D6JointDesc& desc) { desc.twistLimit = ToKitTwist(m_LowTwistLimit, m_HighTwistLimit); });
}

void CharacterJoint::SetHighTwistLimit(SoftJointLimit const& limit)
{
    m_HighTwistLimit = limit;
    ApplyLive([this](kit::D6JointDesc& desc) { desc.twistLimit = ToKitTwist(m_LowTwistLimit, m_HighTwistLimit); });
}

void CharacterJoint::SetSwing1Limit(SoftJointLimit const& limit)
{
    m_Swing1Limit = limit;
    ApplyLive([this](kit::D6JointDesc& desc) { desc.swing1Limit = ToKit(m_Swing1Limit); });
}

void CharacterJoint::SetSwing2Limit(SoftJointLimit const& limit)
{
    m_Swing2Limit = limit;
    ApplyLive([this](kit::D6JointDesc& desc) { desc.swing2Limit = ToKit(m_Swing2Limit); });
}

void CharacterJoint::SetRotationDrive(JointDrive const& drive)
{
    m_RotationDrive = drive;
    ApplyLive([this](kit::D6JointDesc& desc) { WriteDrives(desc); });
}

void CharacterJoint::SetTargetRotation(Quaternionf const& rotation)
{
    SetDirty();
    // Without a kit joint the value is dropped.
    if (m_Joint == nullptr)
        return;
    // Unit length matters because UpdateTargetRotation uses the conjugate as the inverse, which
    // holds for unit quaternions only.
    m_TargetRotation = NormalizeSafe(rotation);
    UpdateTargetRotation();
}

// Needs a live m_Joint, which SetTargetRotation checks. The target is inverted and then carried
// over by c on one side and its conjugate on the other. An identity target stays the identity, as
// c and its conjugate cancel.
void CharacterJoint::UpdateTargetRotation()
{
    Quaternionf const& c = m_ConfigurationSpace;
    m_Joint->SetDriveOrientation(c * Conjugate(m_TargetRotation) * Conjugate(c));
}

void CharacterJoint::SetTargetAngularVelocity(Vector3f const& velocity)
{
    m_TargetAngularVelocity = velocity;
    SetDirty();
    // Unlike the target rotation, the velocity is kept without a kit joint, and Create hands it
    // over later.
    if (m_Joint != nullptr)
        m_Joint->SetDriveAngularVelocity(velocity);
}

template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    // The swing axis and the four limits are passed between the two shared joint steps; the
    // rotation drive and its targets are not passed here.
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    JointTransferPost(transfer);
}

IMPLEMENT_CLASS(CharacterJoint)
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

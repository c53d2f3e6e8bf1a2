#pragma once

// The ball-and-socket joint of ragdolls: the body twists about the joint axis between a low and a high
// twist limit and swings about the two perpendicular axes within two swing limits, its anchor fixed to the
// connected body or the world: a kit six-degree joint with the linear motions locked and the angular ones
// limited. Its rotation drive, target rotation and target angular velocity reach the kit with drive type 0
// (nothing sets another), so they do not move the body. Each Create resets the target rotation to the
// body's present rotation.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"

class CharacterJoint : public Joint
{
public:
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    explicit CharacterJoint(ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void SetAxis(Vector3f const& axis) override;
    void SetAnchor(Vector3f const& anchor) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    virtual void SetSwingAxis(Vector3f const& axis);

    Vector3f const& GetSwingAxis() const { return m_SwingAxis; }
    void SetLowTwistLimit(SoftJointLimit const& limit);
    void SetHighTwistLimit(SoftJointLimit const& limit);
    void SetSwing1Limit(SoftJointLimit const& limit);
    void SetSwing2Limit(SoftJointLimit const& limit);
    SoftJointLimit const& GetLowTwistLimit() const { return m_LowTwistLimit; }
    SoftJointLimit const& GetHighTwistLimit() const { return m_HighTwistLimit; }
    SoftJointLimit const& GetSwing1Limit() const { return m_Swing1Limit; }
    SoftJointLimit const& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetRotationDrive(JointDrive const& drive);
    JointDrive const& GetRotationDrive() const { return m_RotationDrive; }
    void SetTargetRotation(Quaternionf const& rotation);
    Quaternionf const& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetAngularVelocity(Vector3f const& velocity);
    Vector3f const& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }

    // The kit's soft limit: the angle in radians.
    static kit::JointLimitSoftDesc ToKit(SoftJointLimit const& limit);
    // Both twist limits in radians, the whole limits exchanged when the low one is above the high one.
    static kit::JointLimitSoftPairDesc ToKitTwist(SoftJointLimit const& low, SoftJointLimit const& high);
    static kit::JointDriveDesc ToKit(JointDrive const& drive, int driveType);

private:
    // A live kit joint gets a change: motions limited, then the change.
    template <class Change> void ApplyLive(Change const& change);
    void WriteDrives(kit::D6JointDesc& desc) const;
    void UpdateTargetRotation();

    UInt8 m_RotationDriveType;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    mutable Quaternionf m_ConfigurationSpace;
    Vector3f m_SwingAxis;
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

#pragma once

// A hinge: the body turns about one axis relative to the connected body or the world, with an optional
// angular spring, motor and angle limits, on a kit revolute joint. Angles are degrees and angular speeds
// degrees per second here; the kit gets radians. Angle and velocity read 0 without a kit joint.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"

class HingeJoint : public Joint
{
public:
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    explicit HingeJoint(ObjectCreationMode mode);

    void SetAxis(Vector3f const& axis) override;
    void SetAnchor(Vector3f const& anchor) override;
    void Create() override;

    void SetUseLimits(bool use);
    void SetUseMotor(bool use);
    void SetUseSpring(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseSpring() const { return m_UseSpring; }
    void SetLimits(JointLimits const& limits);
    void SetMotor(JointMotor const& motor);
    void SetSpring(JointSpring const& spring);
    JointLimits const& GetLimits() const { return m_Limits; }
    JointMotor const& GetMotor() const { return m_Motor; }
    JointSpring const& GetSpring() const { return m_Spring; }
    float GetAngle() const;
    float GetVelocity() const;

    // The kit's limit pair: radians, the two ends exchanged when the high one is below the low one.
    static kit::JointLimitPairDesc ToKit(JointLimits const& limits);
    static kit::MotorDesc ToKit(JointMotor const& motor);
    static kit::SpringDesc ToKit(JointSpring const& spring);

private:
    void SetFlag(unsigned bit, bool on);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

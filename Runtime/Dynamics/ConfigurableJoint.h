#pragma once

// The kit's six-degree joint almost field for field: each linear and angular motion locked, limited or
// free; a linear limit, two twist limits and two swing limits; six drives and their targets; projection;
// and axes given in world space on request (then the own body takes the kit's second slot). Angles are
// degrees here and radians in the kit; motions, drive modes and projection modes pass unchanged.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"

class ConfigurableJoint : public Joint
{
public:
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    explicit ConfigurableJoint(ObjectCreationMode mode);

    void Reset() override;
    void SetAxis(Vector3f const& axis) override;
    void SetAnchor(Vector3f const& anchor) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    virtual void SetSecondaryAxis(Vector3f const& axis);
    Vector3f const& GetSecondaryAxis() const { return m_SecondaryAxis; }

#define KRELO_CONFIGURABLE_FIELD(Type, Name)                                                                \
    Type const& Get##Name() const { return m_##Name; }                                                      \
    void Set##Name(Type const& value)                                                                       \
    {                                                                                                       \
        m_##Name = value;                                                                                   \
        ApplyKeepConfigurationSpace();                                                                      \
    }
    KRELO_CONFIGURABLE_FIELD(int, XMotion)
    KRELO_CONFIGURABLE_FIELD(int, YMotion)
    KRELO_CONFIGURABLE_FIELD(int, ZMotion)
    KRELO_CONFIGURABLE_FIELD(int, AngularXMotion)
    KRELO_CONFIGURABLE_FIELD(int, AngularYMotion)
    KRELO_CONFIGURABLE_FIELD(int, AngularZMotion)
    KRELO_CONFIGURABLE_FIELD(SoftJointLimit, LinearLimit)
    KRELO_CONFIGURABLE_FIELD(SoftJointLimit, LowAngularXLimit)
    KRELO_CONFIGURABLE_FIELD(SoftJointLimit, HighAngularXLimit)
    KRELO_CONFIGURABLE_FIELD(SoftJointLimit, AngularYLimit)
    KRELO_CONFIGURABLE_FIELD(SoftJointLimit, AngularZLimit)
    KRELO_CONFIGURABLE_FIELD(JointDrive, XDrive)
    KRELO_CONFIGURABLE_FIELD(JointDrive, YDrive)
    KRELO_CONFIGURABLE_FIELD(JointDrive, ZDrive)
    KRELO_CONFIGURABLE_FIELD(JointDrive, AngularXDrive)
    KRELO_CONFIGURABLE_FIELD(JointDrive, AngularYZDrive)
    KRELO_CONFIGURABLE_FIELD(JointDrive, SlerpDrive)
    KRELO_CONFIGURABLE_FIELD(int, ProjectionMode)
    KRELO_CONFIGURABLE_FIELD(float, ProjectionDistance)
    KRELO_CONFIGURABLE_FIELD(float, ProjectionAngle)
    KRELO_CONFIGURABLE_FIELD(int, RotationDriveMode)
#undef KRELO_CONFIGURABLE_FIELD

    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool world);
    // The targets reach a kit joint at once, unchanged.
    Vector3f const& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(Vector3f const& position);
    Quaternionf const& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(Quaternionf const& rotation);
    Vector3f const& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(Vector3f const& velocity);
    Vector3f const& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(Vector3f const& velocity);

    // The component's values into a six-degree descriptor.
    void SetupD6Desc(kit::D6JointDesc& desc) const;

protected:
    bool SwapsActors() const override { return m_ConfiguredInWorldSpace; }

private:
    void ApplyKeepConfigurationSpace();
    void ApplyRebuildConfigurationSpace();

    int m_XMotion, m_YMotion, m_ZMotion;
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit, m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
    int m_RotationDriveMode;
    bool m_ConfiguredInWorldSpace;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    Vector3f m_SecondaryAxis;
};

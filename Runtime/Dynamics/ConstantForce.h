#pragma once

// Pushes its game object's rigidbody with four constant vectors in every fixed step while enabled: a
// world force, a local force, a world torque and a local torque, each in force mode 0.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit ConstantForce(ObjectCreationMode mode);

    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void FixedUpdate() override;

    Vector3f const& GetForce() const { return m_Force; }
    void SetForce(Vector3f const& v) { m_Force = v; SetDirty(); }
    Vector3f const& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(Vector3f const& v) { m_RelativeForce = v; SetDirty(); }
    Vector3f const& GetTorque() const { return m_Torque; }
    void SetTorque(Vector3f const& v) { m_Torque = v; SetDirty(); }
    Vector3f const& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(Vector3f const& v) { m_RelativeTorque = v; SetDirty(); }

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
};

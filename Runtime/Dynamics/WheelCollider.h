#pragma once

// A wheel collider: one kit wheel shape on the rigidbody of its game object or of an ancestor (a ray-cast
// suspension with a slip-based tyre, see the kit's Wheel). The component holds the wheel's centre, radius
// and suspension travel (scaled by the Transform's y scale alone), the suspension spring, the forward and
// sideways friction curves and the wheel mass; motor torque, brake torque and steer angle live only in the
// kit wheel and start again at zero whenever the shape is made anew. A wheel is never a trigger and uses
// the scene's frictionless wheel material. Every change that reaches the kit wakes the body.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointRecords.h"

// A tyre force curve (passed to the kit's tyre force function unchanged).
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", 2048);
        transfer.Transfer(extremumValue, "extremumValue", 2048);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", 2048);
        transfer.Transfer(asymptoteValue, "asymptoteValue", 2048);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", 2048);
    }
};

// The ground contact of a wheel, in the field order of its managed record; collider is the touched one.
struct WheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    Collider* collider;
};

class WheelCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit WheelCollider(ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void Create() override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;
    void TransformChanged(int mask);

    Vector3f const& GetCenter() const { return m_Center; }
    void SetCenter(Vector3f const& centre);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    JointSpring const& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(JointSpring const& spring);
    WheelFrictionCurve const& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(WheelFrictionCurve const& curve);
    WheelFrictionCurve const& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(WheelFrictionCurve const& curve);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);

    // Kept in the kit wheel: without a shape the setters do nothing and the getters read 0. Non-finite
    // values are refused with an error.
    float GetMotorTorque() const;
    void SetMotorTorque(float torque);
    float GetBrakeTorque() const;
    void SetBrakeTorque(float torque);
    // Degrees.
    float GetSteerAngle() const;
    void SetSteerAngle(float degrees);
    // Revolutions per minute of the axle.
    float GetRpm() const;
    bool IsGrounded() const;
    // False without a shape or a contact, the record untouched.
    bool GetGroundHit(WheelHit& hit) const;

    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;
    kit::Wheel* GetKitWheel() const { return m_Shape != nullptr ? m_Shape->GetWheel() : nullptr; }

private:
    void WakeUp();
    void SetFriction(WheelFrictionCurve& field, WheelFrictionCurve const& curve, bool forward);

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

#pragma once

// The wheel of a kit wheel shape: a ray-cast suspension with a slip-based tyre. Before each step the
// scene casts the wheel's ray down the shape's local y axis (suspension travel plus radius), pushes the
// body at the contact along the ground's normal with the spring and damper, and turns the slips into tyre
// forces on the body at the suspension's top, where the wheel is held (a tyre's push at the ground, far
// below a light body's centre of mass, would pitch and roll it off its wheels): the
// longitudinal slip (the tread's speed minus the ground's speed along the rolling direction) and the
// lateral slip (the ground's speed across it), each through its tyre force function. Motor torque spins
// the wheel, brake torque holds it towards rest; the tyre's reaction spins it too. Every impulse is held
// to what stops its own slip in the step and the tyres to the wheel's load; the suspension is solved
// implicitly, so stiff curves and springs stay stable on bodies of any mass. A wheel
// on a kinematic actor only reports its contact; one on a static actor does nothing.

#include "Platform/PhysicsKit/KitTypes.h"

class btRigidBody;
class btVector3;

namespace kit
{
class Wheel
{
public:
    Wheel(Shape& shape, ShapeDesc const& desc);

    float GetSuspensionTravel() const { return m_SuspensionTravel; }
    void SetSuspensionTravel(float travel);
    SpringDesc GetSuspension() const { return m_Suspension; }
    void SetSuspension(SpringDesc const& spring) { m_Suspension = spring; }
    TireFunctionDesc GetLongitudalTireForceFunction() const { return m_Longitudal; }
    void SetLongitudalTireForceFunction(TireFunctionDesc const& function) { m_Longitudal = function; }
    TireFunctionDesc GetLateralTireForceFunction() const { return m_Lateral; }
    void SetLateralTireForceFunction(TireFunctionDesc const& function) { m_Lateral = function; }
    float GetInverseWheelMass() const { return m_InverseMass; }
    void SetInverseWheelMass(float inverseMass);
    unsigned GetWheelFlags() const { return m_Flags; }

    float GetMotorTorque() const { return m_MotorTorque; }
    void SetMotorTorque(float torque) { m_MotorTorque = torque; }
    float GetBrakeTorque() const { return m_BrakeTorque; }
    void SetBrakeTorque(float torque) { m_BrakeTorque = torque; }
    // Radians about the shape's local y axis.
    float GetSteerAngle() const { return m_SteerAngle; }
    void SetSteerAngle(float radians) { m_SteerAngle = radians; }
    // Radians per second; positive rolls along the rolling direction.
    float GetAxleSpeed() const { return m_AxleSpeed; }
    void SetAxleSpeed(float speed) { m_AxleSpeed = speed; }
    // How far the suspension is compressed, from 0 (fully extended) to the travel.
    float GetCompression() const { return m_Compression; }

    // The shape touched in the last step, with the contact's details; null when the wheel is in the air.
    Shape* GetContact(WheelContactData& data) const;

    // The force of a tyre force function at a slip (its sign follows the slip's).
    static float EvaluateTire(TireFunctionDesc const& function, float slip);

private:
    friend class Scene;
    // A step in three passes over the scene's wheels: the ray and the contact's directions (false when
    // the wheel has no suspension to solve); a pass of the suspension's impulses, repeated; the tyres.
    bool Touch(float dt);
    void SolveSuspension(float dt);
    void Drive(float dt);
    // The body's velocity at a point against the ground's at the contact; the inverse mass along a
    // direction there and at the contact; an impulse there, the ground pushed back at the contact.
    Vector3f RelativeVelocity(Vector3f const& at) const;
    float Denominator(Vector3f const& at, Vector3f const& direction) const;
    void Push(Vector3f const& at, Vector3f const& impulse);
    float GetInertia() const;
    // Motor torque on the axle; returns the axle speed the brake can take away in the step.
    float Spin(float dt);
    void Brake(float braking);
    // The wheel forgets a contact with a shape that goes.
    void ForgetShape(Shape const& shape);

    Shape* m_Shape;
    float m_SuspensionTravel;
    SpringDesc m_Suspension;
    TireFunctionDesc m_Longitudal;
    TireFunctionDesc m_Lateral;
    float m_InverseMass;
    unsigned m_Flags;
    float m_MotorTorque = 0.0f;
    float m_BrakeTorque = 0.0f;
    float m_SteerAngle = 0.0f;
    float m_AxleSpeed = 0.0f;
    float m_Compression = 0.0f;
    Shape* m_ContactShape = nullptr;
    WheelContactData m_Contact;
    // The step's contact: the body, the ground's body (when it is pushed back, and when it moves), the
    // point and directions, and the suspension's impulse so far.
    btRigidBody* m_Body = nullptr;
    btRigidBody* m_Ground = nullptr;
    btRigidBody const* m_GroundMoving = nullptr;
    Vector3f m_ContactPoint;
    Vector3f m_AttachmentPoint;
    Vector3f m_Normal;
    Vector3f m_SuspensionAxis;
    Vector3f m_RollingDirection;
    Vector3f m_LateralDirection;
    float m_SuspensionImpulse = 0.0f;
};
} // namespace kit

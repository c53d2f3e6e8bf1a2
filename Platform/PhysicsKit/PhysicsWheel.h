#pragma once

// The wheel of a kit wheel shape: a ray-cast suspension with a slip-based tyre. Before each step the
// scene casts the wheel's ray down the shape's local y axis (suspension travel plus radius), pushes the
// body up at the contact with the spring and damper, and turns the slips into tyre forces: the
// longitudinal slip (the tread's speed minus the ground's speed along the rolling direction) and the
// lateral slip (the ground's speed across it), each through its tyre force function. Motor torque spins
// the wheel, brake torque holds it towards rest; the tyre's reaction spins it too. Every impulse is held
// to what stops its own slip or compression in the step, so stiff curves and springs stay stable. A wheel
// on a kinematic actor only reports its contact; one on a static actor does nothing.

#include "Platform/PhysicsKit/KitTypes.h"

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
    // One step's ray, suspension and tyre impulses.
    void Step(float dt);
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
};
} // namespace kit

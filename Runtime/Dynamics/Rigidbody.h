#pragma once

// A rigidbody makes its game object a body of the physics kit: one kit actor that carries mass, damping,
// gravity, kinematic and rotation-freezing flags, velocities and sleep state. Colliders on the game object
// or below it (with no nearer rigidbody) add their shapes to it. After each fixed step the manager writes
// the actor's pose to the Transform; when the Transform is moved, the body follows (a kinematic body moves
// there over the next step and pushes what is in the way). While the game object is inactive the actor is
// parked in the kit's inactive scene with its state.
//
// Setters refuse non-finite values with an error naming the call and keep the body as it was. Force
// operations do nothing on a kinematic body. Operations that reach the actor do nothing (and getters answer
// the stored field or zero) while there is no actor.

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"

class Rigidbody : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(Rigidbody, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit Rigidbody(ObjectCreationMode mode);
    ~Rigidbody() override;
    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int supported) override;

    Vector3f GetVelocity() const;
    void SetVelocity(Vector3f const& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(Vector3f const& velocity);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    float GetMass() const;
    void SetMass(float mass);
    void SetDensity(float density);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);

    void AddForce(Vector3f const& force, int mode = 0);
    void AddRelativeForce(Vector3f const& force, int mode = 0);
    void AddTorque(Vector3f const& torque, int mode = 0);
    void AddRelativeTorque(Vector3f const& torque, int mode = 0);
    void AddForceAtPosition(Vector3f const& force, Vector3f const& position, int mode = 0);
    void AddExplosionForce(float force, Vector3f const& position, float radius, float upwardsModifier, int mode = 0);
    void ClosestPointOnBounds(Vector3f const& position, Vector3f& point, float& sqrDistance) const;
    Vector3f GetPointVelocity(Vector3f const& point) const;
    Vector3f GetRelativePointVelocity(Vector3f const& point) const;

    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(Vector3f const& centre);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(Vector3f const& tensor);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(Quaternionf const& rotation);

    Vector3f GetPosition() const;
    void SetPosition(Vector3f const& position);
    Quaternionf GetRotation() const;
    void SetRotation(Quaternionf const& rotation);
    void MovePosition(Vector3f const& position);
    void MoveRotation(Quaternionf const& rotation);

    enum Interpolation
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int interpolation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);

    // For the rest of physics.
    kit::Actor* GetActor() const { return m_Actor; }
    bool IsInActiveScene() const { return m_Actor != nullptr && m_InActiveScene; }
    bool IsCleaningUp() const { return m_CleaningUp; }
    bool IsTransformDriven() const { return m_TransformDriven != 0; }
    void Create(bool activeScene);
    void Cleanup();
    void FetchPoseFromTransform();
    void TransformChanged(int mask);
    void UpdateInterpolationNode();
    void UpdateSortedBody();
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_Interpolation; }
    // Mass properties again from the shapes with the current mass (a collider added a solid shape).
    void UpdateMassFromShapes();
    // Puts a body whose kit pose went non-finite back on its last finite pose, asleep, with one error.
    void RecoverFromNonFinitePose();

private:
    ListNode<Rigidbody*> m_SortedNode;
    kit::Actor* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InActiveScene;
    bool m_AutomaticMassProperties;
    bool m_UseGravity;
    bool m_IsKinematic;
    bool m_FreezeRotation;
    bool m_CleaningUp;
    UInt8 m_Interpolate;
    int m_TransformDriven;
    RigidbodyInterpolationInfo* m_Interpolation;
    bool m_ReportedNonFinite;

    friend class PhysicsManager;
};

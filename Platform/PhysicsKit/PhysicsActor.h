#pragma once

// A kit actor: a static actor (shapes fixed in the world) or one with a body (dynamic or kinematic) that
// the scene simulates. Its pose is the actor frame; a body's centre of mass sits at the mass-local pose in
// that frame, so shapes keep their actor-frame poses whatever the centre of mass. Forces are accumulated
// for the next step; velocity changes apply at once. Damping of any size and the maximum angular velocity
// are applied by the kit after each step.

#include "Platform/PhysicsKit/KitTypes.h"

#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

class btCollisionObject;
class btCompoundShape;
class btRigidBody;
class btTransform;

namespace kit
{
class Joint;
class Scene;

class Actor
{
public:
    ~Actor();

    Scene& GetScene() const { return *m_Scene; }
    // Creation order among every actor of the process; the scene's reports follow it, so their order
    // does not hang on where the heap put the actors.
    UInt64 GetSerial() const { return m_Serial; }
    bool IsDynamic() const { return m_Body != nullptr; }
    bool IsKinematic() const { return (m_BodyFlags & kBodyKinematic) != 0 && m_Body != nullptr; }
    void* userData = nullptr;

    // Contact-report group (0..31), looked up in the scene's actor group pair flags.
    int GetGroup() const { return m_Group; }
    void SetGroup(int group) { m_Group = group; }

    // Joints with this actor on either side.
    std::vector<Joint*> const& GetJoints() const { return m_Joints; }

    // Shapes in creation order.
    std::vector<Shape*> const& GetShapes() const { return m_Shapes; }
    Shape* CreateShape(ShapeDesc const& desc);
    void ReleaseShape(Shape& shape);

    Pose GetGlobalPose() const;
    Vector3f GetGlobalPosition() const { return GetGlobalPose().position; }
    Quaternionf GetGlobalOrientation() const { return GetGlobalPose().rotation; }
    // Teleports: no velocity follows from the jump.
    void SetGlobalPose(Pose const& pose);
    void SetGlobalPosition(Vector3f const& position);
    void SetGlobalOrientation(Quaternionf const& rotation);
    // Kinematic bodies: the target of the next step, reached with the velocity that covers the way. Other
    // actors teleport.
    void MoveGlobalPose(Pose const& pose);
    void MoveGlobalPosition(Vector3f const& position);
    void MoveGlobalOrientation(Quaternionf const& rotation);

    void RaiseActorFlag(unsigned flag);
    void ClearActorFlag(unsigned flag);
    bool ReadActorFlag(unsigned flag) const { return (m_ActorFlags & flag) != 0; }

    // Operations of actors with a body; on a static actor they do nothing and read zero.
    void RaiseBodyFlag(unsigned flag) { SetBodyFlags(m_BodyFlags | flag); }
    void ClearBodyFlag(unsigned flag) { SetBodyFlags(m_BodyFlags & ~flag); }
    bool ReadBodyFlag(unsigned flag) const { return (m_BodyFlags & flag) != 0; }

    Vector3f GetLinearVelocity() const;
    void SetLinearVelocity(Vector3f const& velocity);
    // The linear velocity the body had when the last step began (zero for static and kinematic actors).
    Vector3f GetLinearVelocityBeforeStep() const { return m_VelocityBeforeStep; }
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(Vector3f const& velocity);
    float GetLinearDamping() const { return m_LinearDamping; }
    void SetLinearDamping(float damping) { m_LinearDamping = damping; }
    float GetAngularDamping() const { return m_AngularDamping; }
    void SetAngularDamping(float damping) { m_AngularDamping = damping; }

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    Vector3f GetMassSpaceInertiaTensor() const { return m_Inertia; }
    void SetMassSpaceInertiaTensor(Vector3f const& inertia);
    // Mass properties from the solid shapes: with density > 0, mass = density × volume; else the given total
    // mass spread by volume. Centre of mass and inertia frame follow.
    void UpdateMassFromShapes(float density, float totalMass);
    Vector3f GetCMassLocalPosition() const;
    void SetCMassOffsetLocalPosition(Vector3f const& position);
    Quaternionf GetCMassLocalOrientation() const;
    void SetCMassOffsetLocalOrientation(Quaternionf const& rotation);
    Vector3f GetCMassGlobalPosition() const;

    void AddForce(Vector3f const& force, int mode, bool wakeUp = true);
    void AddLocalForce(Vector3f const& force, int mode, bool wakeUp = true);
    void AddTorque(Vector3f const& torque, int mode, bool wakeUp = true);
    void AddLocalTorque(Vector3f const& torque, int mode, bool wakeUp = true);
    void AddForceAtPos(Vector3f const& force, Vector3f const& position, int mode, bool wakeUp = true);
    Vector3f GetPointVelocity(Vector3f const& worldPoint) const;
    Vector3f GetLocalPointVelocity(Vector3f const& localPoint) const;

    bool IsSleeping() const;
    void PutToSleep();
    void WakeUp(float wakeCounter = 0.4f);

    int GetSolverIterationCount() const { return m_SolverIterations; }
    void SetSolverIterationCount(int count) { m_SolverIterations = count; }
    float GetSleepLinearVelocity() const;
    void SetSleepLinearVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity) { m_MaxAngularVelocity = velocity; }

    // The body's state, for a new actor made from it (another scene).
    void SaveBodyToDesc(BodyDesc& desc) const;

    // For the kit's own parts: the actor's Bullet object.
    btCollisionObject* GetCollisionObject() const { return m_Object.get(); }

private:
    friend class Joint;
    friend class Scene;
    friend class Shape;
    friend class Controller;
    friend class Wheel;
    Actor(Scene& scene, ActorDesc const& desc);
    // The joints' frames follow a moved centre of mass.
    void MassFrameChanged();
    void SetBodyFlags(unsigned flags);
    // Whether a push of the mode acts on this actor; its kind and whether it scales by mass.
    bool BeginPush(int mode, int& kind, bool& scaled) const;
    void ApplyMassProperties();
    // The compound's children posed in the centre-of-mass frame; then, with UpdateChildTransforms, the
    // shape the object collides with chosen again.
    void PoseChildren();
    void UpdateChildTransforms();
    // The object collides with its one solid shape where that shape sits at the centre-of-mass frame (or,
    // for a static actor, anywhere: the object is posed at the shape), else with the compound; true when
    // that changed (the object's pairs then need refreshing).
    bool ChooseCollisionShape();
    // After shapes or filtering changed: pairs, bounds and the compound's bounds are rebuilt.
    void ShapesChanged();
    void RefreshPairs();
    void SyncTriggerObjects();
    btTransform ActorTransform() const;
    void SetActorTransform(btTransform const& transform, bool teleport);
    // After a step: damping, angular clamp, and the trigger objects of a body the step moved.
    void AfterStep(float dt);
    bool IsActiveInStep() const;

    Scene* m_Scene;
    UInt64 m_Serial;
    std::unique_ptr<btCompoundShape> m_Compound;
    std::unique_ptr<btCollisionObject> m_Object; // a btRigidBody for actors with a body
    btRigidBody* m_Body = nullptr;
    std::vector<Shape*> m_Shapes;
    std::unique_ptr<float[]> m_MassScratch;
    int m_MassScratchSize = 0;
    Pose m_MassLocal;
    // A static actor's pose, and its object's pose on it: its one shape's, where the object collides with
    // that shape itself, else the identity.
    btTransform m_StaticPose = btTransform::getIdentity();
    btTransform m_StaticShapePose = btTransform::getIdentity();
    float m_Mass = 0.0f;
    Vector3f m_Inertia{1.0f, 1.0f, 1.0f};
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    float m_SleepLinearVelocity = -1.0f;
    float m_SleepAngularVelocity = -1.0f;
    float m_MaxAngularVelocity = -1.0f;
    unsigned m_BodyFlags = 0;
    unsigned m_ActorFlags = 0;
    int m_SolverIterations = 4;
    int m_Group = 0;
    Vector3f m_VelocityBeforeStep{0.0f, 0.0f, 0.0f};
    std::vector<Joint*> m_Joints;
};
} // namespace kit

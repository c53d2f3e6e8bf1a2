#pragma once

// A kit joint: ties an actor to a second actor, or to the world when the second is null, in one of three
// forms made from their descriptors: revolute (one free axis with limits, motor and spring), six-degree
// (each linear and angular motion locked, limited or free, with drives) and distance (a range of distances
// between the two anchors, with a spring). Each actor's frame (anchor, axis, normal) is given in that
// actor's frame; for the world, in world space. Angles are radians.
//
// Breaking: after each step the force and torque the joint applied are compared with its limits; a joint
// past either stops acting, turns broken and is reported to the scene's JointBreakReport, which may release
// it at once. A joint whose actor is released stops acting and turns unbound.

#include "Platform/PhysicsKit/KitTypes.h"

#include <limits>
#include <memory>

class btTypedConstraint;
class btRigidBody;
struct btJointFeedback;

namespace kit
{
class Scene;

enum JointType
{
    kJointRevolute = 0,
    kJointD6 = 1,
    kJointDistance = 2
};

enum JointState
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2
};

// Revolute joint flags.
enum RevoluteJointFlags
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4
};

// Distance joint flags.
enum DistanceJointFlags
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4
};

// Six-degree joint motions, drive types and flags.
enum D6Motion
{
    kMotionLocked = 0,
    kMotionLimited = 1,
    kMotionFree = 2
};
enum D6DriveType
{
    kDrivePosition = 1,
    kDriveVelocity = 2
};
enum D6JointFlags
{
    kD6SlerpDrive = 1
};

inline constexpr float kLargestFloat = std::numeric_limits<float>::max();

struct JointLimitDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct JointLimitPairDesc
{
    JointLimitDesc low;
    JointLimitDesc high;
};

struct MotorDesc
{
    float velTarget = kLargestFloat;
    float maxForce = 0.0f;
    bool freeSpin = false;
};

struct JointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low;
    JointLimitSoftDesc high;
};

struct JointDriveDesc
{
    int driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = kLargestFloat;
};

struct JointDesc
{
    Actor* actor[2] = {nullptr, nullptr};
    Vector3f localNormal[2] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    Vector3f localAxis[2] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    Vector3f localAnchor[2] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    float maxForce = kLargestFloat;
    float maxTorque = kLargestFloat;
    void* userData = nullptr;
};

struct RevoluteJointDesc : JointDesc
{
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    unsigned flags = 0;
};

struct D6JointDesc : JointDesc
{
    int xMotion = kMotionFree;
    int yMotion = kMotionFree;
    int zMotion = kMotionFree;
    int swing1Motion = kMotionFree;
    int swing2Motion = kMotionFree;
    int twistMotion = kMotionFree;
    JointLimitSoftDesc linearLimit;
    JointLimitSoftDesc swing1Limit;
    JointLimitSoftDesc swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive;
    JointDriveDesc swingDrive, twistDrive, slerpDrive;
    Vector3f drivePosition{0, 0, 0};
    Quaternionf driveOrientation{0, 0, 0, 1};
    Vector3f driveLinearVelocity{0, 0, 0};
    Vector3f driveAngularVelocity{0, 0, 0};
    int projectionMode = 0;
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872f;
    unsigned flags = 0;
};

struct DistanceJointDesc : JointDesc
{
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    SpringDesc spring;
    unsigned flags = 0;
};

// Told of each joint that broke in a step; answering true releases the joint at once.
class JointBreakReport
{
public:
    virtual ~JointBreakReport() {}
    virtual bool OnJointBreak(float breakingImpulse, class Joint& joint) = 0;
};

class Joint
{
public:
    ~Joint();

    Scene& GetScene() const { return *m_Scene; }
    JointType GetType() const { return m_Type; }
    int GetState() const { return m_State; }
    Actor* GetActor(int index) const { return m_Desc.actor[index & 1]; }
    void* userData = nullptr;

    // The descriptor of the joint's own form; false (and nothing done) for another form.
    bool SaveToDesc(RevoluteJointDesc& desc) const;
    bool SaveToDesc(D6JointDesc& desc) const;
    bool SaveToDesc(DistanceJointDesc& desc) const;
    bool LoadFromDesc(RevoluteJointDesc const& desc);
    bool LoadFromDesc(D6JointDesc const& desc);
    bool LoadFromDesc(DistanceJointDesc const& desc);

    void SetBreakable(float maxForce, float maxTorque);
    void GetBreakable(float& maxForce, float& maxTorque) const;

    // Revolute joints; other forms read zero and ignore the setters.
    float GetAngle() const;
    float GetVelocity() const;
    unsigned GetFlags() const;
    void SetFlags(unsigned flags);
    void SetLimits(JointLimitPairDesc const& limits);
    void SetMotor(MotorDesc const& motor);
    void SetSpring(SpringDesc const& spring);

    // Six-degree joints.
    void SetDrivePosition(Vector3f const& position);
    void SetDriveOrientation(Quaternionf const& orientation);
    void SetDriveLinearVelocity(Vector3f const& velocity);
    void SetDriveAngularVelocity(Vector3f const& velocity);

    // The anchor of each side in world space.
    Vector3f GetGlobalAnchor(int index) const;

private:
    friend class Scene;
    friend class Actor;
    Joint(Scene& scene, JointType type);
    // Keeps each actor's list of joints in step with the descriptor's actors.
    void Relink(Actor* const before[2]);
    // Builds the Bullet constraint of the current descriptor (none while unbound or broken).
    void Rebuild();
    void RemoveConstraint();
    // An actor of the joint goes: the joint stops acting.
    void ActorGone(Actor& actor);
    // An actor's centre-of-mass frame moved: the constraint's frames follow.
    void ActorFrameChanged()
    {
        if (m_State == kJointSimulating)
            Rebuild();
    }
    // Forces the kit applies itself (springs, free-spin motors), before a step of dt.
    void BeforeStep(float dt);
    // After a step: whether the applied force or torque passed a limit, and which.
    bool CheckBreak(float& impulse) const;
    void Break();
    void ConfigureRevolute(float dt);
    void ConfigureD6();
    void ApplyDistanceSpring(float dt);
    btRigidBody* BodyOf(int index) const;

    Scene* m_Scene;
    JointType m_Type;
    int m_State = kJointUnbound;
    RevoluteJointDesc m_Revolute;
    D6JointDesc m_D6;
    DistanceJointDesc m_Distance;
    JointDesc& m_Desc;
    std::unique_ptr<btTypedConstraint> m_Constraint;
    std::unique_ptr<btJointFeedback> m_Feedback;
    float m_LastDt = 1.0f / 50.0f;
};
} // namespace kit

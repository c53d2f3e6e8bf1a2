// Kit joints on Bullet constraints: revolute joints on a hinge constraint (its spring applied by the kit
// as a torque before each step), six-degree joints on the generic six-degree constraint with springs, and
// distance joints as a spring the kit applies itself. Frames are turned from actor frames into the bodies'
// centre-of-mass frames; break limits are checked against the constraint's feedback after each step.

#include "Platform/PhysicsKit/PhysicsJoint.h"

#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsScene.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <algorithm>
#include <cmath>

namespace kit
{
namespace
{
// Solver iterations of a joint's constraint: chains of bodies of unlike mass need more than contacts.
int const kJointSolverIterations = 20;

btVector3 SafeNormal(Vector3f const& v, btVector3 const& fallback)
{
    btVector3 const b = ToBt(v);
    return b.length2() > 1e-12f ? b.normalized() : fallback;
}

// Axis and normal made orthonormal, the normal perpendicular to the axis (any perpendicular when the
// given normal is parallel to the axis).
void Orthonormal(Vector3f const& axisIn, Vector3f const& normalIn, btVector3& axis, btVector3& normal)
{
    axis = SafeNormal(axisIn, btVector3(1, 0, 0));
    normal = ToBt(normalIn) - axis * axis.dot(ToBt(normalIn));
    if (normal.length2() < 1e-12f)
    {
        btVector3 other;
        btPlaneSpace1(axis, normal, other);
    }
    normal.normalize();
}

// Euler angles of a rotation in the six-degree constraint's X, Y, Z order.
btVector3 EulerXYZ(btQuaternion const& q)
{
    btMatrix3x3 const m(q);
    float const fi = m[0][2];
    if (fi < 1.0f && fi > -1.0f)
        return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(m[0][2]), std::atan2(-m[0][1], m[0][0]));
    if (fi <= -1.0f)
        return btVector3(-std::atan2(m[1][0], m[1][1]), -SIMD_HALF_PI, 0.0f);
    return btVector3(std::atan2(m[1][0], m[1][1]), SIMD_HALF_PI, 0.0f);
}
} // namespace

Joint::Joint(Scene& scene, JointType type)
    : m_Scene(&scene), m_Type(type),
      m_Desc(type == kJointRevolute ? static_cast<JointDesc&>(m_Revolute)
             : type == kJointD6     ? static_cast<JointDesc&>(m_D6)
                                    : static_cast<JointDesc&>(m_Distance))
{
}

Joint::~Joint()
{
    RemoveConstraint();
    for (int i = 0; i < 2; ++i)
        if (Actor* actor = m_Desc.actor[i])
        {
            std::vector<Joint*>& joints = actor->m_Joints;
            joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
        }
}

bool Joint::SaveToDesc(RevoluteJointDesc& desc) const
{
    if (m_Type != kJointRevolute)
        return false;
    desc = m_Revolute;
    desc.userData = userData;
    return true;
}

bool Joint::SaveToDesc(D6JointDesc& desc) const
{
    if (m_Type != kJointD6)
        return false;
    desc = m_D6;
    desc.userData = userData;
    return true;
}

bool Joint::SaveToDesc(DistanceJointDesc& desc) const
{
    if (m_Type != kJointDistance)
        return false;
    desc = m_Distance;
    desc.userData = userData;
    return true;
}

void Joint::Relink(Actor* const before[2])
{
    for (int i = 0; i < 2; ++i)
        if (before[i] != nullptr && before[i] != m_Desc.actor[0] && before[i] != m_Desc.actor[1])
        {
            std::vector<Joint*>& joints = before[i]->m_Joints;
            joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
        }
    for (int i = 0; i < 2; ++i)
        if (Actor* actor = m_Desc.actor[i])
            if (std::find(actor->m_Joints.begin(), actor->m_Joints.end(), this) == actor->m_Joints.end())
                actor->m_Joints.push_back(this);
}

bool Joint::LoadFromDesc(RevoluteJointDesc const& desc)
{
    if (m_Type != kJointRevolute)
        return false;
    Actor* const before[2] = {m_Desc.actor[0], m_Desc.actor[1]};
    m_Revolute = desc;
    Relink(before);
    userData = desc.userData;
    // A broken joint stays broken.
    if (m_State != kJointBroken)
        Rebuild();
    return true;
}

bool Joint::LoadFromDesc(D6JointDesc const& desc)
{
    if (m_Type != kJointD6)
        return false;
    Actor* const before[2] = {m_Desc.actor[0], m_Desc.actor[1]};
    m_D6 = desc;
    Relink(before);
    userData = desc.userData;
    // A broken joint stays broken.
    if (m_State != kJointBroken)
        Rebuild();
    return true;
}

bool Joint::LoadFromDesc(DistanceJointDesc const& desc)
{
    if (m_Type != kJointDistance)
        return false;
    Actor* const before[2] = {m_Desc.actor[0], m_Desc.actor[1]};
    m_Distance = desc;
    Relink(before);
    userData = desc.userData;
    // A broken joint stays broken.
    if (m_State != kJointBroken)
        Rebuild();
    return true;
}

void Joint::SetBreakable(float maxForce, float maxTorque)
{
    m_Desc.maxForce = maxForce;
    m_Desc.maxTorque = maxTorque;
}

void Joint::GetBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_Desc.maxForce;
    maxTorque = m_Desc.maxTorque;
}

btRigidBody* Joint::BodyOf(int index) const
{
    Actor* actor = m_Desc.actor[index];
    return actor != nullptr ? actor->m_Body : nullptr;
}

void Joint::RemoveConstraint()
{
    if (m_Constraint == nullptr)
        return;
    // The bodies it held wake up to move on their own.
    for (btRigidBody* body : {&m_Constraint->getRigidBodyA(), &m_Constraint->getRigidBodyB()})
        if (body != &btTypedConstraint::getFixedBody())
            body->activate(true);
    m_Scene->GetWorld().removeConstraint(m_Constraint.get());
    m_Constraint.reset();
}

void Joint::Rebuild()
{
    RemoveConstraint();
    Actor* a0 = m_Desc.actor[0];
    Actor* a1 = m_Desc.actor[1];
    // A joint needs one body, and two different sides.
    bool const body0 = a0 != nullptr && a0->IsDynamic();
    bool const body1 = a1 != nullptr && a1->IsDynamic();
    if ((!body0 && !body1) || a0 == a1)
    {
        m_State = kJointUnbound;
        return;
    }
    m_State = kJointSimulating;

    // Each side's frame from its axis and normal: in the body's centre-of-mass frame, or in world space.
    btTransform frames[2];
    btRigidBody* bodies[2];
    for (int i = 0; i < 2; ++i)
    {
        btVector3 axis, normal;
        Orthonormal(m_Desc.localAxis[i], m_Desc.localNormal[i], axis, normal);
        btVector3 const third = axis.cross(normal);
        btMatrix3x3 basis;
        if (m_Type == kJointRevolute) // the hinge turns about the frame's z axis
            basis = btMatrix3x3(normal.x(), third.x(), axis.x(), normal.y(), third.y(), axis.y(), normal.z(), third.z(),
                                axis.z());
        else // twist about x, swing about y and z
            basis = btMatrix3x3(axis.x(), normal.x(), third.x(), axis.y(), normal.y(), third.y(), axis.z(), normal.z(),
                                third.z());
        btTransform local(basis, ToBt(m_Desc.localAnchor[i]));
        Actor* actor = m_Desc.actor[i];
        if (actor != nullptr && actor->IsDynamic())
        {
            bodies[i] = actor->m_Body;
            frames[i] = ToBt(actor->m_MassLocal).inverse() * local;
        }
        else
        {
            bodies[i] = &btTypedConstraint::getFixedBody();
            frames[i] = actor != nullptr ? actor->ActorTransform() * local : local;
        }
    }

    switch (m_Type)
    {
    case kJointRevolute:
        m_Constraint.reset(new btHingeConstraint(*bodies[0], *bodies[1], frames[0], frames[1]));
        m_Constraint->setOverrideNumSolverIterations(kJointSolverIterations);
        ConfigureRevolute(m_LastDt);
        break;
    case kJointD6:
        // The second side first: positions and angles read as the first side's frame in the second's.
        m_Constraint.reset(new btGeneric6DofSpring2Constraint(*bodies[1], *bodies[0], frames[1], frames[0], RO_XYZ));
        // Locked and limited motions correct most of their error in one step.
        for (int axis = 0; axis < 6; ++axis)
            m_Constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        m_Constraint->setOverrideNumSolverIterations(kJointSolverIterations);
        ConfigureD6();
        break;
    case kJointDistance:
    default:
        break;
    }
    if (m_Constraint != nullptr)
    {
        if (m_Feedback == nullptr)
            m_Feedback.reset(new btJointFeedback());
        m_Constraint->setJointFeedback(m_Feedback.get());
        m_Constraint->enableFeedback(true);
        m_Scene->GetWorld().addConstraint(m_Constraint.get(), true);
    }
    for (int i = 0; i < 2; ++i)
        if (bodies[i] != &btTypedConstraint::getFixedBody())
            bodies[i]->activate(true);
}

void Joint::ConfigureRevolute(float dt)
{
    btHingeConstraint* hinge = static_cast<btHingeConstraint*>(m_Constraint.get());
    if (hinge == nullptr)
        return;
    RevoluteJointDesc const& d = m_Revolute;
    // A limit is hard: its whole error is corrected at the world's rate (bias 1); a smaller bias left a
    // fast swing past the limit for many steps.
    if ((d.flags & kRevoluteLimitEnabled) != 0)
        hinge->setLimit(d.limit.low.value, d.limit.high.value, 0.9f, 1.0f,
                        std::max(0.0f, std::min(1.0f, 0.5f * (d.limit.low.restitution + d.limit.high.restitution))));
    else
        hinge->setLimit(1.0f, -1.0f);
    bool motor = (d.flags & kRevoluteMotorEnabled) != 0 && d.motor.maxForce > 0.0f && d.motor.velTarget != kLargestFloat;
    if (motor && d.motor.freeSpin)
    {
        // A free-spinning motor only drives: it never holds back a joint turning faster its way.
        float const velocity = GetVelocity();
        motor = d.motor.velTarget >= 0.0f ? velocity < d.motor.velTarget : velocity > d.motor.velTarget;
    }
    hinge->enableAngularMotor(motor, motor ? d.motor.velTarget : 0.0f, motor ? d.motor.maxForce * dt : 0.0f);
}

void Joint::ConfigureD6()
{
    btGeneric6DofSpring2Constraint* d6 = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint.get());
    if (d6 == nullptr)
        return;
    D6JointDesc const& d = m_D6;
    // Linear motions: a limited one moves within the linear limit on its axis.
    int const linear[3] = {d.xMotion, d.yMotion, d.zMotion};
    for (int i = 0; i < 3; ++i)
    {
        float const range = std::fabs(d.linearLimit.value);
        if (linear[i] == kMotionLocked)
            d6->setLimit(i, 0.0f, 0.0f);
        else if (linear[i] == kMotionLimited)
            d6->setLimit(i, -range, range);
        else
            d6->setLimit(i, 1.0f, -1.0f);
        d6->setBounce(i, d.linearLimit.restitution);
    }
    // Angular motions: twist about x between its two limits, swings about y and z within theirs.
    int const angular[3] = {d.twistMotion, d.swing1Motion, d.swing2Motion};
    float const lows[3] = {d.twistLimit.low.value, -std::fabs(d.swing1Limit.value), -std::fabs(d.swing2Limit.value)};
    float const highs[3] = {d.twistLimit.high.value, std::fabs(d.swing1Limit.value), std::fabs(d.swing2Limit.value)};
    float const bounces[3] = {d.twistLimit.low.restitution, d.swing1Limit.restitution, d.swing2Limit.restitution};
    for (int i = 0; i < 3; ++i)
    {
        float lo = lows[i], hi = highs[i];
        if (i == 1) // the middle angle of the X, Y, Z order stays within a quarter turn
        {
            lo = std::max(lo, -SIMD_HALF_PI + 0.01f);
            hi = std::min(hi, SIMD_HALF_PI - 0.01f);
        }
        if (angular[i] == kMotionLocked)
            d6->setLimit(3 + i, 0.0f, 0.0f);
        else if (angular[i] == kMotionLimited)
            d6->setLimit(3 + i, lo, hi);
        else
            d6->setLimit(3 + i, 1.0f, -1.0f);
        d6->setBounce(3 + i, bounces[i]);
    }
    // Drives: a position drive is a spring towards the target, a velocity drive a motor.
    bool const slerp = (d.flags & kD6SlerpDrive) != 0;
    JointDriveDesc const* drives[6] = {&d.xDrive, &d.yDrive, &d.zDrive, slerp ? &d.slerpDrive : &d.twistDrive,
                                       slerp ? &d.slerpDrive : &d.swingDrive, slerp ? &d.slerpDrive : &d.swingDrive};
    btVector3 const angles = EulerXYZ(ToBt(d.driveOrientation).length2() > 0 ? ToBt(d.driveOrientation).normalized()
                                                                               : btQuaternion::getIdentity());
    float const targets[6] = {d.drivePosition.x, d.drivePosition.y, d.drivePosition.z, angles.x(), angles.y(), angles.z()};
    float const velocities[6] = {d.driveLinearVelocity.x,  d.driveLinearVelocity.y,  d.driveLinearVelocity.z,
                                 d.driveAngularVelocity.x, d.driveAngularVelocity.y, d.driveAngularVelocity.z};
    for (int i = 0; i < 6; ++i)
    {
        JointDriveDesc const& drive = *drives[i];
        bool const position = (drive.driveType & kDrivePosition) != 0 && drive.spring > 0.0f;
        bool const velocity = (drive.driveType & kDriveVelocity) != 0 && drive.forceLimit > 0.0f;
        d6->enableSpring(i, position);
        if (position)
        {
            d6->setStiffness(i, drive.spring);
            d6->setDamping(i, drive.damping);
            d6->setEquilibriumPoint(i, targets[i]);
        }
        d6->enableMotor(i, velocity);
        if (velocity)
        {
            d6->setTargetVelocity(i, velocities[i]);
            d6->setMaxMotorForce(i, drive.forceLimit);
        }
    }
}

float Joint::GetAngle() const
{
    if (m_Type != kJointRevolute || m_Constraint == nullptr)
        return 0.0f;
    return static_cast<btHingeConstraint*>(m_Constraint.get())->getHingeAngle();
}

float Joint::GetVelocity() const
{
    if (m_Type != kJointRevolute || m_Constraint == nullptr)
        return 0.0f;
    btHingeConstraint const* hinge = static_cast<btHingeConstraint const*>(m_Constraint.get());
    btVector3 const axis = hinge->getRigidBodyA().getWorldTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
    return (hinge->getRigidBodyA().getAngularVelocity() - hinge->getRigidBodyB().getAngularVelocity()).dot(axis);
}

unsigned Joint::GetFlags() const
{
    return m_Type == kJointRevolute ? m_Revolute.flags : 0u;
}

void Joint::SetFlags(unsigned flags)
{
    if (m_Type != kJointRevolute)
        return;
    m_Revolute.flags = flags;
    ConfigureRevolute(m_LastDt);
}

void Joint::SetLimits(JointLimitPairDesc const& limits)
{
    if (m_Type != kJointRevolute)
        return;
    m_Revolute.limit = limits;
    ConfigureRevolute(m_LastDt);
}

void Joint::SetMotor(MotorDesc const& motor)
{
    if (m_Type != kJointRevolute)
        return;
    m_Revolute.motor = motor;
    ConfigureRevolute(m_LastDt);
}

void Joint::SetSpring(SpringDesc const& spring)
{
    if (m_Type == kJointRevolute)
        m_Revolute.spring = spring;
    else if (m_Type == kJointDistance)
        m_Distance.spring = spring;
}

void Joint::SetDrivePosition(Vector3f const& position)
{
    if (m_Type != kJointD6)
        return;
    m_D6.drivePosition = position;
    ConfigureD6();
}

void Joint::SetDriveOrientation(Quaternionf const& orientation)
{
    if (m_Type != kJointD6)
        return;
    m_D6.driveOrientation = orientation;
    ConfigureD6();
}

void Joint::SetDriveLinearVelocity(Vector3f const& velocity)
{
    if (m_Type != kJointD6)
        return;
    m_D6.driveLinearVelocity = velocity;
    ConfigureD6();
}

void Joint::SetDriveAngularVelocity(Vector3f const& velocity)
{
    if (m_Type != kJointD6)
        return;
    m_D6.driveAngularVelocity = velocity;
    ConfigureD6();
}

Vector3f Joint::GetGlobalAnchor(int index) const
{
    index &= 1;
    Actor* actor = m_Desc.actor[index];
    if (actor == nullptr)
        return m_Desc.localAnchor[index];
    return FromBt(actor->ActorTransform() * ToBt(m_Desc.localAnchor[index]));
}

void Joint::ActorGone(Actor& actor)
{
    RemoveConstraint();
    for (int i = 0; i < 2; ++i)
    {
        Actor* side = m_Desc.actor[i];
        if (side != nullptr && side != &actor)
        {
            std::vector<Joint*>& joints = side->m_Joints;
            joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
        }
        m_Desc.actor[i] = nullptr;
    }
    if (m_State == kJointSimulating)
        m_State = kJointUnbound;
}

void Joint::BeforeStep(float dt)
{
    m_LastDt = dt;
    if (m_State != kJointSimulating)
        return;
    if (m_Type == kJointDistance)
    {
        ApplyDistanceSpring(dt);
        return;
    }
    if (m_Type != kJointRevolute || m_Constraint == nullptr)
        return;
    RevoluteJointDesc const& d = m_Revolute;
    ConfigureRevolute(dt);
    if ((d.flags & kRevoluteSpringEnabled) == 0 || (d.spring.spring == 0.0f && d.spring.damper == 0.0f))
        return;
    // The spring's torque about the hinge axis, on both sides.
    btHingeConstraint* hinge = static_cast<btHingeConstraint*>(m_Constraint.get());
    btVector3 const axis = hinge->getRigidBodyA().getWorldTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
    float const torque = d.spring.spring * (d.spring.targetValue - GetAngle()) - d.spring.damper * GetVelocity();
    btRigidBody* a = BodyOf(0);
    btRigidBody* b = BodyOf(1);
    if (a != nullptr)
    {
        a->applyTorque(axis * torque);
        a->activate();
    }
    if (b != nullptr)
    {
        b->applyTorque(axis * -torque);
        b->activate();
    }
}

void Joint::ApplyDistanceSpring(float dt)
{
    DistanceJointDesc const& d = m_Distance;
    btRigidBody* a = BodyOf(0);
    btRigidBody* b = BodyOf(1);
    btVector3 const pa = ToBt(GetGlobalAnchor(0));
    btVector3 const pb = ToBt(GetGlobalAnchor(1));
    btVector3 delta = pa - pb;
    float const distance = delta.length();
    float const lo = std::min(d.minDistance, d.maxDistance);
    float const hi = std::max(d.minDistance, d.maxDistance);
    float stretch = 0.0f;
    if ((d.flags & kDistanceMaxEnabled) != 0 && distance > hi)
        stretch = distance - hi;
    else if ((d.flags & kDistanceMinEnabled) != 0 && distance < lo)
        stretch = distance - lo;
    if (stretch == 0.0f)
    {
        m_Feedback.reset();
        return;
    }
    btVector3 const direction = distance > 1e-6f ? delta / distance : btVector3(0, 1, 0);
    btVector3 const va = a != nullptr ? a->getVelocityInLocalPoint(pa - a->getCenterOfMassPosition()) : btVector3(0, 0, 0);
    btVector3 const vb = b != nullptr ? b->getVelocityInLocalPoint(pb - b->getCenterOfMassPosition()) : btVector3(0, 0, 0);
    float const speed = (va - vb).dot(direction);
    float spring = d.spring.spring;
    float damper = d.spring.damper;
    if ((d.flags & kDistanceSpringEnabled) == 0)
    {
        // A hard range: a stiff, critically damped spring on the lighter side's mass.
        float mass = 0.0f;
        for (btRigidBody* body : {a, b})
            if (body != nullptr && body->getInvMass() > 0.0f)
                mass = mass == 0.0f ? 1.0f / body->getInvMass() : std::min(mass, 1.0f / body->getInvMass());
        spring = 0.2f * mass / (dt * dt);
        damper = 2.0f * std::sqrt(spring * mass);
    }
    btVector3 const force = direction * (-spring * stretch - damper * speed);
    if (a != nullptr)
    {
        a->applyForce(force, pa - a->getCenterOfMassPosition());
        a->activate();
    }
    if (b != nullptr)
    {
        b->applyForce(-force, pb - b->getCenterOfMassPosition());
        b->activate();
    }
    if (m_Feedback == nullptr)
        m_Feedback.reset(new btJointFeedback());
    m_Feedback->m_appliedForceBodyA = force;
    m_Feedback->m_appliedTorqueBodyA.setZero();
}

bool Joint::CheckBreak(float& impulse) const
{
    if (m_State != kJointSimulating || m_Feedback == nullptr)
        return false;
    if (m_Desc.maxForce >= kLargestFloat && m_Desc.maxTorque >= kLargestFloat)
        return false;
    // The force on the first body and the torque about its anchor (the part of the torque that only
    // carries the force to the anchor left out).
    btVector3 force, torque;
    if (m_Type == kJointDistance || m_Constraint == nullptr)
    {
        force = m_Feedback->m_appliedForceBodyA;
        torque.setZero();
    }
    else
    {
        btRigidBody const& bodyA = m_Constraint->getRigidBodyA();
        bool const useA = &bodyA != &btTypedConstraint::getFixedBody();
        btRigidBody const& body = useA ? bodyA : m_Constraint->getRigidBodyB();
        force = useA ? m_Feedback->m_appliedForceBodyA : m_Feedback->m_appliedForceBodyB;
        torque = useA ? m_Feedback->m_appliedTorqueBodyA : m_Feedback->m_appliedTorqueBodyB;
        // The six-degree constraint holds the second side as its first body.
        int const side = (m_Type == kJointD6) == useA ? 1 : 0;
        btVector3 const anchor = ToBt(GetGlobalAnchor(side));
        torque -= (anchor - body.getCenterOfMassPosition()).cross(force);
    }
    float const f = force.length();
    float const t = torque.length();
    if (f > m_Desc.maxForce)
    {
        impulse = f * m_LastDt;
        return true;
    }
    if (t > m_Desc.maxTorque)
    {
        impulse = t * m_LastDt;
        return true;
    }
    return false;
}

void Joint::Break()
{
    RemoveConstraint();
    m_State = kJointBroken;
}
} // namespace kit

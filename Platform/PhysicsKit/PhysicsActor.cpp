// Kit actors: one Bullet collision object each (a rigid body for actors with a body) whose compound shape
// holds the solid shapes, posed in the centre-of-mass frame; trigger shapes have objects of their own. An
// actor with one solid shape collides with that shape itself where it can (a body's shape at its centre of
// mass; a static actor's anywhere, its object posed at the shape): a compound of one child costs each of
// its pairs a second dispatch.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Construction and shapes
//   Pose and flags
//   Mass and the compound
//   Velocities and forces
//   Sleep and the stored body
//   Shapes in the world and the step

#include "Platform/PhysicsKit/PhysicsActor.h"

#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsJoint.h"
#include "Platform/PhysicsKit/PhysicsSDK.h"
#include "Platform/PhysicsKit/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsShape.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kit
{
// [SECTION] Helpers

namespace
{
// Atomic, so two actors made at the same moment on different threads still get different serials;
// the first actor takes 0.
std::atomic<UInt64> gNextActorSerial{0};

// A child pose this close to the identity is the identity: the centre of mass worked out from one shape
// lands on the shape's own frame only to the last bits of a float.
float const kIdentityTolerance = 1e-6f;

// Compares the squared offset, then each of the nine basis elements. A child 0.0005 off the centre
// already fails, since 2.5e-7 is far above the squared tolerance of 1e-12.
bool IsIdentity(btTransform const& pose)
{
    if (pose.getOrigin().length2() > kIdentityTolerance * kIdentityTolerance)
        return false;
    btMatrix3x3 const& basis = pose.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (std::fabs(basis[row][column] - (row == column ? 1.0f : 0.0f)) > kIdentityTolerance)
                return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction and shapes

Actor::Actor(Scene& scene, ActorDesc const& desc)
    : userData(desc.userData), m_Scene(&scene), m_Serial(gNextActorSerial++), m_ActorFlags(desc.flags),
      m_Group(desc.group & 31)
{
    // The compound is the first thing made because both kinds of collision object below need a
    // shape from birth; it stays empty until ShapesChanged fills it.
    m_Compound.reset(new btCompoundShape(true, 0));
    if (desc.body != nullptr)
    {
        BodyDesc const& body = *desc.body;
        m_Mass = body.mass;
        m_Inertia = body.massSpaceInertia;
        m_MassLocal = body.massLocalPose;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        m_SolverIterations = body.solverIterationCount;
        m_SleepLinearVelocity = body.sleepLinearVelocity;
        m_SleepAngularVelocity = body.sleepAngularVelocity;
        m_MaxAngularVelocity = body.maxAngularVelocity;
        // The body starts with no mass and no motion state. ApplyMassProperties gives it its mass
        // later, and poses are read from and written to the body directly.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_Compound.get());
        // Bullet's own damping stays at zero because AfterStep applies the stored damping; with
        // both at work a body would be slowed twice.
        info.m_linearDamping = 0.0f;
        info.m_angularDamping = 0.0f;
        m_Body = new btRigidBody(info);
        // m_Object owns the body; m_Body is a second pointer to the same object, and its being
        // null marks a static actor throughout this class.
        m_Object.reset(m_Body);
    }
    else
    {
        m_Object.reset(new btCollisionObject());
        m_Object->setCollisionShape(m_Compound.get());
        m_Object->setCollisionFlags(m_Object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    }
    m_Object->setUserPointer(this);
    m_Object->setUserIndex(kActorObject);
    // This flag makes Bullet call the program's contact-added callback for new contact points of
    // the object.
    m_Object->setCollisionFlags(m_Object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    m_StaticPose = ToBt(desc.globalPose);
    // Bullet's object frame is the centre-of-mass frame, so the pose is actor pose times mass
    // pose. With the actor at (10, 0, 0) and the mass at (0, 1, 0), both unrotated, the object
    // sits at (10, 1, 0).
    m_Object->setWorldTransform(ToBt(desc.globalPose) * ToBt(m_MassLocal));
    m_Object->setInterpolationWorldTransform(m_Object->getWorldTransform());

    for (ShapeDesc const& shape : desc.shapes)
    {
        // A kinematic body is checked under the same rules as a static actor. A refused shape is
        // reported and left out, and the actor is still made with the others.
        if (char const* refusal =
                Shape::CheckDesc(desc.body != nullptr && (desc.body->flags & kBodyKinematic) == 0, shape))
            scene.GetSDK().Report(kErrorInvalidParameter, refusal, __FILE__, __LINE__);
        else
            m_Shapes.push_back(new Shape(*this, shape));
    }

    if (m_Body != nullptr)
    {
        BodyDesc const& body = *desc.body;
        // The kinematic bit is held back so that SetBodyFlags below sees it change and files the
        // body in the world again as kinematic.
        m_BodyFlags = body.flags & ~static_cast<unsigned>(kBodyKinematic);
        // The mass has to be set before addRigidBody: Bullet treats a body of zero mass as static,
        // and sorts bodies by that when they enter.
        ApplyMassProperties();
        if (m_Inertia.x == 0.0f && m_Inertia.y == 0.0f && m_Inertia.z == 0.0f)
            UpdateMassFromShapes(0.0f, m_Mass);
        UpdateChildTransforms();
        scene.GetWorld().addRigidBody(m_Body, 1, -1);
        SetBodyFlags(body.flags);
        // Velocities come after SetBodyFlags, which zeroes them when a body turns kinematic, and
        // before PutToSleep, which zeroes them for a sleeping start.
        m_Body->setLinearVelocity(ToBt(body.linearVelocity));
        m_Body->setAngularVelocity(ToBt(body.angularVelocity));
        if (body.sleeping)
            PutToSleep();
    }
    else
    {
        UpdateChildTransforms();
        scene.GetWorld().addCollisionObject(m_Object.get(), 1, -1);
        // Bullet skips a pair when neither object is active, so a static object marked as sleeping
        // costs nothing against sleeping bodies.
        m_Object->forceActivationState(ISLAND_SLEEPING);
    }
    ShapesChanged();
}

Actor::~Actor()
{
    // Joints on the actor stop acting before its body goes.
    while (!m_Joints.empty())
    {
        // The joint leaves the list before it is told, so the loop moves on whatever ActorGone
        // does with this actor.
        Joint* joint = m_Joints.back();
        m_Joints.pop_back();
        joint->ActorGone(*this);
    }
    m_Scene->ForgetActor(*this);
    btDiscreteDynamicsWorld& world = m_Scene->GetWorld();
    for (Shape* shape : m_Shapes)
    {
        // A trigger object is in the world exactly when it has a broadphase handle; removal is
        // tried only then.
        m_Scene->ForgetShape(*shape);
        if (shape->m_TriggerObject != nullptr && shape->m_TriggerObject->getBroadphaseHandle() != nullptr)
            world.removeCollisionObject(shape->m_TriggerObject.get());
    }
    if (m_Body != nullptr)
        world.removeRigidBody(m_Body);
    else
        world.removeCollisionObject(m_Object.get());
    // The shapes go last: until the objects have left the world, Bullet may still reach the
    // geometry that the shapes hold.
    for (Shape* shape : m_Shapes)
        delete shape;
}

// Returns null, after a report, when the description is refused. The actor owns the new shape.
// Mass and inertia keep their values; call UpdateMassFromShapes if the new shape is to weigh in.
Shape* Actor::CreateShape(ShapeDesc const& desc)
{
    if (char const* refusal = Shape::CheckDesc(IsDynamic() && !IsKinematic(), desc))
    {
        m_Scene->GetSDK().Report(kErrorInvalidParameter, refusal, __FILE__, __LINE__);
        return nullptr;
    }
    Shape* shape = new Shape(*this, desc);
    m_Shapes.push_back(shape);
    ShapesChanged();
    return shape;
}

// Does nothing for a shape that is not this actor's. The shape is deleted here, so the caller's
// reference is dead afterwards, and the actor's mass does not change.
void Actor::ReleaseShape(Shape& shape)
{
    std::vector<Shape*>::iterator it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (it == m_Shapes.end())
        return;
    m_Scene->ForgetShape(shape);
    if (shape.m_TriggerObject != nullptr && shape.m_TriggerObject->getBroadphaseHandle() != nullptr)
        m_Scene->GetWorld().removeCollisionObject(shape.m_TriggerObject.get());
    m_Shapes.erase(it);
    // The compound must not keep the geometry that goes.
    ShapesChanged();
    // Deleting comes last for another reason too: an actor with one solid shape may collide with
    // that shape's geometry directly, and ShapesChanged has to point the object elsewhere first.
    delete &shape;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pose and flags

btTransform Actor::ActorTransform() const
{
    // A static actor's object may sit at its shape: its own pose is kept.
    if (m_Body == nullptr)
        return m_StaticPose;
    // Undoes the product that placed the object: object = actor * mass, so actor = object *
    // inverse(mass).
    return m_Object->getWorldTransform() * ToBt(m_MassLocal).inverse();
}

// Poses the actor, not its centre of mass. With teleport the interpolation pose jumps too; without
// it, Bullet turns the difference between the two poses into a velocity for a kinematic body,
// which is how a moved platform carries or pushes what it touches.
void Actor::SetActorTransform(btTransform const& transform, bool teleport)
{
    btTransform world = transform * ToBt(m_MassLocal);
    if (m_Body == nullptr)
    {
        m_StaticPose = transform;
        // The same product as in ChooseCollisionShape; the two must agree, or a static object
        // would jump off its shape on the next change.
        world = world * m_StaticShapePose;
    }
    m_Object->setWorldTransform(world);
    if (teleport)
        m_Object->setInterpolationWorldTransform(world);
    // The bounding box is renewed at once so that queries made before the next step find the
    // object at its new place.
    if (m_Object->getBroadphaseHandle() != nullptr)
        m_Scene->GetWorld().updateSingleAabb(m_Object.get());
    SyncTriggerObjects();
}

Pose Actor::GetGlobalPose() const
{
    return FromBt(ActorTransform());
}

void Actor::SetGlobalPose(Pose const& pose)
{
    // A jump: a kinematic body placed this way gains no velocity from the move, unlike with the
    // Move methods.
    SetActorTransform(ToBt(pose), true);
}

void Actor::SetGlobalPosition(Vector3f const& position)
{
    btTransform t = ActorTransform();
    t.setOrigin(ToBt(position));
    SetActorTransform(t, true);
}

void Actor::SetGlobalOrientation(Quaternionf const& rotation)
{
    // The actor turns about its own origin, so an offset centre of mass swings round it: from (0,
    // 1, 0), a quarter turn about x takes it to (0, 0, 1).
    btTransform t = ActorTransform();
    t.setRotation(ToBt(rotation));
    SetActorTransform(t, true);
}

void Actor::MoveGlobalPose(Pose const& pose)
{
    // Only a kinematic body gets the move as motion; for other actors this is the same as
    // SetGlobalPose.
    SetActorTransform(ToBt(pose), !IsKinematic());
}

void Actor::MoveGlobalPosition(Vector3f const& position)
{
    btTransform t = ActorTransform();
    t.setOrigin(ToBt(position));
    SetActorTransform(t, !IsKinematic());
}

void Actor::MoveGlobalOrientation(Quaternionf const& rotation)
{
    btTransform t = ActorTransform();
    t.setRotation(ToBt(rotation));
    SetActorTransform(t, !IsKinematic());
}

void Actor::RaiseActorFlag(unsigned flag)
{
    m_ActorFlags |= flag;
    RefreshPairs();
}

void Actor::ClearActorFlag(unsigned flag)
{
    m_ActorFlags &= ~flag;
    RefreshPairs();
}

// Replaces the whole flag word, so a caller changing one bit must pass the others along. Static
// actors ignore the call.
void Actor::SetBodyFlags(unsigned flags)
{
    if (m_Body == nullptr)
        return;
    bool const wasKinematic = (m_BodyFlags & kBodyKinematic) != 0;
    m_BodyFlags = flags;
    bool const kinematic = (flags & kBodyKinematic) != 0;
    btDiscreteDynamicsWorld& world = m_Scene->GetWorld();
    bool const inWorld = m_Body->getBroadphaseHandle() != nullptr;
    if (wasKinematic != kinematic && inWorld)
    {
        // Bullet files bodies as static or moving when they enter the world.
        world.removeRigidBody(m_Body);
        int collision = m_Body->getCollisionFlags();
        collision = kinematic ? (collision | btCollisionObject::CF_KINEMATIC_OBJECT)
                              : (collision & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        m_Body->setCollisionFlags(collision);
        // Has to happen while the body is out of the world: the mass set here decides whether
        // Bullet files it as static on re-entry.
        ApplyMassProperties();
        world.addRigidBody(m_Body, 1, -1);
        // Drops the motion left from the former mode, so that neither an old pose difference nor
        // an old velocity carries over.
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    // A kinematic body must stay active, since Bullet works out no velocity for a sleeping one.
    // Leaving that mode needs the forced call, because Bullet's plain setter will not change a
    // DISABLE_DEACTIVATION state. A body in another state, such as asleep, is left alone.
    if (kinematic)
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    else if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
        m_Body->forceActivationState(ACTIVE_TAG);

    if ((flags & kBodyDisableGravity) != 0)
    {
        // Zeroing the gravity alone would not last: addRigidBody hands the world's gravity to a
        // body without this flag, and RefreshPairs adds the body again.
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(ToBt(m_Scene->GetGravity()));
    }
    // A factor of 0 stops turning about that world axis. Flags 0x50 freeze x and z and leave only
    // turns about y; 0x70 freezes all three.
    m_Body->setAngularFactor(btVector3((flags & kBodyFrozenRotX) ? 0.0f : 1.0f, (flags & kBodyFrozenRotY) ? 0.0f : 1.0f,
                                       (flags & kBodyFrozenRotZ) ? 0.0f : 1.0f));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Mass and the compound

void Actor::ApplyMassProperties()
{
    // Passes the stored mass and inertia to Bullet. A kinematic body gets zero, which Bullet takes
    // as immovable, while m_Mass and m_Inertia keep the real values for when it is freed.
    if (m_Body == nullptr)
        return;
    if (IsKinematic())
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
    else
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    // The world-space inertia depends on the mass just set and on the rotation; without this call,
    // impulses applied before the next step would use the old one.
    m_Body->updateInertiaTensor();
}

void Actor::SetMass(float mass)
{
    // The inertia is not scaled along with the mass; set it separately, or derive both with
    // UpdateMassFromShapes.
    m_Mass = mass;
    ApplyMassProperties();
}

void Actor::SetMassSpaceInertiaTensor(Vector3f const& inertia)
{
    m_Inertia = inertia;
    ApplyMassProperties();
}

// Children are matched to shapes by order, counting the solid ones only: for a solid, a trigger
// and a solid shape the children are 0 and 1. The bound covers calls made while the compound has
// fewer children than the actor has solid shapes. The local box is recalculated once at the end,
// not per child.
void Actor::PoseChildren()
{
    btTransform const toMass = ToBt(m_MassLocal).inverse();
    int child = 0;
    for (Shape* shape : m_Shapes)
        if (shape->IsSolid() && child < m_Compound->getNumChildShapes())
            m_Compound->updateChildTransform(child++, toMass * ToBt(shape->m_LocalPose), false);
    m_Compound->recalculateLocalAabb();
}

void Actor::UpdateChildTransforms()
{
    PoseChildren();
    // A shape that moved off the centre of mass (or onto it) changes what the object collides with.
    if (ChooseCollisionShape() && m_Object->getBroadphaseHandle() != nullptr)
        RefreshPairs();
}

// Picks the compound or its only child as the object's shape and returns true if anything changed.
// It does not refresh the pairs itself: UpdateChildTransforms does so on true, and ShapesChanged
// does so in any case.
bool Actor::ChooseCollisionShape()
{
    btCollisionShape* chosen = m_Compound.get();
    btTransform shapePose = btTransform::getIdentity();
    // A body whose only child is off its centre of mass keeps the compound, as its object must
    // stay at that centre. A static actor at (10, 0, 0) with one box at (0, 2, 0) has its object
    // moved to (10, 2, 0) instead and collides with the box itself.
    if (m_Compound->getNumChildShapes() == 1)
    {
        btTransform const& child = m_Compound->getChildTransform(0);
        if (IsIdentity(child))
            chosen = m_Compound->getChildShape(0);
        else if (m_Body == nullptr)
        {
            chosen = m_Compound->getChildShape(0);
            shapePose = child;
        }
    }
    if (m_Object->getCollisionShape() == chosen && m_StaticShapePose == shapePose)
        return false;
    m_Object->setCollisionShape(chosen);
    if (!(m_StaticShapePose == shapePose))
    {
        // The static object moves onto its shape (or back onto the actor); the actor stays.
        m_StaticShapePose = shapePose;
        btTransform const world = m_StaticPose * ToBt(m_MassLocal) * shapePose;
        m_Object->setWorldTransform(world);
        m_Object->setInterpolationWorldTransform(world);
    }
    return true;
}

// A positive density gives each shape its volume times the density; otherwise totalMass is shared
// out by volume. The mass, its frame and the inertia all follow from those parts.
void Actor::UpdateMassFromShapes(float density, float totalMass)
{
    if (m_Body == nullptr)
        return;
    int const children = m_Compound->getNumChildShapes();
    // With no solid shape there is nothing to derive an inertia from: a given total mass is taken,
    // and the stored inertia and mass frame stay.
    if (children == 0)
    {
        if (density <= 0.0f && totalMass > 0.0f)
            m_Mass = totalMass;
        ApplyMassProperties();
        return;
    }
    // The scratch array only grows, so repeated calls on the same actor stop allocating.
    if (m_MassScratchSize < children)
    {
        m_MassScratch.reset(new float[children]);
        m_MassScratchSize = children;
    }
    float volume = 0.0f;
    int child = 0;
    for (Shape* shape : m_Shapes)
        if (shape->IsSolid())
        {
            m_MassScratch[child] = shape->GetVolume();
            volume += m_MassScratch[child++];
        }
    float total = 0.0f;
    for (int i = 0; i < children; ++i)
    {
        // For volumes 1 and 3 and a total mass of 8 the shares are 0.25 and 0.75, giving 2 and 6;
        // at density 10 they would weigh 10 and 30. Shapes without volume share a total mass
        // equally.
        float const part = volume > 0.0f ? m_MassScratch[i] / volume : 1.0f / children;
        m_MassScratch[i] = density > 0.0f ? m_MassScratch[i] * density : totalMass * part;
        total += m_MassScratch[i];
    }
    // Without mass there is no centre to find. Nothing has been changed at this point, so the
    // actor keeps its former values.
    if (total <= 0.0f)
        return;

    // Principal axes of the shapes in the actor frame; the actor keeps its pose.
    btTransform const actor = ActorTransform();
    // Resetting the mass frame puts the children in the actor frame, so the principal axes found
    // below are relative to the actor and can be stored as the new mass frame directly.
    m_MassLocal = Pose();
    PoseChildren();
    btTransform principal;
    btVector3 inertia;
    m_Compound->calculatePrincipalAxisTransform(m_MassScratch.get(), principal, inertia);
    m_MassLocal = FromBt(principal);
    m_Mass = total;
    m_Inertia = FromBt(inertia);
    // Children are posed again relative to the new centre of mass. One unrotated box at (0, 1, 0)
    // yields that same point as the centre, so its child pose becomes the identity and the body
    // can collide with the box directly.
    UpdateChildTransforms();
    // The object still stands where the old mass frame put it; moving it here leaves the actor's
    // pose as it was before the call.
    SetActorTransform(actor, false);
    ApplyMassProperties();
    MassFrameChanged();
}

Vector3f Actor::GetCMassLocalPosition() const
{
    return m_MassLocal.position;
}

void Actor::SetCMassOffsetLocalPosition(Vector3f const& position)
{
    // Read first: for a body, the actor's pose is worked out from the mass frame that the next
    // line changes.
    btTransform const actor = ActorTransform();
    m_MassLocal.position = position;
    UpdateChildTransforms();
    SetActorTransform(actor, false);
    MassFrameChanged();
}

Quaternionf Actor::GetCMassLocalOrientation() const
{
    return m_MassLocal.rotation;
}

void Actor::SetCMassOffsetLocalOrientation(Quaternionf const& rotation)
{
    btTransform const actor = ActorTransform();
    // The stored inertia is not recalculated; its three values now apply along the turned axes.
    m_MassLocal.rotation = rotation;
    UpdateChildTransforms();
    SetActorTransform(actor, false);
    MassFrameChanged();
}

// Joints are told after the object and the mass frame agree again, so they can read both.
void Actor::MassFrameChanged()
{
    for (Joint* joint : m_Joints)
        joint->ActorFrameChanged();
}

Vector3f Actor::GetCMassGlobalPosition() const
{
    // A static actor's object may sit at its shape, so the point comes from the kept actor pose
    // and not from the object.
    if (m_Body == nullptr)
        return FromBt((m_StaticPose * ToBt(m_MassLocal)).getOrigin());
    return FromBt(m_Object->getWorldTransform().getOrigin());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Velocities and forces

Vector3f Actor::GetLinearVelocity() const
{
    return m_Body != nullptr ? FromBt(m_Body->getLinearVelocity()) : Vector3f(0, 0, 0);
}

void Actor::SetLinearVelocity(Vector3f const& velocity)
{
    // Neither velocity setter wakes the body; a sleeping one needs WakeUp as well.
    if (m_Body != nullptr)
        m_Body->setLinearVelocity(ToBt(velocity));
}

Vector3f Actor::GetAngularVelocity() const
{
    return m_Body != nullptr ? FromBt(m_Body->getAngularVelocity()) : Vector3f(0, 0, 0);
}

void Actor::SetAngularVelocity(Vector3f const& velocity)
{
    if (m_Body != nullptr)
        m_Body->setAngularVelocity(ToBt(velocity));
}

namespace
{
// How a force mode acts: over the step, at once on momentum, or at once on velocity.
enum PushKind
{
    kPushForce,
    kPushImpulse,
    kPushVelocity
};

// False for a mode the kit does not know. Acceleration is a force scaled by the mass (or inertia).
bool ClassifyForceMode(int mode, PushKind& kind, bool& scaled)
{
    scaled = mode == kAcceleration;
    // The smooth modes act at once, just like their plain counterparts.
    switch (mode)
    {
    case kForce:
    case kAcceleration:
        kind = kPushForce;
        return true;
    case kImpulse:
    case kSmoothImpulse:
        kind = kPushImpulse;
        return true;
    case kVelocityChange:
    case kSmoothVelocityChange:
        kind = kPushVelocity;
        return true;
    default:
        return false;
    }
}
} // namespace

// Shared entry of the push methods. Static and kinematic actors are refused silently, an unknown
// mode with a report; on false, kind may be unset and the caller must return. The kind travels as
// an int because PushKind is local to this file.
bool Actor::BeginPush(int mode, int& kind, bool& scaled) const
{
    if (m_Body == nullptr || IsKinematic())
        return false;
    PushKind push;
    if (!ClassifyForceMode(mode, push, scaled))
    {
        m_Scene->GetSDK().Report(kErrorInvalidParameter, "unknown force mode", __FILE__, __LINE__);
        return false;
    }
    kind = push;
    return true;
}

void Actor::AddForce(Vector3f const& force, int mode, bool wakeUp)
{
    int kind;
    bool scaled;
    if (!BeginPush(mode, kind, scaled))
        return;
    // With a mass of 2, an acceleration of 3 becomes a force of 6.
    btVector3 const f = ToBt(force) * (scaled ? m_Mass : 1.0f);
    // A force gathers until the step, an impulse changes the velocity at once by its value over
    // the mass, and a velocity change ignores the mass. On a mass of 2, an impulse of 6 adds 3 and
    // a velocity change of 6 adds 6.
    if (kind == kPushForce)
        m_Body->applyCentralForce(f);
    else if (kind == kPushImpulse)
        m_Body->applyCentralImpulse(f);
    else
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f * m_Body->getLinearFactor());
    if (wakeUp)
        WakeUp();
}

void Actor::AddLocalForce(Vector3f const& force, int mode, bool wakeUp)
{
    // Only the rotation is applied, as a force is a direction. Local means the actor's frame,
    // which may be turned against the mass frame.
    AddForce(FromBt(ActorTransform().getBasis() * ToBt(force)), mode, wakeUp);
}

void Actor::AddTorque(Vector3f const& torque, int mode, bool wakeUp)
{
    int kind;
    bool scaled;
    if (!BeginPush(mode, kind, scaled))
        return;
    btVector3 t = ToBt(torque);
    if (scaled)
    {
        // Torque = world inertia × angular acceleration.
        btMatrix3x3 const& basis = m_Body->getWorldTransform().getBasis();
        // The inertia is diagonal only in the mass frame, so the vector is turned into that frame,
        // scaled per axis and turned back. The transpose serves as the inverse because the basis
        // is a pure rotation. Unrotated, inertia (1, 2, 4) and acceleration (0, 3, 0) give the
        // torque (0, 6, 0).
        btVector3 const local = basis.transpose() * t;
        t = basis * btVector3(local.x() * m_Inertia.x, local.y() * m_Inertia.y, local.z() * m_Inertia.z);
    }
    if (kind == kPushForce)
        m_Body->applyTorque(t);
    else if (kind == kPushImpulse)
        m_Body->applyTorqueImpulse(t);
    else
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t * m_Body->getAngularFactor());
    if (wakeUp)
        WakeUp();
}

void Actor::AddLocalTorque(Vector3f const& torque, int mode, bool wakeUp)
{
    AddTorque(FromBt(ActorTransform().getBasis() * ToBt(torque)), mode, wakeUp);
}

void Actor::AddForceAtPos(Vector3f const& force, Vector3f const& position, int mode, bool wakeUp)
{
    int kind;
    bool scaled;
    if (!BeginPush(mode, kind, scaled))
        return;
    // A velocity change at a point is the impulse of the whole mass.
    btVector3 const f = ToBt(force) * (scaled || kind == kPushVelocity ? m_Mass : 1.0f);
    // Bullet takes the point relative to the centre of mass, in world axes. Velocity changes use
    // the impulse branch: on a mass of 2, a change of 3 becomes an impulse of 6, which adds 3 to
    // the linear velocity and, off centre, some spin.
    btVector3 const arm = ToBt(position) - m_Body->getCenterOfMassPosition();
    if (kind == kPushForce)
        m_Body->applyForce(f, arm);
    else
        m_Body->applyImpulse(f, arm);
    if (wakeUp)
        WakeUp();
}

Vector3f Actor::GetPointVelocity(Vector3f const& worldPoint) const
{
    if (m_Body == nullptr)
        return Vector3f(0, 0, 0);
    // Linear velocity plus the spin's share at the point: turning at (0, 0, 2), a point (3, 0, 0)
    // from the centre moves at (0, 6, 0) on top of the body's own motion.
    return FromBt(m_Body->getVelocityInLocalPoint(ToBt(worldPoint) - m_Body->getCenterOfMassPosition()));
}

Vector3f Actor::GetLocalPointVelocity(Vector3f const& localPoint) const
{
    return GetPointVelocity(FromBt(ActorTransform() * ToBt(localPoint)));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Sleep and the stored body

bool Actor::IsSleeping() const
{
    // A body that Bullet has only marked as wanting to sleep still counts as awake.
    return m_Body != nullptr && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void Actor::PutToSleep()
{
    if (m_Body == nullptr || IsKinematic())
        return;
    // Velocity and gathered forces are cleared so that the body does not resume an old motion when
    // something wakes it.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->clearForces();
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

void Actor::WakeUp(float)
{
    // The float argument has no effect. The quiet time restarts at zero, so the body has to rest
    // for Bullet's full waiting time before it can sleep again.
    if (m_Body == nullptr || IsKinematic())
        return;
    m_Body->activate(true);
    m_Body->setDeactivationTime(0.0f);
}

float Actor::GetSleepLinearVelocity() const
{
    // A negative own value follows the SDK's parameter, read on each call, so later changes to it
    // apply. That parameter is a square: 0.0225 gives 0.15. The clamp keeps a negative one from
    // yielding NaN.
    return m_SleepLinearVelocity >= 0.0f
               ? m_SleepLinearVelocity
               : std::sqrt(std::max(0.0f, m_Scene->GetSDK().GetParameter(kDefaultSleepLinVelSquared)));
}

void Actor::SetSleepLinearVelocity(float velocity)
{
    m_SleepLinearVelocity = velocity;
}

float Actor::GetSleepAngularVelocity() const
{
    return m_SleepAngularVelocity >= 0.0f
               ? m_SleepAngularVelocity
               : std::sqrt(std::max(0.0f, m_Scene->GetSDK().GetParameter(kDefaultSleepAngVelSquared)));
}

void Actor::SetSleepAngularVelocity(float velocity)
{
    m_SleepAngularVelocity = velocity;
}

float Actor::GetMaxAngularVelocity() const
{
    // Unlike the sleep limits, this parameter is not squared. A negative result means no limit in
    // AfterStep.
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity : m_Scene->GetSDK().GetParameter(kMaxAngularVelocity);
}

void Actor::SaveBodyToDesc(BodyDesc& desc) const
{
    // A static actor yields the plain defaults, clearing whatever the caller had in the
    // descriptor.
    desc = BodyDesc();
    if (m_Body == nullptr)
        return;
    // Taken from the stored mass, as Bullet's own is zero while the body is kinematic.
    desc.mass = m_Mass;
    desc.massSpaceInertia = m_Inertia;
    desc.massLocalPose = m_MassLocal;
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.linearVelocity = GetLinearVelocity();
    desc.angularVelocity = GetAngularVelocity();
    desc.flags = m_BodyFlags;
    desc.solverIterationCount = m_SolverIterations;
    // The raw values are saved, negative ones included, so a body made from the descriptor goes on
    // following the SDK's defaults.
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.sleeping = IsSleeping();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Shapes in the world and the step

void Actor::ShapesChanged()
{
    // The compound holds the solid shapes in creation order; triggers get objects of their own.
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    btTransform const toMass = ToBt(m_MassLocal).inverse();
    btDiscreteDynamicsWorld& world = m_Scene->GetWorld();
    for (Shape* shape : m_Shapes)
    {
        if (shape->GetType() == kShapeWheel)
            continue;
        if (!shape->IsTrigger())
        {
            m_Compound->addChildShape(toMass * ToBt(shape->m_LocalPose), shape->m_Geometry.get());
            // The shape was a trigger before and is solid now, so its separate object goes.
            if (shape->m_TriggerObject != nullptr)
            {
                if (shape->m_TriggerObject->getBroadphaseHandle() != nullptr)
                    world.removeCollisionObject(shape->m_TriggerObject.get());
                shape->m_TriggerObject.reset();
            }
            continue;
        }
        if (shape->m_TriggerObject == nullptr)
        {
            shape->m_TriggerObject.reset(new btCollisionObject());
            shape->m_TriggerObject->setUserPointer(shape);
            shape->m_TriggerObject->setUserIndex(kTriggerObject);
            // This assigns the flags instead of adding to them, which also drops the static flag
            // that a new btCollisionObject starts with. Contacts are found but push nothing.
            shape->m_TriggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        shape->m_TriggerObject->setCollisionShape(shape->m_Geometry.get());
    }
    m_Compound->recalculateLocalAabb();
    // The shape is chosen and the triggers are posed before RefreshPairs, because an object's
    // bounding box is worked out as it enters the world.
    ChooseCollisionShape();
    SyncTriggerObjects();
    RefreshPairs();
}

void Actor::RefreshPairs()
{
    // Objects leave and enter the world again, so that every pair is filtered anew.
    btDiscreteDynamicsWorld& world = m_Scene->GetWorld();
    if (m_Object->getBroadphaseHandle() != nullptr)
    {
        // Entering the world can change the activation state, so it is kept and then forced back:
        // a sleeping body stays asleep through a change of flags or shapes.
        int const state = m_Object->getActivationState();
        if (m_Body != nullptr)
        {
            world.removeRigidBody(m_Body);
            world.addRigidBody(m_Body, 1, -1);
        }
        else
        {
            world.removeCollisionObject(m_Object.get());
            world.addCollisionObject(m_Object.get(), 1, -1);
        }
        m_Object->forceActivationState(state);
    }
    for (Shape* shape : m_Shapes)
    {
        btCollisionObject* trigger = shape->m_TriggerObject.get();
        if (trigger == nullptr)
            continue;
        if (trigger->getBroadphaseHandle() != nullptr)
            world.removeCollisionObject(trigger);
        // New trigger objects enter the world here for the first time, so this is not limited to
        // those already in it, unlike the actor's own object above.
        world.addCollisionObject(trigger, 1, -1);
        // Always active, so that Bullet tests the trigger against sleeping and static objects too;
        // a pair of two inactive objects would be skipped.
        trigger->forceActivationState(DISABLE_DEACTIVATION);
    }
}

void Actor::SyncTriggerObjects()
{
    // The actor's frame is worked out only for an actor that has trigger shapes.
    bool posed = false;
    btTransform actor;
    for (Shape* shape : m_Shapes)
    {
        btCollisionObject* trigger = shape->m_TriggerObject.get();
        if (trigger == nullptr)
            continue;
        if (!posed)
            actor = ActorTransform();
        posed = true;
        trigger->setWorldTransform(actor * ToBt(shape->m_LocalPose));
        if (trigger->getBroadphaseHandle() != nullptr)
            m_Scene->GetWorld().updateSingleAabb(trigger);
    }
}

bool Actor::IsActiveInStep() const
{
    // Awake kinematic bodies count as active here; static actors do not.
    return m_Body != nullptr && m_Body->getActivationState() != ISLAND_SLEEPING;
}

void Actor::AfterStep(float dt)
{
    if (m_Body != nullptr && !IsKinematic() && !IsSleeping())
    {
        // With damping 0.5 and a step of 0.02 the velocity is scaled by 0.99. The clamp at zero
        // keeps a large damping or a long step from reversing the motion.
        if (m_LinearDamping > 0.0f)
            m_Body->setLinearVelocity(m_Body->getLinearVelocity() * std::max(0.0f, 1.0f - m_LinearDamping * dt));
        if (m_AngularDamping > 0.0f)
            m_Body->setAngularVelocity(m_Body->getAngularVelocity() * std::max(0.0f, 1.0f - m_AngularDamping * dt));
        // The limit is applied after damping and scales the whole vector, so the axis of the spin
        // is kept: 10 against a limit of 7 is scaled by 0.7. A limit of 0 stops the turning, and
        // the speed is above zero whenever it divides.
        float const maxAngular = GetMaxAngularVelocity();
        btVector3 const angular = m_Body->getAngularVelocity();
        float const speed = angular.length();
        if (maxAngular >= 0.0f && speed > maxAngular)
            m_Body->setAngularVelocity(angular * (maxAngular / speed));
    }
    // The step moved only the bodies that Bullet integrates (active, neither static nor kinematic); the
    // trigger objects of every other actor were put in place when the actor was posed or its shapes changed.
    if (m_Body != nullptr && !IsKinematic() && m_Body->isActive())
        SyncTriggerObjects();
}
} // namespace kit

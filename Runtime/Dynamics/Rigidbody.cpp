// Rigidbody: the kit actor of a body, its life across activation and scenes, and its operations.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Construction, the kit actor, activation and loading
//   Velocities, drag and mass
//   Gravity, kinematic, rotation and collision flags
//   Forces and point velocities
//   Centre of mass and inertia
//   Pose and moves
//   Interpolation, sleep, solver and limits
//   Following the Transform
//   The stored form

#include "Runtime/Dynamics/Rigidbody.h"

#include "Platform/PhysicsKit/PhysicsShape.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

// [SECTION] Helpers

namespace
{
bool const kWakeUp = true;

// Stored values that no setter checked: a non-finite or non-positive mass, a non-finite drag.
float SafeMass(float mass)
{
    // A separate test is needed: NaN would fail the comparison below and come out as kMinMass, and
    // +infinity would pass it unchanged.
    if (!std::isfinite(mass))
        return 1.0f;
    return mass > 0.0f ? mass : kMinMass;
}

float SafeDrag(float drag, float fallback)
{
    return std::isfinite(drag) ? drag : fallback;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction, the kit actor, activation and loading

Rigidbody::Rigidbody(ObjectCreationMode mode)
    : Krelo::Component(mode), m_Actor(nullptr), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_InActiveScene(false),
      m_AutomaticMassProperties(true), m_UseGravity(true), m_IsKinematic(false), m_FreezeRotation(false),
      m_CleaningUp(false), m_Interpolate(kNoInterpolation), m_TransformDriven(0), m_Interpolation(nullptr),
      m_ReportedNonFinite(false)
{
    // Lets code that walks the manager's depth lists get from the node back to this body.
    m_SortedNode.SetData(this);
}

Rigidbody::~Rigidbody()
{
    Cleanup();
    List::RemoveNode(m_SortedNode);
}

void Rigidbody::InitializeClass()
{
    REGISTER_MESSAGE(Rigidbody, kTransformChanged, TransformChanged, int);
}

// Makes the actor in the wanted scene, or moves an existing one there by saving its state,
// destroying it and making it again. A newly made actor has no shapes, and without a previous
// actor it has no pose from the Transform either: callers such as Activate bring both afterwards.
void Rigidbody::Create(bool activeScene)
{
    kit::Scene* scene = activeScene ? GetDynamicsScene() : GetInactiveDynamicsScene();
    if (scene == nullptr)
        return;
    // An actor already in the right scene is kept, so calling this again is cheap, but it also
    // means changed fields do not reach that actor here. AwakeFromLoad pushes them itself.
    if (m_Actor != nullptr && m_InActiveScene == activeScene)
        return;
    kit::BodyDesc body;
    body.solverIterationCount = GetPhysicsManager() != nullptr ? GetPhysicsManager()->GetSolverIterationCount() : 6;
    kit::ActorDesc actor;
    if (m_Actor != nullptr)
    {
        // Moving between scenes keeps mass, velocities and flags.
        int const solver = body.solverIterationCount;
        // The saved description overwrites the whole body, solver count included, so the manager's
        // count is set aside first and put back after.
        m_Actor->SaveBodyToDesc(body);
        body.solverIterationCount = solver;
        // The pose has to be read before Cleanup, which releases the actor and clears m_Actor.
        actor.globalPose = m_Actor->GetGlobalPose();
        Cleanup();
    }
    else
    {
        // There are no shapes yet to derive an inertia from, so the body starts with a unit one.
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        body.mass = SafeMass(m_Mass);
        body.linearDamping = SafeDrag(m_Drag, 0.0f);
        body.angularDamping = SafeDrag(m_AngularDrag, 0.05f);
        // The gravity flag is inverted: the kit's bit disables gravity, while the field enables
        // it. With all three fields at their defaults the flags come out as 0.
        body.flags = (m_UseGravity ? 0u : static_cast<unsigned>(kit::kBodyDisableGravity)) |
                     (m_IsKinematic ? static_cast<unsigned>(kit::kBodyKinematic) : 0u) |
                     (m_FreezeRotation ? static_cast<unsigned>(kit::kBodyFrozenRot) : 0u);
    }
    actor.body = &body;
    // The way back from a kit actor to its Rigidbody.
    actor.userData = this;
    m_Actor = scene->CreateActor(actor);
    m_InActiveScene = activeScene;
    // The contact group belongs to the actor, so a new actor needs it worked out again from the
    // messages the game object handles.
    if (activeScene && GetGameObjectPtr() != nullptr)
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    // Cleanup deleted the interpolation record if the actor was moved, and entering or leaving the
    // active scene decides whether there should be one.
    UpdateInterpolationNode();
}

// Destroys the actor and everything that hangs on it, in a fixed order: colliders are warned,
// joints released, the actor released, and then the colliders are told it is gone. Without an
// actor only the depth list entry is removed, so a second call does no harm.
void Rigidbody::Cleanup()
{
    if (m_Actor != nullptr)
    {
        // Stays set through all the calls to colliders and joints below, until the actor and the
        // interpolation record are gone.
        m_CleaningUp = true;
        // Colliders forget their shapes, which go with the actor, and make them again elsewhere.
        std::vector<Collider*> colliders;
        colliders.reserve(m_Actor->GetShapes().size());
        // The colliders are gathered first because the calls that follow make them drop their
        // shapes, and the second round needs the same list when the actor's own shape list no
        // longer exists. Shapes without a collider in userData are skipped.
        for (kit::Shape* shape : m_Actor->GetShapes())
            if (Collider* collider = static_cast<Collider*>(shape->userData))
                colliders.push_back(collider);
        for (Collider* collider : colliders)
            collider->WillDestroyRigidbodyActor(this);
        // Joints on either side of the actor go with it.
        while (!m_Actor->GetJoints().empty())
        {
            kit::Joint* joint = m_Actor->GetJoints().back();
            // A joint with an owner is released through it so that the owner drops its pointer as
            // well; one without an owner goes straight back to its scene.
            if (Joint* owner = static_cast<Joint*>(joint->userData))
                owner->ReleaseKitJoint();
            else
                joint->GetScene().ReleaseJoint(*joint);
        }
        m_Actor->GetScene().ReleaseActor(*m_Actor);
        // Cleared before the second round of collider calls, so that a collider making its shape
        // again finds no actor here instead of the released one.
        m_Actor = nullptr;
        for (Collider* collider : colliders)
            collider->DidDestroyRigidbodyActor(this);
        // The interpolation record leaves the manager's list before it goes.
        if (m_Interpolation != nullptr)
            List::RemoveNode(*m_Interpolation);
        delete m_Interpolation;
        m_Interpolation = nullptr;
        m_CleaningUp = false;
    }
    // Outside the test above, because the node must leave the manager's list even when there was
    // no actor to release.
    List::RemoveNode(m_SortedNode);
}

void Rigidbody::Activate()
{
    // The actor must be in the active scene before the broadcast below, so that colliders made
    // again on this object and its children can attach to it. The pose and the depth list follow
    // once it exists.
    Create(true);
    if (GetGameObjectPtr() != nullptr)
        if (Transform* transform = QueryComponent<Transform>())
        {
            MessageData data;
            transform->BroadcastMessageAny(kForceRecreateCollider, data);
        }
    FetchPoseFromTransform();
    UpdateSortedBody();
}

void Rigidbody::Deactivate(Krelo::DeactivateOperation operation)
{
    Krelo::GameObject* gameObject = GetGameObjectPtr();
    // An object that is going away needs no parked actor. Otherwise the actor moves to the
    // inactive scene, where its mass and velocities are kept for the next Activate.
    if (gameObject == nullptr || gameObject->IsDestroying())
        Cleanup();
    else
        Create(false);
    (void)operation;
    // Create returns early when the actor is already parked and then removes nothing, so the node
    // is taken out here in any case.
    List::RemoveNode(m_SortedNode);
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    bool const active = IsActive();
    // Inactive bodies get an actor as well, in the inactive scene.
    Create(active);
    if (m_Actor == nullptr)
        return;
    // When the data did not come from disk, the actor may be an older one that Create left alone,
    // so each field is pushed into it.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        SetMass(m_Mass);
        m_Actor->SetLinearDamping(SafeDrag(m_Drag, 0.0f));
        m_Actor->SetAngularDamping(SafeDrag(m_AngularDrag, 0.05f));
        SetUseGravity(m_UseGravity);
        SetIsKinematic(m_IsKinematic);
        SetFreezeRotation(m_FreezeRotation);
    }
    UpdateInterpolationNode();
    // Has to follow SetIsKinematic, which clears m_TransformDriven; for a kinematic body the fetch
    // sets it again.
    if (active)
        FetchPoseFromTransform();
    // The flag has meaning for kinematic bodies only, so a dynamic one does not keep an old value.
    if (!m_Actor->IsKinematic())
        m_TransformDriven = 0;
    UpdateSortedBody();
}

// Fields are set first and then sent to the actor, so the defaults hold with or without one.
void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_AngularDrag = 0.05f;
    m_Drag = 0.0f;
    m_FreezeRotation = false;
    m_IsKinematic = false;
    m_UseGravity = true;
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        m_Actor->SetAngularDamping(m_AngularDrag);
        m_Actor->SetLinearDamping(m_Drag);
        SetFreezeRotation(false);
        SetIsKinematic(false);
        SetUseGravity(true);
    }
    // Must come before the node update, which reads it and deletes the record.
    m_Interpolate = kNoInterpolation;
    UpdateInterpolationNode();
}

void Rigidbody::SupportedMessagesDidChange(int supported)
{
    if (m_Actor == nullptr)
        return;
    // Stay is tested first, so an object that handles both stay and enter or exit messages gets
    // group 2; one with only enter or exit gets 1, and one with neither gets 0.
    int const group = (supported & Krelo::kSupportsCollisionStay) != 0       ? 2
                      : (supported & Krelo::kSupportsCollisionEnterExit) != 0 ? 1
                                                                            : 0;
    m_Actor->SetGroup(group);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Velocities, drag and mass

Vector3f Rigidbody::GetVelocity() const
{
    // Velocity lives in the actor alone. Without one it reads as zero, and SetVelocity has no
    // effect.
    return m_Actor != nullptr ? m_Actor->GetLinearVelocity() : Vector3f(0, 0, 0);
}

void Rigidbody::SetVelocity(Vector3f const& velocity)
{
    if (m_Actor != nullptr && CheckFiniteArgument(velocity, "Rigidbody.velocity"))
        m_Actor->SetLinearVelocity(velocity);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetAngularVelocity() : Vector3f(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(Vector3f const& velocity)
{
    if (m_Actor != nullptr && CheckFiniteArgument(velocity, "Rigidbody.angularVelocity"))
        m_Actor->SetAngularVelocity(velocity);
}

float Rigidbody::GetDrag() const
{
    // The actor's value wins while there is one; the field answers only before it is made or after
    // it is gone. The mass, gravity, kinematic and freeze getters follow the same pattern.
    return m_Actor != nullptr ? m_Actor->GetLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    if (!CheckFiniteArgument(drag, "Rigidbody.drag"))
        return;
    // Written even without an actor: Create reads the field when it makes one, and it is also what
    // gets serialized.
    m_Drag = drag;
    SetDirty();
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->GetAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!CheckFiniteArgument(drag, "Rigidbody.angularDrag"))
        return;
    m_AngularDrag = drag;
    SetDirty();
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->GetMass() : m_Mass;
}

void Rigidbody::SetMass(float mass)
{
    if (!CheckFiniteArgument(mass, "Rigidbody.mass"))
        return;
    // Zero and negative masses are finite and pass the check above, so they are raised here: a
    // mass of -3 becomes kMinMass.
    mass = SafeMass(mass);
    SetDirty();
    if (m_Actor == nullptr)
    {
        m_Mass = mass;
        return;
    }
    // Triggers do not count as solid. A body with no shapes, or with triggers only, has nothing to
    // spread its mass over and takes the plain SetMass path below.
    bool solid = false;
    for (kit::Shape* shape : m_Actor->GetShapes())
        solid = solid || !shape->IsTrigger();
    if (m_AutomaticMassProperties && solid)
    {
        // The first argument is a density and the second a total mass; zero marks the one not
        // given. SetDensity passes them the other way round.
        m_Actor->UpdateMassFromShapes(0.0f, mass);
        return;
    }
    m_Mass = mass;
    m_Actor->SetMass(mass);
}

void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr && CheckFiniteArgument(density, "Rigidbody.SetDensity"))
        m_Actor->UpdateMassFromShapes(density, 0.0f);
}

void Rigidbody::UpdateMassFromShapes()
{
    // Hands back the mass the actor already has, so its total is kept while the distribution is
    // worked out from the present shapes. Bodies whose centre of mass or inertia was set by hand
    // are left alone.
    if (m_Actor != nullptr && m_AutomaticMassProperties)
        m_Actor->UpdateMassFromShapes(0.0f, m_Actor->GetMass());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Gravity, kinematic, rotation and collision flags

bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr ? !m_Actor->ReadBodyFlag(kit::kBodyDisableGravity) : m_UseGravity;
}

void Rigidbody::SetUseGravity(bool use)
{
    SetDirty();
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    if (use)
    {
        m_Actor->ClearBodyFlag(kit::kBodyDisableGravity);
        // A sleeping body would otherwise stay hanging where it is after gravity comes back.
        // Turning gravity off needs no such wake.
        m_Actor->WakeUp(0.4f);
    }
    else
        m_Actor->RaiseBodyFlag(kit::kBodyDisableGravity);
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr ? m_Actor->ReadBodyFlag(kit::kBodyKinematic) : m_IsKinematic;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    SetDirty();
    m_IsKinematic = kinematic;
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->RaiseBodyFlag(kit::kBodyKinematic);
        else
            m_Actor->ClearBodyFlag(kit::kBodyKinematic);
    }
    UpdateInterpolationNode();
    // Nobody has moved the body through its Transform since this change; FetchPoseFromTransform
    // and TransformChanged set the flag again when that happens.
    m_TransformDriven = 0;
}

bool Rigidbody::GetFreezeRotation() const
{
    return m_Actor != nullptr ? m_Actor->ReadBodyFlag(kit::kBodyFrozenRot) : m_FreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    SetDirty();
    m_FreezeRotation = freeze;
    if (m_Actor == nullptr)
        return;
    if (freeze)
        m_Actor->RaiseBodyFlag(kit::kBodyFrozenRot);
    else
        m_Actor->ClearBodyFlag(kit::kBodyFrozenRot);
}

bool Rigidbody::GetDetectCollisions() const
{
    // The setting is held in the actor's flag only. Without an actor it reads as true, and
    // SetDetectCollisions does nothing.
    return m_Actor == nullptr || !m_Actor->ReadActorFlag(kit::kActorDisableCollision);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->ClearActorFlag(kit::kActorDisableCollision);
    else
        m_Actor->RaiseActorFlag(kit::kActorDisableCollision);
}

bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor == nullptr || !m_Actor->ReadActorFlag(kit::kActorConeFriction);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->ClearActorFlag(kit::kActorConeFriction);
    else
        m_Actor->RaiseActorFlag(kit::kActorConeFriction);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Forces and point velocities

void Rigidbody::AddForce(Vector3f const& force, int mode)
{
    // The actor is tested first, so a call on a body without one returns quietly, with no message
    // about a bad argument. The other force methods keep this order.
    if (m_Actor != nullptr && CheckFiniteArgument(force, "Rigidbody.AddForce"))
        m_Actor->AddForce(force, mode, kWakeUp);
}

void Rigidbody::AddRelativeForce(Vector3f const& force, int mode)
{
    if (m_Actor != nullptr && CheckFiniteArgument(force, "Rigidbody.AddRelativeForce"))
        m_Actor->AddLocalForce(force, mode, kWakeUp);
}

void Rigidbody::AddTorque(Vector3f const& torque, int mode)
{
    if (m_Actor != nullptr && CheckFiniteArgument(torque, "Rigidbody.AddTorque"))
        m_Actor->AddTorque(torque, mode, kWakeUp);
}

void Rigidbody::AddRelativeTorque(Vector3f const& torque, int mode)
{
    if (m_Actor != nullptr && CheckFiniteArgument(torque, "Rigidbody.AddRelativeTorque"))
        m_Actor->AddLocalTorque(torque, mode, kWakeUp);
}

void Rigidbody::AddForceAtPosition(Vector3f const& force, Vector3f const& position, int mode)
{
    if (m_Actor != nullptr && CheckFiniteArgument(force, "Rigidbody.AddForceAtPosition") &&
        CheckFiniteArgument(position, "Rigidbody.AddForceAtPosition"))
        m_Actor->AddForceAtPos(force, position, mode, kWakeUp);
}

// Finds the nearest point on the world bounding boxes of the shapes, triggers included. The boxes
// follow the world axes, so the point can lie off the surface of a rotated or round shape.
void Rigidbody::ClosestPointOnBounds(Vector3f const& position, Vector3f& point, float& sqrDistance) const
{
    if (m_Actor == nullptr)
    {
        // With no actor the point itself is the answer, at distance zero.
        point = position;
        sqrDistance = 0.0f;
        return;
    }
    if (m_Actor->GetShapes().empty())
    {
        // With no shapes there are no bounds, and the centre of mass stands in for them.
        point = m_Actor->GetCMassGlobalPosition();
        sqrDistance = SqrMagnitude(point - position);
        return;
    }
    sqrDistance = std::numeric_limits<float>::infinity();
    for (kit::Shape* shape : m_Actor->GetShapes())
    {
        Vector3f min, max;
        shape->GetWorldBounds(min, max);
        AABB const box((min + max) * 0.5f, (max - min) * 0.5f);
        Vector3f closest;
        float distance;
        CalculateClosestPoint(position, box, closest, distance);
        // Distances are squared and compared strictly: of two boxes at 9 and 4 the second wins,
        // and on a tie the earlier shape is kept.
        if (distance < sqrDistance)
        {
            sqrDistance = distance;
            point = closest;
        }
    }
}

void Rigidbody::AddExplosionForce(float force, Vector3f const& position, float radius, float upwardsModifier, int mode)
{
    // Kinematic bodies are not moved by forces, so the bounds search is spared.
    if (m_Actor == nullptr || m_Actor->IsKinematic())
        return;
    if (!CheckFiniteArgument(force, "Rigidbody.AddExplosionForce") ||
        !CheckFiniteArgument(position, "Rigidbody.AddExplosionForce") ||
        !CheckFiniteArgument(radius, "Rigidbody.AddExplosionForce") ||
        !CheckFiniteArgument(upwardsModifier, "Rigidbody.AddExplosionForce"))
        return;
    // The push is worked out as if the blast came from this lower point, which tilts it upwards
    // when the modifier is positive.
    Vector3f const lowered = position - Vector3f(0.0f, upwardsModifier, 0.0f);
    Vector3f closest;
    float sqrDistance;
    ClosestPointOnBounds(position, closest, sqrDistance);
    if (upwardsModifier != 0.0f)
    {
        float unused;
        // Only the point of attack is taken from the lowered centre. The distance goes to a
        // throwaway variable, so the falloff still depends on the real position.
        ClosestPointOnBounds(lowered, closest, unused);
    }
    float falloff = 1.0f;
    // Linear from full force at the centre to none at the radius and beyond. With radius 10 and a
    // squared distance of 25, the distance is 5, the falloff 0.5, and a force of 100 acts as 50. A
    // radius of about zero or less turns the falloff off and gives full force at any distance.
    if (radius > Vector3f::epsilon)
        falloff = 1.0f - std::max(0.0f, std::min(1.0f, std::sqrt(sqrDistance) / radius));
    Vector3f direction = closest - lowered;
    float const length = Magnitude(direction);
    // When the lowered centre lies inside the bounds, the closest point can coincide with it and
    // leave no direction; the push then goes straight up instead of dividing by zero.
    direction = length > Vector3f::epsilon ? direction / length : Vector3f(0.0f, 1.0f, 0.0f);
    // The force acts at the closest point and not at the centre of mass, so it can also make the
    // body spin.
    m_Actor->AddForceAtPos(direction * (falloff * force), closest, mode, kWakeUp);
}

Vector3f Rigidbody::GetPointVelocity(Vector3f const& point) const
{
    return m_Actor != nullptr ? m_Actor->GetPointVelocity(point) : Vector3f(0, 0, 0);
}

Vector3f Rigidbody::GetRelativePointVelocity(Vector3f const& point) const
{
    return m_Actor != nullptr ? m_Actor->GetLocalPointVelocity(point) : Vector3f(0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Centre of mass and inertia

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? m_Actor->GetCMassLocalPosition() : Vector3f(0, 0, 0);
}

void Rigidbody::SetCenterOfMass(Vector3f const& centre)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(centre, "Rigidbody.centerOfMass"))
        return;
    m_Actor->SetCMassOffsetLocalPosition(centre);
    // From here on SetMass sets the plain mass and UpdateMassFromShapes does nothing, since
    // working the values out from the shapes again would overwrite this choice. Both inertia
    // setters do the same.
    m_AutomaticMassProperties = false;
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    return m_Actor != nullptr ? m_Actor->GetCMassGlobalPosition() : Vector3f(0, 0, 0);
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? m_Actor->GetMassSpaceInertiaTensor() : Vector3f(0, 0, 0);
}

void Rigidbody::SetInertiaTensor(Vector3f const& tensor)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(tensor, "Rigidbody.inertiaTensor"))
        return;
    m_AutomaticMassProperties = false;
    m_Actor->SetMassSpaceInertiaTensor(tensor);
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? m_Actor->GetCMassLocalOrientation() : Quaternionf::identity();
}

void Rigidbody::SetInertiaTensorRotation(Quaternionf const& rotation)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(rotation, "Rigidbody.inertiaTensorRotation"))
        return;
    m_AutomaticMassProperties = false;
    // Finite is all the check above asks for, so the quaternion is brought to unit length here:
    // (0, 0, 0, 2) becomes (0, 0, 0, 1).
    m_Actor->SetCMassOffsetLocalOrientation(NormalizeSafe(rotation));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pose and moves

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? m_Actor->GetGlobalPosition() : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? m_Actor->GetGlobalOrientation() : Quaternionf::identity();
}

void Rigidbody::SetPosition(Vector3f const& position)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(position, "Rigidbody.position"))
        return;
    if (m_Actor->IsKinematic())
    {
        // Both the pose and the move target are set. With the pose alone, an earlier target could
        // draw the body away again in the next step.
        m_Actor->SetGlobalPosition(position);
        m_Actor->MoveGlobalPosition(position);
        // This pose came from a direct call and not from the Transform.
        m_TransformDriven = 0;
        return;
    }
    // A jump must not be blended with the pose from before it, so the record is skipped until the
    // next fixed step.
    if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
    m_Actor->SetGlobalPosition(position);
    // Poses are written back to Transforms only for awake bodies: a sleeping one wakes to take it along.
    m_Actor->WakeUp(0.4f);
}

void Rigidbody::SetRotation(Quaternionf const& rotation)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(rotation, "Rigidbody.rotation"))
        return;
    Quaternionf const q = NormalizeSafe(rotation);
    if (m_Actor->IsKinematic())
    {
        m_Actor->SetGlobalOrientation(q);
        m_Actor->MoveGlobalOrientation(q);
        m_TransformDriven = 0;
        return;
    }
    if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
    m_Actor->SetGlobalOrientation(q);
    m_Actor->WakeUp(0.4f);
}

void Rigidbody::MovePosition(Vector3f const& position)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(position, "Rigidbody.MovePosition"))
        return;
    if (m_Actor->IsKinematic())
    {
        // A kinematic body only gets a target here and travels to it in the step, unlike
        // SetPosition, which also places it there at once.
        m_Actor->MoveGlobalPosition(position);
        m_TransformDriven = 0;
    }
    else
    {
        // A dynamic body has no move target, so it is placed directly and woken. The interpolation
        // record is not disabled here, as SetPosition would do.
        m_Actor->SetGlobalPosition(position);
        m_Actor->WakeUp(0.4f);
    }
}

void Rigidbody::MoveRotation(Quaternionf const& rotation)
{
    if (m_Actor == nullptr || !CheckFiniteArgument(rotation, "Rigidbody.MoveRotation"))
        return;
    Quaternionf const q = NormalizeSafe(rotation);
    if (m_Actor->IsKinematic())
    {
        m_Actor->MoveGlobalOrientation(q);
        m_TransformDriven = 0;
    }
    else
    {
        m_Actor->SetGlobalOrientation(q);
        m_Actor->WakeUp(0.4f);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Interpolation, sleep, solver and limits

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = static_cast<UInt8>(interpolation);
    SetDirty();
    // The record is made or deleted at once, so a change takes effect without a reload.
    UpdateInterpolationNode();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->PutToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->WakeUp(0.4f);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->IsSleeping();
}

int Rigidbody::GetSolverIterationCount() const
{
    // The count is not a stored field: without an actor it reads as 0 and the setter has no
    // effect. The sleep and maximum angular velocities work the same way.
    return m_Actor != nullptr ? m_Actor->GetSolverIterationCount() : 0;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor != nullptr)
        m_Actor->SetSolverIterationCount(count);
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetSleepLinearVelocity() : 0.0f;
}

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (m_Actor != nullptr && CheckFiniteArgument(velocity, "Rigidbody.sleepVelocity"))
        m_Actor->SetSleepLinearVelocity(velocity);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetSleepAngularVelocity() : 0.0f;
}

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (m_Actor != nullptr && CheckFiniteArgument(velocity, "Rigidbody.sleepAngularVelocity"))
        m_Actor->SetSleepAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr && CheckFiniteArgument(velocity, "Rigidbody.maxAngularVelocity"))
        m_Actor->SetMaxAngularVelocity(velocity);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Following the Transform

void Rigidbody::FetchPoseFromTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    kit::Pose const pose = MakeKitPose(position, rotation);
    if (m_Actor->IsKinematic())
    {
        // A kinematic body gets the pose as its target too, so it does not head for a target set
        // before.
        m_Actor->SetGlobalPose(pose);
        m_Actor->MoveGlobalPose(pose);
        m_TransformDriven = 1;
    }
    else
        m_Actor->SetGlobalPose(pose);
}

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    enum
    {
        kNone,
        kPose,
        kRotation,
        kPosition
    } what = kNone;
    bool const position = (mask & Transform::kPositionChanged) != 0;
    bool const rotation = (mask & Transform::kRotationChanged) != 0;
    // A change of scale counts as a whole pose, even without a position or rotation bit. Position
    // and rotation together also take one call; a single bit updates only its own half and leaves
    // the other as the actor has it.
    if ((position && rotation) || (mask & Transform::kScaleChanged) != 0)
        what = kPose;
    else if (rotation)
        what = kRotation;
    else if (position)
        what = kPosition;
    if (what == kNone)
        return;
    Vector3f p;
    Quaternionf q;
    transform->GetPositionAndRotation(p, q);
    kit::Pose const pose = MakeKitPose(p, q);
    if (m_Actor->IsKinematic())
    {
        // With bit 0x10 in the mask the actor's present pose is left alone and only the move
        // target below is set, so the step carries the body there. Without the bit it is placed at
        // once and given the same target.
        if ((mask & 0x10) == 0)
        {
            if (what == kPose)
                m_Actor->SetGlobalPose(pose);
            else if (what == kRotation)
                m_Actor->SetGlobalOrientation(q);
            else
                m_Actor->SetGlobalPosition(p);
        }
        if (what == kPose)
            m_Actor->MoveGlobalPose(pose);
        else if (what == kRotation)
            m_Actor->MoveGlobalOrientation(q);
        else
            m_Actor->MoveGlobalPosition(p);
        m_TransformDriven = 1;
        return;
    }
    if (what == kPose)
        m_Actor->SetGlobalPose(pose);
    else if (what == kRotation)
        m_Actor->SetGlobalOrientation(q);
    else
        m_Actor->SetGlobalPosition(p);
    // The Transform was just set from outside, so interpolating from the older pose would pull it
    // back.
    if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
}

// Brings the record in line with the present state: there is one exactly when interpolation is on,
// the body is in the active scene and a manager exists. Safe to repeat, since an existing record
// is kept with its poses.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Interpolate != kNoInterpolation && IsInActiveScene() && manager != nullptr)
    {
        if (m_Interpolation == nullptr)
        {
            m_Interpolation = new RigidbodyInterpolationInfo();
            m_Interpolation->body = this;
            // The zero position and identity rotation below are placeholders. Starting disabled
            // keeps them from being shown before a fixed step has supplied a real pose.
            m_Interpolation->disabled = 1;
            m_Interpolation->position = Vector3f(0, 0, 0);
            m_Interpolation->rotation = Quaternionf::identity();
            manager->GetInterpolatedBodies().push_back(*m_Interpolation);
        }
        return;
    }
    if (m_Interpolation != nullptr)
    {
        // Unlinked before it is deleted; otherwise the manager's list would point at freed memory.
        List::RemoveNode(*m_Interpolation);
        delete m_Interpolation;
        m_Interpolation = nullptr;
    }
}

void Rigidbody::UpdateSortedBody()
{
    // Always removed first, because the depth may have changed since the body was added and a body
    // must not stand in two lists. A body outside the active scene is then simply left out.
    List::RemoveNode(m_SortedNode);
    PhysicsManager* manager = GetPhysicsManager();
    if (IsInActiveScene() && manager != nullptr && GetGameObjectPtr() != nullptr)
        if (Transform* transform = QueryComponent<Transform>())
            manager->AddBody(GetTransformDepth(*transform), m_SortedNode);
}

void Rigidbody::RecoverFromNonFinitePose()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    if (m_Actor == nullptr || transform == nullptr)
        return;
    // Reported once per body, as a body that keeps failing would otherwise log on every step. The
    // recovery below still runs each time.
    if (!m_ReportedNonFinite)
        ErrorStringObject("Rigidbody: the physics step left the body at a position that is not finite; it was put to "
                          "sleep at its last finite pose",
                          this);
    m_ReportedNonFinite = true;
    Vector3f p;
    Quaternionf q;
    // The Transform has not received the bad pose, so it still holds the last good one.
    transform->GetPositionAndRotation(p, q);
    m_Actor->SetGlobalPose(MakeKitPose(p, q));
    // The velocities are cleared as well: they may be what is not finite, and would spoil the
    // restored pose as soon as the body woke.
    m_Actor->SetLinearVelocity(Vector3f(0, 0, 0));
    m_Actor->SetAngularVelocity(Vector3f(0, 0, 0));
    m_Actor->PutToSleep();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The stored form

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the order of the stored data, so fields must not be swapped
    // around.
    transfer.Transfer(m_Mass, "m_Mass", 2048);
    transfer.Transfer(m_Drag, "m_Drag", 2048);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 2048);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 2048);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_FreezeRotation, "m_FreezeRotation");
    if constexpr (TransferFunction::ReadsData())
    {
        if (!std::isfinite(m_Mass) || !std::isfinite(m_Drag) || !std::isfinite(m_AngularDrag))
            ErrorStringObject("Rigidbody: a stored mass or drag is not finite; the default is used", this);
        // The fields are repaired whether or not a message was logged: a stored mass of 0 is
        // finite and so raises none, but still becomes kMinMass.
        m_Mass = SafeMass(m_Mass);
        m_Drag = SafeDrag(m_Drag, 0.0f);
        m_AngularDrag = SafeDrag(m_AngularDrag, 0.05f);
    }
}

IMPLEMENT_CLASS_INIT_ONLY(Rigidbody)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

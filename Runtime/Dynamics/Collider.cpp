// Collider: where a collider's kit shape lives (a body up the hierarchy, or a static actor of its own),
// the settings common to every shape, and the per-collider queries.

#include "Runtime/Dynamics/Collider.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

// Gives each collider its one kit shape, keeps it posed and releases it. A concrete Create passes
// CanMakeShape and then hands its description to FinalizeCreate, which stores the result in
// m_Shape; the methods that touch the shape test that pointer for null first. The kit actor's
// userData tells the two homes apart: a body's actor holds its Rigidbody there and a collider's
// own static actor holds null, and release, posing and contact grouping branch on it. Destroying a
// body's actor comes in two calls, one to forget the shape and one to build it again elsewhere.
bool IsFinite(Matrix4x4f const& matrix)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(matrix[i]))
            return false;
    return true;
}

// Reads the upper-left 3x3 as the rotation and the fourth column as the position. Scale is not
// divided out, so the caller must pass a matrix without any; NormalizeSafe only brings the
// quaternion back to unit length.
kit::Pose PoseFromMatrix(Matrix4x4f const& m)
{
    Matrix3x3f rotation;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = m.Get(row, column);
    Quaternionf q;
    MatrixToQuaternion(rotation, q);
    return MakeKitPose(Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)), NormalizeSafe(q));
}

namespace
{

int ContactGroup(int supported)
{
    // The stronger need is tested first: an object that supports stay messages gets 2 even if it
    // also supports enter and exit, one with only enter or exit gets 1, and one with neither gets
    // 0.
    return (supported & Krelo::kSupportsCollisionStay) != 0       ? 2
           : (supported & Krelo::kSupportsCollisionEnterExit) != 0 ? 1
                                                                 : 0;
}
} // namespace

Collider::Collider(ObjectCreationMode mode) : Krelo::Component(mode), m_Shape(nullptr), m_IsTrigger(false)
{
}

Collider::~Collider()
{
    // The concrete destructor has run: release the shape without the virtual slot.
    Collider::Cleanup();
}

void Collider::InitializeClass()
{
    REGISTER_MESSAGE_VOID(Collider, Krelo::kLayerChanged, SetupLayer);
    // Create is pure virtual here, so this message runs the concrete class's build, while a layer
    // change only updates the group of the live shape.
    REGISTER_MESSAGE_VOID(Collider, kForceRecreateCollider, Create);
}

Transform& Collider::GetTransform() const
{
    return *QueryComponent<Transform>();
}

bool Collider::CanMakeShape()
{
    if (QueryComponent<Transform>() != nullptr)
        return true;
    // A shape from an earlier Create must not outlive the Transform that posed it. The error needs
    // the object's name, so a collider without a game object fails silently.
    Cleanup();
    if (GetGameObjectPtr() != nullptr)
        ErrorStringObject(GetClassName() + " (" + DescribeStoredPlace(GetInstanceID()) + ") is on game object '" +
                              GetGameObject().GetName() + "', which has no Transform: it makes no shape",
                          this);
    return false;
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed any setting, so an active collider builds its shape again and an
    // inactive one gives up what it had.
    if (IsActive())
        Create();
    else
        Cleanup();
}

void Collider::Activate()
{
    Create();
}

void Collider::Deactivate(Krelo::DeactivateOperation)
{
    Cleanup();
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    kit::Actor& actor = m_Shape->GetActor();
    // A body's actor may carry the shapes of other colliders, so only this one is taken off it. A
    // static actor was made in FinalizeCreate for this shape alone and goes as a whole.
    if (actor.userData != nullptr)
        actor.ReleaseShape(*m_Shape);
    else
        actor.GetScene().ReleaseActor(actor);
    m_Shape = nullptr;
}

Rigidbody* Collider::FindNewAttachedRigidbody()
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    // The walk starts at the collider's own Transform, so a body on the same object wins. An
    // inactive body, or one being cleaned up, does not end the search: with an inactive body on
    // the parent and an active one on the grandparent, the grandparent's is returned.
    for (Transform* transform = QueryComponent<Transform>(); transform != nullptr; transform = transform->GetParent())
    {
        Rigidbody* body = transform->QueryComponent<Rigidbody>();
        if (body != nullptr && body->IsActive() && !body->IsCleaningUp())
            return body;
    }
    return nullptr;
}

// Expects the old shape to be released already, because m_Shape is overwritten here without a
// release. On the early returns and on a refused pose or actor no new shape is stored.
void Collider::FinalizeCreate(kit::ShapeDesc& desc, bool keepMaterial)
{
    kit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || GetGameObjectPtr() == nullptr)
        return;
    // 1. The settings of every shape.
    desc.userData = this;
    if (m_IsTrigger)
        desc.flags |= kit::kTriggerEnable;
    // With keepMaterial the index the caller put in the description stands; otherwise it comes
    // from m_Material, with 0 for no material.
    if (!keepMaterial)
    {
        PhysicMaterial* material = m_Material;
        desc.materialIndex = material != nullptr ? material->GetMaterialIndex() : 0;
    }
    desc.group = static_cast<int>(GetGameObject().GetLayer());

    // 2.-3. On the nearest body, posed relative to it.
    Rigidbody* body = FindNewAttachedRigidbody();
    if (body != nullptr)
    {
        // The body is asked for its actor before anything is attached to it, and the actor is
        // still tested below in case there is none.
        body->Create(true);
        Transform* bodyTransform = body->QueryComponent<Transform>();
        Matrix4x4f matrix;
        if (body->GetActor() != nullptr && bodyTransform != nullptr &&
            GetRelativeToParentPositionAndRotation(GetTransform(), *bodyTransform, matrix))
        {
            desc.localPose = PoseFromMatrix(matrix);
            m_Shape = body->GetActor()->CreateShape(desc);
        }
        // A trigger does not ask the body to work out its mass again.
        if (!m_IsTrigger)
            body->UpdateMassFromShapes();
        return;
    }

    // 4. Else on a static actor of its own, posed from the Transform.
    kit::ActorDesc actor;
    actor.shapes.push_back(desc);
    kit::Actor* created = scene->CreateActor(actor);
    if (created == nullptr || created->GetShapes().empty())
    {
        ErrorStringObject("Collider: the physics kit refused the collider's static actor", this);
        return;
    }
    m_Shape = created->GetShapes()[0];
    // The actor description carried no pose, so the shape is posed now, through the virtual call
    // that lets a derived class use its own placement. Both calls need m_Shape set, and the second
    // gives the new actor the contact group it has not yet been told of.
    FetchPoseFromTransform();
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

// Answers from the live shape, not from the hierarchy, so null means either no shape or a static
// one.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().userData) : nullptr;
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    SetDirty();
    if (m_Shape != nullptr)
        m_Shape->SetFlag(kit::kTriggerEnable, trigger);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    m_Material = material;
    SetDirty();
    if (m_Shape != nullptr)
    {
        PhysicMaterial* resolved = material;
        m_Shape->SetMaterial(resolved != nullptr ? resolved->GetMaterialIndex() : 0);
    }
}

void Collider::SetupLayer()
{
    if (m_Shape != nullptr && GetGameObjectPtr() != nullptr)
        m_Shape->SetGroup(static_cast<int>(GetGameObject().GetLayer()));
}

AABB Collider::GetBounds() const
{
    if (m_Shape == nullptr)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    Vector3f min, max;
    m_Shape->GetWorldBounds(min, max);
    // AABB takes a centre and half sizes: a span from 1 to 5 on one axis becomes centre 3 and
    // extent 2.
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void Collider::ClosestPointOnBounds(Vector3f const& position, Vector3f& point, float& sqrDistance) const
{
    if (m_Shape == nullptr)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
        point = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        // The distance is squared here: a point 3 units away gives 9.
        sqrDistance = SqrMagnitude(point - position);
        return;
    }
    CalculateClosestPoint(position, GetBounds(), point, sqrDistance);
}

bool Collider::Raycast(Ray const& ray, float distance, RaycastHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    // An unbounded query becomes the longest finite one, so the kit is not handed an infinite
    // length.
    if (distance == std::numeric_limits<float>::infinity())
        distance = std::numeric_limits<float>::max();
    kit::Ray kitRay;
    kitRay.origin = ray.origin;
    kitRay.direction = ray.direction;
    kit::RaycastHit kitHit;
    if (!m_Shape->Raycast(kitRay, distance, kitHit))
        return false;
    hit.point = kitHit.worldImpact;
    hit.normal = kitHit.worldNormal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.uv = Vector2f(kitHit.u, kitHit.v);
    hit.collider = const_cast<Collider*>(this);
    return true;
}

void Collider::WillDestroyRigidbodyActor(Rigidbody*)
{
    // Only the pointer is dropped, since the shape goes with the actor; keeping it would make a
    // later Cleanup work on a dead shape.
    m_Shape = nullptr;
}

void Collider::DidDestroyRigidbodyActor(Rigidbody* body)
{
    Krelo::GameObject* bodyObject = body != nullptr ? body->GetGameObjectPtr() : nullptr;
    // Building again lets the collider find another body further up or fall back to a static
    // actor. It is skipped when the body's game object is itself being destroyed.
    if (IsActive() && (bodyObject == nullptr || !bodyObject->IsDestroying()))
        Create();
}

void Collider::SupportedMessagesDidChange(int supported)
{
    // Only a collider's own static actor is grouped here; an actor that belongs to a body is left
    // alone.
    if (m_Shape != nullptr && m_Shape->GetActor().userData == nullptr)
        m_Shape->GetActor().SetGroup(ContactGroup(supported));
}

bool Collider::CheckRelativePose(Matrix4x4f const& pose, Matrix4x4f& matrix)
{
    // The matrix is written before the test, so a caller must not use it after false.
    matrix = pose;
    if (!IsFinite(matrix))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
        return false;
    }
    return true;
}

bool Collider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix)
{
    // On the body's own object the relative pose is exactly the identity, without rounding from
    // multiplying a matrix by its inverse.
    if (&own == &body)
    {
        matrix.SetIdentity();
        return true;
    }
    Matrix4x4f pose;
    pose.SetTR(own.GetPosition(), own.GetRotation());
    // The world pose, built without scale, is brought into the body's frame: for an unrotated body
    // at (10, 0, 0), a collider at (12, 1, 0) lands at (2, 1, 0).
    return CheckRelativePose(body.GetWorldToLocalMatrixNoScale() * pose, matrix);
}

// Like the plain version, but placed at the transformed centre. It has no shortcut for the body's
// own object, because the centre may still be off the origin there.
bool Collider::GetRelativeToParentPositionAndRotationUtility(Transform& own, Transform& body, Vector3f const& centre,
                                                             Matrix4x4f& matrix)
{
    Matrix4x4f pose;
    pose.SetTR(own.TransformPoint(centre), own.GetRotation());
    return CheckRelativePose(body.GetWorldToLocalMatrixNoScale() * pose, matrix);
}

void Collider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetTransform().GetPositionAndRotation(position, rotation);
    m_Shape->SetGlobalPose(MakeKitPose(position, rotation));
}

void Collider::FetchPoseFromTransformUtility(Vector3f const& centre)
{
    if (m_Shape == nullptr)
        return;
    Transform& transform = GetTransform();
    Vector3f const position = transform.TransformPoint(centre);
    Quaternionf const rotation = transform.GetRotation();
    // A bad pose leaves the shape where it was.
    if (!CheckFiniteArgument(position, "Collider pose") || !CheckFiniteArgument(rotation, "Collider pose"))
        return;
    m_Shape->SetGlobalPose(MakeKitPose(position, rotation));
}

void Collider::FetchPoseFromMatrixUtility(Matrix4x4f const& world, char const* what)
{
    if (m_Shape == nullptr)
        return;
    kit::Pose const pose = PoseFromMatrix(world);
    // Both halves are checked before either is set, so the actor never gets a new position with a
    // bad rotation. The call moves the whole actor and is meant for static shapes only.
    if (!CheckFiniteArgument(pose.position, what) || !CheckFiniteArgument(pose.rotation, what))
        return;
    // The static actor moves; the shape keeps its place on it.
    m_Shape->GetActor().SetGlobalPosition(pose.position);
    m_Shape->GetActor().SetGlobalOrientation(pose.rotation);
}

void Collider::UpdateShapePose(int mask)
{
    if (m_Shape == nullptr)
        return;
    // The body is taken from the shape's actor, not searched for again, so this moves the shape
    // but never changes its owner. A relative pose that is not finite keeps the old one.
    Rigidbody* body = static_cast<Rigidbody*>(m_Shape->GetActor().userData);
    if (body == nullptr)
        FetchPoseFromTransform();
    else if (Transform* bodyTransform = body->QueryComponent<Transform>())
    {
        Matrix4x4f matrix;
        if (GetRelativeToParentPositionAndRotation(GetTransform(), *bodyTransform, matrix))
            m_Shape->SetLocalPose(PoseFromMatrix(matrix));
    }
    if ((mask & Transform::kScaleChanged) != 0)
        ScaleChanged();
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", 2048);
    // The value is read into a copy so that SetIsTrigger can make the change, passing it to a live
    // shape and marking the object dirty. With a live shape it runs even when the value is the
    // same.
    bool trigger = m_IsTrigger;
    transfer.Transfer(trigger, "m_IsTrigger", 2048);
    if constexpr (TransferFunction::ReadsData())
    {
        if (trigger != m_IsTrigger || m_Shape != nullptr)
            SetIsTrigger(trigger);
    }
}

IMPLEMENT_CLASS_INIT_ONLY(Collider)
IMPLEMENT_OBJECT_SERIALIZE(Collider)
// The concrete colliders' Transfer runs this one for every transfer kind.
template void Collider::Transfer(ProxyTransfer&);
template void Collider::Transfer(SafeBinaryRead&);
template void Collider::Transfer(StreamedBinaryWrite<false>&);
template void Collider::Transfer(StreamedBinaryRead<true>&);
template void Collider::Transfer(StreamedBinaryRead<false>&);
template void Collider::Transfer(RemapPPtrTransfer&);

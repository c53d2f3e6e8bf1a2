// Character controller: the kit capsule controller of a game object, moves, the simple move's gravity,
// the per-frame write-back and the hit reports.

#include "Runtime/Dynamics/CharacterController.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsShape.h"
#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs upright capsule controllers through one shared kit manager. Create builds a kit controller
// at the Transform and lists it in gControllers; Move asks the kit for a step, during which
// gControllerHitReport turns touched shapes into records for gHitSender. Receivers run inside that
// step, so m_MoveDepth counts open moves and m_RebuildPending holds a rebuild back until the
// outermost one ends. The Transform gets the raw position silently from Move and the filtered one,
// with notification, from UpdateControllers. Cleanup releases the kit controller and takes it off
// the list.
kit::ControllerManager gControllerManager;
List gControllers;
// While this is null, hits are dropped and no push is asked for.
ControllerHitSender gHitSender = nullptr;

// Turns kit shape hits into hit records for the sender.
class ControllerHitReport : public kit::ControllerHitReport
{
public:
    // Create stores the CharacterController as userData of the kit controller, which is how the
    // hit finds its way back here. A shape with no collider behind it is passed over. The sender's
    // answer decides whether the kit pushes the touched body.
    int OnShapeHit(kit::ControllerShapeHit const& hit) override
    {
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->userData);
        Collider* collider = static_cast<Collider*>(hit.shape->userData);
        if (controller == nullptr || collider == nullptr || gHitSender == nullptr)
            return kit::kControllerNoAction;
        ControllerColliderHit const record{controller, collider, hit.worldPos, hit.worldNormal, hit.dir, hit.length};
        return gHitSender(*controller, record) ? kit::kControllerPush : kit::kControllerNoAction;
    }
};
ControllerHitReport gControllerHitReport;

// Frame time in seconds. The fallback of 0.02 matches the inverse of 50 that Move falls back to,
// since 1 / 0.02 = 50.
float DeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.02f;
}
} // namespace

void SetControllerHitSender(ControllerHitSender sender)
{
    gHitSender = sender;
}

CharacterController::CharacterController(ObjectCreationMode mode)
    : Collider(mode), m_Controller(nullptr), m_MinMoveDistance(0.0f), m_SkinWidth(0.08f), m_SlopeLimit(90.0f),
      m_StepOffset(0.3f), m_Height(2.0f), m_Radius(0.3f), m_Center(0.0f, 0.0f, 0.0f), m_DetectCollisions(true),
      m_VerticalSpeed(0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_SimpleMoveVelocity(0.0f, 0.0f, 0.0f), m_CollisionFlags(0),
      m_ControllerNode(this), m_MoveDepth(0), m_RebuildPending(false)
{
}

// The release has to happen here: once this destructor has finished, a virtual call from the base
// class no longer reaches this override, and the kit controller would keep a pointer to a dead
// component.
CharacterController::~CharacterController()
{
    CharacterController::Cleanup();
}

void CharacterController::InitializeClass()
{
    REGISTER_MESSAGE(CharacterController, kTransformChanged, TransformChanged, int);
}

// The scale applies but the rotation does not, so the offset stays along the world axes. Centre
// (0, 1, 0) under scale 2 lies 2 above the Transform however the object is turned.
Vector3f CharacterController::ScaledCenter() const
{
    Vector3f const s = GetTransform().GetWorldScaleLossy();
    return Vector3f(s.x * m_Center.x, s.y * m_Center.y, s.z * m_Center.z);
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    return GetTransform().GetPosition() + ScaledCenter();
}

// Height 2 and radius 0.3 at scale 1 give (0.3, 1.4), as 2 - 2 * 0.3 = 1.4 remains between the
// caps.
std::pair<float, float> CharacterController::GetGlobalExtents() const
{
    Vector3f const s = GetTransform().GetWorldScaleLossy();
    float const r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    float const height = std::max(std::max(std::fabs(m_Height * s.y), kMinSize) - 2.0f * r, kMinSize);
    return std::make_pair(std::max(r, kMinSize), height);
}

void CharacterController::Create()
{
    if (!CanMakeShape())
        return;
    kit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || GetGameObjectPtr() == nullptr)
        return;
    // Replacing the kit controller now would release it while its own Move is still running, so
    // the request is noted for the end of the move. If a receiver has already released it, there
    // is nothing to replace and creation goes ahead.
    if (m_MoveDepth > 0 && m_Controller != nullptr)
    {
        m_RebuildPending = true;
        return;
    }
    m_RebuildPending = false;
    // 1. The description.
    std::pair<float, float> const extents = GetGlobalExtents();
    kit::CapsuleControllerDesc desc;
    desc.position = GetWorldCenterPosition();
    // The kit takes the cosine of the limit: 45 degrees is about 0.785 radians and gives 0.707,
    // while 90 degrees gives about 0.
    desc.slopeLimit = std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.1415927f);
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gControllerHitReport;
    desc.userData = this;
    desc.radius = extents.first;
    desc.height = extents.second;
    // 2.-3. A new kit controller in place of any old one.
    if (m_Controller != nullptr)
        gControllerManager.ReleaseController(*m_Controller);
    m_Controller = gControllerManager.CreateController(*scene, desc);
    // 4.-6. Its shape stands for the controller in queries and collisions.
    m_Shape = m_Controller->GetActor()->GetShapes().empty() ? nullptr : m_Controller->GetActor()->GetShapes()[0];
    if (m_Shape != nullptr)
    {
        // With this, another controller that runs into the capsule reports this component as the
        // collider it hit.
        m_Shape->userData = this;
        m_Shape->SetGroup(static_cast<int>(GetGameObject().GetLayer()));
    }
    // A new kit controller knows nothing of an earlier SetDetectCollisions, so the kept flag is
    // applied again.
    m_Controller->SetCollision(m_DetectCollisions);
    // 7. Listed for the per-frame update.
    m_ControllerNode.RemoveFromList();
    gControllers.push_back(m_ControllerNode);
}

void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    gControllerManager.ReleaseController(*m_Controller);
    // Move tests this pointer after the kit returns, to learn that a receiver has released the
    // controller.
    m_Controller = nullptr;
    m_RebuildPending = false;
    m_ControllerNode.RemoveFromList();
    // The shape came from the released controller's actor, so the pointer must not outlive it.
    m_Shape = nullptr;
}

// Outside a move the kit controller is resized in place and is not rebuilt. Inside one nothing is
// sent; the later Create reads the sizes from the fields again.
void CharacterController::ApplyExtents()
{
    if (m_Controller == nullptr)
        return;
    if (m_MoveDepth > 0)
    {
        m_RebuildPending = true;
        return;
    }
    std::pair<float, float> const extents = GetGlobalExtents();
    m_Controller->SetRadius(extents.first);
    m_Controller->SetHeight(extents.second);
}

void CharacterController::ScaleChanged()
{
    ApplyExtents();
}

int CharacterController::Move(Vector3f const& motion)
{
    if (!CheckFiniteArgument(motion, "CharacterController.Move"))
        return 0;
    if (m_Controller == nullptr)
        return 0;
    // 1.-4. The kit move from the raw position. Hit receivers run inside it: they may destroy this
    // component or release its kit controller, and their rebuilds wait.
    Vector3f const before = m_Controller->GetPosition();
    // Taken before the move because a receiver may change m_Center or the scale, while the
    // position reached still belongs to the old offset.
    Vector3f const centre = ScaledCenter();
    // Held in a local because members may no longer be read once a receiver has destroyed this
    // component.
    SInt32 const self = GetInstanceID();
    ++m_MoveDepth;
    int const flags = int(m_Controller->Move(motion, 0xFFFFFFFFu, m_MinMoveDistance));
    // This test must come before any member is touched, the depth count included. The pointer is
    // only compared here, not followed.
    if (Object::IDToPointer(self) != this)
        return flags;
    --m_MoveDepth;
    if (m_Controller == nullptr)
        return flags;
    m_CollisionFlags = flags;
    // 5. Ground below ends a fall.
    if ((flags & kit::kControllerCollisionDown) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    // 6. Velocity of the move over the frame.
    Vector3f const after = m_Controller->GetPosition();
    TimeManager* time = GetTimeManager();
    float const inverse = time != nullptr ? time->GetInvDeltaTime() : 50.0f;
    // Worked out from the positions, so a blocked move shows less speed than was asked for. A
    // shift of 0.1 in a frame of 0.02 s gives 0.1 * 50 = 5 per second.
    m_Velocity = (after - before) * inverse;
    // 7. The Transform follows without telling the controller; then any rebuild a receiver asked for.
    GetTransform().SetPositionWithoutNotification(after - centre);
    // The Transform is written first because Create places the new controller from it. A nested
    // move leaves the rebuild to the outermost one, which brings the count back to 0.
    if (m_MoveDepth == 0 && m_RebuildPending)
        Create();
    return flags;
}

// The speed is per second and its y is ignored, as the vertical part comes from gravity. The
// ground test uses the flags of the last move, so a controller that has not moved yet counts as
// airborne and its first call goes straight down.
bool CharacterController::SimpleMove(Vector3f const& speed)
{
    if (!CheckFiniteArgument(speed, "CharacterController.SimpleMove"))
        return IsGrounded();
    float const dt = DeltaTime();
    PhysicsManager* manager = GetPhysicsManager();
    // Gravity is added on the ground too. That keeps a downward part in the motion, so the move
    // can meet the ground again and set the flag that IsGrounded reads; Move then zeroes the
    // speed. From rest, 0.02 s at -9.81 gives -0.1962.
    m_VerticalSpeed += dt * (manager != nullptr ? manager->GetGravity().y : -9.81f);
    Vector3f velocity;
    if (IsGrounded())
    {
        m_SimpleMoveVelocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
        velocity = m_SimpleMoveVelocity;
    }
    else
        velocity = Vector3f(m_SimpleMoveVelocity.x, m_VerticalSpeed, m_SimpleMoveVelocity.z);
    Move(velocity * dt);
    return IsGrounded();
}

void CharacterController::SetHeight(float height)
{
    if (!CheckFiniteArgument(height, "CharacterController.height"))
        return;
    m_Height = height;
    SetDirty();
    ApplyExtents();
}

void CharacterController::SetRadius(float radius)
{
    if (!CheckFiniteArgument(radius, "CharacterController.radius"))
        return;
    m_Radius = radius;
    SetDirty();
    ApplyExtents();
}

void CharacterController::SetSlopeLimit(float degrees)
{
    if (!CheckFiniteArgument(degrees, "CharacterController.slopeLimit"))
        return;
    m_SlopeLimit = degrees;
    SetDirty();
    // The slope limit reaches the kit through the creation description, hence a rebuild, which
    // Create puts off during a move.
    if (m_Controller != nullptr)
        Create();
}

void CharacterController::SetStepOffset(float offset)
{
    if (!CheckFiniteArgument(offset, "CharacterController.stepOffset"))
        return;
    m_StepOffset = offset;
    SetDirty();
    if (m_Controller != nullptr)
        m_Controller->SetStepOffset(offset);
}

void CharacterController::SetCenter(Vector3f const& centre)
{
    if (!CheckFiniteArgument(centre, "CharacterController.center"))
        return;
    m_Center = centre;
    // The capsule's position includes the scaled centre, so Create places it anew. Without a kit
    // controller the value waits in the field.
    if (m_Controller != nullptr)
        Create();
    SetDirty();
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->SetCollision(detect);
}

// Move avoids this handler by writing silently: the position branch would set the kit position
// again and zero the falling speed after each step.
void CharacterController::TransformChanged(int mask)
{
    if (m_Controller == nullptr)
        return;
    if ((mask & Transform::kScaleChanged) != 0)
        ApplyExtents();
    // A teleport ends a fall; rotations leave the capsule upright.
    if ((mask & Transform::kPositionChanged) != 0)
    {
        m_Controller->SetPosition(GetWorldCenterPosition());
        m_VerticalSpeed = 0.0f;
    }
}

void CharacterController::UpdateControllers()
{
    // 1. The controllers do not hear of their own writes.
    MessageHandler& handler = Krelo::GetMessageHandler();
    // If the writes below reached TransformChanged, the filtered position would be fed back to the
    // kit as the raw one and falls would end. The same id test guards both switches, so off and on
    // stay paired.
    int const id = kTransformChanged.messageID;
    if (id >= 0)
        handler.SetMessageEnabled(ClassID(CharacterController), id, false);
    // 2.-3. Filtered positions to the Transforms, with notification.
    gControllerManager.UpdateControllers();
    for (List::iterator i = gControllers.begin(); i != gControllers.end();)
    {
        // The kit controller is used without a null test because Create lists the node after
        // making it and Cleanup unlinks it. The iterator moves on before the notified write, so
        // this node may leave the list meanwhile.
        CharacterController& controller = *static_cast<ListNode<CharacterController*>&>(*i++).GetData();
        controller.GetTransform().SetPosition(controller.m_Controller->GetFilteredPosition() -
                                              controller.ScaledCenter());
    }
    // 4.
    if (id >= 0)
        handler.SetMessageEnabled(ClassID(CharacterController), id, true);
}

void CharacterController::ReleaseAllControllers()
{
    // Cleanup unlinks the node, so the iterator has to step past it first.
    for (List::iterator i = gControllers.begin(); i != gControllers.end();)
        static_cast<ListNode<CharacterController*>&>(*i++).GetData()->Cleanup();
}

void CharacterController::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = std::max(0.16f * m_Radius, 0.01f);
    m_StepOffset = 0.3f;
    m_Radius = 0.3f;
    m_Height = 2.0f;
    m_SlopeLimit = 90.0f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    // The Component's fields only: no material and no trigger flag.
    Krelo::Component::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 2048);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 2048);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 2048);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    if constexpr (TransferFunction::ReadsData())
    {
        float const values[] = {m_Height, m_Radius, m_SlopeLimit, m_StepOffset, m_SkinWidth, m_MinMoveDistance,
                                m_Center.x, m_Center.y, m_Center.z};
        // The array holds copies of the values as read, so bad ones would still be found after the
        // reset. Leaving the loop at the first keeps it to one error.
        for (float value : values)
            if (!std::isfinite(value))
            {
                ErrorStringObject("CharacterController: a stored size, limit or centre is not finite; the defaults "
                                  "are used",
                                  this);
                m_Height = 2.0f;
                m_Radius = 0.3f;
                m_SlopeLimit = 90.0f;
                m_StepOffset = 0.3f;
                m_SkinWidth = 0.08f;
                m_MinMoveDistance = 0.0f;
                m_Center = Vector3f(0.0f, 0.0f, 0.0f);
                break;
            }
    }
}

IMPLEMENT_CLASS_INIT_ONLY(CharacterController)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

// Kit character controllers: the three passes of a move, the capsule sweeps, hit reports and pushes.

#include "Platform/PhysicsKit/PhysicsController.h"

#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit
{
namespace
{
int const kSlides = 4;
float const kTinyLength = 1e-6f;

// The closest hit of a sweep that the controller does not pass through.
struct SweepResult : btCollisionWorld::ClosestConvexResultCallback
{
    SweepResult(Scene const& scene, btCollisionObject const* self, int group, unsigned groups, btVector3 const& from,
                btVector3 const& to)
        : ClosestConvexResultCallback(from, to), scene(scene), self(self), group(group), groups(groups),
          direction((to - from).normalized())
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        btCollisionObject const* object = static_cast<btCollisionObject const*>(proxy->m_clientObject);
        if (object == self || object->getUserIndex() == kTriggerObject)
            return false;
        Actor const* actor = ActorOfObject(object);
        return actor != nullptr && !actor->ReadActorFlag(kActorDisableCollision);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        int const child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Shape* hitShape = ShapeOfObject(result.m_hitCollisionObject, child);
        if (hitShape == nullptr || hitShape->IsTrigger() || (groups & (1u << hitShape->GetGroup())) == 0 ||
            !scene.GetGroupCollisionFlag(group, hitShape->GetGroup()))
            return 1;
        btVector3 const normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        // Surfaces the capsule moves away from do not stop it.
        if (normal.dot(direction) > -1e-3f)
            return 1;
        shape = hitShape;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    Scene const& scene;
    btCollisionObject const* self;
    int group;
    unsigned groups;
    btVector3 direction;
    Shape* shape = nullptr;
};

Vector3f Project(Vector3f const& v, Vector3f const& normal)
{
    return v - normal * Dot(v, normal);
}
} // namespace

Controller::Controller(ControllerManager& manager, Scene& scene, CapsuleControllerDesc const& desc)
    : userData(desc.userData), m_Manager(&manager), m_Scene(&scene), m_Position(desc.position),
      m_Filtered(desc.position), m_Radius(std::max(desc.radius, kTinyLength)), m_Height(std::max(desc.height, 0.0f)),
      m_SlopeLimit(desc.slopeLimit), m_SkinWidth(std::max(desc.skinWidth, 0.0f)), m_StepOffset(desc.stepOffset),
      m_Callback(desc.callback)
{
    BodyDesc body;
    body.mass = 1.0f;
    body.flags = kBodyKinematic | kBodyDisableGravity | kBodyFrozenRot;
    ActorDesc actor;
    actor.globalPose.position = m_Position;
    actor.body = &body;
    ShapeDesc shape;
    shape.type = kShapeCapsule;
    shape.radius = m_Radius;
    shape.height = m_Height;
    actor.shapes.push_back(shape);
    m_Actor = scene.CreateActor(actor);
    m_Sweep.reset(new btCapsuleShape(m_Radius, m_Height));
}

Controller::~Controller()
{
    if (m_Actor != nullptr)
        m_Scene->ReleaseActor(*m_Actor);
}

void Controller::RebuildShape()
{
    m_Sweep.reset(new btCapsuleShape(m_Radius, m_Height));
    if (!m_Actor->GetShapes().empty())
    {
        m_Actor->GetShapes()[0]->SetRadius(m_Radius);
        m_Actor->GetShapes()[0]->SetHeight(m_Height);
    }
}

void Controller::SetRadius(float radius)
{
    m_Radius = std::max(radius, kTinyLength);
    RebuildShape();
}

void Controller::SetHeight(float height)
{
    m_Height = std::max(height, 0.0f);
    RebuildShape();
}

void Controller::SetPosition(Vector3f const& position)
{
    m_Position = position;
    m_Actor->SetGlobalPosition(position);
}

void Controller::SetCollision(bool enabled)
{
    if (enabled)
        m_Actor->ClearActorFlag(kActorDisableCollision);
    else
        m_Actor->RaiseActorFlag(kActorDisableCollision);
}

void Controller::Report(Shape& shape, Vector3f const& point, Vector3f const& normal, Vector3f const& dir, float length)
{
    // Once per shape and move; other controllers are not reported.
    if (std::find(m_Reported.begin(), m_Reported.end(), &shape) != m_Reported.end())
        return;
    m_Reported.push_back(&shape);
    if (m_Callback == nullptr || m_Manager->IsControllerActor(&shape.GetActor()))
        return;
    ControllerShapeHit const hit{this, &shape, point, normal, dir, length};
    if (m_Callback->OnShapeHit(hit) == kControllerPush && shape.GetActor().IsDynamic() &&
        !shape.GetActor().IsKinematic())
        shape.GetActor().AddForceAtPos(dir * length, point, kVelocityChange);
}

float Controller::SweepAndSlide(Vector3f const& motion, Pass pass, unsigned groups, unsigned& flags,
                                Vector3f const& moveDir, float moveLength)
{
    Vector3f const start = m_Position;
    Vector3f const firstDir = NormalizeSafe(motion);
    Vector3f remaining = motion;
    int const group = m_Actor->GetShapes().empty() ? 0 : m_Actor->GetShapes()[0]->GetGroup();
    for (int slide = 0; slide < kSlides; ++slide)
    {
        float const distance = Magnitude(remaining);
        if (distance < kTinyLength)
            break;
        Vector3f const dir = remaining / distance;
        // The sweep reaches the skin width further, so that a surface within the skin counts as touched.
        btVector3 const from = ToBt(m_Position);
        btVector3 const to = ToBt(m_Position + dir * (distance + m_SkinWidth));
        SweepResult result(*m_Scene, m_Actor->m_Object.get(), group, groups, from, to);
        m_Scene->GetWorld().convexSweepTest(m_Sweep.get(), btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), result);
        if (!result.hasHit() || result.shape == nullptr)
        {
            m_Position = m_Position + remaining;
            break;
        }
        float const travel = std::max(0.0f, result.m_closestHitFraction * (distance + m_SkinWidth) - m_SkinWidth);
        m_Position = m_Position + dir * std::min(travel, distance);
        Vector3f normal = NormalizeSafe(FromBt(result.m_hitNormalWorld));
        Report(*result.shape, FromBt(result.m_hitPointWorld), normal, moveDir, moveLength);
        bool const walkable = normal.y >= m_SlopeLimit;
        Vector3f const left = dir * std::max(distance - travel, 0.0f);
        if (pass == kPassUp)
        {
            flags |= normal.y < 0.0f ? kControllerCollisionUp : kControllerCollisionSides;
            break;
        }
        if (pass == kPassDown)
        {
            // Standing on walkable ground ends the fall; off a steep surface the capsule slides down, and
            // such a surface is not ground.
            flags |= walkable ? kControllerCollisionDown : kControllerCollisionSides;
            if (walkable)
            {
                m_Landing = FromBt(result.m_hitPointWorld);
                break;
            }
            remaining = Project(left, normal);
            continue;
        }
        // Sideways the capsule stays level: what it meets is a wall, and steps are climbed by the up pass.
        flags |= kControllerCollisionSides;
        normal.y = 0.0f;
        normal = NormalizeSafe(normal);
        if (SqrMagnitude(normal) < 0.5f)
            break;
        remaining = Project(left, normal);
    }
    return Dot(m_Position - start, firstDir);
}

unsigned Controller::Passes(Vector3f const& displacement, Vector3f const& side, float step, unsigned groups,
                            Vector3f const& dir, float length)
{
    unsigned flags = 0;
    m_Landing = Vector3f(0.0f, -std::numeric_limits<float>::infinity(), 0.0f);
    // 1. Up: the step offset, and any upward motion.
    float const up = step + std::max(displacement.y, 0.0f);
    float climbed = 0.0f;
    if (up > 0.0f)
        climbed = SweepAndSlide(Vector3f(0.0f, up, 0.0f), kPassUp, groups, flags, dir, length);
    // 2. Sideways, sliding along walls.
    if (SqrMagnitude(side) > kTinyLength * kTinyLength)
        SweepAndSlide(side, kPassSide, groups, flags, dir, length);
    // 3. Down: the step back and any downward motion.
    float const down = std::min(climbed, step) + std::max(-displacement.y, 0.0f);
    if (down > 0.0f)
        SweepAndSlide(Vector3f(0.0f, -down, 0.0f), kPassDown, groups, flags, dir, length);
    return flags;
}

unsigned Controller::Move(Vector3f const& displacement, unsigned activeGroups, float minDistance)
{
    unsigned flags = 0;
    float const length = Magnitude(displacement);
    if (length < std::max(minDistance, 0.0f) || !std::isfinite(length))
        return flags;
    m_Reported.clear();
    Vector3f const dir = displacement / std::max(length, kTinyLength);
    Vector3f const side(displacement.x, 0.0f, displacement.z);
    bool const sideways = SqrMagnitude(side) > kTinyLength * kTinyLength;

    // A step lands on what is at most the step offset above the feet; a higher landing (a rounded bottom
    // rolling onto an edge) undoes the move, which is then made without stepping.
    Vector3f const start = m_Position;
    float const feet = start.y - 0.5f * m_Height - m_Radius;
    float const step = sideways ? std::max(m_StepOffset, 0.0f) : 0.0f;
    flags = Passes(displacement, side, step, activeGroups, dir, length);
    if (step > 0.0f && m_Landing.y > feet + step + 1e-3f)
    {
        m_Position = start;
        flags = Passes(displacement, side, 0.0f, activeGroups, dir, length);
    }
    m_Actor->SetGlobalPosition(m_Position);
    return flags;
}

ControllerManager::~ControllerManager() = default;

Controller* ControllerManager::CreateController(Scene& scene, CapsuleControllerDesc const& desc)
{
    m_Controllers.emplace_back(new Controller(*this, scene, desc));
    return m_Controllers.back().get();
}

void ControllerManager::ReleaseController(Controller& controller)
{
    for (auto it = m_Controllers.begin(); it != m_Controllers.end(); ++it)
        if (it->get() == &controller)
        {
            m_Controllers.erase(it);
            return;
        }
}

void ControllerManager::ReleaseControllersOf(Scene& scene)
{
    m_Controllers.erase(std::remove_if(m_Controllers.begin(), m_Controllers.end(),
                                       [&](std::unique_ptr<Controller> const& c) { return c->m_Scene == &scene; }),
                        m_Controllers.end());
}

void ControllerManager::UpdateControllers()
{
    for (std::unique_ptr<Controller> const& controller : m_Controllers)
        controller->m_Filtered = controller->m_Position;
}

bool ControllerManager::IsControllerActor(Actor const* actor) const
{
    for (std::unique_ptr<Controller> const& controller : m_Controllers)
        if (controller->m_Actor == actor)
            return true;
    return false;
}
} // namespace kit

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

// The closest hit of a sweep that the controller does not pass through, swept against each shape on its
// own so that the hit names its shape (a mesh child of a compound reports only its triangle).
struct SweepResult : btCollisionWorld::ClosestConvexResultCallback, Scene::ShapeVisitor
{
    SweepResult(Scene const& scene, btConvexShape const& cast, Actor const& self, int group, unsigned groups,
                btVector3 const& from, btVector3 const& to)
        : ClosestConvexResultCallback(from, to), scene(scene), cast(cast), self(self), group(group), groups(groups),
          direction((to - from).normalized())
    {
    }
    bool Visit(Shape& candidate) override
    {
        Actor& actor = candidate.GetActor();
        if (&actor == &self || candidate.IsTrigger() || actor.ReadActorFlag(kActorDisableCollision) ||
            (groups & (1u << candidate.GetGroup())) == 0 || !scene.GetGroupCollisionFlag(group, candidate.GetGroup()))
            return true;
        current = &candidate;
        btCollisionWorld::objectQuerySingle(&cast, btTransform(btQuaternion::getIdentity(), m_convexFromWorld),
                                            btTransform(btQuaternion::getIdentity(), m_convexToWorld),
                                            actor.GetCollisionObject(), candidate.GetGeometry(),
                                            candidate.WorldTransform(), *this, 0.0f);
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        btVector3 const normal =
            normalInWorldSpace ? result.m_hitNormalLocal : current->WorldTransform().getBasis() * result.m_hitNormalLocal;
        // Surfaces the capsule moves away from do not stop it.
        if (normal.dot(direction) > -1e-3f || result.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        shape = current;
        m_closestHitFraction = result.m_hitFraction;
        m_hitCollisionObject = result.m_hitCollisionObject;
        m_hitNormalWorld = normal;
        m_hitPointWorld = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
    Scene const& scene;
    btConvexShape const& cast;
    Actor const& self;
    int group;
    unsigned groups;
    btVector3 direction;
    Shape* current = nullptr;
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
    UInt64 const serial = shape.GetSerial();
    // The receiver may have released the shape it was told of, or this controller.
    if (m_Callback->OnShapeHit(hit) == kControllerPush && !m_Released && m_Scene->HasShape(&shape, serial) &&
        shape.GetActor().IsDynamic() && !shape.GetActor().IsKinematic())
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
        SweepResult result(*m_Scene, *m_Sweep, *m_Actor, group, groups, from, to);
        btVector3 lo, hi;
        m_Sweep->getAabb(btTransform::getIdentity(), lo, hi);
        m_Scene->VisitShapesAlong(FromBt(from), FromBt(to), FromBt(hi), result);
        if (result.shape == nullptr)
        {
            m_Position = m_Position + remaining;
            break;
        }
        float const travel = std::max(0.0f, result.m_closestHitFraction * (distance + m_SkinWidth) - m_SkinWidth);
        m_Position = m_Position + dir * std::min(travel, distance);
        Vector3f normal = NormalizeSafe(FromBt(result.m_hitNormalWorld));
        Vector3f const point = FromBt(result.m_hitPointWorld);
        Vector3f stand = point;
        bool const walkable = pass == kPassDown && Walkable(*result.shape, stand, normal);
        Report(*result.shape, point, normal, moveDir, moveLength);
        if (m_Released)
            break;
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
                m_Landing = stand;
                break;
            }
            m_SteepBelow = true;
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

bool Controller::Walkable(Shape const& shape, Vector3f& point, Vector3f const& normal) const
{
    // The face under the point, a millimetre beyond it away from the capsule's axis: at an edge the contact
    // normal leans towards the capsule, the face beyond it is what would be stood on.
    Vector3f surface = normal;
    Vector3f const outward(point.x - m_Position.x, 0.0f, point.z - m_Position.z);
    float const off = Magnitude(outward);
    if (off > 1e-4f)
    {
        RaycastHit probe;
        Vector3f const from = point + outward * (1e-3f / off) + Vector3f(0.0f, 0.02f, 0.0f);
        if (shape.CastRay(from, Vector3f(0.0f, -1.0f, 0.0f), 0.04f, probe))
        {
            surface = probe.worldNormal;
            point.y = probe.worldImpact.y;
        }
    }
    return surface.y >= m_SlopeLimit;
}

unsigned Controller::Passes(Vector3f const& displacement, Vector3f const& side, float step, unsigned groups,
                            Vector3f const& dir, float length)
{
    unsigned flags = 0;
    m_Landing = Vector3f(0.0f, -std::numeric_limits<float>::infinity(), 0.0f);
    m_SteepBelow = false;
    // 1. Up: the step offset, and any upward motion.
    float const up = step + std::max(displacement.y, 0.0f);
    float climbed = 0.0f;
    if (up > 0.0f)
        climbed = SweepAndSlide(Vector3f(0.0f, up, 0.0f), kPassUp, groups, flags, dir, length);
    // 2. Sideways, sliding along walls.
    if (SqrMagnitude(side) > kTinyLength * kTinyLength && !m_Released)
        SweepAndSlide(side, kPassSide, groups, flags, dir, length);
    // 3. Down: the step back and any downward motion.
    float const down = std::min(climbed, step) + std::max(-displacement.y, 0.0f);
    if (down > 0.0f && !m_Released)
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

    // A step lands on walkable ground at most the step offset above the ground the feet stood on (the
    // capsule keeps the skin width above it), and its way down meets nothing steeper than the slope limit;
    // otherwise (a higher step, a rounded bottom rolling onto a high edge, a steep slope) the move is
    // undone and made again without stepping, and what the capsule meets sideways is a wall.
    Vector3f const start = m_Position;
    float const ground = start.y - 0.5f * m_Height - m_Radius - m_SkinWidth;
    float const step = sideways ? std::max(m_StepOffset, 0.0f) : 0.0f;
    ++m_MoveDepth;
    flags = Passes(displacement, side, step, activeGroups, dir, length);
    if (step > 0.0f && (m_SteepBelow || m_Landing.y > ground + step + 1e-3f) && !m_Released)
    {
        m_Position = start;
        flags = Passes(displacement, side, 0.0f, activeGroups, dir, length);
    }
    if (--m_MoveDepth == 0 && m_Released)
    {
        m_Manager->Erase(*this); // this controller is gone
        return flags;
    }
    if (!m_Released)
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
    if (controller.m_MoveDepth > 0)
    {
        controller.m_Released = true;
        controller.m_Callback = nullptr;
        controller.userData = nullptr;
        return;
    }
    Erase(controller);
}

void ControllerManager::Erase(Controller& controller)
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

// Kit shapes: geometry, pose within the actor, queries on the shape alone.

#include "Platform/PhysicsKit/PhysicsShape.h"

#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsMesh.h"
#include "Platform/PhysicsKit/PhysicsScene.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kit
{
namespace
{
std::atomic<UInt64> gNextShapeSerial{0};

float const kSmallest = 1e-6f;
// Bullet's collision margin, kept below a fifth of the box's smallest half extent.
float const kBoxMargin = 0.04f;
// Margin of convex mesh shapes, outside the hull.
float const kHullMargin = 0.01f;

// A shape's own view of a shared triangle mesh. It carries no mass: inertia reads zero.
class MeshGeometry : public btScaledBvhTriangleMeshShape
{
public:
    explicit MeshGeometry(btBvhTriangleMeshShape* mesh) : btScaledBvhTriangleMeshShape(mesh, btVector3(1, 1, 1)) {}
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
};

// Records whether a contact test found any point at or below the touch distance.
struct AnyContact : btCollisionWorld::ContactResultCallback
{
    bool found = false;
    btScalar addSingleResult(btManifoldPoint& point, btCollisionObjectWrapper const*, int, int,
                             btCollisionObjectWrapper const*, int, int) override
    {
        if (point.getDistance() <= 1e-5f)
            found = true;
        return 0;
    }
};
} // namespace

char const* Shape::CheckDesc(bool simulatedBody, ShapeDesc const& desc)
{
    if (desc.type == kShapeConvex && desc.convexMesh == nullptr)
        return "a convex shape needs a convex mesh";
    if (desc.type == kShapeMesh && desc.triangleMesh == nullptr)
        return "a triangle mesh shape needs a triangle mesh";
    if (desc.type == kShapeMesh && simulatedBody)
        return "a triangle mesh shape goes only on a static or kinematic actor";
    return nullptr;
}

Shape::Shape(Actor& actor, ShapeDesc const& desc)
    : userData(desc.userData), m_Actor(&actor), m_Serial(gNextShapeSerial++), m_Type(desc.type), m_Dimensions(desc.dimensions),
      m_Radius(desc.radius), m_Height(desc.height), m_LocalPose(desc.localPose), m_Flags(desc.flags),
      m_Material(desc.materialIndex), m_Group(desc.group & 31), m_ConvexMesh(desc.convexMesh),
      m_TriangleMesh(desc.triangleMesh), m_MeshFlags(desc.meshFlags)
{
    if (m_Type == kShapeWheel)
    {
        m_Flags &= ~static_cast<unsigned>(kTriggerEnable);
        m_Wheel.reset(new Wheel(*this, desc));
        actor.GetScene().AddWheel(*m_Wheel);
    }
    BuildGeometry();
}

Shape::~Shape() = default;

void Shape::BuildGeometry()
{
    switch (m_Type)
    {
    case kShapeSphere:
    case kShapeWheel: // bounds and the shape's own ray test only
        m_Geometry.reset(new btSphereShape(std::max(m_Radius, kSmallest)));
        break;
    case kShapeCapsule:
        m_Geometry.reset(new btCapsuleShape(std::max(m_Radius, kSmallest), std::max(m_Height, 0.0f)));
        break;
    case kShapeConvex:
    {
        btConvexHullShape* hull = new btConvexHullShape();
        for (Vector3f const& point : m_ConvexMesh->GetPoints())
            hull->addPoint(ToBt(point), false);
        hull->recalcLocalAabb();
        hull->setMargin(kHullMargin);
        m_Geometry.reset(hull);
        break;
    }
    case kShapeMesh:
        m_Geometry.reset(new MeshGeometry(&m_TriangleMesh->GetBvh()));
        break;
    case kShapeBox:
    default:
    {
        btVector3 half(std::max(std::fabs(m_Dimensions.x), kSmallest), std::max(std::fabs(m_Dimensions.y), kSmallest),
                       std::max(std::fabs(m_Dimensions.z), kSmallest));
        btBoxShape* box = new btBoxShape(half);
        // The margin rounds the corners; setMargin keeps the outer size.
        box->setMargin(std::max(std::min(kBoxMargin, 0.2f * half[half.minAxis()]), kSmallest * 0.1f));
        m_Geometry.reset(box);
        break;
    }
    }
    m_Geometry->setUserPointer(this);
}

void Shape::SetFlag(unsigned flag, bool on)
{
    bool const wasTrigger = IsTrigger();
    m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag);
    if (m_Type == kShapeWheel)
        m_Flags &= ~static_cast<unsigned>(kTriggerEnable);
    if (wasTrigger != IsTrigger())
        m_Actor->ShapesChanged();
}

void Shape::SetGroup(int group)
{
    m_Group = group & 31;
    m_Actor->RefreshPairs();
}

void Shape::SetLocalPose(Pose const& pose)
{
    m_LocalPose = pose;
    m_Actor->UpdateChildTransforms();
    m_Actor->SyncTriggerObjects();
    m_Actor->ShapesChanged();
}

btTransform Shape::WorldTransform() const
{
    return m_Actor->ActorTransform() * ToBt(m_LocalPose);
}

Pose Shape::GetGlobalPose() const
{
    return FromBt(WorldTransform());
}

void Shape::SetGlobalPose(Pose const& pose)
{
    SetLocalPose(FromBt(m_Actor->ActorTransform().inverse() * ToBt(pose)));
}

void Shape::GetWorldBounds(Vector3f& min, Vector3f& max) const
{
    btVector3 lo, hi;
    m_Geometry->getAabb(WorldTransform(), lo, hi);
    min = FromBt(lo);
    max = FromBt(hi);
}

bool Shape::Raycast(Ray const& ray, float maxDistance, RaycastHit& hit) const
{
    float const length = std::min(maxDistance, 1e7f);
    btVector3 const from = ToBt(ray.origin);
    btVector3 const to = from + ToBt(ray.direction) * length;
    btTransform const fromTransform(btQuaternion::getIdentity(), from);
    btTransform const toTransform(btQuaternion::getIdentity(), to);
    btCollisionObject probe;
    probe.setCollisionShape(m_Geometry.get());
    probe.setWorldTransform(WorldTransform());
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, &probe, m_Geometry.get(), probe.getWorldTransform(),
                                    result);
    if (!result.hasHit())
        return false;
    hit = RaycastHit();
    hit.shape = const_cast<Shape*>(this);
    hit.worldImpact = FromBt(result.m_hitPointWorld);
    hit.worldNormal = FromBt(result.m_hitNormalWorld.normalized());
    hit.distance = result.m_closestHitFraction * length;
    return true;
}

bool Shape::OverlapsConvex(btConvexShape const& other, btTransform const& otherTransform) const
{
    if (!m_Geometry->isConvex())
    {
        // Triangles: the scene's dispatcher finds the contact.
        btCollisionObject self, probe;
        self.setCollisionShape(m_Geometry.get());
        self.setWorldTransform(WorldTransform());
        probe.setCollisionShape(const_cast<btConvexShape*>(&other));
        probe.setWorldTransform(otherTransform);
        AnyContact result;
        m_Actor->GetScene().GetWorld().contactPairTest(&self, &probe, result);
        return result.found;
    }
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(static_cast<btConvexShape const*>(m_Geometry.get()), &other, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = WorldTransform();
    input.m_transformB = otherTransform;
    btPointCollector output;
    detector.getClosestPoints(input, output, nullptr);
    return output.m_hasResult && output.m_distance <= 1e-5f;
}

bool Shape::CheckOverlapSphere(Vector3f const& centre, float radius) const
{
    btSphereShape sphere(std::max(radius, kSmallest));
    return OverlapsConvex(sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)));
}

bool Shape::CheckOverlapCapsule(Vector3f const& a, Vector3f const& b, float radius) const
{
    btVector3 const axis = ToBt(b) - ToBt(a);
    float const length = axis.length();
    btCapsuleShape capsule(std::max(radius, kSmallest), length);
    // The capsule's own axis is y: turn it onto a..b.
    btQuaternion rotation = btQuaternion::getIdentity();
    if (length > kSmallest)
    {
        btVector3 const dir = axis / length;
        btVector3 const up(0, 1, 0);
        btVector3 const c = up.cross(dir);
        float const d = up.dot(dir);
        if (c.length2() > 1e-12f)
            rotation = btQuaternion(c.normalized(), std::acos(std::max(-1.0f, std::min(1.0f, d))));
        else if (d < 0)
            rotation = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    return OverlapsConvex(capsule, btTransform(rotation, (ToBt(a) + ToBt(b)) * 0.5f));
}

void Shape::SetDimensions(Vector3f const& halfExtents)
{
    m_Dimensions = halfExtents;
    BuildGeometry();
    m_Actor->ShapesChanged();
}

void Shape::SetRadius(float radius)
{
    m_Radius = radius;
    BuildGeometry();
    m_Actor->ShapesChanged();
}

void Shape::SetHeight(float height)
{
    m_Height = height;
    BuildGeometry();
    m_Actor->ShapesChanged();
}

float Shape::GetVolume() const
{
    float const pi = 3.14159265f;
    switch (m_Type)
    {
    case kShapeSphere:
        return 4.0f / 3.0f * pi * m_Radius * m_Radius * m_Radius;
    case kShapeCapsule:
        return pi * m_Radius * m_Radius * m_Height + 4.0f / 3.0f * pi * m_Radius * m_Radius * m_Radius;
    case kShapeConvex:
        return m_ConvexMesh->GetVolume();
    case kShapeMesh:
    case kShapeWheel:
        return 0.0f;
    case kShapeBox:
    default:
        return 8.0f * std::fabs(m_Dimensions.x * m_Dimensions.y * m_Dimensions.z);
    }
}
} // namespace kit

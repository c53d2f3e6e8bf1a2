// Kit shapes: geometry, pose within the actor, queries on the shape alone.

#include "Platform/PhysicsKit/PhysicsShape.h"

#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsMesh.h"
#include "Platform/PhysicsKit/PhysicsScene.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace kit
{
namespace
{
// Each constructed shape takes the next value. The counter is atomic, so shapes made on different
// threads still get distinct serials, and a new shape at a reused address can be told from the old
// one.
std::atomic<UInt64> gNextShapeSerial{0};

// Floor for radii and half extents, so that a zero size still yields a usable Bullet shape; also
// the shortest capsule axis whose direction is worth computing.
float const kSmallest = 1e-6f;
// Bullet's collision margin, kept below a fifth of the box's smallest half extent.
float const kBoxMargin = 0.04f;
// Margin of convex mesh shapes, outside the hull.
float const kHullMargin = 0.01f;

// A shape's own view of a shared triangle mesh. It carries no mass: inertia reads zero.
class MeshGeometry : public btScaledBvhTriangleMeshShape
{
public:
    // The wrapper refers to the shared mesh instead of copying it, so the mesh has to outlive it.
    // Having its own wrapper lets a shape set a user pointer without overwriting another's.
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
        // Distance is negative in penetration; the small slack makes shapes that just touch count
        // as overlapping.
        if (point.getDistance() <= 1e-5f)
            found = true;
        return 0;
    }
};

// Entry of the ray o + t d (d of unit length) into the sphere about c; false when the ray starts inside,
// passes by or leads away.
bool EnterSphere(btVector3 const& o, btVector3 const& d, btVector3 const& c, float r, float& t)
{
    // Solves t² + 2bt + outside = 0, where b is negative when the ray heads towards the centre.
    // From (-5, 0, 0) along +x at a unit sphere about the origin: b = -5, outside = 24, disc = 1,
    // q = 6, t = 4.
    btVector3 const m = o - c;
    float const b = m.dot(d);
    float const outside = m.length2() - r * r;
    // A start exactly on the surface has outside = 0 and passes this test whatever its direction;
    // it ends as a hit at t = 0.
    if (outside < 0.0f || (outside > 0.0f && b >= 0.0f))
        return false;
    float const disc = b * b - outside;
    if (disc < 0.0f)
        return false;
    // The near root without the cancellation of -b - sqrt(disc).
    float const q = -b + std::sqrt(disc);
    // q is zero for a start on the surface with b >= 0, where the division would be 0 / 0.
    t = q > 0.0f ? outside / q : 0.0f;
    return true;
}

// Entry into the box of half extents h about the origin, by slabs; n is the face's outward normal.
bool EnterBox(btVector3 const& o, btVector3 const& d, btVector3 const& h, float& t, btVector3& n)
{
    // Keeps the latest entry and the earliest exit over the three slabs. With half extents 1, from
    // (-3, 0.5, 0) along +x: x gives 2 and 4, y and z are parallel and within range, so t = 2 and
    // the normal is (-1, 0, 0).
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int axis = -1;
    float side = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to the slab would divide by zero. It either misses the box altogether or
        // puts no limit on the interval.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < -h[i] || o[i] > h[i])
                return false;
            continue;
        }
        // Moving along +axis the ray enters by the negative face. Moving the other way near and
        // far come out reversed, and the swap marks the positive face instead.
        float near = (-h[i] - o[i]) / d[i];
        float far = (h[i] - o[i]) / d[i];
        float face = -1.0f;
        if (near > far)
        {
            std::swap(near, far);
            face = 1.0f;
        }
        // The comparison is strict, so a ray that enters exactly through an edge or corner gets
        // the normal of the lower axis.
        if (near > enter)
        {
            enter = near;
            axis = i;
            side = face;
        }
        exit = std::min(exit, far);
    }
    // No axis means a direction of zero length; enter > exit means one slab is left before another
    // is reached; a negative entry means the start is inside or the box lies behind. t and n are
    // not written in these cases.
    if (axis < 0 || enter > exit || enter < 0.0f)
        return false;
    t = enter;
    n.setValue(0, 0, 0);
    n[axis] = side;
    return true;
}

// Entry into the capsule about the y axis (cap centres at y = +-halfHeight): the first entry into its
// cylinder or either cap sphere, the ray starting outside all three.
bool EnterCapsule(btVector3 const& o, btVector3 const& d, float r, float halfHeight, float& t, btVector3& n)
{
    // The point of the capsule's segment nearest to the start: closer to it than the radius means
    // the start is inside.
    btVector3 const axisPoint(0, std::max(-halfHeight, std::min(halfHeight, float(o.y()))), 0);
    if ((o - axisPoint).length2() < r * r)
        return false;
    bool found = false;
    // The cylinder's quadratic drops y, so its leading factor a is not 1. When a is near zero the
    // ray runs along the axis and can enter through the caps alone.
    float const a = d.x() * d.x() + d.z() * d.z();
    float const b = o.x() * d.x() + o.z() * d.z();
    float const outside = o.x() * o.x() + o.z() * o.z() - r * r;
    if (a > 1e-12f && outside >= 0.0f && b < 0.0f)
    {
        float const disc = b * b - a * outside;
        if (disc >= 0.0f)
        {
            // The near root, written as in EnterSphere; b < 0 keeps the divisor positive. With r =
            // 1 and halfHeight = 2, from (-5, 0, 0) along +x, it is 24 / (5 + 1) = 4.
            float const side = outside / (-b + std::sqrt(disc));
            btVector3 const p = o + d * side;
            // Beyond the straight part the infinite cylinder is not the capsule's surface, so the
            // caps decide.
            if (std::fabs(p.y()) <= halfHeight)
            {
                t = side;
                n.setValue(p.x(), 0, p.z());
                found = true;
            }
        }
    }
    // The half of a cap sphere hidden in the cylinder needs no special case: a ray reaches it
    // after entering the capsule elsewhere, so the smallest entry is the right one. The normal is
    // left with the radius as its length; CastRay normalizes it.
    for (float cap : {halfHeight, -halfHeight})
    {
        float entry = 0.0f;
        btVector3 const c(0, cap, 0);
        if (EnterSphere(o, d, c, r, entry) && (!found || entry < t))
        {
            t = entry;
            n = o + d * entry - c;
            found = true;
        }
    }
    return found;
}

// (u, v) of the point p = (1 - u - v) a + u b + v c in the triangle's plane.
void Barycentric(btVector3 const corners[3], btVector3 const& p, float& u, float& v)
{
    // Solves the two dot-product equations for u and v by Cramer's rule. For a = (0, 0, 0), b =
    // (2, 0, 0), c = (0, 2, 0) and p = (0.5, 1, 0): u = 4 * 1 / 16 = 0.25 and v = 4 * 2 / 16 =
    // 0.5.
    btVector3 const e0 = corners[1] - corners[0];
    btVector3 const e1 = corners[2] - corners[0];
    btVector3 const e2 = p - corners[0];
    float const d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1);
    float const d20 = e2.dot(e0), d21 = e2.dot(e1);
    float const denominator = d00 * d11 - d01 * d01;
    // Written as a negation so that a NaN is caught along with a triangle of no area; both give
    // the first corner.
    if (!(std::fabs(denominator) > 0.0f))
    {
        u = v = 0.0f;
        return;
    }
    u = (d11 * d20 - d01 * d21) / denominator;
    v = (d00 * d21 - d01 * d20) / denominator;
}

// The closest triangle of a mesh on a ray, with its corners.
struct FaceRay : btTriangleRaycastCallback
{
    // With flags of 0 Bullet culls no back faces, and it turns the normal towards the start of the
    // ray.
    FaceRay(btVector3 const& from, btVector3 const& to) : btTriangleRaycastCallback(from, to, 0) {}
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
    {
        // reportHit gets no corners, so the triangle is noted before the base class tests it and
        // possibly calls reportHit.
        m_Triangle = triangle;
        btTriangleRaycastCallback::processTriangle(triangle, partId, triangleIndex);
    }
    btScalar reportHit(btVector3 const& hitNormal, btScalar fraction, int, int triangleIndex) override
    {
        found = true;
        normal = hitNormal;
        face = unsigned(triangleIndex);
        // The corners are copied because the pointer is good only during the callback.
        for (int i = 0; i < 3; ++i)
            corners[i] = m_Triangle[i];
        // The returned fraction becomes the new limit, so later triangles report only when closer
        // and the last report is the closest hit.
        return fraction;
    }
    btVector3* m_Triangle = nullptr;
    bool found = false;
    btVector3 normal{0, 0, 0};
    unsigned face = 0;
    btVector3 corners[3];
};
} // namespace

// Returns the reason for a refusal, or null for a usable descriptor. BuildGeometry reads the
// meshes without a check of its own, so this has to pass before a shape is constructed.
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

// The group is masked to 0..31 to fit the 32 groups of the scene's tables and masks; 33 becomes 1.
Shape::Shape(Actor& actor, ShapeDesc const& desc)
    : userData(desc.userData), m_Actor(&actor), m_Serial(gNextShapeSerial++), m_Type(desc.type), m_Dimensions(desc.dimensions),
      m_Radius(desc.radius), m_Height(desc.height), m_LocalPose(desc.localPose), m_Flags(desc.flags),
      m_Material(desc.materialIndex), m_Group(desc.group & 31), m_ConvexMesh(desc.convexMesh),
      m_TriangleMesh(desc.triangleMesh), m_MeshFlags(desc.meshFlags)
{
    // A wheel cannot be a trigger. Its Wheel gets this shape before BuildGeometry has run, so the
    // geometry is not there yet for its constructor, and the scene keeps a plain pointer to it.
    if (m_Type == kShapeWheel)
    {
        m_Flags &= ~static_cast<unsigned>(kTriggerEnable);
        m_Wheel.reset(new Wheel(*this, desc));
        actor.GetScene().AddWheel(*m_Wheel);
    }
    BuildGeometry();
}

Shape::~Shape() = default;

// Replaces the Bullet geometry from the stored sizes. After construction a caller must follow it
// with ShapesChanged, as the size setters do, because the actor may still refer to the old
// geometry.
void Shape::BuildGeometry()
{
    switch (m_Type)
    {
    case kShapeSphere:
    case kShapeWheel: // bounds and the shape's own ray test only
        m_Geometry.reset(new btSphereShape(std::max(m_Radius, kSmallest)));
        break;
    case kShapeCapsule:
        // The height is the distance between the cap centres: radius 0.5 and height 1 make a
        // capsule 2 tall.
        m_Geometry.reset(new btCapsuleShape(std::max(m_Radius, kSmallest), std::max(m_Height, 0.0f)));
        break;
    case kShapeConvex:
    {
        btConvexHullShape* hull = new btConvexHullShape();
        // Passing false puts off the bounds, which are then computed once after the loop instead
        // of for every point.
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
        // A negative half extent counts as its absolute value, here and in GetVolume.
        btVector3 half(std::max(std::fabs(m_Dimensions.x), kSmallest), std::max(std::fabs(m_Dimensions.y), kSmallest),
                       std::max(std::fabs(m_Dimensions.z), kSmallest));
        // Half extents (1, 0.1, 2) get a margin of 0.2 * 0.1 = 0.02; a box with all three at 1
        // gets the full 0.04.
        btBoxShape* box = new btBoxShape(half);
        // The margin rounds the corners; setMargin keeps the outer size.
        box->setMargin(std::max(std::min(kBoxMargin, 0.2f * half[half.minAxis()]), kSmallest * 0.1f));
        m_Geometry.reset(box);
        break;
    }
    }
    // Leads from the Bullet shape back to this one, so it has to be set again on every rebuild.
    m_Geometry->setUserPointer(this);
}

// The actor is told only when the shape turns from solid to trigger or back. On a wheel the
// trigger bit is cleared again, so that change cannot happen.
void Shape::SetFlag(unsigned flag, bool on)
{
    bool const wasTrigger = IsTrigger();
    m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag);
    if (m_Type == kShapeWheel)
        m_Flags &= ~static_cast<unsigned>(kTriggerEnable);
    if (wasTrigger != IsTrigger())
        m_Actor->ShapesChanged();
}

// The group takes part in filtering, so pairs judged by the old one have to be refreshed.
void Shape::SetGroup(int group)
{
    m_Group = group & 31;
    m_Actor->RefreshPairs();
}

// The pose is stored before the actor is told, so whatever the actor reads back from the shape is
// already current.
void Shape::SetLocalPose(Pose const& pose)
{
    m_LocalPose = pose;
    m_Actor->UpdateChildTransforms();
    m_Actor->SyncTriggerObjects();
    m_Actor->ShapesChanged();
}

// The local pose applies first, then the actor's. An actor at (10, 0, 0) turned 90 degrees about y
// puts a local offset of (1, 0, 0) at (10, 0, -1).
btTransform Shape::WorldTransform() const
{
    return m_Actor->ActorTransform() * ToBt(m_LocalPose);
}

Pose Shape::GetGlobalPose() const
{
    return FromBt(WorldTransform());
}

// Solves world = actor * local for the local pose, so the shape moves within its actor and the
// actor stays where it is.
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

// The cap keeps a distance of the largest float from ruining the end point that CastRay computes
// as origin plus direction times length.
bool Shape::Raycast(Ray const& ray, float maxDistance, RaycastHit& hit) const
{
    return CastRay(ray.origin, ray.direction, std::min(maxDistance, 1e7f), hit);
}

// The direction must be of unit length, since t is used directly as a distance. On a miss hit
// keeps its old contents; a negative or NaN length is a miss.
bool Shape::CastRay(Vector3f const& from, Vector3f const& direction, float length, RaycastHit& hit) const
{
    if (!(length >= 0.0f))
        return false;
    // 1. The ray in the shape's own frame, where the geometry is centred and unturned.
    btTransform const pose = WorldTransform();
    btTransform const inverse = pose.inverse();
    // The origin takes the whole inverse, the direction only its rotation. Neither changes
    // lengths, so t holds in both frames.
    btVector3 const o = inverse * ToBt(from);
    btVector3 const d = inverse.getBasis() * ToBt(direction);
    // 2. The entry by the shape's kind.
    float t = 0.0f;
    btVector3 normal(0, 0, 0);
    unsigned face = 0;
    float u = 0.0f, v = 0.0f;
    switch (m_Type)
    {
    case kShapeSphere:
    case kShapeWheel:
    {
        // Sizes are read from the geometry and not from the members, so the ray meets the size
        // after the kSmallest floor.
        float const r = static_cast<btSphereShape const*>(m_Geometry.get())->getRadius();
        if (!EnterSphere(o, d, btVector3(0, 0, 0), r, t))
            return false;
        normal = o + d * t;
        break;
    }
    case kShapeCapsule:
    {
        btCapsuleShape const* capsule = static_cast<btCapsuleShape const*>(m_Geometry.get());
        if (!EnterCapsule(o, d, capsule->getRadius(), capsule->getHalfHeight(), t, normal))
            return false;
        break;
    }
    case kShapeBox:
        if (!EnterBox(o, d, static_cast<btBoxShape const*>(m_Geometry.get())->getHalfExtentsWithMargin(), t, normal))
            return false;
        break;
    case kShapeMesh:
    {
        FaceRay ray(o, o + d * length);
        m_TriangleMesh->GetBvh().performRaycast(&ray, ray.m_from, ray.m_to);
        if (!ray.found)
            return false;
        // Bullet answers with a fraction of the segment: 0.25 on a length of 40 is a distance of
        // 10.
        t = ray.m_hitFraction * length;
        normal = ray.normal;
        face = ray.face;
        Barycentric(ray.corners, o + d * t, u, v);
        // Swapping exchanges the weights of the second and third corners, as if the triangle were
        // listed in the opposite winding.
        if ((m_TriangleMesh->GetFlags() & kMeshFlipNormals) != 0)
            std::swap(u, v);
        break;
    }
    case kShapeConvex:
    default:
    {
        // The hull is a point set: the GJK cast, which stays within a fraction of a millimetre.
        btTransform const identity = btTransform::getIdentity();
        btVector3 const to = o + d * length;
        // The probe is a temporary at the identity because the ray is already in the shape's
        // frame; the world normal in the result is therefore still a local one.
        btCollisionObject probe;
        probe.setCollisionShape(m_Geometry.get());
        btCollisionWorld::ClosestRayResultCallback result(o, to);
        result.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), o), btTransform(btQuaternion::getIdentity(), to),
                                        &probe, m_Geometry.get(), identity, result);
        if (!result.hasHit())
            return false;
        t = result.m_closestHitFraction * length;
        normal = result.m_hitNormalWorld;
        break;
    }
    }
    // The sphere, capsule and box tests ignore the length, so it is enforced here; the negation
    // also drops a NaN.
    if (!(t <= length))
        return false;
    // 3. Back to the world.
    hit = RaycastHit();
    hit.shape = const_cast<Shape*>(this);
    hit.distance = t;
    hit.worldImpact = FromBt(pose * (o + d * t));
    // Normals turn but do not shift. Those of spheres and capsules arrive with the radius as
    // length, and a zero normal is passed on because it cannot be normalized.
    btVector3 const worldNormal = pose.getBasis() * normal;
    hit.worldNormal = FromBt(worldNormal.length2() > 0 ? worldNormal.normalized() : worldNormal);
    hit.faceID = face;
    hit.u = u;
    hit.v = v;
    return true;
}

// Tests geometry alone, without groups or flags. Triangle meshes go through the world's contact
// test with two temporary objects, convex shapes straight to GJK, with EPA giving the depth when
// they penetrate.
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
    // Separated shapes yield a result as well, so the distance has to be compared too.
    return output.m_hasResult && output.m_distance <= 1e-5f;
}

bool Shape::CheckOverlapSphere(Vector3f const& centre, float radius) const
{
    btSphereShape sphere(std::max(radius, kSmallest));
    return OverlapsConvex(sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)));
}

// Places a y-aligned capsule at the midpoint. From (0, 0, 0) to (2, 0, 0) the length is 2, the
// centre (1, 0, 0), and the turn 90 degrees about -z, which takes y onto x. Equal end points leave
// a sphere with no turn.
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
        // The cross product vanishes when the axis lies along y: the same direction needs no turn,
        // the opposite one a half turn about x. The clamp keeps rounding from pushing acos out of
        // its domain.
        if (c.length2() > 1e-12f)
            rotation = btQuaternion(c.normalized(), std::acos(std::max(-1.0f, std::min(1.0f, d))));
        else if (d < 0)
            rotation = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    return OverlapsConvex(capsule, btTransform(rotation, (ToBt(a) + ToBt(b)) * 0.5f));
}

// The value is stored as given and floored only in the geometry. The rebuild comes before
// ShapesChanged so that the actor finds the new geometry.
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

// Works from the stored sizes, without the geometry's floor or margin. Meshes and wheels count as
// zero; a box with half extents (1, 2, 3) gives 8 * 6 = 48.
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

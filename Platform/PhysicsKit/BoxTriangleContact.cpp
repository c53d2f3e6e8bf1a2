// The contact of a box with one triangle of a mesh (see the header): the separating axis, then the
// clipped feature's points.

#include "Platform/PhysicsKit/BoxTriangleContact.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace kit
{
namespace
{
// An edge pair's axis wins over the best face axis only where it separates more by this much (metres):
// a box resting on a face keeps its face's points.
btScalar const kEdgeAxisTolerance = 1e-3f;
// The triangle's face wins over a box face that separates no more than this much better.
btScalar const kFaceAxisTolerance = 1e-4f;
// Crossings shorter than this (squared) are edges too close to parallel to give an axis.
btScalar const kParallelEdges = 1e-6f;

enum AxisKind
{
    kTriangleFace,
    kBoxFace,
    kEdgePair
};

// The best axis so far: its separation, the normal from the triangle toward the box (box space) and
// which features it belongs to.
struct Axis
{
    btScalar separation;
    btVector3 normal;
    AxisKind kind;
    int boxAxis;
    int triangleEdge;
};

// The separation of box and triangle along a unit axis, with the normal from the triangle's side toward
// the box's centre.
btScalar SeparationAlong(btVector3 const& axis, btVector3 const& half, btVector3 const tri[3], btVector3& normal)
{
    btScalar const radius = std::fabs(axis.x()) * half.x() + std::fabs(axis.y()) * half.y() + std::fabs(axis.z()) * half.z();
    btScalar const p0 = axis.dot(tri[0]), p1 = axis.dot(tri[1]), p2 = axis.dot(tri[2]);
    btScalar const low = std::min(p0, std::min(p1, p2)), high = std::max(p0, std::max(p1, p2));
    btScalar const above = low - radius, below = -high - radius;
    normal = above >= below ? -axis : axis;
    return std::max(above, below);
}

// Sutherland-Hodgman: the part of a convex polygon on the side of a plane where dot(normal, p) <= offset.
int ClipPolygon(btVector3 const* in, int count, btVector3 const& normal, btScalar offset, btVector3* out)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        btVector3 const& a = in[i];
        btVector3 const& b = in[(i + 1) % count];
        btScalar const da = normal.dot(a) - offset, db = normal.dot(b) - offset;
        if (da <= 0.0f)
            out[written++] = a;
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
            out[written++] = a + (b - a) * (da / (da - db));
    }
    return written;
}

// The closest points of segments [p0, p1] and [q0, q1].
void ClosestOnSegments(btVector3 const& p0, btVector3 const& p1, btVector3 const& q0, btVector3 const& q1, btVector3& onP,
                       btVector3& onQ)
{
    btVector3 const d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    btScalar const a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r), c = d1.dot(r), b = d1.dot(d2);
    btScalar const denominator = a * e - b * b;
    btScalar s = denominator > 0.0f ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0.0f;
    btScalar t = e > 0.0f ? (b * s + f) / e : 0.0f;
    if (t < 0.0f || t > 1.0f)
    {
        t = btClamped(t, btScalar(0), btScalar(1));
        s = a > 0.0f ? btClamped((b * t - c) / a, btScalar(0), btScalar(1)) : 0.0f;
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

// 1. The axis of least overlap, or false where an axis separates them by more than threshold.
bool FindAxis(btVector3 const& half, btVector3 const tri[3], btScalar threshold, Axis& best)
{
    btVector3 const edges[3] = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
    btVector3 face = edges[0].cross(edges[1]);
    if (face.length2() < kParallelEdges * kParallelEdges)
        return false;
    face.normalize();
    btVector3 normal;
    best = {SeparationAlong(face, half, tri, normal), normal, kTriangleFace, -1, -1};
    if (best.separation > threshold)
        return false;
    for (int k = 0; k < 3; ++k)
    {
        btVector3 axis(0, 0, 0);
        axis[k] = 1.0f;
        btScalar const separation = SeparationAlong(axis, half, tri, normal);
        if (separation > threshold)
            return false;
        if (separation > best.separation + kFaceAxisTolerance)
            best = {separation, normal, kBoxFace, k, -1};
    }
    btScalar const faceSeparation = best.separation;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
        {
            btVector3 axis(0, 0, 0);
            axis[k] = 1.0f;
            axis = axis.cross(edges[j]);
            if (axis.length2() < kParallelEdges * edges[j].length2())
                continue;
            axis.normalize();
            btScalar const separation = SeparationAlong(axis, half, tri, normal);
            if (separation > threshold)
                return false;
            if (separation > faceSeparation + kEdgeAxisTolerance && separation > best.separation)
                best = {separation, normal, kEdgePair, k, j};
        }
    return true;
}

// 2a. The triangle's face: the box face turned most toward the triangle, clipped by the triangle's sides.
int TriangleFaceContacts(btVector3 const& half, btVector3 const tri[3], Axis const& axis, btScalar threshold,
                         btVector3* points, btScalar* distances)
{
    btVector3 const& n = axis.normal;
    int const k = n.absolute().maxAxis();
    int const u = (k + 1) % 3, v = (k + 2) % 3;
    btVector3 quad[4];
    btScalar const signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i][k] = n[k] > 0.0f ? -half[k] : half[k];
        quad[i][u] = signs[i][0] * half[u];
        quad[i][v] = signs[i][1] * half[v];
    }
    btVector3 buffers[2][8];
    btVector3 const* polygon = quad;
    int count = 4;
    btVector3 const inside = (tri[0] + tri[1] + tri[2]) / 3.0f;
    for (int e = 0; e < 3 && count > 0; ++e)
    {
        btVector3 const& a = tri[e];
        btVector3 side = (tri[(e + 1) % 3] - a).cross(n);
        if (side.dot(inside - a) > 0.0f)
            side = -side;
        count = ClipPolygon(polygon, count, side, side.dot(a), buffers[e % 2]);
        polygon = buffers[e % 2];
    }
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        btScalar const distance = n.dot(polygon[i] - tri[0]);
        if (distance < threshold)
        {
            points[found] = polygon[i] - n * distance;
            distances[found++] = distance;
        }
    }
    return found;
}

// 2b. A box face: the triangle clipped by the face's four sides.
int BoxFaceContacts(btVector3 const& half, btVector3 const tri[3], Axis const& axis, btScalar threshold,
                    btVector3* points, btScalar* distances)
{
    int const k = axis.boxAxis;
    btVector3 buffers[2][8];
    btVector3 const* polygon = tri;
    int count = 3, written = 0;
    for (int j = 0; j < 3; ++j)
    {
        if (j == k)
            continue;
        for (btScalar sign : {1.0f, -1.0f})
        {
            btVector3 side(0, 0, 0);
            side[j] = sign;
            count = ClipPolygon(polygon, count, side, half[j], buffers[written % 2]);
            polygon = buffers[written++ % 2];
        }
    }
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        btScalar const distance = -axis.normal.dot(polygon[i]) - half[k];
        if (distance < threshold)
        {
            points[found] = polygon[i];
            distances[found++] = distance;
        }
    }
    return found;
}

// 2c. An edge of each: the closest points of the box's edge nearest the triangle and the triangle's edge.
int EdgeContact(btVector3 const& half, btVector3 const tri[3], Axis const& axis, btScalar threshold, btVector3* points,
                btScalar* distances)
{
    btVector3 corner;
    for (int a = 0; a < 3; ++a)
        corner[a] = axis.normal[a] > 0.0f ? -half[a] : half[a];
    btVector3 from = corner, to = corner;
    from[axis.boxAxis] = -half[axis.boxAxis];
    to[axis.boxAxis] = half[axis.boxAxis];
    btVector3 onBox, onTriangle;
    ClosestOnSegments(from, to, tri[axis.triangleEdge], tri[(axis.triangleEdge + 1) % 3], onBox, onTriangle);
    btScalar const distance = axis.normal.dot(onBox - onTriangle);
    if (!(distance < threshold))
        return 0;
    points[0] = onTriangle;
    distances[0] = distance;
    return 1;
}
} // namespace

int FindBoxTriangleContacts(btVector3 const& halfExtents, btTransform const& boxPose, btVector3 const triangle[3],
                            btScalar threshold, BoxTriangleContactPoint out[8])
{
    // In the box's frame: the box is centred and axis-aligned.
    btVector3 const tri[3] = {boxPose.invXform(triangle[0]), boxPose.invXform(triangle[1]), boxPose.invXform(triangle[2])};
    Axis axis;
    if (!FindAxis(halfExtents, tri, threshold, axis))
        return 0;
    btVector3 points[8];
    btScalar distances[8];
    int const count = axis.kind == kTriangleFace ? TriangleFaceContacts(halfExtents, tri, axis, threshold, points, distances)
                      : axis.kind == kBoxFace    ? BoxFaceContacts(halfExtents, tri, axis, threshold, points, distances)
                                                 : EdgeContact(halfExtents, tri, axis, threshold, points, distances);
    btVector3 const normal = boxPose.getBasis() * axis.normal;
    for (int i = 0; i < count; ++i)
        out[i] = {boxPose(points[i]), normal, distances[i]};
    return count;
}

void BoxTriangleContact::processCollision(btCollisionObjectWrapper const* box, btCollisionObjectWrapper const* triangle,
                                          btDispatcherInfo const&, btManifoldResult* result)
{
    btPersistentManifold* manifold = result->getPersistentManifold();
    if (manifold == nullptr || box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE ||
        triangle->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
        return;
    btBoxShape const* boxShape = static_cast<btBoxShape const*>(box->getCollisionShape());
    btTriangleShape const* triangleShape = static_cast<btTriangleShape const*>(triangle->getCollisionShape());
    btTransform const& pose = triangle->getWorldTransform();
    btVector3 const corners[3] = {pose(triangleShape->m_vertices1[0]), pose(triangleShape->m_vertices1[1]),
                                  pose(triangleShape->m_vertices1[2])};
    // The triangle's margin thickens it toward the box.
    btScalar const margin = triangleShape->getMargin();
    BoxTriangleContactPoint points[8];
    int const count = FindBoxTriangleContacts(boxShape->getHalfExtentsWithMargin(), box->getWorldTransform(), corners,
                                              manifold->getContactBreakingThreshold() + margin, points);
    for (int i = 0; i < count; ++i)
        result->addContactPoint(points[i].normal, points[i].pointOnTriangle + points[i].normal * margin, points[i].distance - margin);
}

btCollisionAlgorithm* BoxTriangleContact::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                              btCollisionObjectWrapper const*,
                                                                              btCollisionObjectWrapper const*)
{
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleContact));
    return new (memory) BoxTriangleContact(info);
}
} // namespace kit

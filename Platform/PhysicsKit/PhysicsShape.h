#pragma once

// A kit shape: a sphere, box, capsule, convex mesh, triangle mesh or wheel of one actor, posed in the
// actor's frame. Mesh shapes share their cooked mesh with every other shape of it; a triangle mesh only goes
// on a static or kinematic actor. A wheel is no solid: it acts through its suspension ray (Wheel), is never
// a trigger and adds no mass. A solid shape is a child
// of its actor's compound collision shape; a trigger shape (any trigger flag) lives in a collision object of
// its own that follows the actor and never makes a contact response. The shape's group (0..31) takes part in
// the scene's group collision table and in the group masks of queries.

#include "Platform/PhysicsKit/KitTypes.h"
#include "Platform/PhysicsKit/PhysicsWheel.h"

#include <memory>

class btCollisionObject;
class btCollisionShape;
class btConvexShape;
class btTransform;

namespace kit
{
class Wheel;

class Shape
{
public:
    ~Shape();

    ShapeType GetType() const { return m_Type; }
    Actor& GetActor() const { return *m_Actor; }
    // Creation order among every shape of the process, as the actor's.
    UInt64 GetSerial() const { return m_Serial; }
    void* userData = nullptr;

    unsigned GetFlags() const { return m_Flags; }
    // Switches the given flag bits on or off; moving between trigger and solid rebuilds the shape.
    void SetFlag(unsigned flag, bool on);
    bool IsTrigger() const { return (m_Flags & kTriggerEnable) != 0; }
    // A child of the actor's compound: neither a trigger nor a wheel.
    bool IsSolid() const { return !IsTrigger() && m_Type != kShapeWheel; }
    // The wheel of a wheel shape; null for the other kinds.
    Wheel* GetWheel() const { return m_Wheel.get(); }

    int GetMaterial() const { return m_Material; }
    void SetMaterial(int index) { m_Material = index; }
    int GetGroup() const { return m_Group; }
    // Takes effect for new pairs at once: the actor's pairs are rebuilt.
    void SetGroup(int group);

    Pose GetLocalPose() const { return m_LocalPose; }
    void SetLocalPose(Pose const& pose);
    Pose GetGlobalPose() const;
    // Moves the shape within its actor so that it lands at the world pose.
    void SetGlobalPose(Pose const& pose);

    // Axis-aligned world bounds of the shape.
    void GetWorldBounds(Vector3f& min, Vector3f& max) const;
    // The shape's own ray test, up to maxDistance.
    bool Raycast(Ray const& ray, float maxDistance, RaycastHit& hit) const;
    // The exact first point where a ray from outside enters the shape, within length along the unit
    // direction: distance, point, outward normal and, on a triangle mesh, the face and the barycentric pair
    // (u weighs the face's second corner, v its third). A ray that starts inside a solid shape misses it;
    // mesh triangles are hit from either side.
    bool CastRay(Vector3f const& from, Vector3f const& direction, float length, RaycastHit& hit) const;
    // Exact overlap of the shape with a sphere, or a capsule around the segment a..b.
    bool CheckOverlapSphere(Vector3f const& centre, float radius) const;
    bool CheckOverlapCapsule(Vector3f const& a, Vector3f const& b, float radius) const;

    // Box: half extents. Sphere, capsule: radius. Capsule: segment length between the cap centres.
    Vector3f GetDimensions() const { return m_Dimensions; }
    void SetDimensions(Vector3f const& halfExtents);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    // Convex and mesh shapes: the cooked mesh and the mesh flags (ShapeMeshFlags).
    std::shared_ptr<ConvexMesh> const& GetConvexMesh() const { return m_ConvexMesh; }
    std::shared_ptr<TriangleMesh> const& GetTriangleMesh() const { return m_TriangleMesh; }
    unsigned GetMeshFlags() const { return m_MeshFlags; }
    void SetMeshFlags(unsigned flags) { m_MeshFlags = flags; }

    // Null when the description can make a shape on an actor (with a simulated, non-kinematic body or
    // not), else why not.
    static char const* CheckDesc(bool simulatedBody, ShapeDesc const& desc);

    // Volume of the geometry, for mass from density.
    float GetVolume() const;

    // For the kit's own parts: the Bullet geometry and its world pose.
    btCollisionShape* GetGeometry() const { return m_Geometry.get(); }
    btTransform WorldTransform() const;

private:
    friend class Actor;
    friend class Scene;
    friend class Wheel;
    Shape(Actor& actor, ShapeDesc const& desc);
    void BuildGeometry();
    bool OverlapsConvex(btConvexShape const& other, btTransform const& otherTransform) const;

    Actor* m_Actor;
    UInt64 m_Serial;
    ShapeType m_Type;
    Vector3f m_Dimensions;
    float m_Radius;
    float m_Height;
    Pose m_LocalPose;
    unsigned m_Flags;
    int m_Material;
    int m_Group;
    std::shared_ptr<ConvexMesh> m_ConvexMesh;
    std::shared_ptr<TriangleMesh> m_TriangleMesh;
    unsigned m_MeshFlags;
    std::unique_ptr<btCollisionShape> m_Geometry;
    // The collision object of a trigger shape.
    std::unique_ptr<btCollisionObject> m_TriggerObject;
    std::unique_ptr<Wheel> m_Wheel;
};
} // namespace kit

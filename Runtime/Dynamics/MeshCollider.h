#pragma once

// A mesh collider: a kit triangle-mesh shape made from a Mesh's collision triangles, or a convex shape of
// their hull when m_Convex is set. Unscaled colliders share the kit mesh cached on the Mesh; a scaled one
// cooks its own with the world scale baked in and cooks again on every scale change. The collider is a
// user of its mesh and drops its shape when the mesh goes. A triangle mesh moves only with a kinematic
// body: on a simulated body it is refused with a message.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollisionData.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

class MeshCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit MeshCollider(ObjectCreationMode mode);
    ~MeshCollider() override;
    static void InitializeClass();

    void Reset() override;
    void Create() override;
    void ScaleChanged() override;
    void Cleanup() override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    // Whether the live kit mesh is the Mesh's shared one.
    bool UsesSharedMesh() const { return m_UsesSharedMesh; }
    // The live kit mesh (empty without a shape).
    KitMesh const& GetKitMesh() const { return m_KitMesh; }
    void TransformChanged(int mask);

private:
    void DidDeleteMesh();

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_UsesSharedMesh;
    PPtr<Mesh> m_Mesh;
    ListNode<Object*> m_MeshUserNode;
    KitMesh m_KitMesh;
};

// The texture coordinate at a ray hit on a mesh collider's face: the face's corner coordinates of the set
// (1: the second set when it has any, else the first) weighed by the hit's barycentric pair (u on the second
// corner, v on the third). (0, 0) for no collider, another kind of collider, no mesh, a face beyond the mesh
// or a mesh without coordinates.
Vector2f CalculateRaycastTexcoord(Collider const* collider, Vector2f const& barycentric, UInt32 face, int texcoordSet);

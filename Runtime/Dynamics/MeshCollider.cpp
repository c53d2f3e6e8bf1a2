// Mesh collider: choosing the shared or a private kit mesh, the shape of either kind, and its release.

#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

MeshCollider::MeshCollider(ObjectCreationMode mode)
    : Collider(mode), m_SmoothSphereCollisions(false), m_Convex(false), m_UsesSharedMesh(false), m_MeshUserNode(this)
{
}

MeshCollider::~MeshCollider()
{
    m_MeshUserNode.RemoveFromList();
    Collider::Cleanup();
    m_KitMesh = KitMesh();
}

void MeshCollider::InitializeClass()
{
    REGISTER_MESSAGE(MeshCollider, kTransformChanged, TransformChanged, int);
    REGISTER_MESSAGE_VOID(MeshCollider, kDidDeleteMesh, DidDeleteMesh);
}

void MeshCollider::DidDeleteMesh()
{
    Cleanup();
}

void MeshCollider::Create()
{
    if (!CanMakeShape())
        return;
    // 1. Any old shape goes first.
    if (m_Shape != nullptr)
        Cleanup();

    // 2.-3. A mesh with collision triangles.
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || GetGameObjectPtr() == nullptr)
        return;
    if (mesh->GetCollisionTriangles().size() <= 2 || mesh->GetCollisionVertexCount() == 0)
    {
        ErrorStringObject(Format("MeshCollider: mesh '%s' has no collision triangles; the collider has no shape",
                                 mesh->GetName().c_str())
                              .c_str(),
                          this);
        return;
    }
    // Triangles do not move with a simulated body.
    Rigidbody* body = FindNewAttachedRigidbody();
    if (!m_Convex && body != nullptr && !body->GetIsKinematic())
    {
        ErrorStringObject("MeshCollider: a non-convex mesh collider cannot move with a non-kinematic Rigidbody; "
                          "set it convex or make the Rigidbody kinematic",
                          this);
        return;
    }

    // 4.-7. The shared kit mesh without scale, else one of its own with the scale baked in.
    Matrix4x4f scale;
    TransformType const kind = CalculateScaleOnlyTransform(GetTransform(), scale);
    m_UsesSharedMesh = (kind & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0;
    m_KitMesh = m_UsesSharedMesh ? GetSharedKitMesh(*mesh, m_Convex) : CreateTriangleMesh(*mesh, m_Convex, scale, kind);
    if (!m_KitMesh)
        return;

    // 8. A user of the mesh from now on.
    m_MeshUserNode.RemoveFromList();
    mesh->AddObjectUser(m_MeshUserNode);

    // 9. The shape.
    kit::ShapeDesc desc;
    desc.type = m_Convex ? kit::kShapeConvex : kit::kShapeMesh;
    desc.convexMesh = m_KitMesh.convex;
    desc.triangleMesh = m_KitMesh.triangles;
    desc.meshFlags = m_SmoothSphereCollisions ? kit::kMeshSmoothSphereCollisions : 0;
    FinalizeCreate(desc, false);
    // A mesh that made no shape is not kept.
    if (m_Shape == nullptr)
        m_KitMesh = KitMesh();
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    Collider::Cleanup();
    // A private kit mesh goes with its shape; the shared one stays with the Mesh.
    m_KitMesh = KitMesh();
}

void MeshCollider::ScaleChanged()
{
    Create();
}

void MeshCollider::TransformChanged(int mask)
{
    UpdateShapePose(mask);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    SetDirty();
    m_Mesh = mesh;
    if (IsActive())
        Create();
}

void MeshCollider::SetConvex(bool convex)
{
    if (convex == m_Convex)
        return;
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create();
    SetDirty();
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    if (smooth == m_SmoothSphereCollisions)
        return;
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create();
    SetDirty();
}

void MeshCollider::Reset()
{
    Super::Reset();
    if (GetGameObjectPtr() != nullptr && m_Mesh.GetInstanceID() == 0)
        if (MeshFilter* filter = QueryComponent<MeshFilter>())
        {
            PPtr<Mesh> const shared = filter->GetSharedMesh();
            if (shared != m_Mesh)
            {
                m_Mesh = shared;
                if (IsActive())
                    Create();
            }
        }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

Vector2f CalculateRaycastTexcoord(Collider const* collider, Vector2f const& barycentric, UInt32 face, int texcoordSet)
{
    // 1.-2. Only a mesh collider's mesh has faces.
    Vector2f const none(0.0f, 0.0f);
    if (collider == nullptr || !collider->IsDerivedFrom(ClassID(MeshCollider)))
        return none;
    Mesh const* mesh = static_cast<MeshCollider const*>(collider)->GetSharedMesh();
    UInt32 corners[3];
    if (mesh == nullptr || !mesh->ExtractTriangle(face, corners))
        return none;
    // 3. The set: the second when asked for and present, else the first.
    std::vector<Vector2f> const* uvs = texcoordSet == 1 && !mesh->GetUV1().empty() ? &mesh->GetUV1() : &mesh->GetUV();
    if (uvs->empty())
        return none;
    for (UInt32 corner : corners)
        if (corner >= uvs->size())
            return none;
    // 4. Weighed by the barycentric pair.
    float const u = barycentric.x, v = barycentric.y, w = 1.0f - (u + v);
    Vector2f const& a = (*uvs)[corners[0]];
    Vector2f const& b = (*uvs)[corners[1]];
    Vector2f const& c = (*uvs)[corners[2]];
    return Vector2f(u * b.x + v * c.x + w * a.x, u * b.y + v * c.y + w * a.y);
}

IMPLEMENT_CLASS_INIT_ONLY(MeshCollider)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

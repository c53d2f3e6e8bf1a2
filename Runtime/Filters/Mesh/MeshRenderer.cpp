// The mesh renderer: the cached mesh, its scaled copy and the draw.

#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// The dirty flag starts at 1, so the first Render with a mesh decides whether a scaled copy is
// needed.
MeshRenderer::MeshRenderer(ObjectCreationMode mode)
    : Renderer(mode), m_CachedMesh(nullptr), m_MeshNode(this), m_ScaledMesh(nullptr), m_ScaledMeshDirty(1)
{
}

MeshRenderer::~MeshRenderer()
{
    Mesh* scaled = m_ScaledMesh;
    m_ScaledMesh = nullptr;
    // The node is a member of this object, so it must leave the mesh's user list before its memory
    // goes away.
    m_MeshNode.RemoveFromList();
    DestroyObject(scaled);
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Resolves m_Mesh to a raw pointer and moves this renderer from the old mesh's user list to the
// new one's. Rendering and bounds use only that pointer, so a change to m_Mesh has no effect until
// this runs.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    // A scaled copy made from the previous mesh no longer applies, so the next Render must rebuild
    // or drop it.
    m_ScaledMeshDirty = 1;
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
    // The box follows the new mesh.
    BoundsChanged();
}

void MeshRenderer::GetLocalAABB(AABB& out)
{
    // With no mesh the box is empty and sits at the local origin.
    out = m_CachedMesh != nullptr ? m_CachedMesh->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
}

void MeshRenderer::Render(int subMesh)
{
    if (m_CachedMesh == nullptr)
        return;
    // The bake waits for a draw and is shared by all sub-meshes: with three of them, the first
    // Render bakes and the other two reuse the copy.
    if (m_ScaledMeshDirty != 0)
    {
        // Bake the transform's scale into the private copy, or drop the copy.
        Matrix4x4f scale;
        Transform* transform = QueryComponent<Transform>();
        const TransformType type =
            transform != nullptr ? CalculateScaleOnlyTransform(*transform, scale) : kNoScaleTransform;
        if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
        {
            if (m_ScaledMesh == nullptr)
            {
                m_ScaledMesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
                m_ScaledMesh->SetHideFlags(13);
            }
            // The source is the unscaled cached mesh, not the previous copy, so scales do not pile
            // up: going from scale 2 to 3 gives 3, not 6.
            Mesh::CopyMesh(*m_CachedMesh, scale, *m_ScaledMesh);
        }
        else if (m_ScaledMesh != nullptr)
        {
            Mesh* scaled = m_ScaledMesh;
            m_ScaledMesh = nullptr;
            DestroyObject(scaled);
        }
        m_ScaledMeshDirty = 0;
    }
    DrawUtil::DrawMeshRaw(m_ScaledMesh != nullptr ? *m_ScaledMesh : *m_CachedMesh, unsigned(subMesh));
}

void MeshRenderer::OnTransformChanged(int mask)
{
    TransformChanged(mask);
    // Only a change whose mask contains 8 makes the scaled copy stale; other transform changes
    // keep it.
    if ((mask & 8) != 0)
        m_ScaledMeshDirty = 1;
}

// Drops the raw pointer so that Render returns early instead of drawing a deleted mesh. m_Mesh
// itself is left as it was.
void MeshRenderer::OnDidDeleteMesh()
{
    m_CachedMesh = nullptr;
    m_MeshNode.RemoveFromList();
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    // The mesh reference is not stored here; MeshFilter stores it and hands it over after loading.
    Super::Transfer(transfer);
}

void MeshRenderer::InitializeClass()
{
    REGISTER_MESSAGE(MeshRenderer, kTransformChanged, OnTransformChanged, int);
    REGISTER_MESSAGE_VOID(MeshRenderer, kDidModifyBounds, OnDidModifyBounds);
    REGISTER_MESSAGE_VOID(MeshRenderer, kDidDeleteMesh, OnDidDeleteMesh);
    REGISTER_MESSAGE_VOID(MeshRenderer, kDidModifyMesh, OnDidModifyMesh);
}

IMPLEMENT_CLASS_INIT_ONLY(MeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

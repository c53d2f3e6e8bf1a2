#pragma once

// Draws the filter's mesh, one sub-mesh per material slot. The transform's scale is baked into a
// private copy of the mesh, since the renderer's matrix carries no scale.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"

class MeshRenderer : public Renderer
{
public:
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    explicit MeshRenderer(ObjectCreationMode mode);
    ~MeshRenderer() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Render(int subMesh) override;
    void GetLocalAABB(AABB& out) override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetScaledMesh() const { return m_ScaledMesh; }
    void UpdateCachedMesh();

    void OnTransformChanged(int mask);
    void OnDidModifyBounds() { BoundsChanged(); }
    void OnDidDeleteMesh();
    void OnDidModifyMesh() { m_ScaledMeshDirty = 1; }

private:
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    ListNode<Object*> m_MeshNode;
    Mesh* m_ScaledMesh;
    UInt8 m_ScaledMeshDirty;
};

#pragma once

// A one-frame renderer: one mesh, one material, a fixed matrix and an optional property block of its
// own, drawn by the cameras that cull its list and destroyed when the list is cleared. It carries its
// own scene node and slot.

#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
class MaterialPropertyBlock;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Krelo::Material> material, int layer, bool castShadows,
                         bool receiveShadows, int subMeshIndex);
    ~IntermediateRenderer() override;

    // From the pool.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    void Render(int subset) override;
    // Applies the property block, when there is one, to the material.
    void BeforeRender(int subset) override;
    void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) override;
    void GetObjectToWorldMatrix(Matrix4x4f& out) override { out = m_Matrix; }
    void GetWorldAABB(AABB& out) override;
    void GetLocalAABB(AABB& out) override;
    void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override;
    UInt32 GetLayerMask() const override { return m_Layer >= 0 && m_Layer < 32 ? 1u << m_Layer : 0; }
    int GetLayer() const override { return m_Layer; }
    int GetRendererType() const override { return 1; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Krelo::Material> GetMaterial(int) const override { return m_Material; }

    void OnMeshDeleted();
    void OnMeshBoundsChanged() {}

    // Takes a copy of the block's records and used length; later changes to the block don't reach it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    const MaterialPropertyBlock* GetPropertyBlock() const { return m_Properties; }

    Mesh* GetMesh() const { return m_Mesh; }
    RendererNode* GetOwnNode() { return &m_Node; }
    SceneSlot* GetOwnSlot() { return &m_Slot; }

private:
    Matrix4x4f m_Matrix;
    int m_TransformType;
    PPtr<Krelo::Material> m_Material;
    Mesh* m_Mesh;
    ListNode<IntermediateRenderer*> m_MeshNode;
    int m_Layer;
    int m_SubMeshIndex;
    MaterialPropertyBlock* m_Properties;
    RendererNode m_Node;
    SceneSlot m_Slot;
};

class Camera;

// Appends to a camera's list (camera list given) or to the scene's list (null).
void AddIntermediateRenderer(IntermediateRenderer* renderer, std::vector<IntermediateRenderer*>* cameraList);
// Destroys the renderers from position first on and cuts the list there.
void ClearIntermediateRendererList(std::vector<IntermediateRenderer*>& list, size_t first);

#pragma once

// The component renderer: materials, shadow flags, lightmap index and tiling, and its own membership
// in the culling scene. Joining is deferred through the renderer update list, drained once a frame
// before the cameras render.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Utilities/LinkedList.h"

class Transform;

class Renderer : public Krelo::Component, public BaseRenderer
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Renderer, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit Renderer(ObjectCreationMode mode);
    ~Renderer() override;

    static void InitializeClass();
    static void CleanupClass() {}

    // BaseRenderer for components.
    void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) override;
    void GetObjectToWorldMatrix(Matrix4x4f& out) override;
    void GetWorldAABB(AABB& out) override;
    void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override;
    // The scale bits of a transform's world matrix, as CalculateTransformMatrix gives them.
    static TransformType WorldTransformType(const Transform& transform);
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    UInt32 GetLayerMask() const override;
    int GetLayer() const override;
    int GetRendererType() const override { return 0; }
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Krelo::Material> GetMaterial(int index) const override { return m_Materials[index]; }
    virtual void UpdateRenderer();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SupportedMessagesDidChange(int mask) override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;

    // Scene registration.
    static void UpdateAllRenderers();
    void UpdateManagerState(bool queued);
    bool IsQueued() const { return m_UpdateNode.IsInList(); }
    void SetVisible(bool visible);
    bool GetVisible() const { return m_Visible; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    bool IsVisibleInScene() const;
    void BoundsChanged();
    void TransformChanged(int mask);
    void LayerChanged();

    // Materials.
    void SetMaterial(PPtr<Krelo::Material> material, int index);
    void SetMaterialArray(const std::vector<PPtr<Krelo::Material>>& materials);
    void SetMaterialCount(int count);
    // Raises the cameras' render-through-a-texture flag when a material of the list grabs the screen.
    static void CheckMaterialsRenderToTexture(const std::vector<PPtr<Krelo::Material>>& materials);
    const std::vector<PPtr<Krelo::Material>>& GetMaterialArray() const { return m_Materials; }

    int GetLightmapIndexInt() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
    void SetLightmapIndexInt(int index);
    void SetCastShadows(bool on) { m_CastShadows = on; SetDirty(); }
    void SetReceiveShadows(bool on) { m_ReceiveShadows = on; SetDirty(); }
    void SetLightmapTilingOffset(const Vector4f& v) { m_LightmapTilingOffset = v; SetDirty(); }

private:
    bool ShouldBeInScene(bool visible) const;
    // Materials whose shader asks for visibility events hear of it.
    void TellMaterialsVisibility(bool visible);

    ListNode<Renderer*> m_UpdateNode;
    std::vector<PPtr<Krelo::Material>> m_Materials;
    UInt8 m_BoundsDirty;
    UInt8 m_LayerDirty;
    bool m_Enabled;
    bool m_Visible;
};

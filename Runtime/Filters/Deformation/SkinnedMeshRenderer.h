#pragma once

// The skinned mesh renderer: draws a mesh deformed by bone transforms. It keeps its own vertex buffer
// and an interleaved copy of the mesh's vertices, and rewrites the positions and normals by CPU
// skinning whenever the result can be seen (or always, with update-when-offscreen). An animation
// linked to it is told when the renderer becomes visible or invisible, so that it can stop while
// nothing shows.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Deformation/SkinMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"

#include <memory>
#include <vector>

class Animation;
class Transform;
class VBO;

class SkinnedMeshRenderer : public Renderer
{
public:
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    explicit SkinnedMeshRenderer(ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;
    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;
    void GetWorldAABB(AABB& out) override;
    void GetLocalAABB(AABB& out) override;
    void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void Render(int subMesh) override;

    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality);
    bool GetSkinNormals() const { return m_SkinNormals; }
    void SetSkinNormals(bool skin);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    std::vector<PPtr<Transform>> const& GetBones() const { return m_Bones; }
    void SetBones(std::vector<PPtr<Transform>> const& bones);
    std::vector<Matrix4x4f> const& GetBindPoses() const { return m_BindPose; }
    void SetBindPoses(std::vector<Matrix4x4f> const& poses) { m_BindPose = poses; }
    void SetDisableAnimationWhenOffscreen(PPtr<Animation> animation) { m_DisableAnimationWhenOffscreen = animation; }

    // The local bounds of the last skinned positions.
    AABB const& GetSkinnedBounds() const { return m_SkinnedBounds; }
    bool IsInActiveList() const { return m_ActiveNode.IsInList(); }
    // Passes that skinned this renderer since it was made.
    int GetSkinPassCount() const { return m_SkinPassCount; }

    // Skins the renderer now with the wanted channels (mesh channel bits).
    void UpdateSkinImmediate(unsigned channels);
    // Skins every renderer of the active list (once per frame, after the renderers update).
    static void UpdateAllSkinnedMeshes();

    void OnDidDeleteMesh();
    void OnDidModifyMesh() { m_MeshDirty = 1; }

private:
    // Data of an older layout kept a mesh renderer beside this one: its materials move here and the
    // mesh renderer is removed once the load is over.
    void HandleOldSkinnedFilter();
    void UpdateCachedMesh();
    void UpdateManagerState(bool active);
    // Logs once per binding when a bone index of the mesh lies outside the bones.
    void CheckBoneIndices();
    bool UpdateSkinBeforeParallel(unsigned channels, SkinMeshInfo& info);
    void UpdateSkinAfterParallel(SkinMeshInfo& info);

    int m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_SkinNormals;
    PPtr<Animation> m_DisableAnimationWhenOffscreen;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    std::vector<Matrix4x4f> m_BindPose;

    Mesh* m_CachedMesh;
    ListNode<Object*> m_MeshNode;
    VBO* m_VBO;
    std::vector<UInt8> m_SourceVertices;
    int m_SourceStride;
    unsigned m_ChannelsInVBO;
    unsigned m_UnavailableInVBO;
    AABB m_SkinnedBounds;
    UInt8 m_MeshDirty;
    UInt8 m_ForceSkin;
    UInt8 m_Visible;
    UInt8 m_BoundsDirty;
    bool m_BoneIndicesChecked;
    ListNode<SkinnedMeshRenderer*> m_ActiveNode;
    // One pass's bone matrices and temporary output, kept between passes.
    std::vector<Matrix4x4f> m_BoneMatrices;
    std::vector<UInt8> m_TemporaryOutput;
    bool m_Mapped;
    int m_SkinPassCount;
};

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", kSimpleEditorMask);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSimpleEditorMask);
    transfer.Transfer(m_SkinNormals, "m_SkinNormals", kSimpleEditorMask);
    transfer.Align();
    transfer.Transfer(m_DisableAnimationWhenOffscreen, "m_DisableAnimationWhenOffscreen");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
}

// Installs the per-frame skinning step into the player loop's hooks.
void InstallSkinnedMeshHooks();

// The skinned mesh renderer: its cached mesh, the active list, visibility and animation culling, and
// the skinning pass (source copy, bone matrices, bind poses, output layout, bounds).

#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
// The renderers skinned every frame: visible ones, those updated off screen, and those still
// waiting for their first bounds.
List gActiveSkinnedMeshes;

// Byte size of each mesh channel in the interleaved layout, in channel order.
int const kChannelBytes[] = {12, 12, 4, 8, 8, 16};

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

int BlendWeightsOfQuality()
{
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 4;
}
} // namespace

// The mesh and the bounds start out dirty, so the first pass that can run uploads the mesh and
// computes bounds, and an enabled, active renderer joins the active list even before it is seen.
SkinnedMeshRenderer::SkinnedMeshRenderer(ObjectCreationMode mode)
    : Renderer(mode),
      m_Quality(0),
      m_UpdateWhenOffscreen(false),
      m_SkinNormals(true),
      m_CachedMesh(nullptr),
      m_MeshNode(this),
      m_VBO(nullptr),
      m_SourceStride(0),
      m_ChannelsInVBO(0),
      m_UnavailableInVBO(0),
      m_SkinnedBounds(Vector3f::zero, Vector3f::zero),
      m_MeshDirty(1),
      m_ForceSkin(0),
      m_Visible(0),
      m_BoundsDirty(1),
      m_BoneIndicesChecked(false),
      m_ActiveNode(this),
      m_Mapped(false),
      m_SkinPassCount(0)
{
    // The device may be made after data tools load the renderer; the buffer then comes at first use
    if (IsGfxDeviceCreated())
        m_VBO = GetGfxDevice().CreateVBO();
}

// Both list nodes are members of this object, so they must be unlinked before its memory goes. The
// buffer is handed back just while a device exists to take it.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (m_VBO != nullptr && IsGfxDeviceCreated())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_MeshNode.RemoveFromList();
    m_ActiveNode.RemoveFromList();
}

void SkinnedMeshRenderer::InitializeClass()
{
    SafeBinaryRead::RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    SafeBinaryRead::RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    REGISTER_MESSAGE_VOID(SkinnedMeshRenderer, kDidDeleteMesh, OnDidDeleteMesh);
    REGISTER_MESSAGE_VOID(SkinnedMeshRenderer, kDidModifyMesh, OnDidModifyMesh);
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    // Zero leaves the number of bones per vertex to the quality settings.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

namespace
{
// The delayed removal of a mesh renderer that a skinned renderer took over.
void RemoveDeprecatedMeshRenderer(Object* object, void*)
{
    // The cast also gives null for a null object, so a call that arrives without its renderer does
    // nothing.
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(object);
    if (renderer == nullptr)
        return;
    if (Krelo::GameObject* gameObject = renderer->GetGameObjectPtr())
        gameObject->RemoveComponent(renderer);
    renderer->SetHideFlags(13);
    renderer->SetDirty();
}
} // namespace

// Takes over the materials of a mesh renderer on the same game object. The removal goes through a
// delayed call, so the component list does not change in the middle of AwakeFromLoad. Once the old
// renderer is gone the query finds none and later loads stop early.
void SkinnedMeshRenderer::HandleOldSkinnedFilter()
{
    Krelo::GameObject* gameObject = GetGameObjectPtr();
    MeshRenderer* old = gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
    if (old == nullptr)
        return;
    SetMaterialArray(old->GetMaterialArray());
    CallDelayed(&RemoveDeprecatedMeshRenderer, old, -1.0f, nullptr, 0.0f, nullptr, DelayedCallManager::kRunAfterInput);
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    HandleOldSkinnedFilter();
    Super::AwakeFromLoad(mode);
    // An animation may be culled by visibility just when skinning may stop off screen too; a
    // renderer updated off screen needs its bones moving to get current bounds.
    if (!m_UpdateWhenOffscreen)
        if (Animation* animation = m_DisableAnimationWhenOffscreen)
            animation->SetUseVisibilityCulling();
    UpdateCachedMesh();
    UpdateManagerState(IsActive());
}

void SkinnedMeshRenderer::Activate()
{
    Super::Activate();
    UpdateManagerState(true);
}

void SkinnedMeshRenderer::Deactivate(Krelo::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UpdateManagerState(false);
}

// Mesh and bones -----------------------------------------------------------------------------------

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
    SetDirty();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // The same mesh keeps its upload, its user node and its bone check. Null equals null, so a
    // renderer that still has no mesh stops here as well.
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    // Makes the next pass with channels upload and copy the mesh again, even if the channel set
    // stays the same.
    m_MeshDirty = 1;
    m_BoneIndicesChecked = false;
    // The node can be linked into one list at a time, so it leaves the old mesh's users before it
    // joins those of the new one.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
    CheckBoneIndices();
}

void SkinnedMeshRenderer::SetBones(std::vector<PPtr<Transform>> const& bones)
{
    m_Bones = bones;
    // The valid index range depends on the number of bones, so a new array needs a new check.
    m_BoneIndicesChecked = false;
    CheckBoneIndices();
    SetDirty();
}

// Reports the first bone index out of range, once for each change of mesh or bones. It changes no
// data: the vertex loops replace such an index with 0 themselves. Without a mesh or bones the flag
// stays clear, so the check runs once both are there.
void SkinnedMeshRenderer::CheckBoneIndices()
{
    if (m_BoneIndicesChecked || m_CachedMesh == nullptr || m_Bones.empty())
        return;
    m_BoneIndicesChecked = true;
    int const boneCount = static_cast<int>(m_Bones.size());
    for (BoneInfluence const& influence : m_CachedMesh->GetSkin())
    {
        // Slot 0 is checked whatever its weight, because skinning with one bone per vertex reads
        // no weight and counts the index fully. With 3 bones the indices 0 to 2 pass and 3 is
        // reported.
        for (int k = 0; k < 4; k++)
        {
            // Unweighted slots of a vertex may name any bone
            if (influence.weight[k] == 0.0f && k > 0)
                continue;
            if (influence.boneIndex[k] < 0 || influence.boneIndex[k] >= boneCount)
            {
                ErrorStringObject("Bone index " + std::to_string(influence.boneIndex[k]) + " of the mesh lies outside the " +
                                      std::to_string(boneCount) + " bones of the skinned mesh renderer; its vertices skin with the root bone.",
                                  this);
                return;
            }
        }
    }
}

// Drops the raw pointer to the dying mesh. Skinning passes and Render both test it for null and
// then do nothing.
void SkinnedMeshRenderer::OnDidDeleteMesh()
{
    m_CachedMesh = nullptr;
    m_MeshNode.RemoveFromList();
}

void SkinnedMeshRenderer::SetQuality(int quality)
{
    m_Quality = quality;
    SetDirty();
}

void SkinnedMeshRenderer::SetSkinNormals(bool skin)
{
    m_SkinNormals = skin;
    SetDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    UpdateManagerState(IsActive());
    SetDirty();
}

// Visibility -------------------------------------------------------------------------------------

void SkinnedMeshRenderer::UpdateManagerState(bool active)
{
    bool const wanted = m_UpdateWhenOffscreen || m_Visible != 0 || (m_BoundsDirty != 0 && GetEnabled() && active);
    // The list is touched just when the state changes, so repeated calls neither link the node
    // twice nor move it. For example, an active, enabled renderer off screen is listed while its
    // bounds are dirty and leaves when they are done.
    if (wanted == m_ActiveNode.IsInList())
        return;
    if (wanted)
        gActiveSkinnedMeshes.push_back(m_ActiveNode);
    else
        m_ActiveNode.RemoveFromList();
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // Set before UpdateManagerState, which reads it. With off-screen updates on, the renderer is
    // listed anyway and its animation is not switched by visibility, so the rest is skipped.
    m_Visible = 1;
    if (m_UpdateWhenOffscreen)
        return;
    UpdateManagerState(IsActive());
    if (Animation* animation = m_DisableAnimationWhenOffscreen)
        animation->SetVisible(true);
    // The bones may have moved while no pass ran, so Render must skin once before it draws the old
    // vertices.
    m_ForceSkin = 1;
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    m_Visible = 0;
    if (m_UpdateWhenOffscreen)
        return;
    if (Animation* animation = m_DisableAnimationWhenOffscreen)
        animation->SetVisible(false);
    UpdateManagerState(IsActive());
}

// Bounds -----------------------------------------------------------------------------------------

void SkinnedMeshRenderer::GetLocalAABB(AABB& out)
{
    // Before the first upload the channel mask is 0, and the pass then skins positions alone into
    // a temporary array. If the pass cannot run, the flag stays set and the next request tries
    // again.
    if (m_BoundsDirty != 0)
        UpdateSkinImmediate(m_ChannelsInVBO);
    out = m_SkinnedBounds;
}

// Applies rotation and position but no scale: the skinning matrices end in the renderer's unscaled
// space, so its scale is already in the bounds and would otherwise count twice.
void SkinnedMeshRenderer::GetWorldAABB(AABB& out)
{
    AABB local;
    GetLocalAABB(local);
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        out = local;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    TransformAABB(local, rotation, position, out);
}

void SkinnedMeshRenderer::FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags)
{
    Super::FillSceneInfo(node, slot, flags);
    // The skinned bounds are in the renderer's unscaled space already
    if ((flags & kSceneInfoBounds) != 0)
        slot->bounds = m_SkinnedBounds;
}

// Skinning ---------------------------------------------------------------------------------------

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes()
{
    // The next entry is taken first: a renderer may leave the list during its own pass
    for (List::iterator i = gActiveSkinnedMeshes.begin(); i != gActiveSkinnedMeshes.end();)
    {
        // A pass that computes the first bounds of an off-screen renderer unlinks this very node
        // through UpdateManagerState, which would break an iterator still standing on it.
        SkinnedMeshRenderer& renderer = *static_cast<ListNode<SkinnedMeshRenderer*>&>(*i++).GetData();
        renderer.UpdateSkinImmediate(renderer.m_ChannelsInVBO);
    }
}

// Preparation may leave the device buffer mapped, the deformation writes into it, and the last
// step unmaps it. When preparation returns false nothing is mapped, so the other two steps must
// not run.
void SkinnedMeshRenderer::UpdateSkinImmediate(unsigned channels)
{
    SkinMeshInfo info;
    if (!UpdateSkinBeforeParallel(channels, info))
        return;
    DeformSkinnedMesh(info);
    UpdateSkinAfterParallel(info);
}

// Fills the record for DeformSkinnedMesh and returns whether there is anything to skin. The
// pointers in it lead into this renderer's arrays, the mesh and the mapped buffer, so none of
// these may change until UpdateSkinAfterParallel has run.
bool SkinnedMeshRenderer::UpdateSkinBeforeParallel(unsigned wanted, SkinMeshInfo& info)
{
    // 1.-2. Nothing to skin without a skinned mesh.
    m_ForceSkin = 0;
    m_Mapped = false;
    Mesh* mesh = m_CachedMesh;
    // The vertex loops index the influences by vertex, so there must be exactly one entry for
    // each.
    if (mesh == nullptr || mesh->GetSkin().empty() || mesh->GetSkin().size() != mesh->GetVertexCount())
    {
        m_SkinnedBounds = AABB(Vector3f::zero, Vector3f::zero);
        return false;
    }
    if (m_VBO == nullptr && IsGfxDeviceCreated())
        m_VBO = GetGfxDevice().CreateVBO();

    // 3. The device buffer and the unskinned source copy, when the mesh or the channels changed.
    //    The device's copying buffer leaves tangents out, so the copy does too and both share a stride.
    unsigned const channels = (wanted | m_ChannelsInVBO) & ~kMeshChannelTangent;
    bool freshCopy = false;
    // Channels accumulate: a buffer with mask 1 asked for 8 is rebuilt with 9, and a later request
    // for 1 leaves it at 9 without another upload.
    if (channels != 0 && m_VBO != nullptr && (m_MeshDirty != 0 || channels != m_ChannelsInVBO || m_VBO->IsVertexBufferLost()))
    {
        m_MeshDirty = 0;
        m_ChannelsInVBO = channels;
        mesh->CopyToVBO(channels, &m_UnavailableInVBO, *m_VBO);
        // Skinning overwrites the device buffer, so each pass must start from this unskinned copy;
        // reading back the last result would apply the bones twice.
        VertexBufferData data;
        unsigned unavailable = 0;
        mesh->GetVertexBufferData(data, channels, &unavailable);
        // The array grows but does not shrink, so a smaller mesh reuses its memory.
        m_SourceVertices.resize(std::max(m_SourceVertices.size(), CalculateVertexBufferSize(data)));
        m_SourceStride = static_cast<int>(CopyVertexDataIntoStridedBuffer(data, m_SourceVertices.data()));
        freshCopy = true;
    }

    // 4. Bone matrices: missing bones stand still at the identity.
    m_BoneMatrices.resize(m_Bones.size());
    bool anyBone = false;
    for (size_t i = 0; i < m_Bones.size(); i++)
    {
        Transform* bone = m_Bones[i];
        m_BoneMatrices[i] = bone != nullptr ? bone->GetLocalToWorldMatrix() : Identity();
        anyBone = anyBone || bone != nullptr;
    }
    // This also stops a renderer with an empty bone array.
    if (!anyBone)
        return false;

    // 5.-6. Root pose, bones per vertex and bind poses.
    Transform* transform = QueryComponent<Transform>();
    // The vertex loops exist for 1, 2 and 4 bones; the influence array fetched below must have the
    // layout of the same number.
    info.bonesPerVertex = m_Quality != 0 ? m_Quality : BlendWeightsOfQuality();
    info.rootPose = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Identity();
    info.boneMatrices = m_BoneMatrices.data();
    std::vector<Matrix4x4f> const& bindPoses = !mesh->GetBindposes().empty() ? mesh->GetBindposes() : m_BindPose;
    // One bind pose is read for each bone, so a shorter array would be read past its end.
    if (bindPoses.size() != m_Bones.size())
    {
        DebugStringToFile("Number of bind poses doesn't match number of bones in skinned mesh.", 0,
                          "Runtime/Filters/Deformation/SkinnedMeshFilter", __LINE__, kModeError, this, 0);
        return false;
    }
    info.bindPoses = bindPoses.data();
    CheckBoneIndices();

    // 7.-8. The source, the influences and the output.
    unsigned const skinned = m_ChannelsInVBO & ~m_UnavailableInVBO;
    VertexBufferData mapped;
    // From here on the buffer may be mapped, so a later return of false has to unmap it first.
    if (skinned != 0 && (m_VBO == nullptr || !m_VBO->MapVertexBuffer(&mapped)))
        return false;
    m_Mapped = skinned != 0;
    info.outputIsMappedVBO = m_Mapped;
    info.influences = mesh->GetSkinInfluence(info.bonesPerVertex);
    info.boneCount = static_cast<int>(m_Bones.size());
    info.vertexCount = static_cast<int>(mesh->GetVertexCount());

    if (skinned != 0)
    {
        // 9. In place in the device buffer; normals after the position, copied data after those.
        bool const normalsQualify = (freshCopy || m_SkinNormals) && (m_UnavailableInVBO & kMeshChannelNormal) == 0;
        info.inVertices = m_SourceVertices.data();
        info.inStride = m_SourceStride;
        info.outVertices = mapped.channel[kShaderChannelVertex];
        info.outStride = info.inStride;
        int offset = 0;
        // Each offset is noted before the channel's own size is added. With position, normal and
        // channel 3 present, the normal lies at 12 and the total is 12 + 12 + 8 = 32. The copied
        // data is then 20 bytes from 12, or 8 bytes from 24 once the normal is skinned, which is
        // the layout with its own fast loop.
        for (int c = 0; c < 6; c++)
        {
            if (c == 1)
                info.normalOffset = offset;
            if (c == 5)
                info.tangentOffset = offset;
            if ((skinned & (1u << c)) != 0)
                offset += kChannelBytes[c];
        }
        info.copyDataOffset = info.normalOffset;
        info.copyDataSize = offset - info.normalOffset;
        info.skinNormals = normalsQualify && (skinned & kMeshChannelNormal) != 0;
        if (info.skinNormals)
        {
            info.copyDataOffset += 12;
            info.copyDataSize -= 12;
        }
        // Tangents were masked out of the channels above, so the buffer holds none to skin.
        info.skinTangents = false;
        // The offsets hold just for the stride of the source copy; with another stride in the
        // device buffer the writes would land in the wrong vertices.
        if (info.outVertices == nullptr || m_SourceStride != mapped.channelStrides[kShaderChannelVertex])
        {
            m_VBO->UnmapVertexBuffer();
            m_Mapped = false;
            return false;
        }
    }
    else
    {
        // 10. Nothing uploaded yet: positions only, into a temporary array, for the bounds.
        info.inVertices = mesh->GetVertices().data();
        // Three floats per vertex. Normals, tangents and copied bytes keep their defaults of off
        // and 0, so positions are all that is written.
        info.inStride = info.outStride = 12;
        m_TemporaryOutput.resize(mesh->GetVertexCount() * 12);
        info.outVertices = m_TemporaryOutput.data();
    }

    // 11. Bounds when never computed or when skinned off screen.
    if (m_BoundsDirty != 0 || m_UpdateWhenOffscreen)
    {
        info.outBounds = &m_SkinnedBounds;
        // Cleared before UpdateManagerState, which reads it and may now take an off-screen
        // renderer off the active list. Without off-screen updates, later passes leave the bounds
        // as they are.
        m_BoundsDirty = 0;
        UpdateManagerState(IsActive());
    }
    return true;
}

void SkinnedMeshRenderer::UpdateSkinAfterParallel(SkinMeshInfo& info)
{
    m_SkinPassCount++;
    if (m_Mapped)
        m_VBO->UnmapVertexBuffer();
    m_Mapped = false;
    // The dirty flag is already clear, so a request for the local bounds made from here starts no
    // second pass.
    if (info.outBounds != nullptr)
        BoundsChanged();
}

void SkinnedMeshRenderer::Render(int subMesh)
{
    if (m_CachedMesh == nullptr)
        return;
    // The buffer holds no tangents, so a shader that asks for them would otherwise seem to lack a
    // channel at every draw and skin the mesh each time.
    unsigned const wanted = DrawUtil::GetCurrentChannels().GetSourceMap() & ~kMeshChannelTangent;
    // Usually the pass of this frame has filled the buffer already. Skinning happens here for a
    // channel the buffer lacks, a renderer that just became visible, or a changed mesh; the pass
    // clears m_ForceSkin first, so one draw uses it up.
    if ((wanted & ~m_ChannelsInVBO) != 0 || m_ForceSkin != 0 || m_MeshDirty != 0)
        UpdateSkinImmediate(wanted);
    // Before its first skinning pass the renderer draws the mesh as it is
    if (m_VBO == nullptr || m_ChannelsInVBO == 0)
    {
        DrawUtil::DrawMeshRaw(*m_CachedMesh, unsigned(subMesh));
        return;
    }
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *m_CachedMesh, unsigned(subMesh), 0);
}

void InstallSkinnedMeshHooks()
{
    // The frame loop's pass is reached through this function pointer, so code that calls the hook
    // needs no knowledge of the class.
    GetSubsystemHooks().updateAllSkinnedMeshes = &SkinnedMeshRenderer::UpdateAllSkinnedMeshes;
}

IMPLEMENT_CLASS_INIT_ONLY(SkinnedMeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

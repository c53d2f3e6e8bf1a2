// Component renderers: stored fields, scene membership through the update list, messages.

#include "Runtime/Camera/Renderer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps each renderer's place in the scene in step with its enabled, visible and active state.
// Changes that bring a renderer in, or that the scene cannot take at once, put its node on this
// list; UpdateAllRenderers empties the list and UpdateRenderer adds, re-places or removes the
// scene node. Hiding or deactivating a renderer does not wait for that walk: RemoveFromScene acts
// at once and reports lost visibility. A null m_SceneNode means the renderer is not in the scene,
// and a node with a slot means it is visible.
List gRenderersToUpdate;

// A material that grabs the screen needs the cameras to render through a texture.
void RequireTextureIfGrabbing(Krelo::Material* material)
{
    // Only switches the requirement on; taking the material away later does not switch it off
    // here.
    if (material != nullptr && material->GetRequiresRenderToTexture())
        ImageFilters::SetRender2TextureRequired(true);
}

Vector3f MultiplyComponents(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
} // namespace

BaseRenderer::BaseRenderer()
    : m_SceneNode(nullptr), m_LightmapTilingOffset(1, 1, 0, 0), m_CastShadows(true), m_ReceiveShadows(true),
      m_LightmapIndex(255)
{
}

void BaseRenderer::RemoveFromScene()
{
    if (m_SceneNode == nullptr)
        return;
    const bool hadSlot = m_SceneNode->slot != nullptr;
    if (Krelo::Scene* scene = Krelo::GetScene())
        scene->RemoveFromSpatialIndex(m_SceneNode);
    else
    {
        if (m_SceneNode->slot != nullptr)
        {
            // With no scene to do it, the slot is cut loose from the node about to be deleted, or
            // it would keep a dangling pointer.
            m_SceneNode->slot->node = nullptr;
            m_SceneNode->slot->flags |= kSlotRendererLeft;
        }
        m_SceneNode->link.RemoveFromList();
        delete m_SceneNode;
    }
    m_SceneNode = nullptr;
    // Sent last, when m_SceneNode is already null, so a handler that removes the renderer again
    // finds nothing to do. Without a slot it was not visible, so there is nothing to report.
    if (hadSlot)
        RendererBecameInvisible();
}

Renderer::Renderer(ObjectCreationMode mode)
    : Component(mode), m_UpdateNode(this), m_Materials(1), m_BoundsDirty(0), m_LayerDirty(0), m_Enabled(true),
      m_Visible(true)
{
}

Renderer::~Renderer()
{
    // Leaves whichever list holds the node, the global one or the local one of a running
    // UpdateAllRenderers, so no update reaches a destroyed renderer.
    m_UpdateNode.RemoveFromList();
    RemoveFromScene();
}

bool Renderer::ShouldBeInScene(bool visible) const
{
    return m_Enabled && visible && IsActive();
}

void Renderer::UpdateAllRenderers()
{
    // The renderers queued now; one that queues itself again in its update (a trail, every frame) waits
    // for the next walk.
    List walk;
    while (!gRenderersToUpdate.empty())
    {
        ListNode_& link = *gRenderersToUpdate.begin();
        link.RemoveFromList();
        walk.push_back(link);
    }
    while (!walk.empty())
    {
        ListNode_& link = *walk.begin();
        // Unlinked before its update so that the update can queue the renderer again;
        // UpdateManagerState ignores a node still in a list. Taking the front anew each time also
        // copes with an update that removes other renderers from the walk.
        link.RemoveFromList();
        static_cast<ListNode<Renderer*>&>(link).GetData()->UpdateRenderer();
    }
}

void Renderer::UpdateRenderer()
{
    Krelo::Scene* scene = Krelo::GetScene();
    if (ShouldBeInScene(m_Visible) && scene != nullptr)
    {
        if (m_SceneNode == nullptr)
            m_SceneNode = scene->AddIntoSpatialIndex(this);
        else
        {
            if (m_BoundsDirty != 0)
                scene->BoundingVolumeChanged(m_SceneNode);
            if (m_LayerDirty != 0)
                scene->LayerChanged(m_SceneNode);
        }
    }
    else
        RemoveFromScene();
    m_BoundsDirty = 0;
    m_LayerDirty = 0;
}

void Renderer::UpdateManagerState(bool queued)
{
    if (queued && !m_UpdateNode.IsInList())
        gRenderersToUpdate.push_back(m_UpdateNode);
    else if (!queued && m_UpdateNode.IsInList())
        m_UpdateNode.RemoveFromList();
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool should = ShouldBeInScene(visible);
    // Nothing to do when membership is already as wanted. A renderer queued to enter and hidden
    // again before the walk has no node, so it returns here still queued; UpdateRenderer checks
    // the state again and leaves it out.
    if (should == (m_SceneNode != nullptr))
        return;
    if (should)
        UpdateManagerState(true);
    else
    {
        RemoveFromScene();
        UpdateManagerState(false);
    }
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetDirty();
    // The visible flag is unchanged; passing it again makes SetVisible weigh the new enabled
    // state.
    SetVisible(m_Visible);
}

bool Renderer::IsVisibleInScene() const
{
    return m_SceneNode != nullptr && m_SceneNode->slot != nullptr;
}

void Renderer::BoundsChanged()
{
    Krelo::Scene* scene = Krelo::GetScene();
    if (m_SceneNode != nullptr && scene != nullptr)
    {
        if (scene->BoundingVolumeChanged(m_SceneNode))
            m_BoundsDirty = 0;
        else
        {
            // A cull is running: re-placed at the next update.
            m_BoundsDirty = 1;
            UpdateManagerState(true);
        }
    }
    else
        m_BoundsDirty = 1;
}

void Renderer::TransformChanged(int)
{
    if (ShouldBeInScene(m_Visible))
        BoundsChanged();
    else
        m_BoundsDirty = 1;
}

void Renderer::LayerChanged()
{
    Krelo::Scene* scene = Krelo::GetScene();
    if (ShouldBeInScene(m_Visible) && m_SceneNode != nullptr && scene != nullptr)
    {
        scene->LayerChanged(m_SceneNode);
        m_LayerDirty = 0;
    }
    else
        m_LayerDirty = 1;
}

void Renderer::Activate()
{
    UpdateManagerState(true);
}

void Renderer::Deactivate(Krelo::DeactivateOperation)
{
    RemoveFromScene();
    // Comes second, so that a handler run by RemoveFromScene cannot leave the renderer queued.
    UpdateManagerState(false);
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 1) == 0)
        SetVisible(m_Visible);
    // Loaded materials were put in place by the transfer, not by SetMaterial, so they are checked
    // here.
    CheckMaterialsRenderToTexture(m_Materials);
    UpdateManagerState(IsActive());
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    // Tests the same bit as FillSceneInfo; the slot holds a copy of the answer, which would
    // otherwise go stale while the renderer stays visible.
    if (m_SceneNode != nullptr && m_SceneNode->slot != nullptr)
        m_SceneNode->slot->willRender = (mask & 16) != 0 ? 1 : 0;
}

// ---- BaseRenderer ----

void Renderer::GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        objectToWorld.SetIdentity();
        worldToObject.SetIdentity();
        return;
    }
    transform->GetLocalToWorldAndWorldToLocalMatrixNoScale(objectToWorld, worldToObject);
}

void Renderer::GetObjectToWorldMatrix(Matrix4x4f& out)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform != nullptr)
        out = transform->GetLocalToWorldMatrixNoScale();
    else
        out.SetIdentity();
}

void Renderer::GetWorldAABB(AABB& out)
{
    AABB local;
    GetLocalAABB(local);
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        out = local;
        return;
    }
    Matrix4x4f matrix;
    // This matrix includes scale, unlike the one from GetRenderData, so the local box needs no
    // scaling of its own.
    const TransformType type = transform->CalculateTransformMatrix(matrix);
    TransformAABB(local, matrix, type, out);
}

void Renderer::FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags)
{
    m_SceneNode = node;
    Krelo::GameObject* go = GetGameObjectPtr();
    slot->willRender = go != nullptr && (go->GetSupportedMessages() & 16) != 0 ? 1 : 0;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr || (flags & (kSceneInfoMatrix | kSceneInfoBounds)) == 0)
        return;
    const TransformType type = WorldTransformType(*transform);
    if ((flags & kSceneInfoMatrix) != 0)
    {
        // The render queue takes both matrices from the slot while it is not stale.
        transform->GetLocalToWorldAndWorldToLocalMatrixNoScale(slot->matrix, slot->inverse);
        slot->flags |= kSlotInverseKnown;
        slot->transformKind = UInt16(type & kNegativeScaleTransform);
    }
    if ((flags & kSceneInfoBounds) != 0)
    {
        GetLocalAABB(slot->bounds);
        if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
        {
            // The slot's matrix has no scale, so the box is scaled instead: extent (1, 2, 3) under
            // scale 2 becomes (2, 4, 6). Otherwise the bounds of an enlarged object would be too
            // small.
            const Vector3f scale = transform->GetWorldScaleLossy();
            slot->bounds.m_Center = MultiplyComponents(slot->bounds.m_Center, scale);
            slot->bounds.m_Extent = MultiplyComponents(slot->bounds.m_Extent, scale);
        }
    }
}

TransformType Renderer::WorldTransformType(const Transform& transform)
{
    // The chain's bits; only a negative scale needs the world matrix (an even count of negative axes
    // cancels), so only then is it computed.
    TransformType type = kNoScaleTransform;
    // One scaled parent is enough: its bit survives the OR even when the transform itself has no
    // scale.
    for (const Transform* level = &transform; level != nullptr; level = level->GetParent())
        type |= level->GetTransformType();
    if ((type & kNegativeScaleTransform) != 0)
    {
        Matrix4x4f full;
        type = transform.CalculateTransformMatrix(full);
    }
    return type;
}

void Renderer::TellMaterialsVisibility(bool visible)
{
    // Nothing to tell (the usual case): no copy made
    bool wanted = false;
    for (const PPtr<Krelo::Material>& slot : m_Materials)
    {
        Krelo::Material* material = slot;
        if (material != nullptr && material->WantsVisibilityEvents())
        {
            wanted = true;
            break;
        }
    }
    if (!wanted)
        return;
    // Copies: a material's handler may change the slots.
    const std::vector<PPtr<Krelo::Material>> materials = m_Materials;
    for (const PPtr<Krelo::Material>& slot : materials)
    {
        // Each copied entry is asked again, because an earlier material's handler may have changed
        // what a later one wants.
        Krelo::Material* material = slot;
        if (material == nullptr || !material->WantsVisibilityEvents())
            continue;
        if (visible)
            material->BecameVisible();
        else
            material->BecameInvisible();
    }
}

void Renderer::RendererBecameVisible()
{
    // Materials first, then the game object.
    TellMaterialsVisibility(true);
    MessageData data;
    SendMessageAny(Krelo::kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    // The game object first, then the materials.
    MessageData data;
    SendMessageAny(Krelo::kBecameInvisible, data);
    TellMaterialsVisibility(false);
}

UInt32 Renderer::GetLayerMask() const
{
    const int layer = GetLayer();
    // Layer 5 gives 32. The unsigned 1 keeps bit 31 well defined, and a layer outside 0 to 31
    // gives an empty mask instead of an undefined shift.
    return layer >= 0 && layer < 32 ? 1u << layer : 0;
}

int Renderer::GetLayer() const
{
    Krelo::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? int(go->GetLayer()) : 0;
}

// ---- Materials and lightmaps ----

void Renderer::SetMaterial(PPtr<Krelo::Material> material, int index)
{
    // Does not grow the array: a new renderer has one slot, so index 1 is refused until the array
    // is made larger.
    if (index < 0 || size_t(index) >= m_Materials.size())
    {
        ErrorString("Material index is out of bounds.");
        return;
    }
    m_Materials[index] = material;
    RequireTextureIfGrabbing(material);
    SetDirty();
}

void Renderer::SetMaterialArray(const std::vector<PPtr<Krelo::Material>>& materials)
{
    m_Materials = materials;
    CheckMaterialsRenderToTexture(m_Materials);
    SetDirty();
}

void Renderer::CheckMaterialsRenderToTexture(const std::vector<PPtr<Krelo::Material>>& materials)
{
    for (const PPtr<Krelo::Material>& material : materials)
        RequireTextureIfGrabbing(material);
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    resize_trimmed(m_Materials, unsigned(count));
    SetDirty();
}

void Renderer::SetLightmapIndexInt(int index)
{
    if (index < -1 || index > 254)
    {
        m_LightmapIndex = 255;
        ErrorString("Lightmap index must be less than 256");
        return;
    }
    // Stored in one byte: -1 becomes 255, the value the constructor also sets, and 0 to 254 are
    // kept. An index of 255 is refused above, so -1 is the way to select it without an error.
    m_LightmapIndex = index == -1 ? 255 : UInt8(index);
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHideInEditorMask);
    // The order of these calls is the field order in a binary stream, since one function both
    // reads and writes. Leaving out the materials changes that layout, so reader and writer must
    // agree on the flag.
    if ((transfer.GetTransferFlags() & kSkipSceneLinks) == 0)
        transfer.Transfer(m_Materials, "m_Materials", 2);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask);
}

void Renderer::InitializeClass()
{
    REGISTER_MESSAGE(Renderer, kTransformChanged, TransformChanged, int);
    REGISTER_MESSAGE_VOID(Renderer, Krelo::kLayerChanged, LayerChanged);
}

IMPLEMENT_CLASS_HAS_INIT(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

// Renderer subclasses (in other files) call the base transfer with every transfer kind.
template void Renderer::Transfer(ProxyTransfer&);
// The template body is visible only in this file, so a transfer kind missing from these lines
// would leave subclasses with an unresolved symbol at link time.
template void Renderer::Transfer(SafeBinaryRead&);
template void Renderer::Transfer(StreamedBinaryWrite<false>&);
template void Renderer::Transfer(StreamedBinaryRead<true>&);
template void Renderer::Transfer(StreamedBinaryRead<false>&);
template void Renderer::Transfer(RemapPPtrTransfer&);

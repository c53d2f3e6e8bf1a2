// The culling scene: placement in the KD tree, the frustum walk and the one-frame renderers.

#include "Runtime/Camera/Scene.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace Krelo
{
namespace
{
// Files renderers into a tree of boxes and reports to a callback those whose boxes meet a camera's
// frustum. A joining renderer gets a node, linked under the deepest tree node reached by
// descending through children that wholly contain its box; what fits no child stays with the
// parent. A cull marks which tree nodes count as visible, walks down from node 0, then tests the
// one-frame renderers, which are kept outside the tree. While the cull counter is nonzero, changed
// boxes are stored but their nodes are not relinked.
bool Contains(const AABB& outer, const AABB& inner)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Touching faces count as inside. With an outer box of centre 0 and extent 10, an inner
        // one of centre 8 and extent 2 reaches 10 and passes, while extent 3 reaches 11 and fails.
        if (inner.m_Center[axis] + inner.m_Extent[axis] > outer.m_Center[axis] + outer.m_Extent[axis])
            return false;
        if (inner.m_Center[axis] - inner.m_Extent[axis] < outer.m_Center[axis] - outer.m_Extent[axis])
            return false;
    }
    return true;
}

const int kFarPlane = 5;
} // namespace

Scene::Scene(ObjectCreationMode mode) : LevelGameManager(mode), m_CullInProgress(0), m_RendererCount(0)
{
    m_KDTree.resize(1);
    // Spare nodes for the renderers that join mid-play (a picture shown, an object made).
    m_SpareNodes.reserve(kSpareNodesKept);
    while (m_SpareNodes.size() < kSpareNodesMade)
        m_SpareNodes.push_back(new RendererNode());
}

Scene::~Scene()
{
    ClearIntermediateRenderers();
    for (KDTreeNode& node : m_KDTree)
        node.renderers.clear();
    for (RendererNode* node : m_SpareNodes)
        delete node;
}

void Scene::MakeTreeSound()
{
    // No root: placement and culling start from a single root node.
    if (m_KDTree.empty())
        m_KDTree.resize(1);
    // Only the root's links are repaired here; the walks test deeper ones as they meet them. In a
    // tree of 3 nodes, a root child of 3 or 0 becomes -1.
    m_KDTree[0].m_Children[0] = IsChild(m_KDTree[0].m_Children[0]) ? m_KDTree[0].m_Children[0] : -1;
    m_KDTree[0].m_Children[1] = IsChild(m_KDTree[0].m_Children[1]) ? m_KDTree[0].m_Children[1] : -1;
}

void Scene::SetKDTree(const std::vector<KDTreeNode>& tree)
{
    // Renderers placed in the old tree move to the new root.
    List moved;
    // push_back takes a link out of the list it was in, which is what ends this loop. The lists
    // must be empty before the assignment below, since copying a tree node does not carry its
    // renderers.
    for (KDTreeNode& node : m_KDTree)
        while (!node.renderers.empty())
            moved.push_back(*node.renderers.begin());
    m_KDTree = tree;
    MakeTreeSound();
    while (!moved.empty())
    {
        ListNode_& link = *moved.begin();
        RendererNode* node = static_cast<ListNode<RendererNode*>&>(link).GetData();
        m_KDTree[FindNode(node->bounds, 0)].renderers.push_back(link);
    }
}

void Scene::SetVisibility(const std::vector<KDTreeVisibilityNode>& nodes, const std::vector<SInt32>& data)
{
    m_VisibilityKDTree = nodes;
    m_VisibleData = data;
}

// Child 0 wins when both children contain the box. The start node's own bounds are not checked on
// entry, so a box outside the whole tree stays at the root.
int Scene::FindNode(const AABB& box, int start) const
{
    int current = start;
    // At most one step per tree node, so a cyclic tree from data cannot loop.
    for (size_t steps = 0; steps < m_KDTree.size(); ++steps)
    {
        const KDTreeNode& node = m_KDTree[current];
        if (IsChild(node.m_Children[0]) && Contains(m_KDTree[node.m_Children[0]].m_Bounds, box))
            current = node.m_Children[0];
        else if (IsChild(node.m_Children[1]) && Contains(m_KDTree[node.m_Children[1]].m_Bounds, box))
            current = node.m_Children[1];
        else
            break;
    }
    return current;
}

RendererNode* Scene::AddIntoSpatialIndex(BaseRenderer* renderer)
{
    RendererNode* node = nullptr;
    if (m_SpareNodes.empty())
        node = new RendererNode();
    else
    {
        // A spare node has a null slot, being either freshly made or reset by
        // RemoveFromSpatialIndex, so no earlier slot is carried over.
        node = m_SpareNodes.back();
        m_SpareNodes.pop_back();
    }
    renderer->GetWorldAABB(node->bounds);
    node->layer = renderer->GetLayer();
    node->renderer = renderer;
    m_KDTree[FindNode(node->bounds, 0)].renderers.push_back(node->link);
    ++m_RendererCount;
    return node;
}

void Scene::RemoveFromSpatialIndex(RendererNode* node)
{
    if (node == nullptr)
        return;
    // The slot can outlive the node, so it loses its pointer and is flagged before the node is
    // reused or deleted.
    if (node->slot != nullptr)
    {
        node->slot->node = nullptr;
        node->slot->flags |= kSlotRendererLeft;
    }
    node->link.RemoveFromList();
    --m_RendererCount;
    if (m_SpareNodes.size() < kSpareNodesKept)
    {
        node->slot = nullptr;
        node->renderer = nullptr;
        m_SpareNodes.push_back(node);
    }
    else
        delete node;
}

bool Scene::BoundingVolumeChanged(RendererNode* node)
{
    node->renderer->GetWorldAABB(node->bounds);
    if (node->slot != nullptr)
        node->slot->flags |= kSlotMatrixStale | kSlotBoundsStale;
    // Relinking during a cull could make the walk skip the node or meet it twice. Until a later
    // call outside a cull places it, the node may not fit the tree node holding it.
    if (m_CullInProgress != 0)
        return false;
    m_KDTree[FindNode(node->bounds, 0)].renderers.push_back(node->link);
    return true;
}

void Scene::LayerChanged(RendererNode* node)
{
    node->layer = node->renderer->GetLayer();
}

void Scene::Cull(const Vector3f& cameraPosition, CullCallback callback, void* context, Plane* planes,
                 UInt32 cullingMask, const float* layerFarDistances, const IntermediateRenderers* extra,
                 bool useVisibility)
{
    ++m_CullInProgress;

    // The KD-tree nodes that may be visible from here, in the scene's own arrays unless a cull runs
    // inside another.
    std::vector<UInt8> nestedVisible, nestedListed;
    // The counter already includes this call, so 2 or more means an outer cull is still using
    // m_CullVisible; overwriting that array would change the rest of its walk.
    const bool nested = m_CullInProgress > 1;
    std::vector<UInt8>& visible = nested ? nestedVisible : m_CullVisible;
    visible.assign(m_KDTree.size(), 1);
    if (useVisibility && !m_VisibilityKDTree.empty() && m_VisibilityKDTree[0].m_Bounds.IsInside(cameraPosition))
    {
        std::vector<UInt8>& listed = nested ? nestedListed : m_CullListed;
        listed.assign(m_KDTree.size(), 0);
        // When the regions around the camera yield no entries, the all-ones array stays and only
        // the frustum narrows the result.
        if (ExtractVisibilityRecurse(cameraPosition, 0, listed, 0))
            visible.swap(listed);
    }

    // The tree, then the one-frame renderers.
    CullRecurse(callback, context, planes, cullingMask, layerFarDistances, 0, visible, 0);
    CullIntermediates(m_IntermediateRenderers, callback, context, planes, cullingMask, layerFarDistances);
    if (extra != nullptr)
        CullIntermediates(*extra, callback, context, planes, cullingMask, layerFarDistances);

    --m_CullInProgress;
}

bool Scene::ExtractVisibilityRecurse(const Vector3f& position, int index, std::vector<UInt8>& visible, int depth)
{
    if (index < 0 || size_t(index) >= m_VisibilityKDTree.size() || size_t(depth) > m_VisibilityKDTree.size())
        return false;
    const KDTreeVisibilityNode& node = m_VisibilityKDTree[index];
    bool found = false;
    if (node.m_VisibleDataSize > 0 && node.m_VisibleDataIndex >= 0)
    {
        const size_t first = size_t(node.m_VisibleDataIndex);
        // The range is cut at the end of the data: index 4 and size 3 over 6 entries read entries
        // 4 and 5.
        const size_t end = std::min(m_VisibleData.size(), first + size_t(node.m_VisibleDataSize));
        for (size_t i = first; i < end; ++i)
        {
            found = true;
            const SInt32 kd = m_VisibleData[i];
            if (kd >= 0 && size_t(kd) < visible.size())
                visible[kd] = 1;
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        const int child = node.m_Children[c];
        if (child >= 0 && size_t(child) < m_VisibilityKDTree.size() &&
            m_VisibilityKDTree[child].m_Bounds.IsInside(position))
            found |= ExtractVisibilityRecurse(position, child, visible, depth + 1);
    }
    return found;
}

void Scene::CullRecurse(CullCallback callback, void* context, Plane* planes, UInt32 cullingMask,
                        const float* layerFarDistances, int nodeIndex, const std::vector<UInt8>& visible, int depth)
{
    KDTreeNode& kd = m_KDTree[nodeIndex];
    const float farDistance = planes[kFarPlane].distance;
    UInt32 outMask;
    for (List::iterator i = kd.renderers.begin(); i != kd.renderers.end();)
    {
        // The iterator moves on before the callback runs, so the callback may take this node out
        // of the list without breaking the loop.
        RendererNode* node = static_cast<ListNode<RendererNode*>&>(*i++).GetData();
        // Masking keeps the layer within the 32 far distances and the shift defined; layer 33 is
        // treated as 1.
        const int layer = node->layer & 31;
        planes[kFarPlane].distance = layerFarDistances[layer];
        if ((cullingMask & (1u << layer)) != 0 && IntersectAABBFrustum(node->bounds, planes, 63, outMask))
            callback(context, node, planes, 0, false);
    }
    // The child boxes below must be tested against the caller's far distance, not that of the last
    // renderer's layer.
    planes[kFarPlane].distance = farDistance;

    if (size_t(depth) >= m_KDTree.size())
        return;
    for (int c = 0; c < 2; ++c)
    {
        const int child = kd.m_Children[c];
        // A child that is unmarked or outside the frustum drops its whole subtree, so a marked
        // node is reached only if its ancestors below the root are marked too. The root is walked
        // regardless.
        if (IsChild(child) && visible[child] != 0 &&
            IntersectAABBFrustum(m_KDTree[child].m_Bounds, planes, 63, outMask))
            CullRecurse(callback, context, planes, cullingMask, layerFarDistances, child, visible, depth + 1);
    }
}

void Scene::CullIntermediates(const IntermediateRenderers& list, CullCallback callback, void* context,
                              Plane* planes, UInt32 cullingMask, const float* layerFarDistances)
{
    UInt32 outMask;
    for (IntermediateRenderer* renderer : list)
    {
        // The bounds and layer come from the renderer's own node, and the visibility marks play no
        // part.
        RendererNode* node = renderer->GetOwnNode();
        const int layer = node->layer & 31;
        planes[kFarPlane].distance = layerFarDistances[layer];
        if ((cullingMask & (1u << layer)) != 0 && IntersectAABBFrustum(node->bounds, planes, 63, outMask))
            callback(context, node, planes, 0, true);
    }
}

void Scene::ClearIntermediateRenderers()
{
    ClearIntermediateRendererList(m_IntermediateRenderers, 0);
}

// Compares instance IDs over the renderers in the tree; one-frame renderers are not searched.
bool Scene::CheckForMaterialUsed(SInt32 materialInstanceID)
{
    for (KDTreeNode& kd : m_KDTree)
        for (List::iterator i = kd.renderers.begin(); i != kd.renderers.end(); ++i)
        {
            BaseRenderer* renderer = static_cast<ListNode<RendererNode*>&>(*i).GetData()->renderer;
            for (int m = 0; m < renderer->GetMaterialCount(); ++m)
                if (renderer->GetMaterial(m).GetInstanceID() == materialInstanceID)
                    return true;
        }
    return false;
}

template <class TransferFunction>
void Scene::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::ReadsData())
    {
        // The tree is read into a local copy because the lists in m_KDTree link the registered
        // renderers, which SetKDTree must move out before replacing it.
        std::vector<KDTreeNode> tree;
        transfer.Transfer(tree, "m_KDTree");
        transfer.Transfer(m_VisibilityKDTree, "m_VisibilityKDTree");
        transfer.Transfer(m_VisibleData, "m_VisibleData");
        SetKDTree(tree);
    }
    else
    {
        transfer.Transfer(m_KDTree, "m_KDTree");
        transfer.Transfer(m_VisibilityKDTree, "m_VisibilityKDTree");
        transfer.Transfer(m_VisibleData, "m_VisibleData");
    }
}

DEFINE_MANAGER_ACCESSOR(GetScene, Scene, ManagerContext::kScene)

IMPLEMENT_CLASS(Scene)
IMPLEMENT_OBJECT_SERIALIZE(Scene)
} // namespace Krelo

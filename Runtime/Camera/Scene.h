#pragma once

// The level's culling scene: every registered renderer as a node in the KD tree that comes with the
// level (optionally narrowed by precomputed visibility), plus the frame's one-frame renderers. Nodes of
// renderers that leave are kept for those that join.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/Math/Plane.h"

class IntermediateRenderer;

namespace Krelo
{
typedef std::vector<IntermediateRenderer*> IntermediateRenderers;

class Scene : public LevelGameManager
{
public:
    REGISTER_DERIVED_CLASS(Scene, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit Scene(ObjectCreationMode mode);
    ~Scene() override;

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    typedef void (*CullCallback)(void* context, RendererNode* node, const Plane* planes, UInt32 planeMask,
                                 bool isIntermediate);

    RendererNode* AddIntoSpatialIndex(BaseRenderer* renderer);
    void RemoveFromSpatialIndex(RendererNode* node);
    // False while a cull runs: the node stays where it is with its new box.
    bool BoundingVolumeChanged(RendererNode* node);
    void LayerChanged(RendererNode* node);
    int FindNode(const AABB& box, int start) const;
    // layerFarDistances: 32 entries; the far plane (planes[5]) is set per layer while testing renderers.
    void Cull(const Vector3f& cameraPosition, CullCallback callback, void* context, Plane* planes,
              UInt32 cullingMask, const float* layerFarDistances, const IntermediateRenderers* extra,
              bool useVisibility);

    void AddIntermediateRenderer(IntermediateRenderer* renderer) { m_IntermediateRenderers.push_back(renderer); }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers();
    bool CheckForMaterialUsed(SInt32 materialInstanceID);
    bool IsCulling() const { return m_CullInProgress != 0; }
    // The renderers in the spatial index and the spare nodes that renderers joining take: the most a cull
    // can find, besides the one-frame renderers, until a renderer joins without a spare node.
    size_t GetRendererRoom() const { return m_RendererCount + m_SpareNodes.size(); }

    // Replaces the tree (the tools' data; tests). An unusable tree is replaced by a single root.
    void SetKDTree(const std::vector<KDTreeNode>& tree);
    void SetVisibility(const std::vector<KDTreeVisibilityNode>& nodes, const std::vector<SInt32>& data);
    const std::vector<KDTreeNode>& GetKDTree() const { return m_KDTree; }

private:
    void CullRecurse(CullCallback callback, void* context, Plane* planes, UInt32 cullingMask,
                     const float* layerFarDistances, int nodeIndex, const std::vector<UInt8>& visible,
                     int depth);
    bool ExtractVisibilityRecurse(const Vector3f& position, int index, std::vector<UInt8>& visible, int depth);
    void CullIntermediates(const IntermediateRenderers& list, CullCallback callback, void* context, Plane* planes,
                           UInt32 cullingMask, const float* layerFarDistances);
    void MakeTreeSound();
    bool IsChild(int index) const { return index > 0 && size_t(index) < m_KDTree.size(); }

    IntermediateRenderers m_IntermediateRenderers;
    std::vector<KDTreeNode> m_KDTree;
    std::vector<KDTreeVisibilityNode> m_VisibilityKDTree;
    std::vector<SInt32> m_VisibleData;
    // Scratch of the outermost cull, kept to spare a frame's allocations.
    std::vector<UInt8> m_CullVisible;
    std::vector<UInt8> m_CullListed;
    int m_CullInProgress;
    size_t m_RendererCount;
    // Nodes of renderers that left, taken by the next that join: a few made with the scene, at most
    // kSpareNodesKept kept.
    static constexpr size_t kSpareNodesMade = 16, kSpareNodesKept = 64;
    std::vector<RendererNode*> m_SpareNodes;
};
} // namespace Krelo

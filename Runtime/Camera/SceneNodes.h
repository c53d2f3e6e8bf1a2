#pragma once

// The records of the culling scene: the KD tree that comes with the level, its visibility regions, a
// registered renderer's node, and the per-visible-renderer slot that cameras share.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/MemoryPool.h"

class BaseRenderer;
struct SceneSlot;

// Slot flags.
enum
{
    kSlotRendererLeft = 2,
    kSlotMatrixStale = 4,
    kSlotBoundsStale = 8,
    // The slot's inverse holds the world-to-object matrix of its matrix (a component renderer's).
    kSlotInverseKnown = 16
};

struct RendererNode
{
    AABB bounds;
    SceneSlot* slot = nullptr;
    BaseRenderer* renderer = nullptr;
    int layer = 0;
    ListNode<RendererNode*> link;

    RendererNode() : link(this) {}
};

struct SceneSlot
{
    Matrix4x4f matrix;
    Matrix4x4f inverse;
    AABB bounds;
    RendererNode* node;
    UInt16 flags;
    UInt16 referenceCount;
    UInt16 willRender;
    UInt16 transformKind;

    static MemoryPool& GetPool();
};

struct KDTreeNode
{
    AABB m_Bounds{Vector3f::zero, Vector3f::zero};
    SInt32 m_Children[2] = {-1, -1};
    // Not stored; a copy starts with an empty list.
    List renderers;

    KDTreeNode() = default;
    KDTreeNode(const KDTreeNode& o) : m_Bounds(o.m_Bounds), m_Children{o.m_Children[0], o.m_Children[1]} {}
    KDTreeNode& operator=(const KDTreeNode& o)
    {
        m_Bounds = o.m_Bounds;
        m_Children[0] = o.m_Children[0];
        m_Children[1] = o.m_Children[1];
        return *this;
    }

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "KDTreeNode"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bounds, "m_Bounds");
        long c0 = m_Children[0], c1 = m_Children[1];
        transfer.Transfer(c0, "m_Children[0]");
        transfer.Transfer(c1, "m_Children[1]");
        m_Children[0] = SInt32(c0);
        m_Children[1] = SInt32(c1);
    }
};

struct KDTreeVisibilityNode
{
    AABB m_Bounds{Vector3f::zero, Vector3f::zero};
    int m_Children[2] = {-1, -1};
    SInt32 m_VisibleDataIndex = 0;
    SInt32 m_VisibleDataSize = 0;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "KDTreeVisibilityNode"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Children[0], "m_Children[0]");
        transfer.Transfer(m_Children[1], "m_Children[1]");
        long index = m_VisibleDataIndex, size = m_VisibleDataSize;
        transfer.Transfer(index, "m_VisibleDataIndex");
        transfer.Transfer(size, "m_VisibleDataSize");
        m_VisibleDataIndex = SInt32(index);
        m_VisibleDataSize = SInt32(size);
    }
};

namespace Krelo
{
// The slot functions shared by the cullers.
SceneSlot* MakeSceneSlot(RendererNode* node);
void UpdateSceneSlot(SceneSlot* slot);
void ReleaseSceneSlot(SceneSlot& slot);
extern int gDebugSceneSlotCount;
} // namespace Krelo

namespace renderqueue
{
// The slot whose renderer the queue is drawing or telling it became visible, else null.
extern SceneSlot* g_CurrentSlot;
}

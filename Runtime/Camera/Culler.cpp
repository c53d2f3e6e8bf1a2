// Per-camera culling, visible-slot bookkeeping and the visibility messages.

#include "Runtime/Camera/Culler.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Utilities/LogAssert.h"

SceneSlot* renderqueue::g_CurrentSlot = nullptr;

namespace Krelo
{
std::vector<Culler*> gCullers;
int gDebugLocked = 0;
int gDebugSceneSlotCount = 0;

namespace
{
// Sorts a set's slots in ascending address order and drops repeats.
void SortSlots(Culler::SlotSet& slots)
{
    std::sort(slots.begin(), slots.end(), std::less<SceneSlot*>());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
}

char const* const kFlushError =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
}

MemoryPool& SceneSlotPool()
{
    static MemoryPool pool(sizeof(SceneSlot), 256, "SceneSlot");
    return pool;
}
} // namespace Krelo

MemoryPool& SceneSlot::GetPool()
{
    return Krelo::SceneSlotPool();
}

namespace Krelo
{
SceneSlot* MakeSceneSlot(RendererNode* node)
{
    SceneSlot* slot = static_cast<SceneSlot*>(SceneSlot::GetPool().Allocate());
    slot->matrix.SetIdentity();
    slot->bounds = AABB(Vector3f::zero, Vector3f::zero);
    slot->node = node;
    slot->flags = 0;
    slot->referenceCount = 0;
    slot->willRender = 0;
    slot->transformKind = 0;
    node->slot = slot;
    node->renderer->FillSceneInfo(node, slot, kSceneInfoMatrix | kSceneInfoBounds);
    renderqueue::g_CurrentSlot = slot;
    node->renderer->RendererBecameVisible();
    renderqueue::g_CurrentSlot = nullptr;
    ++gDebugSceneSlotCount;
    return slot;
}

void UpdateSceneSlot(SceneSlot* slot)
{
    if ((slot->flags & (kSlotMatrixStale | kSlotBoundsStale)) != 0 && slot->node != nullptr)
    {
        slot->node->renderer->FillSceneInfo(slot->node, slot, slot->flags);
        slot->flags &= ~(kSlotMatrixStale | kSlotBoundsStale);
    }
}

void ReleaseSceneSlot(SceneSlot& slot)
{
    if (slot.referenceCount > 0)
        --slot.referenceCount;
    if (slot.referenceCount != 0)
        return;
    BaseRenderer* invisible = nullptr;
    if ((slot.flags & kSlotRendererLeft) == 0 && slot.node != nullptr)
    {
        slot.node->slot = nullptr;
        invisible = slot.node->renderer;
    }
    SceneSlot::GetPool().Deallocate(&slot);
    --gDebugSceneSlotCount;
    if (invisible != nullptr)
        invisible->RendererBecameInvisible();
}

Culler::Culler() : m_Output(nullptr), m_Culling(false), m_DestroyedWhileTelling(nullptr)
{
    gCullers.push_back(this);
}

Culler::~Culler()
{
    // Destroyed with its camera by a will-render message: the cull under way learns of it, and the set
    // it holds is released with the rest.
    if (m_DestroyedWhileTelling != nullptr)
    {
        *m_DestroyedWhileTelling = true;
        m_Previous.insert(m_Previous.end(), m_Current.begin(), m_Current.end());
        SortSlots(m_Previous);
        m_Current.clear();
    }
    Flush();
    gCullers.erase(std::remove(gCullers.begin(), gCullers.end(), this), gCullers.end());
}

void Culler::ReserveForEveryRenderer(const Scene& scene, const IntermediateRenderers* intermediates,
                                     std::vector<SceneSlot*>* output)
{
    // Room for every renderer at once and those that join on spare nodes (an object a script makes), made
    // when the scene has more than ever before: a cull that finds more than the last one then allocates
    // nothing.
    const size_t found = scene.GetRendererRoom();
    const size_t handed = found + (intermediates != nullptr ? intermediates->size() : 0);
    for (SlotSet* set : {&m_Current, &m_Previous, &m_Lost, &m_WillRender})
        if (set->capacity() < found)
            set->reserve(found);
    if (output != nullptr && output->capacity() < handed)
        output->reserve(handed);
}

void Culler::MarkVisibleFunc(void* context, RendererNode* node, const Plane*, UInt32, bool isIntermediate)
{
    Culler& culler = *static_cast<Culler*>(context);
    if (isIntermediate)
    {
        if (culler.m_Output != nullptr)
            culler.m_Output->push_back(node->slot);
        return;
    }
    SceneSlot* slot = node->slot;
    if (slot != nullptr)
        UpdateSceneSlot(slot);
    else
        slot = MakeSceneSlot(node);
    culler.m_Current.push_back(slot);
}

void Culler::Cull(const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, UInt32 cullingMask,
                  float* layerDistances, const IntermediateRenderers* intermediates, std::vector<SceneSlot*>* output,
                  bool useVisibility)
{
    ++gDebugLocked;
    if (m_Culling)
    {
        ErrorString("Recursive culling with the same camera is not possible");
        --gDebugLocked;
        return;
    }

    // Find what lies in the frustum.
    m_Culling = true;
    m_Output = output;
    Scene* scene = GetScene();
    if (scene != nullptr)
        ReserveForEveryRenderer(*scene, intermediates, output);
    if (cullingMask != 0 && scene != nullptr)
    {
        // The slots filled share their fathers' world scales.
        TransformQueryScope sharedWorldScales;
        Plane planes[6];
        ExtractProjectionPlanes(worldToClip, planes);
        for (int i = 0; i < 32; ++i)
            layerDistances[i] += planes[5].distance;
        scene->Cull(cameraPosition, &MarkVisibleFunc, this, planes, cullingMask, layerDistances, intermediates,
                    useVisibility);
    }

    // Hand out the set; this camera holds what it newly found. Both sets are in address order: one walk
    // through the last cull's set finds what is kept and what was lost.
    SortSlots(m_Current);
    m_Lost.clear();
    size_t previous = 0;
    for (SceneSlot* slot : m_Current)
    {
        if (output != nullptr)
            output->push_back(slot);
        if (slot->willRender != 0)
            m_WillRender.push_back(slot);
        while (previous < m_Previous.size() && std::less<SceneSlot*>()(m_Previous[previous], slot))
            m_Lost.push_back(m_Previous[previous++]);
        if (previous < m_Previous.size() && m_Previous[previous] == slot)
            ++previous;
        else
            ++slot->referenceCount;
    }
    m_Lost.insert(m_Lost.end(), m_Previous.begin() + std::ptrdiff_t(previous), m_Previous.end());
    m_Previous.clear();

    // Release what this camera no longer sees.
    for (SceneSlot* slot : m_Lost)
        ReleaseSceneSlot(*slot);
    m_Lost.clear();

    // Tell the renderers that will be drawn; a script that destroys this culler's camera ends the cull.
    bool destroyed = false;
    m_DestroyedWhileTelling = &destroyed;
    std::vector<SceneSlot*> willRender;
    willRender.swap(m_WillRender);
    for (SceneSlot* slot : willRender)
    {
        if (slot->node == nullptr || slot->node->renderer->GetRendererType() != 0)
            continue;
        Renderer* renderer = static_cast<Renderer*>(slot->node->renderer);
        if (GameObject* go = renderer->GetGameObjectPtr())
        {
            MessageData data;
            go->SendMessageAny(kOnWillRenderObject, data);
            if (destroyed)
            {
                --gDebugLocked;
                return;
            }
        }
    }
    m_DestroyedWhileTelling = nullptr;
    // The list's storage goes back for the next cull.
    willRender.clear();
    m_WillRender.swap(willRender);

    m_Previous.swap(m_Current);
    m_Current.clear();
    m_Culling = false;
    --gDebugLocked;
}

void Culler::Flush()
{
    if (gDebugLocked != 0 && (!m_Previous.empty() || (m_Output != nullptr && !m_Output->empty())))
        ErrorString(kFlushError);
    SlotSet previous;
    previous.swap(m_Previous);
    for (SceneSlot* slot : previous)
        ReleaseSceneSlot(*slot);
    if (m_Output != nullptr)
        m_Output->clear();
}

void Culler::FlushAll()
{
    if (gDebugLocked != 0)
        ErrorString(kFlushError);
    for (Culler* culler : gCullers)
        culler->Flush();
}

void Culler::SetLocked(bool locked)
{
    gDebugLocked += locked ? 1 : -1;
}
} // namespace Krelo

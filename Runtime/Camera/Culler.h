#pragma once

// A camera's culler: asks the scene what lies in the frustum, keeps the visible slots from cull to
// cull and sends the visibility messages ("OnBecameVisible" from the first camera that finds a
// renderer, "OnWillRenderObject" from every camera, "OnBecameInvisible" when the last one loses it).

#include <vector>

#include "Runtime/Camera/Scene.h"

namespace Krelo
{
class Culler
{
public:
    // Slots in ascending address order without repeats; the vectors keep their storage from cull to
    // cull, so a steady frame's culls allocate nothing.
    typedef std::vector<SceneSlot*> SlotSet;

    Culler();
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // layerDistances: 32 entries of the layer's cull distance minus the camera's far plane (0: none);
    // changed in place.
    void Cull(const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, UInt32 cullingMask,
              float* layerDistances, const IntermediateRenderers* intermediates, std::vector<SceneSlot*>* output,
              bool useVisibility);
    void Flush();
    static void FlushAll();
    static void SetLocked(bool locked);

    const SlotSet& GetVisibleSet() const { return m_Previous; }

private:
    void ReserveForEveryRenderer(const Scene& scene, const IntermediateRenderers* intermediates,
                                 std::vector<SceneSlot*>* output);
    static void MarkVisibleFunc(void* context, RendererNode* node, const Plane* planes, UInt32 planeMask,
                                bool isIntermediate);

    SlotSet m_Current;
    SlotSet m_Previous;
    // The slots of the last cull that this one no longer found, and those it tells they will be drawn
    // (scratch of Cull).
    SlotSet m_Lost;
    std::vector<SceneSlot*> m_WillRender;
    std::vector<SceneSlot*>* m_Output;
    bool m_Culling;
    // While the will-render messages go out: the flag the destructor sets.
    bool* m_DestroyedWhileTelling;
};

extern std::vector<Culler*> gCullers;
extern int gDebugLocked;
} // namespace Krelo

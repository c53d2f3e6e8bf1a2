// The GUI layer's drawing of the elements for its camera and its hit test.

#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>
#include <limits>
#include <vector>

delayed_set<PPtr<GUIElement>> GUILayer::ms_GUIElements;

namespace
{
const UInt32 kIgnoreRaycastLayer = 2;

float Depth(GUIElement& element)
{
    Transform* transform = element.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool InMask(GUIElement& element, UInt32 mask)
{
    return (mask & element.GetGameObjectLayerMask()) != 0;
}
} // namespace

bool SortGUIByDepth(GUIElement* a, GUIElement* b)
{
    return Depth(*a) < Depth(*b);
}

void GUILayer::PostRender(Shader* replacementShader, std::string const& replacementTag)
{
    // The camera's mask, the element set brought up to date, the elements by depth.
    Camera* camera = QueryComponent<Camera>();
    if (camera == nullptr)
        return;
    const UInt32 mask = camera->GetCullingMask();
    ms_GUIElements.apply_delayed();
    static std::vector<GUIElement*> elements;
    elements.clear();
    for (PPtr<GUIElement> const& pointer : ms_GUIElements)
        if (GUIElement* element = pointer)
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(), &SortGUIByDepth);

    // Those on a layer the camera sees, back to front.
    for (GUIElement* element : elements)
        if (InMask(*element, mask))
            element->RenderGUIElement(replacementShader, replacementTag);
}

GUIElement* GUILayer::HitTest(Vector2f const& screenPosition)
{
    // The position in the camera's viewport, then in window pixels.
    Camera* camera = QueryComponent<Camera>();
    RenderManager* render = GetRenderManager();
    if (camera == nullptr || render == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    if (v.x < 0.0f || v.x >= 1.0f || v.y < 0.0f || v.y >= 1.0f)
        return nullptr;
    const Rectf& window = render->GetWindowRect();
    const Vector2f p(v.x * window.width, v.y * window.height);

    // The element of largest depth under it, the first met on ties; the set's pending changes wait.
    const UInt32 mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (PPtr<GUIElement> const& pointer : ms_GUIElements)
    {
        GUIElement* element = pointer;
        if (element == nullptr || !InMask(*element, mask) || !element->HitTest(p, camera))
            continue;
        const float depth = Depth(*element);
        if (depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}

IMPLEMENT_CLASS(GUILayer)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)

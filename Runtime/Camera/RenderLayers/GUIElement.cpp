// GUI elements enter and leave the GUI layer's element set with their enabled state; the hit test of one
// element; the replacement-shader choice elements draw with.

#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

// Keeps enabled elements in the GUI layer's shared set, tests points against an element's
// rectangle and picks the shader an element draws with. Joining and leaving are queued, and
// GUILayer::PostRender applies them before it draws.
void GUIElement::AddToManager()
{
    GUILayer::ms_GUIElements.add_delayed(PPtr<GUIElement>(this));
}

// Queued like the addition, so the set does not change while it is being walked.
void GUIElement::RemoveFromManager()
{
    GUILayer::ms_GUIElements.remove_delayed(PPtr<GUIElement>(this));
}

bool GUIElement::HitTest(Vector2f const& point, Camera* camera)
{
    const Rectf r = GetScreenRect(camera);
    // A rectangle from 10 with width 20 is hit at 10 but not at 30, so neighbours sharing an edge
    // do not both answer. An empty rectangle is not hit.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

// Callers must test the returned shader before using subShader, which can be negative after a
// failed tag match.
Shader* HandleShaderReplacementAndLOD(Shader* shader, Shader* replacementShader, std::string const& replacementTag, int& subShader)
{
    subShader = 0;
    if (replacementShader == nullptr)
    {
        if (shader == nullptr || shader->GetGlazewerkShader() == nullptr)
            return nullptr;
        subShader = shader->GetGlazewerkShader()->GetActiveSubShaderIndex();
        return shader;
    }
    if (replacementTag.empty())
    {
        if (replacementShader->GetGlazewerkShader() == nullptr)
            return nullptr;
        subShader = replacementShader->GetGlazewerkShader()->GetActiveSubShaderIndex();
        return replacementShader;
    }
    const std::string value = shader != nullptr ? shader->GetTag(replacementTag, false, "") : std::string();
    // No shader or no value for the tag means the element is not drawn in this replacement pass.
    if (value.empty())
        return nullptr;
    subShader = replacementShader->GetSubShaderWithTagValue(replacementTag, value);
    return subShader >= 0 ? replacementShader : nullptr;
}

IMPLEMENT_CLASS(GUIElement)
IMPLEMENT_OBJECT_SERIALIZE(GUIElement)

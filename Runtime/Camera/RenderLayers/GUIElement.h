#pragma once

// The base of the retained GUI elements (texts and images drawn on top of every camera with a GUI
// layer): while enabled and active an element is in the GUI layer's element set; it draws itself for the
// current camera and answers its rectangle in the camera's viewport pixels (origin bottom left, y up).

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <string>

class Camera;
class Shader;

class GUIElement : public Behaviour
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(GUIElement, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit GUIElement(ObjectCreationMode mode) : Behaviour(mode) {}

    // Draws the element for the current camera with the camera's replacement shader and tag.
    virtual void RenderGUIElement(Shader* replacementShader, std::string const& replacementTag) = 0;
    // The element's rectangle in the camera's viewport pixels (for no camera, the window's).
    virtual Rectf GetScreenRect(Camera* camera) = 0;

    // Half-open: the left and bottom edges hit, the right and top edges do not.
    bool HitTest(Vector2f const& point, Camera* camera);

    void AddToManager() override;
    void RemoveFromManager() override;
};

// The shader and sub-shader to draw an element with: its own shader, or the replacement (by the tag's
// value on the element's shader when a tag is given); null when the replacement has no match.
Shader* HandleShaderReplacementAndLOD(Shader* shader, Shader* replacementShader, std::string const& replacementTag, int& subShader);

template <class TransferFunction> void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

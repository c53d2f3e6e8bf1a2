#pragma once

// The GUI layer: a camera layer that draws, after everything else its camera renders, every enabled GUI
// element whose game-object layer the camera's culling mask holds, sorted by depth (local z, larger
// later), and answers which element lies under a screen position. It is not in its camera's layer list:
// the camera looks it up.

#include "Runtime/BaseClasses/DelayedSet.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayer.h"
#include "Runtime/Math/Vector2.h"

class GUIElement;

class GUILayer : public RenderLayer
{
public:
    REGISTER_DERIVED_CLASS(GUILayer, RenderLayer)
    DECLARE_OBJECT_SERIALIZE()

    explicit GUILayer(ObjectCreationMode mode) : RenderLayer(mode) {}

    void AddToManager() override {}
    void RemoveFromManager() override {}
    void PreRender(Shader*, std::string const&) override {}
    void PostRender(Shader* replacementShader, std::string const& replacementTag) override;

    // The front-most element under a screen position (pixels of the window, origin bottom left), or null.
    GUIElement* HitTest(Vector2f const& screenPosition);

    // Every enabled element of the process, by instance ID.
    static delayed_set<PPtr<GUIElement>> ms_GUIElements;
};

// Smaller local z first.
bool SortGUIByDepth(GUIElement* a, GUIElement* b);

template <class TransferFunction> void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

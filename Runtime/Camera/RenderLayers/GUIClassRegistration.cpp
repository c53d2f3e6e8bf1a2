// RegisterGUIClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Camera/RenderLayers/GUIClassRegistration.h"

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Mono/MonoClassRegistration.h"

// Registers the font and script host classes first and then the GUI layer and its elements, once
// per process.
void RegisterGUIClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set ahead of the work so that a nested call finds it done and returns.
    registered = true;
    RegisterFontClasses();
    RegisterMonoClasses();
    GUIElement::RegisterClassCallbacks();
    GUILayer::RegisterClassCallbacks();
    GUIText::RegisterClassCallbacks();
    GUITexture::RegisterClassCallbacks();
}

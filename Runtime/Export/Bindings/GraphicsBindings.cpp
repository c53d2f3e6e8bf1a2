// The drawing bindings of Graphics kept in the player: vertex lights for immediate drawing and
// screen-space texture drawing.

#include <algorithm>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/Material.h"

// Every light slot off, half the level's ambient, then the live lights of the array in the first
// slots (null and destroyed entries take none), at most as many as the device has.
KRELO_BINDING void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    RenderSettings::ClearLights();
    GfxDevice& device = GetGfxDevice();
    if (RenderSettings* settings = GetRenderSettings())
    {
        const ColorRGBAf& ambient = settings->GetAmbientLight();
        const float half[4] = {ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f};
        device.SetAmbient(half);
    }
    const int count = std::min(lights != nullptr ? mono_array_length_safe(lights) : 0, gGraphicsCaps.maxLights);
    int slot = 0;
    for (int i = 0; i < count; ++i)
    {
        MonoObject* entry = *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(lights, sizeof(void*), i));
        if (Light* light = GetOptionalReference<Light>(entry))
            light->SetupVertexLight(slot++, 1.0f);
    }
}

KRELO_BINDING void Graphics_CUSTOM_DrawTexture(Rectf const& screen, MonoObject* texture, Rectf const& source, int left,
                                               int right, int top, int bottom, ColorRGBAf const& color,
                                               MonoObject* material)
{
    DrawGUITexture(screen, GetOptionalReference<Texture>(texture), source, left, right, top, bottom, ColorRGBA32(color),
                   GetOptionalReference<Krelo::Material>(material));
}

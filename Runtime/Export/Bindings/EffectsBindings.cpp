// The bindings of line renderers, trail renderers and lens flares: plain reads and stores of their
// fields, through the components' setters where a change must reach their bounds or the flare manager.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Filters/Effects/LensFlare.h"
#include "Runtime/Filters/Effects/LineRenderer.h"
#include "Runtime/Filters/Effects/TrailRenderer.h"
#include "Runtime/Mono/MonoManager.h"

// ---- LineRenderer ----

KRELO_BINDING void LineRenderer_CUSTOM_SetWidth(MonoObject* self, float start, float end)
{
    // Both widths go in one call; the trail renderer further down splits its start and end width
    // into separate properties instead.
    With<LineRenderer, int>(self, [&](LineRenderer& line) { line.SetWidth(start, end); return 0; });
}

KRELO_BINDING void LineRenderer_CUSTOM_SetColors(MonoObject* self, ColorRGBAf const* start, ColorRGBAf const* end)
{
    With<LineRenderer, int>(self, [&](LineRenderer& line) {
        // Scripts give float colours, and each is converted to the ColorRGBA32 form before it is
        // handed to the line. Reading the properties of a line's colour back is not offered here,
        // so the conversion is one way.
        line.SetColors(ColorRGBA32(*start), ColorRGBA32(*end));
        return 0;
    });
}

KRELO_BINDING void LineRenderer_CUSTOM_SetVertexCount(MonoObject* self, int count)
{
    // The count goes through the setter and is not written to a field, so the line can react to
    // the change of length.
    With<LineRenderer, int>(self, [&](LineRenderer& line) { line.SetVertexCount(count); return 0; });
}

KRELO_BINDING void LineRenderer_CUSTOM_SetPosition(MonoObject* self, int index, Vector3f const* position)
{
    // The position arrives by pointer and is read during the call. The index is passed on
    // unchanged, which leaves the meaning of an index outside the vertex count to SetPosition.
    With<LineRenderer, int>(self, [&](LineRenderer& line) { line.SetPosition(index, *position); return 0; });
}

KRELO_BINDING MonoBoolean LineRenderer_Get_Custom_PropUseWorldSpace(MonoObject* self)
{
    // The native flag is converted to MonoBoolean explicitly so that the lambda's type agrees with
    // the result type named for With.
    return With<LineRenderer, MonoBoolean>(self, [](LineRenderer& line) { return MonoBoolean(line.GetUseWorldSpace()); });
}

KRELO_BINDING void LineRenderer_Set_Custom_PropUseWorldSpace(MonoObject* self, MonoBoolean value)
{
    // Compared with 0 and not cast, so whatever non-zero value arrives becomes plain true.
    With<LineRenderer, int>(self, [&](LineRenderer& line) { line.SetUseWorldSpace(value != 0); return 0; });
}

// ---- TrailRenderer ----

#define KRELO_TRAIL_FLOAT(Name, Get, Set)                                                                   \
    KRELO_BINDING float TrailRenderer_Get_Custom_Prop##Name(MonoObject* self)                               \
    {                                                                                                       \
        return With<TrailRenderer, float>(self, [](TrailRenderer& trail) { return trail.Get(); });          \
    }                                                                                                       \
    KRELO_BINDING void TrailRenderer_Set_Custom_Prop##Name(MonoObject* self, float value)                   \
    {                                                                                                       \
        With<TrailRenderer, int>(self, [&](TrailRenderer& trail) { trail.Set(value); return 0; });          \
    }

// Each line pairs a getter with a setter: Time gives TrailRenderer_Get_Custom_PropTime, calling
// GetTime, and TrailRenderer_Set_Custom_PropTime, calling SetTime. The macro is fixed to float,
// which is why Autodestruct is written out by hand below.
KRELO_TRAIL_FLOAT(Time, GetTime, SetTime)
KRELO_TRAIL_FLOAT(StartWidth, GetStartWidth, SetStartWidth)
KRELO_TRAIL_FLOAT(EndWidth, GetEndWidth, SetEndWidth)
#undef KRELO_TRAIL_FLOAT

KRELO_BINDING MonoBoolean TrailRenderer_Get_Custom_PropAutodestruct(MonoObject* self)
{
    return With<TrailRenderer, MonoBoolean>(self, [](TrailRenderer& trail) { return MonoBoolean(trail.GetAutodestruct()); });
}

KRELO_BINDING void TrailRenderer_Set_Custom_PropAutodestruct(MonoObject* self, MonoBoolean value)
{
    // As with the line's world space flag, a non-zero value counts as true.
    With<TrailRenderer, int>(self, [&](TrailRenderer& trail) { trail.SetAutodestruct(value != 0); return 0; });
}

// ---- LensFlare ----

KRELO_BINDING MonoObject* LensFlare_Get_Custom_PropFlare(MonoObject* self)
{
    // Hands back the managed object for the flare asset, not for the component that shows it.
    return With<LensFlare, MonoObject*>(self, [](LensFlare& flare) { return ObjectToMonoObjectImpl(flare.GetFlare()); });
}

// Null clears the flare.
KRELO_BINDING void LensFlare_Set_Custom_PropFlare(MonoObject* self, MonoObject* asset)
{
    With<LensFlare, int>(self, [&](LensFlare& flare) { flare.SetFlare(GetOptionalReference<Flare>(asset)); return 0; });
}

KRELO_BINDING float LensFlare_Get_Custom_PropBrightness(MonoObject* self)
{
    return With<LensFlare, float>(self, [](LensFlare& flare) { return flare.GetBrightness(); });
}

KRELO_BINDING void LensFlare_Set_Custom_PropBrightness(MonoObject* self, float value)
{
    // Stored through the setter and not directly, since a changed brightness has to reach the
    // flare manager; the same holds for the colour and the flare asset.
    With<LensFlare, int>(self, [&](LensFlare& flare) { flare.SetBrightness(value); return 0; });
}

KRELO_BINDING ColorRGBAf LensFlare_Get_Custom_PropColor(MonoObject* self)
{
    return With<LensFlare, ColorRGBAf>(self, [](LensFlare& flare) { return flare.GetColor(); });
}

// The colour comes by value here, while SetColors of the line renderer takes pointers. Each form
// has to match its managed declaration, so the two are not interchangeable.
KRELO_BINDING void LensFlare_Set_Custom_PropColor(MonoObject* self, ColorRGBAf value)
{
    With<LensFlare, int>(self, [&](LensFlare& flare) { flare.SetColor(value); return 0; });
}

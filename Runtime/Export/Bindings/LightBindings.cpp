// The bindings of lights, projectors, render settings, quality settings, lightmaps and skyboxes.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
// Gives scripts access to lights, projectors and skyboxes, which are found through their managed
// object, and to render, quality and lightmap settings, which are looked up globally on each call.
// Macros generate the plain getter and setter pairs; references to textures and materials go
// through hand-written bindings that translate between managed and native objects. Render and
// quality settings raise when absent, whereas the light query and the lightmap list treat absent
// settings as empty. Lists are copied in both directions, so a script changes the level's
// lightmaps only by assigning a whole array. Setter bodies return 0 merely to give InvokeBinding a
// result type.
template <class Result, class Body> Result WithLight(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<Light>(self)); });
}

// The settings of the level; without one the getters answer the defaults of a fresh object.
RenderSettings& Settings()
{
    // Looked up on each call and not cached, so the reference always belongs to the settings in
    // force now. Callers use it without a check, which relies on the raise below not returning.
    RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        RaiseMonoException("There are no render settings in this level.");
    return *settings;
}

// Same contract as Settings(): a usable reference or an exception. It must be called inside an
// InvokeBinding body, as its callers here do.
QualitySettings& Quality()
{
    QualitySettings* quality = GetQualitySettings();
    if (quality == nullptr)
        RaiseMonoException("There are no quality settings.");
    return *quality;
}
// The material reference of a skybox or projector; null clears it.
template <class T> MonoObject* GetMaterialOf(MonoObject* self)
{
    // The owner must exist, but its material may be missing; the managed result then stands for no
    // material.
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(GetReference<T>(self).GetMaterial()); });
}

// Shared by skyboxes and projectors, which offer the same SetMaterial call. The owner goes through
// GetReference and is required, while the material goes through GetOptionalReference, so a null or
// destroyed one is passed on as null.
template <class T> void SetMaterialOf(MonoObject* self, MonoObject* material)
{
    InvokeBinding<int>([&] {
        GetReference<T>(self).SetMaterial(GetOptionalReference<Krelo::Material>(material));
        return 0;
    });
}
} // namespace

// Takes the native getter and setter as separate arguments because they don't always match the
// script name: Shadows maps to GetShadowType and SetShadowType. The conversion to Type turns
// native enum or bool results into the int or MonoBoolean that crosses to scripts.
#define KRELO_LIGHT_PROPERTY(Type, Name, Get, Set)                                          \
    KRELO_BINDING Type Light_Get_Custom_Prop##Name(MonoObject* self)                        \
    {                                                                                       \
        return WithLight<Type>(self, [](Light& l) { return Type(l.Get()); });               \
    }                                                                                       \
    KRELO_BINDING void Light_Set_Custom_Prop##Name(MonoObject* self, Type value)            \
    {                                                                                       \
        WithLight<int>(self, [&](Light& l) { l.Set(value); return 0; });                    \
    }

// Enum-like values such as this one cross as plain int. The number reaches the light's setter as
// given, with no range test in the binding.
KRELO_LIGHT_PROPERTY(int, Type, GetType, SetType)
KRELO_LIGHT_PROPERTY(ColorRGBAf, Color, GetColor, SetColor)
KRELO_LIGHT_PROPERTY(float, Intensity, GetIntensity, SetIntensity)
KRELO_LIGHT_PROPERTY(float, Range, GetRange, SetRange)
KRELO_LIGHT_PROPERTY(float, SpotAngle, GetSpotAngle, SetSpotAngle)
KRELO_LIGHT_PROPERTY(MonoBoolean, Attenuate, GetAttenuate, SetAttenuate)
KRELO_LIGHT_PROPERTY(int, RenderMode, GetRenderMode, SetRenderMode)
KRELO_LIGHT_PROPERTY(int, CullingMask, GetCullingMask, SetCullingMask)
KRELO_LIGHT_PROPERTY(int, Shadows, GetShadowType, SetShadowType)
KRELO_LIGHT_PROPERTY(float, ShadowStrength, GetShadowStrength, SetShadowStrength)
KRELO_LIGHT_PROPERTY(float, ShadowConstantBias, GetShadowConstantBias, SetShadowConstantBias)
KRELO_LIGHT_PROPERTY(float, ShadowObjectSizeBias, GetShadowObjectSizeBias, SetShadowObjectSizeBias)
#undef KRELO_LIGHT_PROPERTY

KRELO_BINDING MonoObject* Light_Get_Custom_PropCookie(MonoObject* self)
{
    return WithLight<MonoObject*>(self, [](Light& l) { return ObjectToMonoObjectImpl(l.GetCookie()); });
}

KRELO_BINDING void Light_Set_Custom_PropCookie(MonoObject* self, MonoObject* cookie)
{
    // A null or destroyed cookie texture reaches the light as null.
    WithLight<int>(self, [&](Light& l) { l.SetCookie(GetOptionalReference<Texture>(cookie)); return 0; });
}

KRELO_BINDING MonoObject* Light_Get_Custom_PropFlare(MonoObject* self)
{
    return WithLight<MonoObject*>(self, [](Light& l) { return ObjectToMonoObjectImpl(l.GetFlare()); });
}

KRELO_BINDING void Light_Set_Custom_PropFlare(MonoObject* self, MonoObject* flare)
{
    // The flare is resolved as a plain Object, so this binding needs no knowledge of a flare
    // class.
    WithLight<int>(self, [&](Light& l) { l.SetFlare(GetOptionalReference<Object>(flare)); return 0; });
}

// There is no light argument: the count belongs to the current quality level and applies to all
// lights together.
KRELO_BINDING int Light_Get_Custom_PropPixelLightCount()
{
    return InvokeBinding<int>([] { return Quality().GetCurrent().pixelLightCount; });
}

KRELO_BINDING void Light_Set_Custom_PropPixelLightCount(int count)
{
    // Writes go through the settings' own method, not into the record that the getter reads, so
    // the settings can react to the change.
    InvokeBinding<int>([&] { Quality().SetPixelLightCount(count); return 0; });
}

// Returns a new array of the lights that have the given type and whose culling mask includes the
// given layer. Layer 2 gives bit 4, so a light with mask 5 matches (5 & 4 is 4), while layer 1
// gives bit 2 and the same light is left out (5 & 2 is 0).
KRELO_BINDING MonoArray* Light_CUSTOM_GetLights(int type, int layer)
{
    // Layers outside 0..31 match no light.
    const UInt32 bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    // Matches are gathered first because a managed array needs its final length when it is
    // created. With no render settings the list stays empty and the script gets an array of length
    // 0, not an exception.
    std::vector<Light*> lights;
    if (RenderSettings* settings = GetRenderSettings())
        for (const RenderSettings::LightInfo& info : settings->GetLights())
            if (info.light->GetType() == type && (info.light->GetCullingMask() & bit) != 0)
                lights.push_back(info.light);
    MonoClass* klass = GetMonoManager()->GetBuiltinMonoClass("Light");
    // The element class makes this a typed Light array. Entries are stored below with
    // mono_array_setref, because the garbage collector has to be told about references written
    // into a managed array.
    MonoArray* array = mono_array_new(mono_domain_get(), klass, uintptr_t(lights.size()));
    for (size_t i = 0; i < lights.size(); ++i)
        mono_array_setref(array, i, ObjectToMonoObjectImpl(lights[i]));
    return array;
}

// ---- Render settings ----

#define KRELO_RENDER_SETTINGS_PROPERTY(Type, Name, Get, Set)                               \
    KRELO_BINDING Type RenderSettings_Get_Custom_Prop##Name()                              \
    {                                                                                      \
        return InvokeBinding<Type>([] { return Type(Settings().Get()); });                 \
    }                                                                                      \
    KRELO_BINDING void RenderSettings_Set_Custom_Prop##Name(Type value)                    \
    {                                                                                      \
        InvokeBinding<int>([&] { Settings().Set(value); return 0; });                      \
    }

// No object argument is needed here, as the values belong to the level. The first line shows why
// getter and setter names are given separately: the script's Fog is the native GetUseFog and
// SetUseFog.
KRELO_RENDER_SETTINGS_PROPERTY(MonoBoolean, Fog, GetUseFog, SetUseFog)
KRELO_RENDER_SETTINGS_PROPERTY(ColorRGBAf, FogColor, GetFogColor, SetFogColor)
KRELO_RENDER_SETTINGS_PROPERTY(float, FogDensity, GetFogDensity, SetFogDensity)
KRELO_RENDER_SETTINGS_PROPERTY(ColorRGBAf, AmbientLight, GetAmbientLight, SetAmbientLight)
KRELO_RENDER_SETTINGS_PROPERTY(float, HaloStrength, GetHaloStrength, SetHaloStrength)
KRELO_RENDER_SETTINGS_PROPERTY(float, FlareStrength, GetFlareStrength, SetFlareStrength)
#undef KRELO_RENDER_SETTINGS_PROPERTY

KRELO_BINDING MonoObject* RenderSettings_Get_Custom_PropSkybox()
{
    return InvokeBinding<MonoObject*>([] { return ObjectToMonoObjectImpl(Settings().GetSkyboxMaterial()); });
}

KRELO_BINDING void RenderSettings_Set_Custom_PropSkybox(MonoObject* material)
{
    // Null is allowed and is handed on as no skybox material, but the settings themselves must
    // exist.
    InvokeBinding<int>([&] { Settings().SetSkyboxMaterial(GetOptionalReference<Krelo::Material>(material)); return 0; });
}

// ---- Skybox ----

KRELO_BINDING MonoObject* Skybox_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reads the material of this one skybox component; the level-wide skybox material is held by
    // the render settings.
    return GetMaterialOf<Skybox>(self);
}

KRELO_BINDING void Skybox_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    SetMaterialOf<Skybox>(self, material);
}

// ---- Projector ----

#define KRELO_PROJECTOR_PROPERTY(Type, Name, Get, Set)                                     \
    KRELO_BINDING Type Projector_Get_Custom_Prop##Name(MonoObject* self)                   \
    {                                                                                      \
        return InvokeBinding<Type>([&] { return Type(GetReference<Projector>(self).Get()); }); \
    }                                                                                      \
    KRELO_BINDING void Projector_Set_Custom_Prop##Name(MonoObject* self, Type value)       \
    {                                                                                      \
        InvokeBinding<int>([&] { GetReference<Projector>(self).Set(value); return 0; });   \
    }

// Each access resolves the projector anew with GetReference, so a destroyed projector is caught on
// any property and not only on the first.
KRELO_PROJECTOR_PROPERTY(float, NearClipPlane, GetNearClipPlane, SetNearClipPlane)
KRELO_PROJECTOR_PROPERTY(float, FarClipPlane, GetFarClipPlane, SetFarClipPlane)
KRELO_PROJECTOR_PROPERTY(float, FieldOfView, GetFieldOfView, SetFieldOfView)
KRELO_PROJECTOR_PROPERTY(float, AspectRatio, GetAspectRatio, SetAspectRatio)
KRELO_PROJECTOR_PROPERTY(MonoBoolean, Orthographic, GetOrthographic, SetOrthographic)
KRELO_PROJECTOR_PROPERTY(float, OrthographicSize, GetOrthographicSize, SetOrthographicSize)
KRELO_PROJECTOR_PROPERTY(int, IgnoreLayers, GetIgnoreLayers, SetIgnoreLayers)
#undef KRELO_PROJECTOR_PROPERTY

KRELO_BINDING MonoObject* Projector_Get_Custom_PropMaterial(MonoObject* self)
{
    return GetMaterialOf<Projector>(self);
}

KRELO_BINDING void Projector_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    SetMaterialOf<Projector>(self, material);
}

// ---- Quality settings ----

KRELO_BINDING int QualitySettings_Get_Custom_PropCurrentLevel()
{
    return InvokeBinding<int>([] { return Quality().GetCurrentIndex(); });
}

KRELO_BINDING void QualitySettings_Set_Custom_PropCurrentLevel(int level)
{
    // The index is handed over unchanged; what happens to one outside the list of levels is
    // decided by SetCurrentIndex.
    InvokeBinding<int>([&] { Quality().SetCurrentIndex(level); return 0; });
}

KRELO_BINDING void QualitySettings_CUSTOM_IncreaseLevel()
{
    // Steps from the current index, so level 2 asks for 3. No upper limit is applied here, and a
    // step beyond the last level is left to SetCurrentIndex.
    InvokeBinding<int>([] { Quality().SetCurrentIndex(Quality().GetCurrentIndex() + 1); return 0; });
}

KRELO_BINDING void QualitySettings_CUSTOM_DecreaseLevel()
{
    // The mirror of the increase: from level 0 it asks for -1, again leaving the limit to
    // SetCurrentIndex.
    InvokeBinding<int>([] { Quality().SetCurrentIndex(Quality().GetCurrentIndex() - 1); return 0; });
}

KRELO_BINDING int QualitySettings_Get_Custom_PropPixelLightCount()
{
    // Forwards to the light binding, so both script properties read the same number.
    return Light_Get_Custom_PropPixelLightCount();
}

KRELO_BINDING void QualitySettings_Set_Custom_PropPixelLightCount(int count)
{
    Light_Set_Custom_PropPixelLightCount(count);
}

KRELO_BINDING int QualitySettings_Get_Custom_PropShadowCascades()
{
    // Reads from the record of the current level, so the answer can change when the level is
    // switched.
    return InvokeBinding<int>([] { return Quality().GetCurrent().shadowCascades; });
}

KRELO_BINDING void QualitySettings_Set_Custom_PropShadowCascades(int cascades)
{
    InvokeBinding<int>([&] { Quality().SetShadowCascades(cascades); return 0; });
}

KRELO_BINDING float QualitySettings_Get_Custom_PropShadowDistance()
{
    return InvokeBinding<float>([] { return Quality().GetCurrent().shadowDistance; });
}

KRELO_BINDING void QualitySettings_Set_Custom_PropShadowDistance(float distance)
{
    InvokeBinding<int>([&] { Quality().SetShadowDistance(distance); return 0; });
}

KRELO_BINDING MonoBoolean QualitySettings_Get_Custom_PropSoftVegetation()
{
    return InvokeBinding<MonoBoolean>([] { return MonoBoolean(Quality().GetCurrent().softVegetation); });
}

KRELO_BINDING void QualitySettings_Set_Custom_PropSoftVegetation(MonoBoolean soft)
{
    // A script boolean is a byte; comparing with 0 turns any nonzero value into true.
    InvokeBinding<int>([&] { Quality().SetSoftVegetation(soft != 0); return 0; });
}

// ---- Lightmaps ----

KRELO_BINDING MonoArray* LightmapSettings_Get_Custom_PropLightmaps()
{
    // Builds a new array of new packs on every call. Changing the array or a pack afterwards
    // leaves the level alone until the array is assigned back.
    return InvokeBinding<MonoArray*>([]() -> MonoArray* {
        LightmapSettings* settings = GetLightmapSettings();
        MonoClass* pack = GetMonoManager()->GetBuiltinMonoClass("LightmapPack");
        if (pack == nullptr)
            RaiseMonoException("LightmapPack is missing from the engine assembly.");
        MonoClassField* field = mono_class_get_field_from_name(pack, "lightmap");
        // Without lightmap settings the count is 0, so the loop never touches the null pointer and
        // an empty array is returned.
        const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
        MonoArray* array = mono_array_new(mono_domain_get(), pack, uintptr_t(count));
        for (size_t i = 0; i < count; ++i)
        {
            // mono_object_new only allocates and runs no constructor, so the pack holds just the
            // texture set below.
            MonoObject* entry = mono_object_new(mono_domain_get(), pack);
            Texture2D* texture = settings->GetLightmaps()[i].m_Lightmap;
            // For a reference field Mono takes the object pointer itself here, not the address of
            // a variable holding it.
            mono_field_set_value(entry, field, ObjectToMonoObjectImpl(texture));
            mono_array_setref(array, i, entry);
        }
        return array;
    });
}

KRELO_BINDING void LightmapSettings_Set_Custom_PropLightmaps(MonoArray* packs)
{
    // Replaces the level's whole lightmap list. A null array raises, whereas an empty one is valid
    // and leaves the level with no lightmaps.
    InvokeBinding<int>([&] {
        if (packs == nullptr)
            RaiseNullException("");
        MonoClass* pack = GetMonoManager()->GetBuiltinMonoClass("LightmapPack");
        // A missing class and a missing field both end as a null field, so the one test below
        // covers the two cases.
        MonoClassField* field = pack != nullptr ? mono_class_get_field_from_name(pack, "lightmap") : nullptr;
        if (field == nullptr)
            RaiseMonoException("LightmapPack is missing from the engine assembly.");
        // Every element is checked before the level's list changes.
        const int count = mono_array_length_safe(packs);
        // Sized up front so that each pack keeps its index. Three packs with no texture in the
        // second give three entries, the middle one null; entries are not closed up.
        std::vector<LightmapData> lightmaps(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            MonoObject* entry = *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(packs, sizeof(void*), i));
            // A null pack raises, unlike a pack without a texture. If the third of three is null,
            // the first two have only reached the local list and the level keeps its old one.
            if (entry == nullptr)
                RaiseNullException("");
            MonoObject* texture = nullptr;
            // Reading, unlike writing, takes the address of the variable that receives the
            // reference.
            mono_field_get_value(entry, field, &texture);
            Texture2D* resolved = GetOptionalReference<Texture2D>(texture);
            lightmaps[size_t(i)].m_Lightmap = resolved;
        }
        // The list is handed over in one call after the loop has succeeded. In a level without
        // lightmap settings the array is still checked, then dropped without an error.
        if (LightmapSettings* settings = GetLightmapSettings())
            settings->SetLightmaps(lightmaps);
        return 0;
    });
}

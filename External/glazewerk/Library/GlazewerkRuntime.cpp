// The shader runtime's global state: parse errors, start-up and clean-up, lightmap and flags.

#include "External/glazewerk/Library/GlazewerkRuntime.h"

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/ShaderDevice.h"
#include "External/glazewerk/Library/ShaderKeywords.h"
#include "External/glazewerk/Library/ShaderState.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Glazewerk
{

// Holds the runtime's process-wide state and the order in which it is set up and torn down.
// InitGlazewerk makes the default base state, fills the shared global sheet and resets the
// lightmap; CleanupGlazewerk deletes the sheets and base state before it frees the name table.
// Parse errors collect in a set, with a separate flag telling whether one came since the last
// marker.
int g_GlobalMaximumShaderLOD = 2147483647;
PassCleanupFunction g_CleanupFunction = nullptr;

void RunPendingCleanup()
{
    if (g_CleanupFunction == nullptr)
        return;
    PassCleanupFunction cleanup = g_CleanupFunction;
    // Cleared before the call, so the function can install a successor without having it wiped,
    // and a nested call does not run it twice.
    g_CleanupFunction = nullptr;
    cleanup();
}

namespace
{
ParseErrors s_ParseErrors;
bool s_HasErrorsSinceMarker = false;
bool s_Initialized = false;
ShaderState* s_BaseState = nullptr;
SInt32 s_CurrentLightmap = 0;
float s_LightmapST[4] = {1, 1, 0, 0};
const UInt32 s_ControlFlags = 0xFFFFFFFFu;
} // namespace

void AddParseError(const std::string& message, int line, int kind)
{
    s_ParseErrors.insert(ParseError(message, line, kind));
    ErrorString("Glazewerk error: " + message);
    // Set even when the set already held this line and message, so a repeated error still counts
    // after a new marker.
    s_HasErrorsSinceMarker = true;
}

void SetParseErrorMarker()
{
    s_HasErrorsSinceMarker = false;
}

bool HasParseErrorsSinceMarker()
{
    return s_HasErrorsSinceMarker;
}

const ParseErrors& GetParseErrors()
{
    return s_ParseErrors;
}

void ClearParseErrors()
{
    // The marker flag is left as it was.
    s_ParseErrors.clear();
}

void InitGlazewerk()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    // Level-of-detail maximum and base state.
    g_GlobalMaximumShaderLOD = 2147483647;
    SetBaseState(nullptr);
    // The shared global sheet with its fast slots.
    GlobalPropertySheet* sheet = new GlobalPropertySheet();
    // SetCommonColor writes only to slots added beforehand, so the ambient and fog colours get
    // theirs here.
    const CommonColorProperty colors[] = {kSceneAmbient, kMultiModelAmbient, kPPLAmbient, kModelAmbient,
                                          kMultiAmbient, kAddFog, kMultiplyFog};
    for (CommonColorProperty c : colors)
        sheet->AddCommonColor(c);
    // This also adds the matrix rows as colour slots: 0 to 3 here, 4 to 7 for the next one.
    sheet->AddCommonMatrix(kObject2World);
    sheet->AddCommonMatrix(kWorld2Object);
    sheet->AddCommonColor(kObjectSpaceCameraPos);
    // RGBA packing vectors.
    sheet->SetVector(FastPropertyName("_RGBAEncodeDot"), 1.0f, 255.0f, 65025.0f, 160581376.0f);
    // The reciprocals of the encode factors, component by component: 1/255 is 0.003921569.
    sheet->SetVector(FastPropertyName("_RGBADecodeDot"), 1.0f, 0.003921569f, 1.53787e-05f, 6.2273724e-09f);
    float bias = GetShaderDevice().rgbaEncodeBias;
    sheet->SetVector(FastPropertyName("_RGBAEncodeBias"), bias, bias, bias, bias);
    SetGlobalProperties(kGlobalSheetShared, sheet);
    // No lightmap.
    ClearCurrentLightmap();
}

void CleanupGlazewerk()
{
    for (int i = 0; i < kGlobalSheetCount; ++i)
    {
        // Sheets in both slots must come from new, as they are deleted here; an empty slot is
        // harmless.
        delete GetGlobalProperties(GlobalSheetIndex(i));
        SetGlobalProperties(GlobalSheetIndex(i), nullptr);
    }
    delete s_BaseState;
    s_BaseState = nullptr;
    CleanupFastPropertyNames();
    keywords::Cleanup();
    s_Initialized = false;
}

void SetBaseState(const ShaderState* state)
{
    delete s_BaseState;
    s_BaseState = state ? new ShaderState(*state) : new ShaderState();
    s_BaseState->ResetChannels();
}

const ShaderState& GetBaseState()
{
    // Created on demand, so a reference can be returned before InitGlazewerk. It lasts until the
    // next SetBaseState or CleanupGlazewerk.
    if (s_BaseState == nullptr)
        s_BaseState = new ShaderState();
    return *s_BaseState;
}

void SetCurrentLightmap(const float* scaleOffset, SInt32 texture)
{
    for (int i = 0; i < 4; ++i)
        s_LightmapST[i] = scaleOffset[i];
    s_CurrentLightmap = texture;
}

void ClearCurrentLightmap()
{
    // Scale 1 and offset 0 leave coordinates unchanged.
    const float none[4] = {1, 1, 0, 0};
    SetCurrentLightmap(none, 0);
}

const float* GetCurrentLightmapST()
{
    return s_LightmapST;
}

SInt32 GetCurrentLightmapTexture()
{
    return s_CurrentLightmap;
}

UInt32 GetControlFlags()
{
    return s_ControlFlags;
}

SInt32 FindGlobalTexture(FastPropertyName name)
{
    GlobalPropertySheet* sheet = GetGlobalProperties(kGlobalSheetShared);
    if (sheet == nullptr || !name.IsValid())
        return 0;
    // A name without a texture entry gives 0, like an unset name or a missing sheet.
    TexEnv* env = sheet->GetTexEnv(name);
    return env ? env->GetDeviceTexture() : 0;
}

} // namespace Glazewerk

// The graphics device: state cache setters, textures, matrices, lights and frame presentation.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers and the installed hooks
//   Construction and invalidation
//   Pass state
//   Textures
//   Matrices, viewport and scissor
//   Lights
//   Geometry and frames
//   The global device

#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ImmediateModeGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// These fallback values keep the file compiling against GL headers that don't define the extension
// tokens.
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_TEXTURE_FILTER_CONTROL_EXT
#define GL_TEXTURE_FILTER_CONTROL_EXT 0x8500
#endif
#ifndef GL_TEXTURE_LOD_BIAS_EXT
#define GL_TEXTURE_LOD_BIAS_EXT 0x8501
#endif

// [SECTION] Helpers and the installed hooks

namespace
{
// The installed device. InitializeGfxDevice and SetGfxDevice replace this pointer without deleting
// the device it held, so whoever installed that one still has to delete it.
GfxDevice* s_Device = nullptr;
GfxDeviceCreateFunc s_CreateFunc = nullptr;
std::vector<GfxDeviceInstalledCallback> s_InstalledCallbacks;

// Runs the callbacks in the order they were registered. Callers set s_Device first, so a callback
// may use GetGfxDevice(). A callback must not register another one, because growing the vector
// would invalidate this loop's iterators.
void DeviceInstalled()
{
    if (s_Device == nullptr)
        return;
    for (GfxDeviceInstalledCallback callback : s_InstalledCallbacks)
        callback();
}
GfxDeviceHooks s_Hooks;
TextureBindingHooks s_BindingHooks;

// Indexed by compare function, so callers check the range first. The entry for kFuncDisabled isn't
// read, because SetDepthParams switches the test off instead.
const GLenum s_GLDepthMode[kFuncCount] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum s_GLAlphaMode[kFuncCount] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Typed GLfixed because EnableFog sends them through Fogx, which takes enum values as they are,
// without fixed-point scaling.
const GLfixed s_GLFogModes[kFogModeCount] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum s_GLESMinFilters[kTexFilterCount] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                                  GL_LINEAR_MIPMAP_LINEAR};
// -1 marks a wrap mode with no GL value. SetTextureParams reports it and clamps to the edge
// instead.
const int s_GLESWrapModes[kTexWrapCount] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, -1, -1, -1};
// Blend factors 0-14; 15 and 16 are the app's factors held by the device.
const int s_BlendModes[kBlendAppSrc] = {GL_ZERO,
                                        GL_ONE,
                                        GL_DST_COLOR,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        -1,
                                        -1,
                                        -1,
                                        -1};
const float kZeroColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void DeviceError(const std::string& message)
{
    ErrorString(message);
}

// Reports a value that a setter has refused. snprintf cuts a long message to the buffer.
void DeviceErrorValue(const char* what, int value)
{
    char text[128];
    snprintf(text, sizeof text, "%s %d is not supported by OpenGLES!", what, value);
    ErrorString(text);
}

// Exact comparison, with no tolerance. A NaN component never compares equal, so such a value is
// sent again on each call.
bool Equal4(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void Copy4(float* dst, const float* src)
{
    std::memcpy(dst, src, 4 * sizeof(float));
}

// Four times -1 is the cache's mark for "unknown", which forces the next comparison with an
// ordinary colour to fail. For the same reason it can't serve as a real colour.
void SetInvalid4(float* v)
{
    v[0] = v[1] = v[2] = v[3] = -1.0f;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

void SetGfxDeviceHooks(const GfxDeviceHooks& hooks)
{
    s_Hooks = hooks;
}

const GfxDeviceHooks& GetGfxDeviceHooks()
{
    return s_Hooks;
}

void SetTextureBindingHooks(const TextureBindingHooks& hooks)
{
    s_BindingHooks = hooks;
}

const TextureBindingHooks& GetTextureBindingHooks()
{
    return s_BindingHooks;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction and invalidation

GfxDevice::GfxDevice()
    : m_RendererType(3), m_UsesOpenGLTextureCoords(1), m_UsesHalfTexelOffset(0), m_RectRenderTextureUVs(0),
      m_State(new DeviceStateGL()), m_DynamicVBO(nullptr), m_Immediate(new ImmediateModeGLES()), m_AppSrcBlend(GL_ONE),
      m_AppDstBlend(GL_ZERO), m_AppDepthWrite(1), m_BackBufferFramebuffer(0), m_ActiveRenderFace(-1)
{
    // Whatever framebuffer is bound now is the screen.
    GLint bound = 0;
    // The device has to be created while the screen's framebuffer is bound. With no GL functions
    // loaded the id stays 0.
    if (g_GL != nullptr)
        g_GL->GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    m_BackBufferFramebuffer = unsigned(bound);
    m_State->Invalidate();
    // An id of 0 in these records means that nothing is known to be applied to that unit or light.
    std::memset(m_AppliedTexEnvs, 0, sizeof m_AppliedTexEnvs);
    std::memset(m_AppliedLights, 0, sizeof m_AppliedLights);
    m_Stats.ResetFrame();
}

// Blocks still waiting for a PresentFrame are freed here, as no later frame will do it. The global
// pointer is cleared only if it still names this device, so deleting an old device after a new one
// was installed leaves the new one in place.
GfxDevice::~GfxDevice()
{
    for (void* block : m_DeferredFrees)
        std::free(block);
    delete m_DynamicVBO;
    delete m_Immediate;
    delete m_State;
    if (s_Device == this)
        s_Device = nullptr;
}

// Call this after GL state has been changed without going through the device, or the setters would
// skip values they wrongly believe are in place.
void GfxDevice::InvalidateState()
{
    m_State->Invalidate();
    // The pushed records are marked unknown but kept, so the depth still pairs with GL's own stack
    // and a later PopMatrix won't bring back a matrix GL may not hold.
    for (ModelViewRecord& pushed : m_ModelViewStack)
        pushed.known = 0;
    std::memset(m_AppliedTexEnvs, 0, sizeof m_AppliedTexEnvs);
    std::memset(m_AppliedLights, 0, sizeof m_AppliedLights);
}

void GfxDevice::InvalidateVertexInput()
{
    m_State->vertexInput.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pass state

void GfxDevice::SetDepthParams(int write, int func)
{
    // Both arguments are checked before anything is sent, so a bad value leaves GL and the cache
    // unchanged. func also indexes s_GLDepthMode.
    if (func < 0 || func >= kFuncCount)
    {
        DeviceErrorValue("Depth compare function", func);
        return;
    }
    if (write < 0 || write >= kDepthWriteCount)
    {
        DeviceErrorValue("Depth write mode", write);
        return;
    }
    if (func != m_State->depthFunc)
    {
        if (func == kFuncDisabled)
            g_GL->Disable(GL_DEPTH_TEST);
        else
        {
            g_GL->DepthFunc(s_GLDepthMode[func]);
            g_GL->Enable(GL_DEPTH_TEST);
        }
        m_State->depthFunc = func;
    }
    // The app's entry is resolved before the comparison, so the cache holds what GL really has.
    // With the app mode off, kDepthWriteApp gives 0 and sends GL_FALSE; if 0 is already cached,
    // nothing is sent.
    int writeValue = write == kDepthWriteApp ? m_AppDepthWrite : write;
    if (writeValue != m_State->depthWrite)
    {
        g_GL->DepthMask(writeValue ? GL_TRUE : GL_FALSE);
        m_State->depthWrite = writeValue;
    }
}

// Only stored. It reaches GL at the next SetDepthParams call that passes kDepthWriteApp.
void GfxDevice::SetAppDepthWriteMode(bool on)
{
    m_AppDepthWrite = on ? 1 : 0;
}

void GfxDevice::SetAlphaTest(int func, float value, bool alphaToMask)
{
    if (func < 0 || func >= kFuncCount)
    {
        DeviceErrorValue("Alpha compare function", func);
        return;
    }
    // Function and reference value go to GL in one call, so a change in either sends both.
    if (func != m_State->alphaFunc || value != m_State->alphaValue)
    {
        if (func == kFuncDisabled)
            g_GL->Disable(GL_ALPHA_TEST);
        else
        {
            g_GL->AlphaFunc(s_GLAlphaMode[func], value);
            g_GL->Enable(GL_ALPHA_TEST);
        }
        m_State->alphaFunc = func;
        m_State->alphaValue = value;
    }
    // Without the capability the request is ignored and the cache is left alone, since nothing was
    // sent.
    if (int(alphaToMask) != m_State->alphaToMask && gGraphicsCaps.hasAlphaToCoverage)
    {
        if (alphaToMask)
            g_GL->Enable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else
            g_GL->Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        m_State->alphaToMask = alphaToMask;
    }
}

void GfxDevice::SetCulling(int mode)
{
    // The cached mode covers both the enable flag and the chosen face, so one comparison is enough
    // to skip both calls.
    if (mode == m_State->culling)
        return;
    switch (mode)
    {
    case kCullOff:
        g_GL->Disable(GL_CULL_FACE);
        break;
    case kCullFront:
        g_GL->CullFace(GL_FRONT);
        g_GL->Enable(GL_CULL_FACE);
        break;
    case kCullBack:
        g_GL->CullFace(GL_BACK);
        g_GL->Enable(GL_CULL_FACE);
        break;
    default:
        break;
    }
    m_State->culling = mode;
}

void GfxDevice::SetBlending(int src, int dst)
{
    if (src < 0 || src >= kBlendCount || dst < 0 || dst >= kBlendCount)
    {
        DeviceErrorValue("Blend mode", (src < 0 || src >= kBlendCount) ? src : dst);
        return;
    }
    // The app entries must be tested before the table is read: s_BlendModes has kBlendAppSrc
    // entries, so indexes 15 and 16 lie past its end.
    auto factor = [this](int mode) {
        return mode == kBlendAppSrc ? m_AppSrcBlend : mode == kBlendAppDst ? m_AppDstBlend : s_BlendModes[mode];
    };
    int s = factor(src);
    int d = factor(dst);
    // A factor of -1 has no GL value here. Returning now keeps the previous blending in GL and in
    // the cache.
    if (s == -1 || d == -1)
    {
        DeviceError("Blend mode with constant color/alpha are not supported by OpenGLES!");
        return;
    }
    // One and zero simply replace the target's colour, so blending is switched off. The
    // constructor's app factors, GL_ONE and GL_ZERO, end up here when both app entries are used.
    if (s == GL_ONE && d == GL_ZERO)
    {
        if (m_State->blending != 0)
        {
            g_GL->Disable(GL_BLEND);
            m_State->blending = 0;
        }
        return;
    }
    // The factors stay cached while blending is off. Going from alpha blending to opaque and back
    // to the same factors therefore sends only Disable and Enable, not BlendFunc.
    if (s != m_State->srcBlend || d != m_State->destBlend)
    {
        g_GL->BlendFunc(s, d);
        m_State->srcBlend = s;
        m_State->destBlend = d;
    }
    if (m_State->blending != 1)
    {
        g_GL->Enable(GL_BLEND);
        m_State->blending = 1;
    }
}

void GfxDevice::SetAppBlendModes(int src, int dst)
{
    // The app entries take plain factors only (not themselves, not the constant ones).
    if (src < 0 || src >= kBlendAppSrc || dst < 0 || dst >= kBlendAppSrc)
    {
        DeviceErrorValue("Blend mode", (src < 0 || src >= kBlendAppSrc) ? src : dst);
        return;
    }
    // Only stored. GL sees the new factors when SetBlending next runs with an app entry.
    m_AppSrcBlend = s_BlendModes[src];
    m_AppDstBlend = s_BlendModes[dst];
}

void GfxDevice::SetColorWriteMask(int mask)
{
    if (mask == m_State->colorWriteMask)
        return;
    // Bit 8 is red, 4 is green, 2 is blue and 1 is alpha. A mask of 14 writes the colour channels
    // and keeps the target's alpha; 15 writes all four.
    g_GL->ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    m_State->colorWriteMask = mask;
}

// GL's clear obeys the colour and depth write masks, so both are opened first through the cached
// setters. They stay open afterwards, and the next pass must set its own. An enabled scissor test
// still limits the cleared area. rgba is read even when only depth is cleared.
void GfxDevice::Clear(bool color, bool depth, const float* rgba, float depthValue)
{
    GLbitfield mask = 0;
    if (color)
    {
        SetColorWriteMask(15);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth)
    {
        SetDepthParams(kDepthWriteOn, kFuncLEqual);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    g_GL->ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    g_GL->ClearDepthf(depthValue);
    // Only the clear itself depends on DrawsToTarget(). The masks and clear values above have been
    // sent either way.
    if (DrawsToTarget())
        g_GL->Clear(mask);
}

void GfxDevice::SetNormalization(int mode)
{
    if (mode == m_State->normalization)
        return;
    // Rescaling multiplies normals by a single factor taken from the model-view matrix, which is
    // right only for uniform scale. Full normalisation handles any scale at a higher cost, and is
    // what any mode other than the two named ones gets.
    if (mode == kNormalizationDisabled)
    {
        g_GL->Disable(GL_NORMALIZE);
        g_GL->Disable(GL_RESCALE_NORMAL);
    }
    else if (mode == kNormalizationScale)
    {
        g_GL->Disable(GL_NORMALIZE);
        g_GL->Enable(GL_RESCALE_NORMAL);
    }
    else
    {
        g_GL->Enable(GL_NORMALIZE);
        g_GL->Disable(GL_RESCALE_NORMAL);
    }
    m_State->normalization = mode;
}

// The second argument is ignored. Lighting is a single GL switch here.
void GfxDevice::SetLighting(bool on, bool)
{
    int value = on ? 1 : 0;
    if (value == m_State->lighting)
        return;
    if (on)
        g_GL->Enable(GL_LIGHTING);
    else
        g_GL->Disable(GL_LIGHTING);
    m_State->lighting = value;
}

void GfxDevice::SetColorMaterial(int mode)
{
    if (mode == m_State->colorMaterial)
        return;
    if (mode != kColorMatDisabled && mode != kColorMatAmbientAndDiffuse)
        DeviceError("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
    if (mode != kColorMatDisabled)
    {
        // From now on the current colour writes the material's ambient and diffuse.
        g_GL->Enable(GL_COLOR_MATERIAL);
        // GL overwrites these two material colours from now on, so the cached copies no longer
        // describe it. Left in place, they would make SetMaterial skip a colour that GL has lost.
        SetInvalid4(m_State->matAmbient);
        SetInvalid4(m_State->matDiffuse);
    }
    else
        g_GL->Disable(GL_COLOR_MATERIAL);
    m_State->colorMaterial = mode;
}

void GfxDevice::SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                            float shininess)
{
    // Colours, each only on change.
    struct Entry
    {
        const float* value;
        float* cached;
        GLenum name;
    } entries[4] = {{ambient, m_State->matAmbient, GL_AMBIENT},
                    {diffuse, m_State->matDiffuse, GL_DIFFUSE},
                    {specular, m_State->matSpecular, GL_SPECULAR},
                    {emissive, m_State->matEmissive, GL_EMISSION}};
    // OpenGL ES 1 accepts material values only for both faces at once, hence GL_FRONT_AND_BACK.
    for (Entry& e : entries)
    {
        if (!Equal4(e.value, e.cached))
        {
            g_GL->Materialfv(GL_FRONT_AND_BACK, e.name, e.value);
            Copy4(e.cached, e.value);
        }
    }
    // Shininess, sent clamped and scaled, cached as given.
    if (shininess != m_State->matShininess)
    {
        // GL's exponent runs from 0 to 128. An input of 0.5 sends 64 and 1.0 sends 128; 2.0 is
        // clamped to 1.0 and also sends 128.
        g_GL->Materialf(GL_FRONT_AND_BACK, GL_SHININESS, Clamp01(shininess) * 128.0f);
        m_State->matShininess = shininess;
    }
    // Colours that vertex colours overwrite while colour material is on must be sent again next time.
    switch (m_State->colorMaterial)
    {
    case kColorMatAmbient:
        SetInvalid4(m_State->matAmbient);
        break;
    case kColorMatDiffuse:
        SetInvalid4(m_State->matDiffuse);
        break;
    case kColorMatSpecular:
        SetInvalid4(m_State->matSpecular);
        break;
    case kColorMatEmission:
        SetInvalid4(m_State->matEmissive);
        break;
    case kColorMatAmbientAndDiffuse:
        SetInvalid4(m_State->matAmbient);
        SetInvalid4(m_State->matDiffuse);
        break;
    default:
        break;
    }
}

void GfxDevice::SetColor(const float* rgba)
{
    if (Equal4(rgba, m_State->color))
        return;
    g_GL->Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    Copy4(m_State->color, rgba);
}

// Needed whenever something other than SetColor has changed GL's current colour. The next SetColor
// then sends its value, and GetCurrentColor asks GL until that happens.
void GfxDevice::InvalidateColor()
{
    SetInvalid4(m_State->color);
}

void GfxDevice::GetCurrentColor(float* rgba) const
{
    const float* c = m_State->color;
    // All four components must be -1 for the colour to count as unknown. Reading back from GL can
    // stall the driver, so the cached copy is preferred.
    if (c[0] == -1.0f && c[1] == -1.0f && c[2] == -1.0f && c[3] == -1.0f)
        g_GL->GetFloatv(GL_CURRENT_COLOR, rgba);
    else
        Copy4(rgba, c);
}

// Enabling, binding, texture environment and texture matrix calls act on the active unit, so this
// must run before them. The unit is not range-checked here.
void GfxDevice::ActivateUnitGL(int unit)
{
    if (m_State->activeTextureUnit == unit)
        return;
    g_GL->ActiveTexture(GL_TEXTURE0 + unit);
    m_State->activeTextureUnit = unit;
}

void GfxDevice::EnableFog(int mode, float start, float end, float density, const float* color)
{
    if (mode < 0 || mode >= kFogModeCount)
    {
        DeviceErrorValue("Fog mode", mode);
        return;
    }
    // DisableFog sets the cached mode to kFogDisabled, so the first call after it fails this
    // comparison and switches fog on again.
    if (mode != m_State->fogMode)
    {
        g_GL->Fogx(GL_FOG_MODE, s_GLFogModes[mode]);
        g_GL->Enable(GL_FOG);
        m_State->fogMode = mode;
    }
    // Start, end, density and colour are sent whatever the mode, although linear fog uses only the
    // range and exponential fog only the density. A later change of mode then finds them in place.
    if (start != m_State->fogStart)
    {
        g_GL->Fogf(GL_FOG_START, start);
        m_State->fogStart = start;
    }
    if (end != m_State->fogEnd)
    {
        g_GL->Fogf(GL_FOG_END, end);
        m_State->fogEnd = end;
    }
    if (density != m_State->fogDensity)
    {
        g_GL->Fogf(GL_FOG_DENSITY, density);
        m_State->fogDensity = density;
    }
    if (!Equal4(color, m_State->fogColor))
    {
        g_GL->Fogfv(GL_FOG_COLOR, color);
        Copy4(m_State->fogColor, color);
    }
}

void GfxDevice::DisableFog()
{
    if (m_State->fogMode == kFogDisabled)
        return;
    // The zero density is cached as well as sent, so the next EnableFog with, say, 0.02 sees a
    // difference and sends it. Start, end and colour keep their values in GL while fog is off.
    g_GL->Fogf(GL_FOG_DENSITY, 0.0f);
    g_GL->Disable(GL_FOG);
    m_State->fogMode = kFogDisabled;
    m_State->fogDensity = 0.0f;
}

void GfxDevice::SetShaders(int vertexType, unsigned, int fragmentType, unsigned)
{
    if (vertexType != kShaderImplNone || fragmentType != kShaderImplNone)
        DeviceError("Shaders are not supported by OpenGLES!");
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Textures

bool GfxDevice::CheckTextureUnit(int unit) const
{
    // The unit must fit both the driver's limit and the device's own per-unit arrays, which
    // callers index straight after this check.
    if (unit >= 0 && unit < gGraphicsCaps.maxTextureUnits && unit < kMaxSupportedTextureUnitsGLES)
        return true;
    char text[96];
    snprintf(text, sizeof text, "Texture unit %d is out of range!", unit);
    ErrorString(text);
    return false;
}

// The last two arguments are ignored: every texture is bound as GL_TEXTURE_2D.
void GfxDevice::SetTexture(int unit, unsigned texID, int, bool)
{
    if (!CheckTextureUnit(unit))
        return;
    TextureUnitStateGLES& state = m_State->textures[unit];
    // This early return does not activate the unit. A caller that goes on to change the active
    // unit must call ActivateUnitGL itself, as SetTextureParams does.
    if (state.enabled && state.texID == texID)
        return;
    ActivateUnitGL(unit);
    g_GL->Enable(GL_TEXTURE_2D);
    g_GL->BindTexture(GL_TEXTURE_2D, texID);
    state.enabled = 1;
    state.texID = texID;
    // Bit n stands for unit n, so unit 2 sets the value 4. BeforeDrawCall walks these bits to find
    // the units that need a texture matrix.
    m_State->enabledTextureUnits |= 1u << unit;
}

void GfxDevice::ClearTexture(int unit)
{
    if (!CheckTextureUnit(unit))
        return;
    TextureUnitStateGLES& state = m_State->textures[unit];
    if (!state.enabled)
        return;
    ActivateUnitGL(unit);
    g_GL->Disable(GL_TEXTURE_2D);
    // The unit's applied texture environment is forgotten, so the same one won't be taken as still
    // in place once the unit is used again.
    m_AppliedTexEnvs[unit].id = 0;
    // The cached texture name stays, but SetTexture skips only when the unit is also enabled, so
    // the same texture is enabled and bound afresh.
    state.enabled = 0;
    m_State->enabledTextureUnits &= ~(1u << unit);
}

void GfxDevice::ActivateTextureUnit(int unit)
{
    if (!CheckTextureUnit(unit))
        return;
    ActivateUnitGL(unit);
}

// Filter and wrap belong to the texture object, which must be bound to be changed. Unit 0 is used
// for that, so after this call texID is enabled and bound there in place of whatever it held.
void GfxDevice::SetTextureParams(unsigned texID, int dimension, int filter, int wrap, int aniso, bool hasMipMap)
{
    if (filter < 0 || filter >= kTexFilterCount)
    {
        DeviceErrorValue("Texture filter mode", filter);
        return;
    }
    if (wrap < 0 || wrap >= kTexWrapCount)
    {
        DeviceErrorValue("Texture wrap mode", wrap);
        return;
    }
    SetTexture(0, texID, dimension, false);
    // SetTexture returns early when texID is already on unit 0, possibly with another unit active.
    // Without this line the parameters would go to that unit's texture.
    ActivateUnitGL(0);
    if (gGraphicsCaps.hasAnisoFilter)
    {
        // Capped by the driver's maximum and raised to at least 1, the lowest value GL takes. With
        // a maximum of 4, a request for 16 gives 4 and a request for 0 gives 1.
        int level = aniso < gGraphicsCaps.maxAnisoLevel ? aniso : gGraphicsCaps.maxAnisoLevel;
        g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level < 1 ? 1 : level);
    }
    int glWrap = s_GLESWrapModes[wrap];
    if (glWrap == -1)
    {
        DeviceError("Wrap mode not supported by OpenGLES!");
        glWrap = GL_CLAMP_TO_EDGE;
    }
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap);
    GLint magFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    // A mipmap filter on a texture without its mipmaps makes it incomplete, and GL then samples it
    // as if texturing were off. Filter index 1 gives GL_LINEAR_MIPMAP_NEAREST with mipmaps and
    // plain GL_LINEAR without.
    GLint minFilter = hasMipMap ? GLint(s_GLESMinFilters[filter]) : magFilter;
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

void GfxDevice::SetTextureBias(int unit, float bias)
{
    if (!CheckTextureUnit(unit))
        return;
    TextureUnitStateGLES& state = m_State->textures[unit];
    // The bias is part of the unit's state, not the texture's. It stays when another texture is
    // bound and is cached per unit.
    if (bias == state.bias)
        return;
    ActivateUnitGL(unit);
    g_GL->TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
    state.bias = bias;
}

// Nothing goes to GL here. BeforeDrawCall loads the matrix, because the eye-space modes also need
// the model-view matrix in force at the draw. A null matrix counts as identity; otherwise sixteen
// floats are read.
void GfxDevice::SetTextureTransform(int unit, int, int texGen, bool identity, const float* matrix)
{
    if (!CheckTextureUnit(unit))
        return;
    TextureUnitStateGLES& state = m_State->textures[unit];
    state.texGen = texGen;
    if (identity || matrix == nullptr)
        state.matrix.SetIdentity();
    else
        std::memcpy(state.matrix.m_Data, matrix, sizeof state.matrix.m_Data);
}

void GfxDevice::SetTextureBorder(unsigned, int, const float*)
{
    DeviceError("Texture borders are not supported by OpenGLES!");
}

// These two modes build texture coordinates from the vertex position, and sphere mapping uses the
// normal. An out-of-range unit gives false without an error message.
bool GfxDevice::IsPositionRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return false;
    int texGen = m_State->textures[unit].texGen;
    return texGen == kTexGenObject || texGen == kTexGenEyeLinear;
}

bool GfxDevice::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return false;
    return m_State->textures[unit].texGen == kTexGenSphereMap;
}

ObjectHandle<SetTextures_Tag> GfxDevice::CreateSetTextures(int count, const Glazewerk::TextureBinding* bindings, bool,
                                                           bool)
{
    // The handle holds a plain pointer. The set lives until it is passed to DeleteSetTextures.
    return ObjectHandle<SetTextures_Tag>(TextureCombinersGLES::Create(count, bindings));
}

void GfxDevice::DeleteSetTextures(ObjectHandle<SetTextures_Tag>& handle)
{
    // The cast back to the concrete type is needed so that its destructor runs. Copies of the
    // handle dangle afterwards, since only this one is reset.
    delete static_cast<TextureCombinersGLES*>(handle.object);
    handle.Reset();
}

void GfxDevice::ApplySetTextures(ObjectHandle<SetTextures_Tag> handle, int firstUnit)
{
    const TextureCombinersGLES* set = static_cast<const TextureCombinersGLES*>(handle.object);
    if (set == nullptr)
        return;
    const TextureBindingHooks& hooks = s_BindingHooks;
    int maxUnits = gGraphicsCaps.maxTextureUnits;
    if (firstUnit < 0)
        firstUnit = 0;
    // Unit and stage share one index, so starting at unit 1 also skips stage 0. With three stages,
    // firstUnit 1 and four units, stages 1 and 2 are applied and unit 3 is switched off.
    int unit = firstUnit;
    // Each stage: its texture environment, constant colour and combiners.
    for (; unit < maxUnits && unit < set->count; ++unit)
    {
        // Without these hooks no stage can be read. The loop stops here, and the second loop
        // switches off every enabled unit from this one up.
        if (hooks.bindingAt == nullptr || hooks.describe == nullptr)
            break;
        const Glazewerk::TextureBinding* binding = hooks.bindingAt(set->bindings, unit);
        // The texture environment binds the texture and activates the unit.
        if (hooks.applyTexEnv != nullptr)
            hooks.applyTexEnv(*binding, unit);
        TextureStageGLES stage;
        hooks.describe(*binding, &stage);
        TextureUnitStateGLES& state = m_State->textures[unit];
        // The unit holds the stage's constant colour and combiners: nothing to send.
        bool colorChanged = !Equal4(state.constantColor, stage.constantColor);
        // Only the colour and combiners are skipped. The texture environment above has already
        // been applied for this stage.
        if (!colorChanged && stage.rgbCombiner == state.rgbCombiner && stage.alphaCombiner == state.alphaCombiner)
            continue;
        // Constant colour and combiners, each only on change, on the active unit.
        ActivateUnitGL(unit);
        if (colorChanged)
        {
            Copy4(state.constantColor, stage.constantColor);
            g_GL->TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, stage.constantColor);
        }
        // The unit's present combiners are passed first and the wanted ones second.
        ApplyCombinerGLES(state.rgbCombiner, state.alphaCombiner, stage.rgbCombiner, stage.alphaCombiner);
    }
    // The remaining units are switched off; those already off are left alone.
    for (; unit < maxUnits && unit < kMaxSupportedTextureUnitsGLES; ++unit)
        if (m_State->textures[unit].enabled)
            ClearTexture(unit);
    // Leaves unit 0 active, whichever units were touched above.
    ActivateUnitGL(0);
}

void GfxDevice::UploadTextureCube()
{
    DeviceError("Cube textures are not supported by OpenGLES!");
}

void GfxDevice::UploadTexture3D()
{
    DeviceError("3D textures are not supported by OpenGLES!");
}

void GfxDevice::DeleteTexture(unsigned texID)
{
    GLuint name = texID;
    g_GL->DeleteTextures(1, &name);
    // GL may hand out the deleted name again. A unit that still remembered it would make
    // SetTexture skip binding the new texture.
    for (TextureUnitStateGLES& unit : m_State->textures)
    {
        if (unit.texID == texID)
            unit.Invalidate();
    }
}

bool GfxDevice::IsTextureCreated(unsigned texID) const
{
    // GL says no for a name that has been generated but never bound.
    return g_GL->IsTexture(texID) != GL_FALSE;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Matrices, viewport and scissor

void GfxDevice::SetProjectionMatrix(const float* m, bool)
{
    // How the matrix goes into GL: flipped for a render target, turned for a landscape screen.
    enum
    {
        kProjectionAsGiven,
        kProjectionFlipped,
        kProjectionTurned
    };
    // The render target flip wins over screen orientation, so the hook isn't asked in that case.
    // With no hook installed the screen counts as portrait.
    const int load = m_State->invertProjMatrix ? kProjectionFlipped
                     : (s_Hooks.isPortraitOrientation == nullptr || s_Hooks.isPortraitOrientation()) ? kProjectionAsGiven
                                                                                                       : kProjectionTurned;
    // The way of loading is compared along with the matrix. The same matrix must go in again after
    // the screen turns or the flip changes.
    if (m_State->projectionLoad == load && std::memcmp(m_State->projection, m, sizeof m_State->projection) == 0)
        return;
    std::memcpy(m_State->projection, m, sizeof m_State->projection);
    m_State->projectionLoad = load;
    g_GL->MatrixMode(GL_PROJECTION);
    if (load == kProjectionFlipped)
    {
        float copy[16];
        std::memcpy(copy, m, sizeof copy);
        // The matrix is stored by columns, so elements 5 and 13 are the y scale and y offset. With
        // a scale of 2 and an offset of -1, y = 1 lands at 1; negating both puts it at -1. The
        // caller's matrix, also kept in the cache, is left unflipped.
        copy[5] = -copy[5];
        copy[13] = -copy[13];
        g_GL->LoadMatrixf(copy);
    }
    else if (load == kProjectionAsGiven)
    {
        g_GL->LoadMatrixf(m);
    }
    else
    {
        // The rotation goes in first, so it acts last, on the projected result. Turning by -90
        // degrees about z takes the right edge (1, 0) to the bottom (0, -1).
        g_GL->LoadIdentity();
        g_GL->Rotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        g_GL->MultMatrixf(m);
    }
    // Model-view is the resting matrix mode. SetMatrix, MultMatrix and PushMatrix rely on it and
    // don't select it themselves.
    g_GL->MatrixMode(GL_MODELVIEW);
}

void GfxDevice::SetMatrix(const float* m)
{
    // A byte comparison: values that are equal but stored differently, such as 0 and -0, only cost
    // an extra load.
    if (m_State->modelViewKnown && std::memcmp(m_State->modelView, m, sizeof m_State->modelView) == 0)
        return;
    g_GL->LoadMatrixf(m);
    std::memcpy(m_State->modelView, m, sizeof m_State->modelView);
    m_State->modelViewKnown = 1;
}

void GfxDevice::GetMatrix(float* out) const
{
    if (m_State->modelViewKnown)
        std::memcpy(out, m_State->modelView, sizeof m_State->modelView);
    else
        g_GL->GetFloatv(GL_MODELVIEW_MATRIX, out);
}

void GfxDevice::MultMatrix(const float* m)
{
    g_GL->MultMatrixf(m);
    // The product is left to GL and not worked out here, so the cached matrix no longer applies.
    // GetMatrix and BeforeDrawCall then read it back from GL, and SetLight can't skip its work.
    m_State->modelViewKnown = 0;
}

// Keeps a copy beside GL's own matrix stack. An unknown matrix is pushed too, so that the two
// stacks keep the same depth.
void GfxDevice::PushModelViewRecord()
{
    ModelViewRecord pushed;
    pushed.known = m_State->modelViewKnown;
    std::memcpy(pushed.matrix, m_State->modelView, sizeof pushed.matrix);
    m_ModelViewStack.push_back(pushed);
}

void GfxDevice::PopModelViewRecord()
{
    // A pop without a matching push leaves GL's matrix as it was (a stack underflow): unknown here.
    if (m_ModelViewStack.empty())
    {
        m_State->modelViewKnown = 0;
        return;
    }
    // This refers to the element inside the vector, so it must be copied out before pop_back
    // destroys it.
    const ModelViewRecord& pushed = m_ModelViewStack.back();
    m_State->modelViewKnown = pushed.known;
    std::memcpy(m_State->modelView, pushed.matrix, sizeof m_State->modelView);
    m_ModelViewStack.pop_back();
}

void GfxDevice::PushMatrix()
{
    g_GL->PushMatrix();
    PushModelViewRecord();
}

void GfxDevice::PopMatrix()
{
    g_GL->PopMatrix();
    PopModelViewRecord();
}

// Both matrices go on GL's stacks, but only the model-view gets a record. Pair this with
// PopMVPMatrices, since PopMatrix would leave the projection pushed.
void GfxDevice::PushMVPMatrices()
{
    g_GL->MatrixMode(GL_PROJECTION);
    g_GL->PushMatrix();
    g_GL->MatrixMode(GL_MODELVIEW);
    g_GL->PushMatrix();
    PushModelViewRecord();
}

void GfxDevice::PopMVPMatrices()
{
    // The projection pushed is not recorded here.
    m_State->projectionLoad = -1;
    // The model-view is popped first because its mode is the one already selected.
    g_GL->PopMatrix();
    PopModelViewRecord();
    g_GL->MatrixMode(GL_PROJECTION);
    g_GL->PopMatrix();
    g_GL->MatrixMode(GL_MODELVIEW);
}

void GfxDevice::SetIdentityMatrix()
{
    g_GL->LoadIdentity();
    Matrix4x4f identity;
    identity.SetIdentity();
    std::memcpy(m_State->modelView, identity.m_Data, sizeof m_State->modelView);
    m_State->modelViewKnown = 1;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (UInt8(invert) == m_State->invertProjMatrix)
        return;
    // The projection already in GL is not reloaded. The flip takes effect at the next
    // SetProjectionMatrix, which notices the changed way of loading.
    m_State->invertProjMatrix = invert;
    // Mirroring the picture in y reverses the winding of every triangle, so the front face has to
    // be worked out again or culling would drop the wrong side.
    m_State->ApplyFrontFace();
}

bool GfxDevice::GetInvertProjectionMatrix() const
{
    return m_State->invertProjMatrix != 0;
}

void GfxDevice::SetAppBackfaceMode(bool on)
{
    if (UInt8(on) == m_State->appBackfacing)
        return;
    m_State->appBackfacing = on;
    m_State->ApplyFrontFace();
}

void GfxDevice::SetUserBackfaceMode(bool on)
{
    if (UInt8(on) == m_State->userBackfacing)
        return;
    m_State->userBackfacing = on;
    m_State->ApplyFrontFace();
}

void GfxDevice::SetScreenPixelScale(float x, float y)
{
    // Zero, a negative value or NaN fails the test and falls back to 1, so later scaling can't
    // collapse or mirror a rectangle.
    m_ScreenPixelScale[0] = x > 0.0f ? x : 1.0f;
    m_ScreenPixelScale[1] = y > 0.0f ? y : 1.0f;
}

void GfxDevice::ToTargetPixels(bool screen, int x, int y, int width, int height, int* out) const
{
    // Only the screen is scaled. Render textures are addressed in their own pixels.
    if (!screen || (m_ScreenPixelScale[0] == 1.0f && m_ScreenPixelScale[1] == 1.0f))
    {
        out[0] = x;
        out[1] = y;
        out[2] = width;
        out[3] = height;
        return;
    }
    // Both edges scaled, so neighbouring rectangles stay neighbours in pixels.
    const float sx = m_ScreenPixelScale[0], sy = m_ScreenPixelScale[1];
    // At a scale of 1.5, x 0 with width 1 covers pixels 0 to 2, and x 1 with width 1 covers 2 to
    // 3. They meet without gap or overlap, though equal widths become 2 and 1 pixels.
    out[0] = int(std::lround(x * sx));
    out[1] = int(std::lround(y * sy));
    out[2] = int(std::lround((x + width) * sx)) - out[0];
    out[3] = int(std::lround((y + height) * sy)) - out[1];
}

// Fills rgba with width * height * 4 bytes in the caller's units, whatever the screen scale. A
// scaled screen is read in real pixels and then sampled down or up to the requested size.
void GfxDevice::ReadTargetPixels(bool screen, int left, int bottom, int width, int height, UInt8* rgba) const
{
    int pixels[4];
    ToTargetPixels(screen, left, bottom, width, height, pixels);
    // Rows are written without padding, which is the layout the copy below counts on. The setting
    // stays in GL afterwards.
    g_GL->PixelStorei(GL_PACK_ALIGNMENT, 1);
    if (pixels[2] == width && pixels[3] == height)
    {
        g_GL->ReadPixels(pixels[0], pixels[1], width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return;
    }
    // At least one pixel is allocated, so the copy loop always has a valid source even when
    // scaling rounds a side to 0.
    std::vector<UInt8> read(size_t(std::max(pixels[2], 1)) * size_t(std::max(pixels[3], 1)) * 4);
    g_GL->ReadPixels(pixels[0], pixels[1], pixels[2], pixels[3], GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    for (int y = 0; y < height; ++y)
    {
        // Takes the pixel under the centre of each requested row. At a scale of 2, row 0 reads
        // pixel row 1 and row 1 reads pixel row 3. The limit keeps the index inside the rows read
        // when rounding made the rectangle shorter.
        const int py = std::min(int((y + 0.5f) * m_ScreenPixelScale[1]), std::max(pixels[3] - 1, 0));
        for (int x = 0; x < width; ++x)
        {
            const int px = std::min(int((x + 0.5f) * m_ScreenPixelScale[0]), std::max(pixels[2] - 1, 0));
            std::memcpy(rgba + (size_t(y) * width + x) * 4, read.data() + (size_t(py) * std::max(pixels[2], 1) + px) * 4, 4);
        }
    }
}

void GfxDevice::SetViewport(int x, int y, int width, int height)
{
    int* v = m_State->viewport;
    // The viewport is remembered in the caller's units, and GetViewport returns it that way, not
    // in scaled pixels.
    v[0] = x;
    v[1] = y;
    v[2] = width;
    v[3] = height;
    // GL's viewport belongs to the context, not to the bound target: the same pixels again send nothing.
    int pixels[4];
    // The scale depends on the target active now. At a scale of 2, a width of 100 is 200 pixels on
    // the screen but 100 in a render texture, so the viewport has to be set again after the target
    // changes.
    ToTargetPixels(!m_ActiveRenderTexture.IsValid(), x, y, width, height, pixels);
    if (m_State->viewportKnown && std::memcmp(m_State->viewportPixels, pixels, sizeof pixels) == 0)
        return;
    std::memcpy(m_State->viewportPixels, pixels, sizeof pixels);
    m_State->viewportKnown = 1;
    g_GL->Viewport(pixels[0], pixels[1], pixels[2], pixels[3]);
}

void GfxDevice::GetViewport(int* out) const
{
    std::memcpy(out, m_State->viewport, sizeof m_State->viewport);
}

void GfxDevice::SetScissor(bool on)
{
    int value = on ? 1 : 0;
    if (value == m_State->scissor)
        return;
    if (on)
        g_GL->Enable(GL_SCISSOR_TEST);
    else
        g_GL->Disable(GL_SCISSOR_TEST);
    m_State->scissor = value;
}

// The rectangle is sent every time, whether or not the test is on, and GL keeps it until
// SetScissor enables the test. GetScissorRect returns the unscaled values.
void GfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    int* r = m_State->scissorRect;
    r[0] = x;
    r[1] = y;
    r[2] = width;
    r[3] = height;
    int pixels[4];
    ToTargetPixels(!m_ActiveRenderTexture.IsValid(), x, y, width, height, pixels);
    g_GL->Scissor(pixels[0], pixels[1], pixels[2], pixels[3]);
}

void GfxDevice::GetScissorRect(int* out) const
{
    std::memcpy(out, m_State->scissorRect, sizeof m_State->scissorRect);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Lights

bool GfxDevice::CheckLight(int light) const
{
    // The index must fit both the device's light array and the number of lights the driver offers.
    if (light >= 0 && light < kMaxSupportedVertexLightsGLES && light < gGraphicsCaps.maxLights)
        return true;
    char text[96];
    snprintf(text, sizeof text, "Light index %d is out of range!", light);
    ErrorString(text);
    return false;
}

// Sets a light's values only; EnableLight switches it on. GL transforms the position and spot
// direction by the model-view matrix current at this call, so that matrix must be set first.
void GfxDevice::SetLight(int light, const GfxVertexLight& l, bool)
{
    if (!CheckLight(light))
        return;
    GLenum glLight = GL_LIGHT0 + light;
    LightStateGLES& state = m_State->lights[light];
    // Forget which light set this one up.
    m_AppliedLights[light].id = 0;
    // The same light under the same model-view is already in place.
    if (state.sentKnown && m_State->modelViewKnown && std::memcmp(&state.sent, &l, sizeof l) == 0 &&
        std::memcmp(state.sentModelView, m_State->modelView, sizeof state.sentModelView) == 0)
        return;
    // If the model-view is unknown, what is sent can't be matched later, so the next call sends
    // everything again. The struct is compared as bytes, so differing padding only causes an extra
    // send.
    state.sentKnown = m_State->modelViewKnown;
    state.sent = l;
    std::memcpy(state.sentModelView, m_State->modelView, sizeof state.sentModelView);
    // Position, or the negated direction for directional lights.
    if (l.position[3] != 0.0f)
        g_GL->Lightfv(glLight, GL_POSITION, l.position);
    else
    {
        // With w = 0, GL expects a vector pointing towards the light. A light shining straight
        // down, (0, -1, 0), is sent as (0, 1, 0, 0).
        const float toLight[4] = {-l.position[0], -l.position[1], -l.position[2], 0.0f};
        g_GL->Lightfv(glLight, GL_POSITION, toLight);
    }
    // A spot angle of -1 marks a light without a cone, and its direction is not sent.
    if (l.spotAngle != -1.0f)
        g_GL->Lightfv(glLight, GL_SPOT_DIRECTION, l.spotDirection);
    // Colours, every time.
    g_GL->Lightfv(glLight, GL_DIFFUSE, l.color);
    g_GL->Lightfv(glLight, GL_SPECULAR, l.color);
    // Lights add no ambient of their own. The ambient term comes from SetAmbient, which sets it
    // for the whole scene.
    g_GL->Lightfv(glLight, GL_AMBIENT, kZeroColor);
    // Attenuation and cone, on change.
    if (l.quadAtten != state.attenQuad)
    {
        // With the linear term at its default of 0, brightness is 1 / (1 + q * d * d). For q =
        // 0.25 at distance 2 that gives one half.
        g_GL->Lightf(glLight, GL_CONSTANT_ATTENUATION, 1.0f);
        g_GL->Lightf(glLight, GL_QUADRATIC_ATTENUATION, l.quadAtten);
        state.attenQuad = l.quadAtten;
    }
    if (l.spotAngle != state.spotAngle)
    {
        // 180 is GL's special cutoff for a light that shines in all directions.
        if (l.spotAngle == -1.0f)
            g_GL->Lightf(glLight, GL_SPOT_CUTOFF, 180.0f);
        else
        {
            // GL measures the cutoff from the axis to the edge of the cone, so the full angle is
            // halved. An angle of 60 gives a cutoff of 30 and an exponent of 12. At 180 the
            // exponent reaches 0, the lowest GL accepts.
            g_GL->Lightf(glLight, GL_SPOT_CUTOFF, l.spotAngle * 0.5f);
            g_GL->Lightf(glLight, GL_SPOT_EXPONENT, 18.0f - 0.1f * l.spotAngle);
        }
        state.spotAngle = l.spotAngle;
    }
}

void GfxDevice::EnableLight(int light)
{
    if (!CheckLight(light))
        return;
    LightStateGLES& state = m_State->lights[light];
    // EnableLight skips only on exactly 1 and DisableLight only on exactly 0. Any other cached
    // value counts as unknown, and both send.
    if (state.enabled == 1)
        return;
    g_GL->Enable(GL_LIGHT0 + light);
    state.enabled = 1;
    m_State->liveLights |= 1u << light;
    m_AppliedLights[light].id = 0;
}

void GfxDevice::DisableLight(int light)
{
    if (!CheckLight(light))
        return;
    LightStateGLES& state = m_State->lights[light];
    if (state.enabled == 0)
        return;
    g_GL->Lightfv(GL_LIGHT0 + light, GL_DIFFUSE, kZeroColor);
    g_GL->Disable(GL_LIGHT0 + light);
    state.enabled = 0;
    // The diffuse colour in GL was just set to black. Without this reset, SetLight would find the
    // same light under the same model-view, skip it, and leave it black once enabled again.
    state.sentKnown = 0;
    m_State->liveLights &= ~(1u << light);
    m_AppliedLights[light].id = 0;
}

void GfxDevice::DisableLightsFrom(int first)
{
    const int count = std::min<int>(kMaxSupportedVertexLightsGLES, gGraphicsCaps.maxLights);
    first = std::max(first, 0);
    if (first >= count)
        return;
    // Keeps the bits from first up to count - 1. With count 8 and first 3 this is 0xF8, so of live
    // lights 1, 2 and 4 only light 4 is switched off.
    const UInt32 range = ((1u << count) - 1) & ~((1u << first) - 1);
    // Walks a copy of the mask, because DisableLight clears bits in liveLights as it goes. Each
    // step drops the lowest set bit.
    for (UInt32 live = m_State->liveLights & range; live != 0; live &= live - 1)
        DisableLight(__builtin_ctz(live));
}

void GfxDevice::SetAmbient(const float* rgba)
{
    if (Equal4(rgba, m_State->ambient))
        return;
    g_GL->LightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
    Copy4(m_State->ambient, rgba);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Geometry and frames

VBO* GfxDevice::CreateVBO()
{
    // The caller owns the buffer and returns it through DeleteVBO.
    return new GLESVBO();
}

void GfxDevice::DeleteVBO(VBO* vbo)
{
    delete vbo;
}

bool GfxDevice::ImmediateBegin(int primitive)
{
    // Only Begin and End are given the device. The vertex, colour and texture coordinate calls
    // between them go to the immediate-mode object alone.
    return m_Immediate->Begin(primitive, *this);
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    m_Immediate->TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_Immediate->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateEnd()
{
    m_Immediate->End(*this);
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // Created on first use and owned by the device, so the reference stays valid until the device
    // is deleted.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicGLESVBO();
    return *m_DynamicVBO;
}

// Must run before each draw, after the textures, transforms and model-view matrix are set, because
// it loads the texture matrices that depend on them.
void GfxDevice::BeforeDrawCall()
{
    bool touched = false;
    float modelView[16];
    // Visits only enabled units, lowest first. A mask of 5 visits units 0 and 2.
    for (UInt32 units = m_State->enabledTextureUnits; units != 0; units &= units - 1)
    {
        const int unit = __builtin_ctz(units);
        TextureUnitStateGLES& state = m_State->textures[unit];
        // In these modes the texture matrix doesn't depend on the model-view, so it can be cached.
        // The eye-space modes do depend on it and are loaded again at each draw.
        const bool plain = state.texGen == kTexGenDisabled || state.texGen == kTexGenObject;
        // A plain texture matrix already loaded costs nothing.
        if (plain && state.textureMatrixLoaded &&
            std::memcmp(state.loadedTextureMatrix.m_Data, state.matrix.m_Data, sizeof state.matrix.m_Data) == 0)
            continue;
        // The model-view matrix (for the eye-space modes), the unit and its texture matrix stack.
        if (state.texGen == kTexGenSphereMap || state.texGen == kTexGenEyeLinear)
        {
            // Copied afresh for each unit that needs it, because the sphere map case below changes
            // its copy.
            if (m_State->modelViewKnown)
                std::memcpy(modelView, m_State->modelView, sizeof modelView);
            else
                g_GL->GetFloatv(GL_MODELVIEW_MATRIX, modelView);
        }
        ActivateUnitGL(unit);
        g_GL->MatrixMode(GL_TEXTURE);
        touched = true;
        // For the other modes this becomes 0, so a unit that returns to a plain matrix loads it
        // again.
        state.textureMatrixLoaded = plain;
        if (plain)
            state.loadedTextureMatrix = state.matrix;
        switch (state.texGen)
        {
        case kTexGenDisabled:
        case kTexGenObject:
            g_GL->LoadMatrixf(state.matrix.m_Data);
            break;
        case kTexGenSphereMap:
        {
            // x and y scaled by one half and offset by one half; the view's rotation only.
            const float sphere[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 1.0f};
            g_GL->LoadMatrixf(sphere);
            // Normals are directions, so the translation is removed; otherwise the lookup would
            // shift as the object moves.
            modelView[12] = modelView[13] = modelView[14] = 0.0f;
            g_GL->MultMatrixf(modelView);
            break;
        }
        case kTexGenEyeLinear:
            // The model-view is multiplied in last and so acts first: positions go to eye space,
            // then through the unit's texture matrix.
            g_GL->LoadMatrixf(state.matrix.m_Data);
            g_GL->MultMatrixf(modelView);
            break;
        case kTexGenCubeReflect:
        case kTexGenCubeNormal:
            g_GL->LoadIdentity();
            DeviceError("TexGen cube modes are not supported by OpenGLES!");
            break;
        default:
            break;
        }
    }
    // Returns to the resting matrix mode, which the matrix setters assume.
    if (touched)
        g_GL->MatrixMode(GL_MODELVIEW);
}

// Takes ownership of a block that GL may still read. It must come from malloc and be added only
// once, since PresentFrame passes each entry to free. Null is ignored.
void GfxDevice::AddDeferredFree(void* block)
{
    if (block != nullptr)
        m_DeferredFrees.push_back(block);
}

void GfxDevice::PresentFrame()
{
    // Present through the shell.
    if (s_Hooks.presentContext != nullptr)
        s_Hooks.presentContext();
    // Blocks GL may have read during the frame.
    for (void* block : m_DeferredFrees)
        std::free(block);
    // Emptying the list keeps the next frame and the destructor from freeing the same blocks
    // again.
    m_DeferredFrees.clear();
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->FramePresented();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The global device

GfxDevice* CreateGfxDeviceOnCurrentContext()
{
    gGraphicsCaps.InitGLES();
    // Loads the GL functions only if they aren't there yet. On failure the result is null, which
    // InitializeGfxDevice reports as false.
    if (g_GL == nullptr && !LoadGLESFunctions())
        return nullptr;
    return new GfxDevice();
}

bool InitializeGfxDevice()
{
    GfxDevice* device = s_CreateFunc != nullptr ? s_CreateFunc() : CreateGfxDeviceOnCurrentContext();
    // Stored even when creation failed, so IsGfxDeviceCreated() then gives false. It has to be set
    // before the callbacks run, as they may ask for the device.
    s_Device = device;
    DeviceInstalled();
    return device != nullptr;
}

// Check IsGfxDeviceCreated() first when a device may be missing: the pointer is dereferenced
// without a test.
GfxDevice& GetGfxDevice()
{
    return *s_Device;
}

bool IsGfxDeviceCreated()
{
    return s_Device != nullptr;
}

// Passing null uninstalls the device without running the callbacks. The previous device is not
// deleted.
void SetGfxDevice(GfxDevice* device)
{
    s_Device = device;
    DeviceInstalled();
}

// A callback is kept once however often it is added, and null is ignored. It isn't called for a
// device already installed, only from the next installation on.
void AddGfxDeviceInstalledCallback(GfxDeviceInstalledCallback callback)
{
    if (callback != nullptr &&
        std::find(s_InstalledCallbacks.begin(), s_InstalledCallbacks.end(), callback) == s_InstalledCallbacks.end())
        s_InstalledCallbacks.push_back(callback);
}

// Used at the next InitializeGfxDevice. Null goes back to creating the device on the current
// context.
void SetGfxDeviceCreateFunction(GfxDeviceCreateFunc create)
{
    s_CreateFunc = create;
}

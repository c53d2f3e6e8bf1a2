// Passes on the OpenGL ES device: state, texture sets and texture environments.

#include "Runtime/Shaders/PassDeviceGLES.h"

#include <cstring>
#include <vector>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "External/glazewerk/Library/ShaderDevice.h"
#include "External/glazewerk/Library/ShaderState.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "External/glazewerk/Library/TextureBinding.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"

namespace
{
// A pass's texture set. The device's set is made when a device exists: a shader parsed before the
// device (a tool, a test) gets it at its first apply.
struct TextureSetEntry
{
    ObjectHandle<SetTextures_Tag> set;
    int count = 0;
    const Glazewerk::TextureBinding* bindings = nullptr;
    bool primaryColor = false;
    bool separateSpecular = false;
    bool used = false;
    bool failed = false;
};
// Never destroyed: passes of the built-in shaders hold their sets until the process ends.
std::vector<TextureSetEntry>& s_Sets = *new std::vector<TextureSetEntry>();
std::vector<SInt32>& s_FreeSets = *new std::vector<SInt32>();

TextureSetEntry* FindSet(SInt32 handle)
{
    if (handle <= 0 || size_t(handle) > s_Sets.size() || !s_Sets[handle - 1].used)
        return nullptr;
    return &s_Sets[handle - 1];
}

// False when the device cannot draw the stages.
bool CreateDeviceSet(TextureSetEntry& entry)
{
    if (entry.set.IsValid() || entry.failed)
        return entry.set.IsValid();
    entry.set = GetGfxDevice().CreateSetTextures(entry.count, entry.bindings, entry.primaryColor,
                                                 entry.separateSpecular);
    entry.failed = !entry.set.IsValid();
    return !entry.failed;
}

SInt32 CreateSetTextures(int count, const Glazewerk::TextureBinding* stages, bool primaryColor, bool separateSpecular)
{
    TextureSetEntry entry;
    entry.count = count;
    entry.bindings = stages;
    entry.primaryColor = primaryColor;
    entry.separateSpecular = separateSpecular;
    entry.used = true;
    if (IsGfxDeviceCreated() && !CreateDeviceSet(entry))
        return 0;
    if (!s_FreeSets.empty())
    {
        SInt32 handle = s_FreeSets.back();
        s_FreeSets.pop_back();
        s_Sets[handle - 1] = entry;
        return handle;
    }
    s_Sets.push_back(entry);
    return SInt32(s_Sets.size());
}

void DeleteSetTextures(SInt32 handle)
{
    TextureSetEntry* entry = FindSet(handle);
    if (entry == nullptr)
        return;
    // A texture set is device-side bookkeeping only, no GL object: freed with or without a device.
    delete static_cast<TextureCombinersGLES*>(entry->set.object);
    *entry = TextureSetEntry();
    s_FreeSets.push_back(handle);
}

void ApplySetTextures(SInt32 handle, int firstUnit)
{
    TextureSetEntry* entry = FindSet(handle);
    if (entry == nullptr || !IsGfxDeviceCreated() || !CreateDeviceSet(*entry))
        return;
    GetGfxDevice().ApplySetTextures(entry->set, firstUnit);
}

// The device's binding hooks: stages are the shader language's TextureBinding values.
const Glazewerk::TextureBinding* BindingAt(const Glazewerk::TextureBinding* bindings, int index)
{
    return bindings + index;
}

void DescribeBinding(const Glazewerk::TextureBinding& binding, TextureStageGLES* out)
{
    out->rgbCombiner = binding.combColor;
    out->alphaCombiner = binding.combAlpha;
    binding.constantColor.get(out->constantColor);
}

// Non-power-of-two render textures carry the rectangle dimension, but this device samples every
// texture as 2D: a property whose texture is a render texture (or one since destroyed) needs no
// rectangle textures. Looked up as the current shader's texture information is.
bool IsBoundToRenderTexture(Glazewerk::FastPropertyName name)
{
    const Glazewerk::IntShader* shader = Glazewerk::GetCurrentShader();
    if (shader == nullptr)
        return false;
    const Glazewerk::TexEnv* env = shader->GetCurrentSheet()->GetTexEnv(name);
    for (Glazewerk::GlobalSheetIndex index : {Glazewerk::kGlobalSheetLight, Glazewerk::kGlobalSheetShared})
        if (env == nullptr)
            if (const Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(index))
                env = sheet->GetTexEnv(name);
    if (env == nullptr || env->GetTextureInstanceID() == 0)
        return false;
    const Object* texture = Object::IDToPointer(env->GetTextureInstanceID());
    return texture == nullptr || Object::IsDerivedFromClassID(texture->GetClassID(), ClassID(RenderTexture));
}

bool IsBindingSupported(const Glazewerk::TextureBinding& binding)
{
    Glazewerk::FastPropertyName name;
    name.index = binding.texEnvName;
    int dimension = -1, texGen = -1;
    Glazewerk::GetTexEnvInfoFromName(name, dimension, texGen);
    if (dimension == Glazewerk::kTexDimRect && IsBoundToRenderTexture(name))
        dimension = Glazewerk::kTexDim2D;
    return Glazewerk::IsTexEnvSupported(name, dimension, texGen);
}

void ApplyBinding(const Glazewerk::TextureBinding& binding, int unit)
{
    Glazewerk::TexEnv* env = Glazewerk::GetTexEnvForBinding(binding);
    if (env != nullptr)
    {
        ApplyTexEnvGLES(*env, unit);
        return;
    }
    // No current shader: the stage shows the 2D default texture.
    GetGfxDevice().SetTexture(unit, unsigned(builtintex::GetDefaultTexture(Glazewerk::kTexDim2D)), Glazewerk::kTexDim2D,
                              false);
    GetGfxDevice().GetAppliedTexEnvs()[unit].id = 0;
}

void ApplyStateHook(const Glazewerk::ShaderState& state)
{
    if (IsGfxDeviceCreated())
        ApplyShaderStateGLES(state);
}

// A pass state with its property references resolved: what ApplyShaderStateGLES sends. Filled whole
// (padding included) so that two can be compared byte for byte.
struct ResolvedPassState
{
    int controlFlags;
    int fogMode;
    float fogStart, fogEnd, fogDensity;
    float fogColor[4];
    int depthWrite, depthFunc;
    float offsetFactor, offsetUnits;
    int colorMask;
    int alphaFunc;
    float alphaRef;
    int alphaToMask;
    int cullMode;
    int srcBlend, dstBlend;
    int lighting, separateSpecular;
    int colorMaterial;
    int sendsMaterial;
    float ambient[4], diffuse[4], specular[4], emission[4];
    float shininess;
    float color[4];
    float blendColor[4];
};

// The property values a pass state read the last time, in the order it read them, for the state,
// current sheet and sheet layout they were found under: the same state read again through the same
// sheet finds each value at the address it had (values written in place are read as they are now).
struct RememberedReads
{
    enum
    {
        kCapacity = 24
    };
    const Glazewerk::ShaderState* state = nullptr;
    const Glazewerk::PropertySheet* sheet = nullptr;
    UInt32 layout = 0;
    int count = 0;
    struct Read
    {
        SInt32 key; // the name's index, twice, plus 1 for a vector
        const void* value;
    } reads[kCapacity];
} s_Reads;

// Reads a pass state's literal or property values, through the remembered addresses where it can.
class StateReader
{
public:
    explicit StateReader(const Glazewerk::ShaderState& state) : m_Shader(Glazewerk::GetCurrentShader())
    {
        if (m_Shader == nullptr)
            return;
        const Glazewerk::PropertySheet* sheet = m_Shader->GetCurrentSheet();
        const UInt32 layout = Glazewerk::PropertySheet::GetLayoutVersion();
        if (s_Reads.state != &state || s_Reads.sheet != sheet || s_Reads.layout != layout)
        {
            s_Reads.state = &state;
            s_Reads.sheet = sheet;
            s_Reads.layout = layout;
            s_Reads.count = 0;
        }
    }
    float Float(const Glazewerk::FloatVal& value)
    {
        if (!value.IsVar() || m_Shader == nullptr)
            return value.ToFloat();
        return *static_cast<const float*>(Find(value.GetVar(), false));
    }
    void Vector(const Glazewerk::vec4& value, float out[4])
    {
        if (value.GetVar().index == -1 || m_Shader == nullptr)
        {
            for (int i = 0; i < 4; ++i)
                out[i] = Float(value[i]);
            return;
        }
        const Vector4f& found = *static_cast<const Vector4f*>(Find(value.GetVar(), true));
        for (int i = 0; i < 4; ++i)
            out[i] = found[i];
    }

private:
    const void* Find(Glazewerk::FastPropertyName name, bool vector)
    {
        const SInt32 key = name.index * 2 + (vector ? 1 : 0);
        if (m_Next < s_Reads.count && s_Reads.reads[m_Next].key == key)
            return s_Reads.reads[m_Next++].value;
        const void* value = vector ? static_cast<const void*>(&m_Shader->GetVector(name))
                                   : static_cast<const void*>(&m_Shader->GetFloat(name));
        // A read in another order than before: what was remembered from here on is dropped.
        if (m_Next < RememberedReads::kCapacity)
        {
            s_Reads.reads[m_Next].key = key;
            s_Reads.reads[m_Next].value = value;
            s_Reads.count = ++m_Next;
        }
        return value;
    }

    Glazewerk::IntShader* m_Shader;
    int m_Next = 0;
};

void ResolvePassState(const Glazewerk::ShaderState& state, ResolvedPassState& out)
{
    std::memset(&out, 0, sizeof out);
    StateReader read(state);
    out.controlFlags = Glazewerk::GetControlFlags();
    // Fog, its mode from the property when asked.
    if (out.controlFlags & 1)
    {
        int mode = state.fogMode;
        if (mode == Glazewerk::kFogFromProperty)
            mode = int(read.Float(state.fogModeValue));
        out.fogMode = mode >= 1 && mode <= 3 ? mode : 0;
        if (out.fogMode != 0)
        {
            out.fogStart = read.Float(state.fogStart);
            out.fogEnd = read.Float(state.fogEnd);
            out.fogDensity = read.Float(state.fogDensity);
            read.Vector(state.fogColor, out.fogColor);
        }
    }
    out.depthWrite = state.depthWrite;
    out.depthFunc = state.depthFunc;
    out.offsetFactor = read.Float(state.offsetFactor);
    out.offsetUnits = read.Float(state.offsetUnits);
    out.colorMask = state.colorMask;
    out.alphaFunc = state.alphaFunc;
    out.alphaRef = read.Float(state.alphaRef);
    out.alphaToMask = state.alphaToMask;
    out.cullMode = state.cullMode;
    out.srcBlend = state.srcBlend;
    out.dstBlend = state.dstBlend;
    out.lighting = state.lighting;
    out.separateSpecular = state.separateSpecular;
    out.colorMaterial = state.colorMaterial;
    // The material colours when lit.
    out.sendsMaterial = state.lighting || state.vertexProgram != nullptr;
    if (out.sendsMaterial)
    {
        read.Vector(state.ambient, out.ambient);
        read.Vector(state.diffuse, out.diffuse);
        read.Vector(state.specular, out.specular);
        read.Vector(state.emission, out.emission);
        out.shininess = read.Float(state.shininess);
    }
    read.Vector(state.color, out.color);
    read.Vector(state.blendColor, out.blendColor);
}

void SendPassState(GfxDevice& device, const ResolvedPassState& state)
{
    // Programs: none on this device.
    device.SetShaders(kShaderImplNone, 0, kShaderImplNone, 0);
    if (state.controlFlags & 1)
    {
        if (state.fogMode != 0)
            device.EnableFog(state.fogMode, state.fogStart, state.fogEnd, state.fogDensity, state.fogColor);
        else
            device.DisableFog();
    }
    // Depth, polygon offset, colour mask.
    device.SetDepthParams(state.depthWrite, state.depthFunc);
    device.SetPolygonOffset(state.offsetFactor, state.offsetUnits);
    if (state.controlFlags & 2)
        device.SetColorWriteMask(state.colorMask);
    // Alpha test, culling, blending.
    device.SetAlphaTest(state.alphaFunc, state.alphaRef, state.alphaToMask != 0);
    device.SetCulling(state.cullMode);
    device.SetBlending(state.srcBlend, state.dstBlend);
    // Lighting, colour material and the material colours when lit.
    device.SetLighting(state.lighting != 0, state.separateSpecular != 0);
    device.SetColorMaterial(state.colorMaterial);
    if (state.sendsMaterial)
        device.SetMaterial(state.ambient, state.diffuse, state.specular, state.emission, state.shininess);
    // Constant and blend colours.
    device.SetColor(state.color);
    device.SetBlendColor(state.blendColor);
}

// The device's cached state that a pass state sets, and the app entries its setters read.
struct DevicePassState
{
    const GfxDevice* device;
    int depthFunc, depthWrite, blending, srcBlend, destBlend, alphaFunc;
    float alphaValue;
    int alphaToMask, culling, lighting;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float matShininess;
    int colorMaterial, fogMode;
    float fogColor[4];
    float fogStart, fogEnd, fogDensity;
    int colorWriteMask;
    float color[4];
    int appSrcBlend, appDstBlend, appDepthWrite;
};

void TakeDevicePassState(const GfxDevice& device, DevicePassState& out)
{
    const DeviceStateGL& s = device.GetState();
    std::memset(&out, 0, sizeof out);
    out.device = &device;
    out.depthFunc = s.depthFunc, out.depthWrite = s.depthWrite, out.blending = s.blending;
    out.srcBlend = s.srcBlend, out.destBlend = s.destBlend, out.alphaFunc = s.alphaFunc;
    out.alphaValue = s.alphaValue, out.alphaToMask = s.alphaToMask, out.culling = s.culling;
    out.lighting = s.lighting;
    std::memcpy(out.matDiffuse, s.matDiffuse, sizeof out.matDiffuse);
    std::memcpy(out.matAmbient, s.matAmbient, sizeof out.matAmbient);
    std::memcpy(out.matSpecular, s.matSpecular, sizeof out.matSpecular);
    std::memcpy(out.matEmissive, s.matEmissive, sizeof out.matEmissive);
    out.matShininess = s.matShininess, out.colorMaterial = s.colorMaterial, out.fogMode = s.fogMode;
    std::memcpy(out.fogColor, s.fogColor, sizeof out.fogColor);
    out.fogStart = s.fogStart, out.fogEnd = s.fogEnd, out.fogDensity = s.fogDensity;
    out.colorWriteMask = s.colorWriteMask;
    std::memcpy(out.color, s.color, sizeof out.color);
    out.appSrcBlend = device.GetAppSrcBlend(), out.appDstBlend = device.GetAppDstBlend();
    out.appDepthWrite = device.GetAppDepthWrite();
}

// The pass state sent last and the device's state right after. The device's setters are idempotent:
// the same state sent to a device that still holds what it left makes no call, so it is not sent.
struct LastPassState
{
    bool valid = false;
    ResolvedPassState resolved;
    DevicePassState device;
} s_LastPass;
} // namespace

void InstallPassDevice()
{
    static Glazewerk::ShaderDevice device = Glazewerk::GetShaderDevice();
    device.createSetTextures = &CreateSetTextures;
    device.deleteSetTextures = &DeleteSetTextures;
    device.applyShaderState = &ApplyStateHook;
    device.applySetTextures = &ApplySetTextures;
    // Without the renderer's render-to-texture hooks, grab and off-screen passes are unsupported and
    // shaders fall back.
    device.hasRenderTextures = false;
    Glazewerk::SetShaderDevice(&device);
    TextureBindingHooks hooks;
    hooks.bindingAt = &BindingAt;
    hooks.describe = &DescribeBinding;
    hooks.isSupported = &IsBindingSupported;
    hooks.applyTexEnv = &ApplyBinding;
    SetTextureBindingHooks(hooks);
}

void ApplyShaderStateGLES(const Glazewerk::ShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    ResolvedPassState resolved;
    ResolvePassState(state, resolved);
    // The device already holds what this state sends.
    DevicePassState before;
    TakeDevicePassState(device, before);
    if (s_LastPass.valid && std::memcmp(&s_LastPass.resolved, &resolved, sizeof resolved) == 0 &&
        std::memcmp(&s_LastPass.device, &before, sizeof before) == 0)
        return;
    SendPassState(device, resolved);
    // Colour material makes the device send the material colours anew each time: nothing to skip.
    s_LastPass.valid = resolved.colorMaterial == kColorMatDisabled;
    s_LastPass.resolved = resolved;
    TakeDevicePassState(device, s_LastPass.device);
}

void ApplyTexEnvGLES(Glazewerk::TexEnv& env, int unit)
{
    GfxDevice& device = GetGfxDevice();
    // The texture, else the default texture of its dimension; "any" binds as 2D.
    int dimension = env.GetUsedDimension();
    unsigned texture = unsigned(env.GetDeviceTexture());
    if (texture == 0)
    {
        texture = unsigned(builtintex::GetDefaultTexture(env.GetDefaultDimension()));
        if (dimension == Glazewerk::kTexDimNone || dimension == Glazewerk::kTexDimAny)
            dimension = Glazewerk::kTexDim2D;
        env.MarkChanged();
    }
    bool lightmap = env.IsLightmapMode() && Glazewerk::GetCurrentLightmapTexture() != 0;
    if (lightmap)
        texture = unsigned(Glazewerk::GetCurrentLightmapTexture());
    device.SetTexture(unit, texture, dimension, false);
    if (unit < 0 || unit >= gGraphicsCaps.maxTextureUnits)
        return;

    // The unit still shows this environment unchanged: the transform is in place.
    GfxDevice::AppliedRecord& record = device.GetAppliedTexEnvs()[unit];
    if (record.id == env.GetCacheIdentity() && record.version == env.GetChangeCount())
        return;
    record.id = env.GetCacheIdentity();
    record.version = env.GetChangeCount();

    // The matrix: literal, or the current shader's named matrix (rebuilt on every apply).
    Matrix4x4f matrix = env.GetMatrix();
    bool identity = env.IsMatrixIdentity();
    if (env.GetMatrixName().index >= 0)
    {
        Glazewerk::IntShader* shader = Glazewerk::GetCurrentShader();
        if (shader != nullptr)
            matrix = shader->GetMatrix(env.GetMatrixName());
        else
            matrix.SetIdentity();
        identity = false;
        env.MarkChanged();
    }
    float vector[4];
    for (int i = 0; i < 4; ++i)
        vector[i] = env.GetScaleOffset()[i];
    // The texture's padding: u and v outputs scaled.
    float us = env.GetUVScaleX(), vs = env.GetUVScaleY();
    if (us != 1.0f || vs != 1.0f)
    {
        for (int c = 0; c < 4; ++c)
        {
            matrix.Get(0, c) *= us;
            matrix.Get(1, c) *= vs;
        }
        vector[0] *= us;
        vector[1] *= vs;
        identity = false;
    }
    // The current lightmap's placement.
    if (env.IsLightmapMode())
    {
        const float* st = Glazewerk::GetCurrentLightmapST();
        if (st != nullptr && (st[0] != 1.0f || st[1] != 1.0f || st[2] != 0.0f || st[3] != 0.0f))
        {
            float tx = matrix.Get(0, 3), ty = matrix.Get(1, 3);
            for (int c = 0; c < 3; ++c)
            {
                matrix.Get(0, c) *= st[0];
                matrix.Get(1, c) *= st[1];
            }
            matrix.Get(0, 3) = st[2] + st[0] * tx;
            matrix.Get(1, 3) = st[3] + st[1] * ty;
            vector[0] *= st[0];
            vector[1] *= st[1];
            vector[2] += st[2];
            vector[3] += st[3];
            identity = false;
        }
        env.MarkChanged();
    }
    device.ActivateTextureUnit(unit);
    device.SetTextureTransform(unit, dimension, env.GetTexGen(), identity, matrix.GetPtr());
    env.SetAppliedScaleOffset(vector);
    device.SetTextureBias(unit, env.GetMipBias());
}

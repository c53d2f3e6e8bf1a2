// The render texture bindings: textures made from scripts, their description (refused by the texture
// while its device target exists), creation and release, the active target and the global switch, the
// pool of temporary textures, and binding a texture to a global shader property.

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

namespace
{
template <class Result, class Body> Result WithTexture(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<RenderTexture>(self)); });
}

// Depth in bits as scripts give it, and the buffer format it asks for.
int DepthFormatFromBits(int bits)
{
    if (bits <= 0)
        return kDepthFormatNone;
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

int DepthBitsFromFormat(int format)
{
    switch (format)
    {
    case kDepthFormatNone:
        return 0;
    case kDepthFormat16:
        return 16;
    default:
        return 24;
    }
}
} // namespace

KRELO_BINDING void RenderTexture_CUSTOM_Internal_CreateRenderTexture(MonoObject* self)
{
    InvokeBinding<int>([&] {
        if (self == nullptr)
            RaiseNullException("rt");
        RenderTexture& texture = ProduceForScript<RenderTexture>();
        texture.Reset();
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        SetWrappedPtr(self, &texture);
        return 0;
    });
}

KRELO_BINDING int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* self)
{
    return WithTexture<int>(self, [](RenderTexture& t) { return t.GetDataWidth(); });
}

KRELO_BINDING int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* self)
{
    return WithTexture<int>(self, [](RenderTexture& t) { return t.GetDataHeight(); });
}

KRELO_BINDING void RenderTexture_CUSTOM_Internal_SetWidth(MonoObject* self, int width)
{
    WithTexture<int>(self, [&](RenderTexture& t) { return t.SetWidth(width), 0; });
}

KRELO_BINDING void RenderTexture_CUSTOM_Internal_SetHeight(MonoObject* self, int height)
{
    WithTexture<int>(self, [&](RenderTexture& t) { return t.SetHeight(height), 0; });
}

KRELO_BINDING int RenderTexture_Get_Custom_PropDepth(MonoObject* self)
{
    return WithTexture<int>(self, [](RenderTexture& t) { return DepthBitsFromFormat(t.GetDepthFormat()); });
}

KRELO_BINDING void RenderTexture_Set_Custom_PropDepth(MonoObject* self, int bits)
{
    WithTexture<int>(self, [&](RenderTexture& t) { return t.SetDepthFormat(DepthFormatFromBits(bits)), 0; });
}

KRELO_BINDING int RenderTexture_Get_Custom_PropFormat(MonoObject* self)
{
    return WithTexture<int>(self, [](RenderTexture& t) { return t.GetColorFormat(); });
}

KRELO_BINDING void RenderTexture_Set_Custom_PropFormat(MonoObject* self, int format)
{
    WithTexture<int>(self, [&](RenderTexture& t) { return t.SetColorFormat(format), 0; });
}

// The three flags: a getter and a setter through the texture's accessors.
#define KRELO_RENDER_TEXTURE_FLAG(Name, Get, Set)                                                    \
    KRELO_BINDING MonoBoolean RenderTexture_Get_Custom_Prop##Name(MonoObject* self)                \
    {                                                                                              \
        return WithTexture<MonoBoolean>(self, [](RenderTexture& t) { return MonoBoolean(t.Get()); }); \
    }                                                                                              \
    KRELO_BINDING void RenderTexture_Set_Custom_Prop##Name(MonoObject* self, MonoBoolean value)    \
    {                                                                                              \
        WithTexture<int>(self, [&](RenderTexture& t) { return t.Set(value != 0), 0; });            \
    }

KRELO_RENDER_TEXTURE_FLAG(IsPowerOfTwo, GetIsPowerOfTwo, SetIsPowerOfTwo)
KRELO_RENDER_TEXTURE_FLAG(IsCubemap, GetIsCubemap, SetIsCubemap)
KRELO_RENDER_TEXTURE_FLAG(UseMipMap, GetMipMap, SetMipMap)
#undef KRELO_RENDER_TEXTURE_FLAG

KRELO_BINDING MonoBoolean RenderTexture_CUSTOM_Create(MonoObject* self)
{
    return WithTexture<MonoBoolean>(self, [](RenderTexture& t) { return MonoBoolean(t.Create()); });
}

KRELO_BINDING void RenderTexture_CUSTOM_Release(MonoObject* self)
{
    WithTexture<int>(self, [](RenderTexture& t) { return t.Release(), 0; });
}

KRELO_BINDING MonoBoolean RenderTexture_CUSTOM_IsCreated(MonoObject* self)
{
    return WithTexture<MonoBoolean>(self, [](RenderTexture& t) { return MonoBoolean(t.IsCreated()); });
}

KRELO_BINDING MonoObject* RenderTexture_Get_Custom_PropActive()
{
    return ObjectToMonoObjectImpl(RenderTexture::GetActive());
}

// Null or a destroyed texture makes the screen the target.
KRELO_BINDING void RenderTexture_Set_Custom_PropActive(MonoObject* texture)
{
    RenderTexture::SetActive(GetOptionalReference<RenderTexture>(texture), -1);
}

KRELO_BINDING MonoBoolean RenderTexture_Get_Custom_PropEnabled()
{
    return RenderTexture::IsEnabled();
}

KRELO_BINDING void RenderTexture_Set_Custom_PropEnabled(MonoBoolean enabled)
{
    RenderTexture::SetEnabled(enabled != 0);
}

// Never a cube map, never power-of-two; the pool refuses sizes it cannot hold (null and a message).
KRELO_BINDING MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBits, int format)
{
    RenderTexture* texture =
        RenderBufferManager::GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format, false, false);
    return ObjectToMonoObjectImpl(texture);
}

// Null or destroyed does nothing; the pool refuses what it did not hand out.
KRELO_BINDING void RenderTexture_CUSTOM_ReleaseTemporary(MonoObject* texture)
{
    RenderBufferManager::ReleaseTempBuffer(GetOptionalReference<RenderTexture>(texture));
}

KRELO_BINDING void RenderTexture_CUSTOM_SetGlobalShaderProperty(MonoObject* self, MonoString* name)
{
    WithTexture<int>(self, [&](RenderTexture& t) {
        t.SetGlobalProperty(Glazewerk::FastPropertyName(MonoStringToCpp(name).c_str()));
        return 0;
    });
}

// The device reports textures borders it cannot hold.
KRELO_BINDING void RenderTexture_CUSTOM_SetBorderColor(MonoObject* self, ColorRGBAf const* color)
{
    WithTexture<int>(self, [&](RenderTexture& t) {
        if (IsGfxDeviceCreated())
            GetGfxDevice().SetTextureBorder(unsigned(t.GetInstanceID()), t.GetDimension(), color->GetPtr());
        return 0;
    });
}

// Half a texel when the device samples full-screen geometry with a half-texel shift, else none.
KRELO_BINDING void RenderTexture_CUSTOM_Internal_GetTexelOffset(MonoObject* self, Vector2f* out)
{
    WithTexture<int>(self, [&](RenderTexture& t) {
        const bool shifted = IsGfxDeviceCreated() && GetGfxDevice().m_UsesHalfTexelOffset != 0;
        *out = shifted ? Vector2f(t.GetTexelSizeX() * 0.5f, t.GetTexelSizeY() * 0.5f) : Vector2f(0.0f, 0.0f);
        return 0;
    });
}

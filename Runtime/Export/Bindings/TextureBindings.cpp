// The bindings of textures: sampling settings of every texture, Texture2D and Cubemap creation and their
// pixels, reading the render target back, image loading, PNG export and atlas packing, movie textures
// (no playback in the player) and the font's material and run-time offset. The texture services log
// their own refusals.

#include <climits>
#include <vector>

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ManagedArrays.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Shared by Texture2D and Cubemap creation, for bad sizes as well as for a refusal by InitTexture.
// Compressed Texture2D formats are refused earlier with a text of their own.
char const* const kInvalidParameters = "Failed to create texture because of invalid parameters.";

// A new texture initialised to the script's parameters and bound to the managed object; a refused one
// is destroyed and raises, as does a texture class this program can't make. Zero or negative sizes are
// refused here: a script texture has pixels.
template <class T> void CreateScriptTexture(MonoObject* self, int width, int height, int format, bool mipmap, int images)
{
    T* texture = &ProduceForScript<T>();
    texture->Reset();
    // The order of the tests matters: InitTexture runs only for positive sizes, so 0 x 64 is
    // refused without reaching it. The images argument is 1 for a Texture2D and 6 for the faces of
    // a Cubemap.
    if (width <= 0 || height <= 0 || !texture->InitTexture(width, height, TextureFormat(format), mipmap ? 1 : 0, images))
    {
        // Destroyed before raising, because raising leaves this function and the managed object
        // does not hold the texture yet.
        DestroyObject(texture);
        RaiseMonoException(kInvalidParameters);
    }
    // Runs only once InitTexture has succeeded, so the texture wakes with its size and format in
    // place.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Bound last, so the managed object never points at a texture that was refused and destroyed.
    SetWrappedPtr(self, texture);
}

// Uploads after pixel changes; compressed formats never rebuild their mip maps.
void ApplyPixels(Texture2D& texture, bool updateMipmaps)
{
    // Asking for mip maps on a compressed texture is no error: it takes the plain upload, just as
    // if updateMipmaps were false. Cubemaps come through here too, as Texture2D references.
    if (updateMipmaps && !IsAnyCompressedTextureFormat(texture.GetTextureFormat()))
        texture.UpdateImageData();
    else
        texture.UpdateImageDataDontTouchMipmap();
}

// A rectangle coordinate as whole pixels: floored, NaN as 0, and kept within 2^24 of the origin so
// that no sum of a coordinate and a size can overflow on the way to the device.
int ToWholePixels(float value)
{
    // 2^24 is 16777216, so the sum of two limited values is at most 33554432, far below the int
    // maximum of 2147483647.
    const int limit = 1 << 24;
    // Flooring differs from a cast below zero: -0.5 becomes -1, where a cast would give 0. 10.9
    // becomes 10 either way.
    const int pixels = FloorfToInt(value);
    return pixels < -limit ? -limit : (pixels > limit ? limit : pixels);
}

// Copies the bytes, so the caller's buffer may go as soon as this returns. The result is null when
// the array could not be allocated.
MonoArray* NewByteArray(UInt8 const* bytes, size_t count)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(count));
    // An empty array has no element 0 to take the address of, and bytes may then be null, so the
    // copy is skipped and a valid array of length 0 is returned.
    if (array != nullptr && count > 0)
        memcpy(mono_array_addr_with_size(array, 1, 0), bytes, count);
    return array;
}
} // namespace

// ---- Texture ----

KRELO_BINDING int Texture_CUSTOM_Internal_GetWidth(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Texture>(self).GetDataWidth(); });
}

KRELO_BINDING int Texture_CUSTOM_Internal_GetHeight(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Texture>(self).GetDataHeight(); });
}

KRELO_BINDING int Texture_Get_Custom_PropFilterMode(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Texture>(self).GetFilterMode(); });
}

KRELO_BINDING void Texture_Set_Custom_PropFilterMode(MonoObject* self, int mode)
{
    InvokeBinding<int>([&] {
        GetReference<Texture>(self).SetFilterMode(mode);
        return 0;
    });
}

KRELO_BINDING int Texture_Get_Custom_PropAnisoLevel(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Texture>(self).GetAnisoLevel(); });
}

KRELO_BINDING void Texture_Set_Custom_PropAnisoLevel(MonoObject* self, int level)
{
    InvokeBinding<int>([&] {
        GetReference<Texture>(self).SetAnisoLevel(level);
        return 0;
    });
}

KRELO_BINDING int Texture_Get_Custom_PropWrapMode(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Texture>(self).GetWrapMode(); });
}

KRELO_BINDING void Texture_Set_Custom_PropWrapMode(MonoObject* self, int mode)
{
    InvokeBinding<int>([&] {
        GetReference<Texture>(self).SetWrapMode(mode);
        return 0;
    });
}

KRELO_BINDING float Texture_Get_Custom_PropMipMapBias(MonoObject* self)
{
    return InvokeBinding<float>([&] { return GetReference<Texture>(self).GetMipMapBias(); });
}

KRELO_BINDING void Texture_Set_Custom_PropMipMapBias(MonoObject* self, float bias)
{
    InvokeBinding<int>([&] {
        GetReference<Texture>(self).SetMipMapBias(bias);
        return 0;
    });
}

// This setting is static and shared by all textures: there is no object to resolve, and so no
// InvokeBinding around the call.
KRELO_BINDING int Texture_Get_Custom_PropMasterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}

KRELO_BINDING void Texture_Set_Custom_PropMasterTextureLimit(int limit)
{
    Texture::SetMasterTextureLimit(limit);
}

// The managed property maps to the static anisotropy limit of Texture, whereas PropAnisoLevel
// above belongs to a single texture.
KRELO_BINDING int Texture_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

KRELO_BINDING void Texture_Set_Custom_PropAnisotropicFiltering(int mode)
{
    Texture::SetAnisoLimit(mode);
}

// ---- Texture2D ----

KRELO_BINDING void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format,
                                                    MonoBoolean mipmap)
{
    InvokeBinding<int>([&] {
        // Tested before CreateScriptTexture, so nothing has been made yet that would need
        // destroying when this raises.
        if (IsAnyCompressedTextureFormat(TextureFormat(format)))
            RaiseMonoException("Failed to create texture (can't create with compressed format).");
        CreateScriptTexture<Texture2D>(self, width, height, format, mipmap != 0, 1);
        return 0;
    });
}

KRELO_BINDING int Texture2D_Get_Custom_PropFormat(MonoObject* self)
{
    return InvokeBinding<int>([&] { return int(GetReference<Texture2D>(self).GetTextureFormat()); });
}

KRELO_BINDING int Texture2D_Get_Custom_PropMipmapCount(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Texture2D>(self).CountDataMipmaps(); });
}

// The leading 0 passed on is the image index, the place where the cubemap binding passes its face.
// Scripts upload their changes with Apply.
KRELO_BINDING void Texture2D_CUSTOM_SetPixel(MonoObject* self, int x, int y, ColorRGBAf const* color)
{
    InvokeBinding<int>([&] {
        GetReference<Texture2D>(self).SetPixel(0, x, y, *color);
        return 0;
    });
}

// The colour goes back through the caller's address, which is written only after the texture has
// been resolved; when that raises, out keeps its old value.
KRELO_BINDING void Texture2D_CUSTOM_GetPixel(MonoObject* self, int x, int y, ColorRGBAf* out)
{
    InvokeBinding<int>([&] {
        *out = GetReference<Texture2D>(self).GetPixel(0, x, y);
        return 0;
    });
}

KRELO_BINDING void Texture2D_CUSTOM_GetPixelBilinear(MonoObject* self, float u, float v, ColorRGBAf* out)
{
    InvokeBinding<int>([&] {
        *out = GetReference<Texture2D>(self).GetPixelBilinear(0, u, v);
        return 0;
    });
}

KRELO_BINDING void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int width, int height, MonoArray* colors,
                                              int mipLevel)
{
    InvokeBinding<int>([&] {
        Texture2D& texture = GetReference<Texture2D>(self);
        ManagedArrayView<ColorRGBAf> view(colors);
        // The array's length travels with the rectangle because the script supplies the two
        // separately and they need not agree.
        texture.SetPixels(x, y, width, height, int(view.size()), view.data(), mipLevel);
        return 0;
    });
}

KRELO_BINDING MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, int x, int y, int width, int height, int mipLevel)
{
    return InvokeBinding<MonoArray*>([&]() -> MonoArray* {
        Texture2D& texture = GetReference<Texture2D>(self);
        // Multiplied in 64 bits: 65536 x 65536 is 4294967296, which is over INT_MAX and raises
        // below, while in 32 bits it would wrap to 0 and look like an empty block.
        const SInt64 count = SInt64(width) * SInt64(height);
        // The lower bound catches a single negative side, such as -1 x 4 = -4, before the count is
        // turned into an unsigned array length.
        if (count < 0 || count > INT_MAX)
            RaiseOverflowException("Arithmetic operation resulted in an overflow.");
        MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().color, uintptr_t(count));
        if (array == nullptr)
            return nullptr;
        // A count of 0 is allowed and gives an empty array; it has no first element, so no address
        // is taken.
        ColorRGBAf* out = count > 0 ? reinterpret_cast<ColorRGBAf*>(mono_array_addr_with_size(array, sizeof(ColorRGBAf), 0))
                                    : nullptr;
        std::vector<ColorRGBAf> block(static_cast<size_t>(count));
        // Filled through a native buffer: the managed array keeps its zero colours when refused.
        if (count > 0 && texture.GetPixels(x, y, width, height, mipLevel, block.data()))
            memcpy(out, block.data(), block.size() * sizeof(ColorRGBAf));
        return array;
    });
}

KRELO_BINDING void Texture2D_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps)
{
    InvokeBinding<int>([&] {
        ApplyPixels(GetReference<Texture2D>(self), updateMipmaps != 0);
        return 0;
    });
}

// A refused resize is answered with false and raises nothing, unlike a refused creation.
KRELO_BINDING MonoBoolean Texture2D_CUSTOM_Resize(MonoObject* self, int width, int height, int format, MonoBoolean mipmap)
{
    return InvokeBinding<MonoBoolean>([&] {
        return MonoBoolean(GetReference<Texture2D>(self).Resize(width, height, TextureFormat(format), mipmap != 0));
    });
}

KRELO_BINDING MonoBoolean Texture2D_CUSTOM_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Texture2D>(self).Resize(width, height)); });
}

// Reads a rectangle of the active render target (a render texture, or the back buffer) into image 0;
// the texture clips the rectangle and refuses formats it cannot hold. Nothing is uploaded.
KRELO_BINDING void Texture2D_CUSTOM_ReadPixels(MonoObject* self, Rectf const* source, int destX, int destY,
                                               MonoBoolean recalculateMipMaps)
{
    InvokeBinding<int>([&] {
        Texture2D& texture = GetReference<Texture2D>(self);
        // Each of the four numbers is floored by itself: x 0.5 with width 10.5 reads from 0 for 10
        // pixels, although the right edge was at 11.
        texture.ReadPixels(0, ToWholePixels(source->x), ToWholePixels(source->y), ToWholePixels(source->width),
                           ToWholePixels(source->height), destX, destY, false, recalculateMipMaps != 0);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data)
{
    return InvokeBinding<MonoBoolean>([&] {
        Texture2D& texture = GetReference<Texture2D>(self);
        const int length = mono_array_length_safe(data);
        // Empty data is passed as a null pointer with size 0, the same pair the download bindings
        // pass when they have no data, so element 0 of an empty array is never addressed.
        UInt8 const* bytes = length > 0 ? reinterpret_cast<UInt8 const*>(mono_array_addr_with_size(data, 1, 0)) : nullptr;
        return MonoBoolean(LoadMemoryBufferIntoTexture(texture, bytes, length > 0 ? size_t(length) : 0));
    });
}

KRELO_BINDING MonoArray* Texture2D_CUSTOM_EncodeToPNG(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&]() -> MonoArray* {
        // Resolved as optional so that a missing texture is logged and answered with null, where
        // the other members raise.
        Texture2D* texture = GetOptionalReference<Texture2D>(self);
        if (texture == nullptr)
        {
            ErrorString("EncodeToPNG failed: texture is null");
            return nullptr;
        }
        std::vector<UInt8> encoded;
        // A failed encoding gives null, not an empty array, so the script can tell the two apart.
        if (!texture->EncodeToPNG(encoded))
            return nullptr;
        return NewByteArray(encoded.data(), encoded.size());
    });
}

KRELO_BINDING MonoArray* Texture2D_CUSTOM_PackTextures(MonoObject* self, MonoArray* textures, int padding,
                                                       int maximumAtlasSize)
{
    return InvokeBinding<MonoArray*>([&]() -> MonoArray* {
        Texture2D& atlas = GetReference<Texture2D>(self);
        if (textures == nullptr)
            RaiseNullException("textures");
        const int count = mono_array_length_safe(textures);
        // Null entries keep their place, so list, rects and the script's array share one index:
        // the rectangle at i in the result belongs to textures[i].
        std::vector<Texture2D*> list(size_t(count > 0 ? count : 0), nullptr);
        for (int i = 0; i < count; ++i)
            list[size_t(i)] = GetOptionalReference<Texture2D>(mono_array_get(textures, MonoObject*, i));
        // Each rectangle starts out empty, so one the packer doesn't write reads as 0, 0, 0, 0.
        std::vector<Rectf> rects(list.size(), Rectf(0, 0, 0, 0));
        // Both buffers hold exactly count elements, which the packer relies on as it gets only one
        // count. On failure the script receives null and no partial rectangles.
        if (!PackTextureAtlasSimple(&atlas, maximumAtlasSize, count, list.data(), rects.data(), padding))
            return nullptr;
        return CreateStructArray(rects.data(), count, GetMonoManager()->GetCommonClasses().rect);
    });
}

// ---- Cubemap ----

KRELO_BINDING void Cubemap_CUSTOM_Internal_Create(MonoObject* self, int size, int format, MonoBoolean mipmap)
{
    InvokeBinding<int>([&] {
        // The one size serves as width and height, as cube faces are square, and 6 asks for one
        // image per face.
        CreateScriptTexture<Cubemap>(self, size, size, format, mipmap != 0, 6);
        return 0;
    });
}

KRELO_BINDING int Cubemap_Get_Custom_PropFormat(MonoObject* self)
{
    return InvokeBinding<int>([&] { return int(GetReference<Cubemap>(self).GetTextureFormat()); });
}

KRELO_BINDING void Cubemap_CUSTOM_SetPixel(MonoObject* self, int face, int x, int y, ColorRGBAf const* color)
{
    // The face takes the place of the image index, where the Texture2D binding passes 0.
    InvokeBinding<int>([&] {
        GetReference<Cubemap>(self).SetPixel(face, x, y, *color);
        return 0;
    });
}

KRELO_BINDING void Cubemap_CUSTOM_GetPixel(MonoObject* self, int face, int x, int y, ColorRGBAf* out)
{
    InvokeBinding<int>([&] {
        *out = GetReference<Cubemap>(self).GetPixel(face, x, y);
        return 0;
    });
}

KRELO_BINDING void Cubemap_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps)
{
    InvokeBinding<int>([&] {
        // Follows the same rule as Texture2D: compressed formats are uploaded without rebuilding
        // mip maps.
        ApplyPixels(GetReference<Cubemap>(self), updateMipmaps != 0);
        return 0;
    });
}

// ---- MovieTexture: the player plays no movies; calls check the texture and do nothing ----

KRELO_BINDING void MovieTexture_CUSTOM_Play(MonoObject* self)
{
    // The comma expression resolves the object only for the exception a dead one raises, then
    // drops the reference and yields 0.
    InvokeBinding<int>([&] { return (GetReference<Texture>(self), 0); });
}

KRELO_BINDING void MovieTexture_CUSTOM_Stop(MonoObject* self)
{
    InvokeBinding<int>([&] { return (GetReference<Texture>(self), 0); });
}

KRELO_BINDING void MovieTexture_CUSTOM_Pause(MonoObject* self)
{
    InvokeBinding<int>([&] { return (GetReference<Texture>(self), 0); });
}

// The value is unnamed because it is dropped: after setting true, PropLoop still reads 0.
KRELO_BINDING void MovieTexture_Set_Custom_PropLoop(MonoObject* self, MonoBoolean)
{
    InvokeBinding<int>([&] { return (GetReference<Texture>(self), 0); });
}

// This getter and the three after it don't look at the object at all, so even a dead one gets the
// fixed answer and no exception.
KRELO_BINDING MonoBoolean MovieTexture_Get_Custom_PropIsPlaying(MonoObject*)
{
    return 0;
}

KRELO_BINDING MonoBoolean MovieTexture_Get_Custom_PropIsReadyToPlay(MonoObject*)
{
    return 0;
}

KRELO_BINDING MonoBoolean MovieTexture_Get_Custom_PropLoop(MonoObject*)
{
    return 0;
}

KRELO_BINDING MonoObject* MovieTexture_Get_Custom_PropAudioClip(MonoObject*)
{
    return nullptr;
}

// ---- Font ----

KRELO_BINDING MonoObject* Font_Get_Custom_PropMaterial(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] {
        Krelo::Material* material = GetReference<Font>(self).m_DefaultMaterial;
        return ObjectToMonoObjectImpl(material);
    });
}

// Stores the reference only: no dirty mark.
KRELO_BINDING void Font_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    InvokeBinding<int>([&] {
        // The material is an optional reference, so a null clears the font's material and doesn't
        // raise.
        GetReference<Font>(self).m_DefaultMaterial = GetOptionalReference<Krelo::Material>(material);
        return 0;
    });
}

KRELO_BINDING Vector2f Font_Get_Custom_PropHackedOffset(MonoObject* self)
{
    return InvokeBinding<Vector2f>([&] { return GetReference<Font>(self).GetHackedOffset(); });
}

KRELO_BINDING void Font_Set_Custom_PropHackedOffset(MonoObject* self, Vector2f offset)
{
    InvokeBinding<int>([&] {
        GetReference<Font>(self).SetHackedOffset(offset);
        return 0;
    });
}

// The character is one UTF-16 unit, 0 to 65535, so it stays positive as an int. A character above
// U+FFFF reaches this as two surrogate halves, each asked about separately: U+1F600 comes as D83D
// and then DE00.
KRELO_BINDING MonoBoolean Font_CUSTOM_HasCharacter(MonoObject* self, mono_unichar2 character)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Font>(self).HasCharacter(int(character))); });
}

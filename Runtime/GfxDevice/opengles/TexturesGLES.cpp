// Texture upload and screen read-back on OpenGL ES 1.1.

#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/Graphics/Image/ImageDecompression.h"

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace
{
char const* const kTexturesSourcePath = "Runtime/GfxDevice/opengles/TexturesGLES";

int const GL_BGRA_EXT_VALUE = 0x80E1;

void LogError(char const* message)
{
    DebugStringToFile(message, 0, kTexturesSourcePath, __LINE__, kModeError);
}

bool IsDXT(TextureFormat f)
{
    return f >= kTexFormatDXT1 && f <= kTexFormatDXT5;
}
bool IsPVRTC(TextureFormat f)
{
    return f >= kTexFormatPVRTC_RGB2 && f <= kTexFormatPVRTC_RGBA4;
}

// Format 5 (bytes A, R, G, B) sent as B, G, R, A.
void ReverseARGB(UInt8 const* src, UInt8* dst, size_t pixels)
{
    for (size_t i = 0; i < pixels; i++, src += 4, dst += 4)
    {
        dst[0] = src[3];
        dst[1] = src[2];
        dst[2] = src[1];
        dst[3] = src[0];
    }
}

// Format 2 (16-bit little-endian A R G B nibbles) sent as the bytes B, G, R, A, each nibble × 16.
void ExpandARGB4444(UInt8 const* src, UInt8* dst, size_t pixels)
{
    for (size_t i = 0; i < pixels; i++, src += 2, dst += 4)
    {
        UInt8 low = src[0], high = src[1];
        dst[0] = static_cast<UInt8>((low & 0x0F) << 4);
        dst[1] = static_cast<UInt8>(low & 0xF0);
        dst[2] = static_cast<UInt8>((high & 0x0F) << 4);
        dst[3] = static_cast<UInt8>(high & 0xF0);
    }
}
} // namespace

TextureFormatGLES GetTextureFormatGLES(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE};
    case kTexFormatARGB4444:
        return {GL_RGBA, GL_BGRA_EXT_VALUE, GL_UNSIGNED_BYTE};
    case kTexFormatRGB24:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case kTexFormatRGBA32:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case kTexFormatARGB32:
        return {GL_RGBA, GL_BGRA_EXT_VALUE, GL_UNSIGNED_BYTE};
    case kTexFormatRGB565:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kTexFormatRGB24NoUpload:
        return {-1, -1, GL_UNSIGNED_BYTE};
    case kTexFormatAlphaLum16:
        return {-1, GL_ALPHA, GL_UNSIGNED_SHORT};
    case kTexFormatPVRTC_RGB2:
        return {0x8C01, 0, 0};
    case kTexFormatPVRTC_RGBA2:
        return {0x8C03, 0, 0};
    case kTexFormatPVRTC_RGB4:
        return {0x8C00, 0, 0};
    case kTexFormatPVRTC_RGBA4:
        return {0x8C02, 0, 0};
    default:
        return {0, 0, 0};
    }
}

bool GetCompressedTextureFormat(TextureFormat format, int width, int height, int* glFormat, int* dataSize)
{
    if (!IsPVRTC(format))
        return false;
    *glFormat = GetTextureFormatGLES(format).internalFormat;
    *dataSize = static_cast<int>(CalculateImageSize(width, height, format));
    return true;
}

void UploadTexture2DGLES(UInt32 texID, int dimension, UInt8 const* data, int width, int height, TextureFormat format,
                         int mipCount, bool, int masterTextureLimit)
{
    // Refuse what the device cannot hold.
    if (dimension != 2)
    {
        LogError("Incorrect texture dimension!");
        return;
    }
    if (width > gGraphicsCaps.maxTextureSize || height > gGraphicsCaps.maxTextureSize)
    {
        LogError("Texture is too big!");
        return;
    }
    if (data == nullptr || width < 1 || height < 1 || mipCount < 1)
        return;

    // Skip the largest levels for the master texture limit, bind on unit 0, pack rows tightly.
    int base = std::max(0, std::min(masterTextureLimit, mipCount - 1));
    GfxDevice& device = GetGfxDevice();
    device.SetTexture(0, texID, 2, false);
    g_GL->PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Send each level, converting into one scratch buffer where ES needs another layout. The buffer is
    // the device's (main thread only) and keeps its storage for the next upload, so a texture that a
    // script applies every frame converts without allocating; a buffer grown past a small texture's size
    // by an earlier upload (a level's large ones) is given back first.
    static std::vector<UInt8> scratch;
    size_t const kKeptScratchBytes = 256 * 256 * 4;
    if (scratch.capacity() > kKeptScratchBytes)
        std::vector<UInt8>().swap(scratch);
    int w = width, h = height;
    for (int level = 0; level < mipCount; level++)
    {
        SInt64 levelBytes = CalculateImageSize(w, h, format);
        if (level >= base)
        {
            UInt8 const* pixels = data;
            TextureFormat sent = format;
            size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
            if (IsDXT(format) || IsPVRTC(format))
            {
                // Decoded to RGBA32 in software (the device has no DXT path here and no PVRTC at all).
                int dw = std::max(w, 4), dh = std::max(h, 4);
                scratch.resize(static_cast<size_t>(dw) * dh * 4);
                if (!DecompressNativeTextureFormat(format, w, h, data, size_t(levelBytes), dw, dh, scratch.data()))
                    return;
                // Rows of w pixels from the dw-wide decoded block grid.
                if (dw != w)
                    for (int y = 1; y < h; y++)
                        std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(y) * dw * 4,
                                  scratch.begin() + static_cast<std::ptrdiff_t>(y) * dw * 4 + w * 4,
                                  scratch.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
                pixels = scratch.data();
                sent = kTexFormatRGBA32;
            }
            else if (format == kTexFormatARGB32)
            {
                scratch.resize(count * 4);
                ReverseARGB(data, scratch.data(), count);
                pixels = scratch.data();
            }
            else if (format == kTexFormatARGB4444)
            {
                scratch.resize(count * 4);
                ExpandARGB4444(data, scratch.data(), count);
                pixels = scratch.data();
            }
            TextureFormatGLES row = GetTextureFormatGLES(sent);
            // Formats without a row (float, invalid numbers) would only raise a GL error.
            if (row.internalFormat == 0)
                return;
            if (row.internalFormat == -1)
            {
                LogError("Format not supported!");
                return;
            }
            g_GL->TexImage2D(GL_TEXTURE_2D, level - base, row.internalFormat, w, h, 0,
                             static_cast<GLenum>(row.format), static_cast<GLenum>(row.type), pixels);
        }
        data += levelBytes;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void GfxDevice::UploadTexture2D(unsigned texID, int dimension, UInt8 const* data, int width, int height,
                                UInt32 format, int mipCount, bool reload, int masterTextureLimit)
{
    UploadTexture2DGLES(texID, dimension, data, width, height, format, mipCount, reload, masterTextureLimit);
}

bool GfxDevice::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                              int destY)
{
    ImageReference target = image.ClipImage(destX, destY, width, height);
    if (target.GetImageData() == nullptr)
        return false;
    std::vector<UInt8> pixels(static_cast<size_t>(target.GetWidth()) * target.GetHeight() * 4);
    ImageReference source(target.GetWidth(), target.GetHeight(), target.GetWidth() * 4, kTexFormatRGBA32,
                          pixels.data());
    // The driver writes only the pixels inside the framebuffer: the rest keep the image's own.
    source.BlitImage(target, ImageReference::BLIT_COPY);
    if (!m_ActiveRenderTexture.IsValid())
        KeepBackBufferDrawn();
    ReadTargetPixels(!m_ActiveRenderTexture.IsValid(), left, bottom, target.GetWidth(), target.GetHeight(), pixels.data());
    target.BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

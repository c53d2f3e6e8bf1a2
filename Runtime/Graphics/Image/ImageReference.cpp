// Image references: clipping, and the hand-over of blits, clears and flips to the blitter.

#include "Runtime/Graphics/Image/ImageReference.h"

#include "Platform/Blitter/Blitter.h"

#include <algorithm>

namespace
{
// The layout of each image format as the blitter sees it.
Blitter::PixelFormat BlitterFormat(TextureFormat format)
{
    // Values run bits per pixel, then red, green, blue and alpha masks, then the float flag. Masks
    // apply to the pixel read as a little-endian integer: ARGB32 keeps alpha in its first byte, so
    // its alpha mask is 0xFF and its red mask 0xFF00.
    switch (format)
    {
    case kTexFormatAlpha8:
        return {8, 0, 0, 0, 0xFF, false};
    case kTexFormatARGB4444:
        return {16, 0x0F00, 0x00F0, 0x000F, 0xF000, false};
    case kTexFormatRGB24:
    case kTexFormatRGB24NoUpload:
        return {24, 0xFF, 0xFF00, 0xFF0000, 0, false};
    case kTexFormatRGBA32:
        return {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, false};
    case kTexFormatARGB32:
        return {32, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF, false};
    case kTexFormatRGB565:
        return {16, 0xF800, 0x07E0, 0x001F, 0, false};
    case kTexFormatARGBFloat:
        return {128, 1, 2, 3, 0, true};
    // Formats without an entry get zero bits per pixel.
    default:
        return {0, 0, 0, 0, 0, false};
    }
}

Blitter::Surface ToSurface(ImageReference const& image)
{
    return {image.GetWidth(), image.GetHeight(), image.GetRowBytes(), BlitterFormat(image.GetFormat()),
            image.GetImageData()};
}
} // namespace

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Image(nullptr)
{
    // A rejected buffer leaves the sizes as given and only the pointer null, so m_Image, not the
    // size, is what the operations test.
    if (data != nullptr && width > 0 && height > 0 && IsValidImageFormat(format))
        m_Image = static_cast<UInt8*>(data);
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // 64-bit sums keep x + width from overflowing int. With m_Width 100, x 90 and width 20, cx is
    // 90 and cw is min(110, 100) − 90 = 10.
    SInt64 cx = std::clamp<SInt64>(x, 0, m_Width);
    SInt64 cy = std::clamp<SInt64>(y, 0, m_Height);
    SInt64 cw = std::max<SInt64>(std::min<SInt64>(cx + width, m_Width) - cx, 0);
    SInt64 ch = std::max<SInt64>(std::min<SInt64>(cy + height, m_Height) - cy, 0);
    // The result shares this image's pixels and keeps its row pitch, so stepping a row in the
    // clipped area still crosses the full parent row.
    UInt8* data = m_Image + cy * m_RowBytes + cx * GetBytesFromTextureFormat(m_Format);
    return ImageReference(static_cast<int>(cw), static_cast<int>(ch), m_RowBytes, m_Format,
                          cw > 0 && ch > 0 ? data : nullptr);
}

void ImageReference::ClearImage(ColorRGBA32 color, ClearMode mode)
{
    if (m_Image != nullptr)
        Blitter::Clear(ToSurface(*this), color.r, color.g, color.b, color.a, mode);
}

void ImageReference::BlitImage(ImageReference const& source, BlitMode mode)
{
    // Both sides need data; otherwise the destination stays unchanged.
    if (m_Image != nullptr && source.m_Image != nullptr)
        Blitter::Blit(ToSurface(*this), ToSurface(source), mode);
}

void ImageReference::FlipImageY()
{
    if (m_Image != nullptr)
        Blitter::FlipY(ToSurface(*this));
}

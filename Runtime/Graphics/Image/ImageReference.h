#pragma once

// A view onto pixels owned elsewhere: format, size, row pitch and the first byte of row 0 (the bottom row).
// Every copy, scale, conversion, clear and flip goes through here to the blitter. A reference without
// data (bad size, format outside 1 to 8, null pointer) makes every operation do nothing.

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

class ImageReference
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,
        BLIT_SCALE = 1,
        BLIT_BILINEAR_SCALE = 2
    };
    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_COLOR_ALPHA = 3
    };

    ImageReference() : m_Format(0), m_Width(0), m_Height(0), m_RowBytes(0), m_Image(nullptr) {}
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    // The area (x, y, width, height) clamped to this image; an empty reference when nothing is left.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    void ClearImage(ColorRGBA32 color, ClearMode mode = CLEAR_COLOR_ALPHA);
    void BlitImage(ImageReference const& source, BlitMode mode = BLIT_COPY);
    void FlipImageY();

    UInt8* GetImageData() const { return m_Image; }
    int GetRowBytes() const { return m_RowBytes; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    UInt8* GetRowPtr(int y) const { return m_Image + static_cast<std::ptrdiff_t>(y) * m_RowBytes; }

protected:
    TextureFormat m_Format;
    SInt32 m_Width;
    SInt32 m_Height;
    SInt32 m_RowBytes;
    UInt8* m_Image;
};

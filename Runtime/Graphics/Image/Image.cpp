// Owned images.

#include "Runtime/Graphics/Image/Image.h"

#include <new>

namespace
{
// Allocates, converts and frees the pixels an Image owns: the constructor and ReformatImage both
// take memory from Allocate, which returns null for a refused request, and row bytes are 0
// whenever the pixels are null.
SInt64 const kMaxImageBytes = 0x7FFFFFFF;
}

UInt8* Image::Allocate(int width, int height, TextureFormat format)
{
    if (width < 1 || height < 1 || !IsValidImageFormat(format))
        return nullptr;
    SInt64 bpp = GetBytesFromTextureFormat(format);
    SInt64 pixels = static_cast<SInt64>(width) * height + 1;
    // Dividing the limit keeps the product below from passing it; at 4 bytes a pixel, at most
    // 536870911 pixels fit, the spare one included.
    if (pixels > kMaxImageBytes / bpp)
        return nullptr;
    SInt64 bytes = bpp * pixels;
    return new (std::nothrow) UInt8[static_cast<size_t>(bytes)];
}

Image::Image(int width, int height, TextureFormat format)
{
    m_Image = Allocate(width, height, format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = m_Image != nullptr ? width * GetBytesFromTextureFormat(format) : 0;
}

Image::~Image()
{
    delete[] m_Image;
}

void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    UInt8* data = Allocate(width, height, format);
    ImageReference target(width, height, data != nullptr ? width * GetBytesFromTextureFormat(format) : 0, format,
                          data);
    // The old pixels are read here, so they are freed only afterwards.
    target.BlitImage(*this, mode);
    delete[] m_Image;
    m_Image = data;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = data != nullptr ? width * GetBytesFromTextureFormat(format) : 0;
}

#pragma once

// An image that owns its pixels: row bytes = width × bytes per pixel, one spare pixel after the last row.

#include "Runtime/Graphics/Image/ImageReference.h"

class Image : public ImageReference
{
public:
    Image() {}
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    // Resizes and converts in place (the old pixels blitted with the mode); nothing when unchanged.
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode = BLIT_COPY);

    // The allocation of an image of this size and format: null for a bad size or format, or one above the
    // size an image may have (2^31 bytes).
    static UInt8* Allocate(int width, int height, TextureFormat format);
};

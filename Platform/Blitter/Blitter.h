#pragma once

// The pixel-format blitter: copies, converts, scales (nearest or bilinear), clears and flips surfaces of
// caller-owned memory. A surface is described by its size, row pitch and a pixel format given by bits per
// pixel and channel masks; alpha-only formats have colour masks of 0. Work is done row by row in place on
// the caller's memory; floating-point surfaces are refused with a message.

#include "Runtime/Utilities/Types.h"

namespace Blitter
{
struct PixelFormat
{
    int bits;       // 8, 16, 24, 32, or 128 for floats
    UInt32 rMask;   // within the pixel read as a little-endian integer
    UInt32 gMask;
    UInt32 bMask;
    UInt32 aMask;
    bool isFloat;   // four 32-bit floats; the masks give the channel order as byte indices of 4-byte words

    bool operator==(PixelFormat const& o) const
    {
        return bits == o.bits && rMask == o.rMask && gMask == o.gMask && bMask == o.bMask && aMask == o.aMask &&
               isFloat == o.isFloat;
    }
};

struct Surface
{
    int width;
    int height;
    int pitch;      // bytes between rows
    PixelFormat format;
    void* data;
};

enum BlitMode
{
    kBlitCopy = 0,     // the overlapping area, converting the format
    kBlitNearest = 1,  // scale to the destination size, nearest sample
    kBlitBilinear = 2  // scale to the destination size, bilinear filter
};

enum ClearMask
{
    kClearColor = 1,
    kClearAlpha = 2
};

// Copies or scales source into destination. Equal sizes always copy. Returns false when refused.
bool Blit(Surface const& destination, Surface const& source, int mode);
// Writes the colour (bytes r, g, b, a) into the channels the mask selects.
bool Clear(Surface const& destination, UInt8 r, UInt8 g, UInt8 b, UInt8 a, int mask);
// Reverses the row order.
bool FlipY(Surface const& surface);
} // namespace Blitter

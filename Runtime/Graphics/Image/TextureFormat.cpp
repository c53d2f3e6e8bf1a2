// Format table and image-size arithmetic.

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

namespace
{
// Indexed by format number; the compressed formats 10 to 12 have 0.
int const kTextureByteTable[13] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0};
}

bool IsValidTextureFormat(TextureFormat format)
{
    return (format >= 1 && format <= 12) || (format >= 30 && format <= 33);
}

bool IsAnyCompressedTextureFormat(TextureFormat format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 33);
}

bool IsValidImageFormat(TextureFormat format)
{
    return format >= 1 && format <= 8;
}

int GetBytesFromTextureFormat(TextureFormat format)
{
    // The format is unsigned, so one upper bound protects the table; 30 to 33 give 0 as well.
    return format < 13 ? kTextureByteTable[format] : 0;
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    // Rows are packed, with no alignment added.
    return width * GetBytesFromTextureFormat(format);
}

SInt64 CalculateImageSize(int width, int height, TextureFormat format)
{
    // Sides below 2^31 keep pixel and block counts below 2^62; they are capped before the bytes per unit
    // multiply them.
    SInt64 w = std::max(width, 0), h = std::max(height, 0);
    // Partial blocks count whole: a 5 × 5 DXT1 level has 2 × 2 blocks, 32 bytes.
    SInt64 blocks = std::min(((w + 3) / 4) * ((h + 3) / 4), kImageSizeLimit);
    SInt64 bytes;
    switch (format)
    {
    case kTexFormatDXT1:
        bytes = blocks * 8;
        break;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
        bytes = blocks * 16;
        break;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // PVRTC has a minimum data size: even a 1 × 1 level counts as 8 × 8 pixels at 4 bits, 32
        // bytes. The 2-bit formats reach the same 32 bytes with 16 × 8.
        bytes = (std::min(std::max<SInt64>(w, 8) * std::max<SInt64>(h, 8), kImageSizeLimit) * 4 + 7) / 8;
        break;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        bytes = (std::min(std::max<SInt64>(w, 16) * std::max<SInt64>(h, 8), kImageSizeLimit) * 2 + 7) / 8;
        break;
    default:
        // Formats without a pixel size yield 0 bytes.
        bytes = std::min(w * h, kImageSizeLimit) * GetBytesFromTextureFormat(format);
        break;
    }
    return std::min(bytes, kImageSizeLimit);
}

SInt64 CalculateMipMapOffset(int width, int height, TextureFormat format, int levelCount)
{
    SInt64 total = 0;
    for (int i = 0; i < levelCount; i++)
    {
        // Shifting a 32-bit int by 32 or more is undefined, hence the cap. Sides stop at 1: 8 × 2
        // RGBA32 with four levels is 64 + 16 + 8 + 4 = 92 bytes.
        int shift = std::min(i, 31);
        total += CalculateImageSize(std::max(width >> shift, 1), std::max(height >> shift, 1), format);
        // Leaving early keeps the sum from growing past 64 bits, however large levelCount is.
        if (total >= kImageSizeLimit)
            return kImageSizeLimit;
    }
    return total;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // The largest side decides: 256 × 64 × 1 has highest bit 8, so 9 levels.
    int bits = std::max(HighestBit(static_cast<UInt32>(std::max(width, 0))),
                        std::max(HighestBit(static_cast<UInt32>(std::max(height, 0))),
                                 HighestBit(static_cast<UInt32>(std::max(depth, 0)))));
    // The floor of 0 guarantees at least one level.
    return 1 + std::max(bits, 0);
}

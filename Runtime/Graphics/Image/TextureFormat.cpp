// Format table and image-size arithmetic.

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

namespace
{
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
    return format < 13 ? kTextureByteTable[format] : 0;
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

namespace
{
// Sizes saturate here: far above anything a texture may hold (callers refuse sizes past 31 bits),
// and low enough that a sum over every mip level cannot overflow.
SInt64 const kImageSizeCap = SInt64(1) << 58;

SInt64 Capped(unsigned __int128 bytes)
{
    return bytes > static_cast<unsigned __int128>(kImageSizeCap) ? kImageSizeCap : static_cast<SInt64>(bytes);
}
}

SInt64 CalculateImageSize(int width, int height, TextureFormat format)
{
    typedef unsigned __int128 U128;
    U128 w = U128(std::max(width, 0)), h = U128(std::max(height, 0));
    U128 blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
        return Capped(blocks * 8);
    case kTexFormatDXT3:
    case kTexFormatDXT5:
        return Capped(blocks * 16);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return Capped((std::max<U128>(w, 8) * std::max<U128>(h, 8) * 4 + 7) / 8);
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return Capped((std::max<U128>(w, 16) * std::max<U128>(h, 8) * 2 + 7) / 8);
    default:
        return Capped(w * U128(GetBytesFromTextureFormat(format)) * h);
    }
}

SInt64 CalculateMipMapOffset(int width, int height, TextureFormat format, int levelCount)
{
    SInt64 total = 0;
    for (int i = 0; i < levelCount && total < kImageSizeCap; i++)
    {
        SInt64 level = CalculateImageSize(std::max(width >> std::min(i, 31), 1), std::max(height >> std::min(i, 31), 1), format);
        // From level 31 on every level is 1 x 1: add the rest at once.
        if (i >= 31)
            return Capped(static_cast<unsigned __int128>(total) + static_cast<unsigned __int128>(level) * (levelCount - i));
        total = Capped(static_cast<unsigned __int128>(total) + level);
    }
    return total;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    int bits = std::max(HighestBit(static_cast<UInt32>(std::max(width, 0))),
                        std::max(HighestBit(static_cast<UInt32>(std::max(height, 0))),
                                 HighestBit(static_cast<UInt32>(std::max(depth, 0)))));
    return 1 + std::max(bits, 0);
}

#pragma once

// Texture format numbers shared by the data files, textures, the device upload and the script API, and
// the arithmetic of image and mip-chain sizes. Sizes are computed in 64 bits: callers check them against
// their own limits before allocating.

#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Utilities/Types.h"

typedef UInt32 TextureFormat;

enum
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatRGB24NoUpload = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33
};

// 1 to 12 and 30 to 33.
bool IsValidTextureFormat(TextureFormat format);
// 10 to 12 and 30 to 33: the one test for a compressed format.
bool IsAnyCompressedTextureFormat(TextureFormat format);
// Formats images accept: 1 to 8.
bool IsValidImageFormat(TextureFormat format);
// Bytes per pixel; 0 for compressed and invalid formats.
int GetBytesFromTextureFormat(TextureFormat format);
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);

// Sizes beyond any allocation (sides from a file) stop at this many bytes instead of overflowing.
SInt64 const kImageSizeLimit = SInt64(1) << 48;
// Bytes of one level, at most kImageSizeLimit; negative sizes count as 0.
SInt64 CalculateImageSize(int width, int height, TextureFormat format);
// Bytes of the first levelCount levels of a mip chain, at most kImageSizeLimit (shifts above 31 count as 31).
SInt64 CalculateMipMapOffset(int width, int height, TextureFormat format, int levelCount);
// Levels of a full chain: 1 + the highest set bit of the largest side.
int CalculateMipMapCount3D(int width, int height, int depth);

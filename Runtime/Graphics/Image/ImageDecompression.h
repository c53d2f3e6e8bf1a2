#pragma once

// Software decoding of compressed texture levels (DXT1, DXT3, DXT5 and PVRTC) into 32-bit RGBA
// pixels, for the device upload of formats GL cannot take and for pixel access on compressed
// textures. Rows are bottom first like every image.

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstddef>

// One decoded 4 x 4 block: 16 pixels of 4 bytes red, green, blue, alpha, row 0 first.
struct DecodedBlock
{
    UInt8 rgba[16][4];
};

// The four colours of a DXT colour block (8 bytes); dxt1 selects the three-colour mode when
// colour 0 is not above colour 1.
void GetColorBlockColors(UInt8 const* block, bool dxt1, UInt8 colors[4][4]);
// All four bytes of every texel from the block's 2-bit indices.
void DecodeColorBlock(UInt8 const* block, bool dxt1, DecodedBlock& out);
// DXT3 alpha: 4-bit alphas times 17.
void DecodeAlphaExplicit(UInt8 const* alphaBlock, DecodedBlock& out);
// DXT5 alpha: two end points and 3-bit indices into their eight-entry palette.
void DecodeAlpha3BitLinear(UInt8 const* alphaBlock, DecodedBlock& out);

// Whole-block decoders: blocksAcross x blocksDown blocks into a destination of destinationWidth
// pixels per row, which must hold every block (width and height at least 4 x blocks).
void DecompressDXT1(int blocksAcross, int blocksDown, int destinationWidth, UInt8 const* source, UInt8* destination);
void DecompressDXT3(int blocksAcross, int blocksDown, int destinationWidth, UInt8 const* source, UInt8* destination);
void DecompressDXT5(int blocksAcross, int blocksDown, int destinationWidth, UInt8 const* source, UInt8* destination);

// Decode one level of a compressed format (10 to 12, 30 to 33; others are ignored and give
// true) of width x height texels from sourceSize bytes into a destination of destinationWidth x
// destinationHeight pixels. Only pixels inside the destination are written: blocks reaching past
// it are clipped. Refuses (false, an error logged, nothing written) a source shorter than the
// level needs or a destination smaller than the level.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, UInt8 const* source, size_t sourceSize,
                                   int destinationWidth, int destinationHeight, UInt8* destination);

#pragma once

// Software decoder for PVRTC 2- and 4-bit texture data: the device has no PVRTC support, so
// compressed levels are decoded to 32-bit RGBA pixels before upload or pixel access.
//
// The data is a grid of 64-bit blocks (4 x 4 texels in 4-bit mode, 8 x 4 in 2-bit mode) stored
// in Morton order. Each block holds two colours, A and B, and a modulation word. The A colours
// of all blocks form a low-resolution image, the B colours a second one; both are upscaled
// bilinearly (sample points at the block centres, wrapping at the edges) and every texel blends
// its upscaled A and B by its modulation value.

#include "Runtime/Utilities/Types.h"

#include <cstddef>

namespace PVRTC
{
// Texels per block side.
inline int BlockWidth(bool twoBitMode) { return twoBitMode ? 8 : 4; }
inline int BlockHeight(bool) { return 4; }

// Blocks across and down for a level (the format keeps at least 2 x 2 blocks). 0 when the
// size is not a positive power of two.
int BlocksAcross(bool twoBitMode, int width);
int BlocksDown(bool twoBitMode, int height);

// Bytes of one level: blocks across x blocks down x 8; 0 for a size the format cannot hold.
size_t DataSize(bool twoBitMode, int width, int height);

// Position of block (x, y) in the data of a grid of blocksAcross x blocksDown blocks (both
// powers of two): the low bits of x and y interleaved, y in the lowest bit; the remaining high
// bits of the longer side follow above them.
UInt32 MortonIndex(UInt32 x, UInt32 y, UInt32 blocksAcross, UInt32 blocksDown);
} // namespace PVRTC

// Decode one level of width x height texels from dataSize bytes into destination
// (width x height pixels of 4 bytes red, green, blue, alpha, rows as stored, destinationPitch
// pixels apart, at least width). With wrap the
// low-resolution images wrap around at the edges (the format's tiling); without it their
// edge blocks repeat. Returns false and writes nothing when the size is not a power of two or
// the data is shorter than the level needs.
bool DecompressPVRTC(UInt8 const* data, size_t dataSize, bool twoBitMode, int width, int height, bool wrap,
                     UInt8* destination, int destinationPitch);

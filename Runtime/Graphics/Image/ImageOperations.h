#pragma once

// Operations on whole images and mip chains: mip creation, border padding for images placed in a larger
// device image, and block copies of compressed data.

#include "Runtime/Graphics/Image/ImageReference.h"

// Fills the levels after level 0 of a chain starting at data; each level is a bilinear reduction of the
// level before it. Levels follow each other in memory, each width × height × depth × bytes per pixel.
void CreateMipMap(UInt8* data, int width, int height, int depth, TextureFormat format);

// Repeats the last used column to the right and the last used row (with its corner pixel) upwards.
// Pixels of up to 4 bytes; others are left alone.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);

// Copies the block rows of a compressed level (rows packed) into a destination whose block rows are
// ((destinationWidth + 3) / 4) blocks apart; with pad the rest of the destination is zeroed. Only the area
// both levels hold is copied.
void BlitCopyCompressedImage(TextureFormat format, UInt8 const* source, int sourceWidth, int sourceHeight,
                             UInt8* destination, int destinationWidth, int destinationHeight, bool pad);

// Each DXT1 block becomes a DXT5 block with an opaque alpha block (eight 0xFF bytes) in front of its colours.
void BlitCopyCompressedDXT1ToDXT5(UInt8 const* source, int sourceWidth, int sourceHeight, UInt8* destination,
                                  int destinationWidth, int destinationHeight);


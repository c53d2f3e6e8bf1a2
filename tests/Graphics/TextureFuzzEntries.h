#pragma once

// Entry points of the texture fuzz targets, shared with the normal suite so crashing inputs are replayed.

#include <cstddef>
#include <cstdint>

// The PNG and JPEG loaders, and the placeholder path, on any bytes.
void FuzzImageLoaders(uint8_t const* data, size_t size, bool png);
// A Texture2D read from the bytes by the plain, byte-swapping and tolerant readers, then pixel access.
void FuzzTexture2DReader(uint8_t const* data, size_t size);

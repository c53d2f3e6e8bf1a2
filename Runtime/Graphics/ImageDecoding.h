#pragma once

// PNG and JPEG files held in memory become the pixels of a Texture2D: JPEG as RGB24, PNG as ARGB32, rows
// bottom first. Image sizes from a file's header are checked before anything is allocated (no side above
// 16,384 pixels, at most 2^26 pixels); a buffer that is neither gets an 8 × 8 question-mark placeholder.

#include "Runtime/Utilities/Types.h"

#include <cstddef>
#include <string>

class Texture2D;

// Tries JPEG, then PNG, else the placeholder; always ends with UpdateImageData. Returns true.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, UInt8 const* bytes, size_t length);
bool LoadJpegIntoTexture(Texture2D& texture, UInt8 const* bytes, size_t length);
bool LoadPngIntoTexture(Texture2D& texture, UInt8 const* bytes, size_t length);

// Whether an image of this size may be decoded: the sides and the pixels of the image and of the
// texture's power-of-two copies against the limits.
bool IsDecodableImageSize(UInt64 width, UInt64 height);
// The limits of IsDecodableImageSize, as a message names them.
std::string DecodableImageSizeLimits();
// The width and height a PNG or JPEG file's header declares; false for a file that is neither or whose
// header is cut.
bool ReadDeclaredImageSize(UInt8 const* bytes, size_t length, UInt64* width, UInt64* height);

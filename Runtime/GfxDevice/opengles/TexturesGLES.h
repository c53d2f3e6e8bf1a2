#pragma once

// Texture upload to OpenGL ES 1.1: per format the data goes to GL as it is, converted to a byte layout
// ES accepts, or decoded in software first; the master texture limit skips the largest mip levels.

#include "Runtime/Graphics/Image/TextureFormat.h"

// Uploads levels 0 to mipCount − 1 of data (levels back to back, each halving the size, not below 1)
// into the texture texID; the first min(masterTextureLimit, mipCount − 1) levels are left out.
void UploadTexture2DGLES(UInt32 texID, int dimension, UInt8 const* data, int width, int height, TextureFormat format,
                         int mipCount, bool reload, int masterTextureLimit);

// The GL compressed format and the byte size of one PVRTC level; false for other formats.
bool GetCompressedTextureFormat(TextureFormat format, int width, int height, int* glFormat, int* dataSize);

// The {internal format, format, type} row of a format; zeros for formats without one, -1 internal format
// for formats that cannot be uploaded.
struct TextureFormatGLES
{
    int internalFormat;
    int format;
    int type;
};
TextureFormatGLES GetTextureFormatGLES(TextureFormat format);

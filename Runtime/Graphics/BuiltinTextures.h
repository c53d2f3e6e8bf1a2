#pragma once

// The textures the engine generates at graphics start-up: plain colours and ramps that shaders name as
// property defaults ("white", "bump" ...), the light and specular falloff tables, and one default texture
// per dimension. Never saved (hide flags 13); made once and never destroyed. The light falloff tables go
// to every graphics device installed after they were made.

#include "Runtime/Graphics/Image/TextureFormat.h"

class Texture2D;

namespace builtintex
{
// Writes one pixel in the texture's format.
typedef void (*TextureGenerator)(Texture2D* texture, UInt8* pixel, int x, int y, int width, int height);

enum FalloffTextureType
{
    kFalloff1D = 0,
    kFalloff2D = 1,
    kFalloff3D = 2
};
enum SpotFalloffTextureType
{
    kSpotFalloffAttenuated = 0,
    kSpotFalloffNotAttenuated = 1
};

// Creates every texture once (later calls return at once) and publishes the named ones in the global
// property sheet.
void GenerateBuiltinTextures();

// The default texture's instance ID (its device name) for a dimension; 0 without one.
int GetDefaultTexture(int dimension);
Texture2D* GetWhiteTexture();
// Null when the texture was not created on this device (or for an index out of range).
Texture2D* GetFalloffTexture(int index);
Texture2D* GetSpotFalloffTexture(int index);
Texture2D* GetSpecularFalloffTexture();

// A hidden Texture2D of one image without mip maps, every pixel written by the generator (rows outer),
// then uploaded.
Texture2D* BuildTexture(int width, int height, TextureFormat format, TextureGenerator generator);
} // namespace builtintex

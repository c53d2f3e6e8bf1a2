#pragma once

// What texture environments read of textures. Textures live above the shader language, so their
// library installs these functions at start-up; tests install fakes. Without hooks installed, no
// instance ID names a texture.

#include "Runtime/Utilities/Types.h"

class List;

namespace Glazewerk
{

// Facts of one texture, as a texture environment needs them.
struct TextureFacts
{
    SInt32 instanceID;
    int dimension;     // 2 2D, 3 3D, 4 cube, 5 rectangle
    float texelSizeX;  // 1 / width
    float texelSizeY;
    int glWidth;
    int glHeight;
    float uvScaleX;    // part of a padded device texture the image covers
    float uvScaleY;
    float mipBias;
    List* texEnvs;     // list of environments that show the texture; may be null
};

struct TextureHooks
{
    // Fills facts when the instance ID names a live texture.
    bool (*describe)(SInt32 instanceID, TextureFacts& facts);
};

void SetTextureHooks(const TextureHooks* hooks);
bool DescribeTexture(SInt32 instanceID, TextureFacts& facts);

} // namespace Glazewerk

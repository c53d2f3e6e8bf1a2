#pragma once

// One texture stage of a pass: which texture property feeds the unit and how the unit combines it.

#include "External/glazewerk/Library/FloatVal.h"
#include "External/glazewerk/Library/TexEnv.h"

namespace Glazewerk
{

class TexEnv;

class TextureBinding
{
public:
    TextureBinding() : texEnvName(-1), matrixName(-1), combColor(0x01010000u), combAlpha(0x01050004u),
                       hasConstantColor(false)
    {
        constantColor.set(0, 0, 0, 0);
    }

    SInt32 texEnvName;
    SInt32 matrixName;
    UInt32 combColor;
    UInt32 combAlpha;
    vec4 constantColor;
    bool hasConstantColor;
};

// The current shader's environment for the stage's property, with the stage's matrix property.
// Null without a current shader.
TexEnv* GetTexEnvForBinding(const TextureBinding& binding);
// Cube, 3D and rectangle textures need the device's support, the light textures its light-texture
// support.
bool IsTexEnvSupported(FastPropertyName name, int dimension, int texGen);

} // namespace Glazewerk

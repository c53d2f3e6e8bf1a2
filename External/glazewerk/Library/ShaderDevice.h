#pragma once

// What the shader language asks of the graphics device: its renderer type, a few capabilities and
// the texture sets of passes. The device installs its answers at start-up; until then the answers
// are those of the OpenGL ES fixed-function device.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{

class TextureBinding;

struct ShaderDevice
{
    int rendererType;             // 3: OpenGL ES
    bool hasBlendConstant;        // constant-colour blend factors
    bool hasSrcDstColorFactors;   // source factors srccolor/1-srccolor, destination dstcolor/1-dstcolor
    bool hasCubeTextures;
    bool has3DTextures;
    bool hasRectTextures;
    bool hasLightTextures;
    float rgbaEncodeBias;
    // Prepares the texture set of a pass; 0 when the device cannot draw it.
    SInt32 (*createSetTextures)(int count, const TextureBinding* stages, bool primaryColor, bool separateSpecular);
    void (*deleteSetTextures)(SInt32 handle);
};

// Installs the device's answers (null: back to the defaults).
void SetShaderDevice(const ShaderDevice* device);
const ShaderDevice& GetShaderDevice();

} // namespace Glazewerk

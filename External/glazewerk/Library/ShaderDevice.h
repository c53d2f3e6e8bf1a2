#pragma once

// What the shader language asks of the graphics device: its renderer type, a few capabilities and
// the texture sets of passes. The device installs its answers at start-up; until then the answers
// are those of the OpenGL ES fixed-function device.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{

class TextureBinding;
class ShaderState;

struct ShaderDevice
{
    int rendererType;             // 3: OpenGL ES
    bool hasBlendConstant;        // constant-colour blend factors
    bool hasSrcDstColorFactors;   // source factors srccolor/1-srccolor, destination dstcolor/1-dstcolor
    bool hasCubeTextures;
    bool has3DTextures;
    bool hasRectTextures;
    bool hasLightTextures;
    bool hasRenderTextures;       // render textures enabled and render-to-texture supported
    float rgbaEncodeBias;
    // Prepares the texture set of a pass; 0 when the device cannot draw it.
    SInt32 (*createSetTextures)(int count, const TextureBinding* stages, bool primaryColor, bool separateSpecular);
    void (*deleteSetTextures)(SInt32 handle);
    // A device with programmable shading makes a program of a recognised text: its kind (0-5) and
    // handle; -1 when it makes none. Null: no programs (fixed function).
    int (*createGpuProgram)(const char* text, SInt32* handle);
    // Sends a state's fixed-function values to the device (null: nothing is drawn here).
    void (*applyShaderState)(const ShaderState& state);
    // Binds a prepared texture set's environments and combiners from the first unit on.
    void (*applySetTextures)(SInt32 handle, int firstUnit);
};

// Installs the device's answers (null: back to the defaults).
void SetShaderDevice(const ShaderDevice* device);
const ShaderDevice& GetShaderDevice();

} // namespace Glazewerk

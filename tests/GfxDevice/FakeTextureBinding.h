#pragma once

// A texture stage as the shader system would hand it to the device, with the hooks that read it.

#include "Runtime/GfxDevice/opengles/GfxDevice.h"

namespace Glazewerk
{
class TextureBinding
{
public:
    unsigned texID;
    UInt32 rgb;
    UInt32 alpha;
    float color[4];
    bool supported;
};
} // namespace Glazewerk

Glazewerk::TextureBinding MakeBinding(unsigned texID, UInt32 rgb, UInt32 alpha);
// Stages bind their texture on their unit and activate it.
void InstallFakeTextureBindingHooks();

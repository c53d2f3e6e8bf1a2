// The installed device answers and their defaults.

#include "External/glazewerk/Library/ShaderDevice.h"

namespace Glazewerk
{

namespace
{
SInt32 DefaultCreateSetTextures(int, const TextureBinding*, bool, bool)
{
    // Nonzero means drawable, so by default no texture set is refused.
    return 1;
}
void DefaultDeleteSetTextures(SInt32) {}

// Values follow the member order of ShaderDevice; the last three, null here, are function pointers
// to test before calling.
const ShaderDevice kDefaultDevice = {3, false, true, false, false, false, true, true, 0.0f,
                                     DefaultCreateSetTextures, DefaultDeleteSetTextures, nullptr, nullptr, nullptr};
const ShaderDevice* s_Device = &kDefaultDevice;
} // namespace

void SetShaderDevice(const ShaderDevice* device)
{
    // Only the pointer is kept, so the device must outlive its installation.
    s_Device = device ? device : &kDefaultDevice;
}

const ShaderDevice& GetShaderDevice()
{
    return *s_Device;
}

} // namespace Glazewerk

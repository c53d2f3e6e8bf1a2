// Texture environments for a pass's texture stages, and which texture properties the device can
// show.

#include "External/glazewerk/Library/TextureBinding.h"

#include <cstring>

#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/ShaderDevice.h"

namespace Glazewerk
{

// Turns a pass's texture stage into the environment that feeds it, and judges by device
// capabilities whether a texture property can be shown. A matrix name of -1 means the stage has
// none, and the environment keeps its own; otherwise each call sets the name and so advances the
// change count.
TexEnv* GetTexEnvForBinding(const TextureBinding& binding)
{
    IntShader* shader = GetCurrentShader();
    if (shader == nullptr)
        return nullptr;
    FastPropertyName name;
    name.index = binding.texEnvName;
    TexEnv* env = shader->GetTexEnv(name);
    if (binding.matrixName != -1)
    {
        FastPropertyName matrix;
        matrix.index = binding.matrixName;
        env->SetMatrixName(matrix);
    }
    return env;
}

bool IsTexEnvSupported(FastPropertyName name, int dimension, int texGen)
{
    (void)texGen;
    const ShaderDevice& device = GetShaderDevice();
    if ((dimension == kTexDimCube && !device.hasCubeTextures) || (dimension == kTexDim3D && !device.has3DTextures) ||
        (dimension == kTexDimRect && !device.hasRectTextures))
        return false;
    const char* text = name.GetName();
    // Reached only once the dimension has passed, so a cube _LightTexture0 fails without cube
    // support even where light textures are available.
    if (std::strcmp(text, "_LightTexture0") == 0 || std::strcmp(text, "_LightTextureB0") == 0)
        return device.hasLightTextures;
    return true;
}

} // namespace Glazewerk

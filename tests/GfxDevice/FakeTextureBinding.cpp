// The fake texture stages.

#include "tests/GfxDevice/FakeTextureBinding.h"

// Supplies plain records as texture stages, and hooks through which the device indexes them, reads
// their words and colour, and binds their textures.
Glazewerk::TextureBinding MakeBinding(unsigned texID, UInt32 rgb, UInt32 alpha)
{
    // The values follow the member order of TextureBinding, so reordering its fields would break
    // this.
    return Glazewerk::TextureBinding{texID, rgb, alpha, {0, 0, 0, 0}, true};
}

void InstallFakeTextureBindingHooks()
{
    TextureBindingHooks hooks;
    // Stepping through the array happens here, where the record's size is known.
    hooks.bindingAt = [](const Glazewerk::TextureBinding* b, int i) { return b + i; };
    hooks.describe = [](const Glazewerk::TextureBinding& b, TextureStageGLES* out) {
        out->rgbCombiner = b.rgb;
        out->alphaCombiner = b.alpha;
        for (int i = 0; i < 4; ++i)
            out->constantColor[i] = b.color[i];
    };
    hooks.isSupported = [](const Glazewerk::TextureBinding& b) { return b.supported; };
    hooks.applyTexEnv = [](const Glazewerk::TextureBinding& b, int unit) {
        GetGfxDevice().SetTexture(unit, b.texID, kTexDim2D, false);
        GetGfxDevice().ActivateTextureUnit(unit);
    };
    SetTextureBindingHooks(hooks);
}

#pragma once

// Passes that render to a texture: the grab pass (what was rendered so far, read as
// "_GrabTexture") and the off-screen pass (its geometry, read as "_OffScreenTexture"). The parse
// builds their records; drawing them belongs to the renderer, which installs its hooks at start-up.

#include "External/glazewerk/Library/Pass.h"

namespace Glazewerk
{

class GrabPass;
class OffScreenPass;

// What the renderer does for these passes; without hooks the device's render-texture answer decides
// support and nothing is drawn.
struct RenderToTextureHooks
{
    // Render textures can be used now.
    bool (*isUsable)() = nullptr;
    bool (*applyGrabPass)(GrabPass& pass) = nullptr;
    bool (*applyOffScreenPass)(OffScreenPass& pass) = nullptr;
};
void SetRenderToTextureHooks(const RenderToTextureHooks& hooks);
const RenderToTextureHooks& GetRenderToTextureHooks();

class R2TPass : public Pass
{
public:
    explicit R2TPass(const ShaderState& state, int slot);

    FloatVal borderScale;
    int textureSize;    // pixels; 0: use the scale
    float textureScale;
    FastPropertyName textureName;
    int textureSlot;    // 0 grab, 1 off-screen
};

class GrabPass : public R2TPass
{
public:
    explicit GrabPass(const ShaderState& state);
    // Grabs (at most once per frame and camera) and publishes the texture; never draws itself.
    bool ApplyPass() override;
    bool IsPassSupported() override;
    Pass* Clone() const override;
    void CollectChannels(ChannelAssigns& assigns, bool& grabs) override;
    bool IsGrabPass() const override { return true; }
};

class OffScreenPass : public R2TPass
{
public:
    explicit OffScreenPass(const ShaderState& state);
    // Makes its texture the target; the draw's clean-up publishes it.
    bool ApplyPass() override;
    bool IsPassSupported() override;
    Pass* Clone() const override;
    void SetClearColor(const vec4& c) { clearColor = c; clearColorFlag = true; }
    void SetClearDepth(bool flag) { clearDepth = flag; }

    vec4 clearColor;
    bool clearColorFlag;
    bool clearDepth;
};

} // namespace Glazewerk

#pragma once

// Passes that render to a texture: the grab pass (what was rendered so far, read as
// "_GrabTexture") and the off-screen pass (its geometry, read as "_OffScreenTexture"). The parse
// builds their records; drawing them belongs to the renderer.

#include "External/glazewerk/Library/Pass.h"

namespace Glazewerk
{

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
    // Grabbing needs render textures, which this runtime does not have yet: nothing is drawn.
    bool ApplyPass() override { return false; }
    bool IsPassSupported() override;
    Pass* Clone() const override;
    void CollectChannels(ChannelAssigns& assigns, bool& grabs) override;
    bool IsGrabPass() const override { return true; }
};

class OffScreenPass : public R2TPass
{
public:
    explicit OffScreenPass(const ShaderState& state);
    // Rendering off screen needs render textures, which this runtime does not have yet.
    bool ApplyPass() override { return false; }
    bool IsPassSupported() override;
    Pass* Clone() const override;
    void SetClearColor(const vec4& c) { clearColor = c; clearColorFlag = true; }
    void SetClearDepth(bool flag) { clearDepth = flag; }

    vec4 clearColor;
    bool clearColorFlag;
    bool clearDepth;
};

} // namespace Glazewerk

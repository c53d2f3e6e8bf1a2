// Render-to-texture pass records: defaults, support and clones (state only, own fields reset).

#include "External/glazewerk/Library/R2TPass.h"

#include "External/glazewerk/Library/ShaderDevice.h"

namespace Glazewerk
{

namespace
{
// Builds the two kinds of render-to-texture pass and forwards their drawing to functions installed
// in one shared hook table. Support needs both usable render textures and the base pass's own
// checks. The table starts with null pointers, so each call tests its hook first.
RenderToTextureHooks s_Hooks;

bool RenderTexturesUsable()
{
    // The renderer decides once it is there; until then the device's answer stands.
    return s_Hooks.isUsable != nullptr ? s_Hooks.isUsable() : GetShaderDevice().hasRenderTextures;
}
} // namespace

void SetRenderToTextureHooks(const RenderToTextureHooks& hooks)
{
    // The table is copied, so the caller's struct need not outlive the call.
    s_Hooks = hooks;
}

const RenderToTextureHooks& GetRenderToTextureHooks()
{
    return s_Hooks;
}

// Size 0 selects the scale, so by default the texture is sized by the factor 0.5.
R2TPass::R2TPass(const ShaderState& state, int slot)
    : Pass(state), textureSize(0), textureScale(0.5f), textureSlot(slot)
{
}

GrabPass::GrabPass(const ShaderState& state) : R2TPass(state, 0)
{
    textureName.Init("_GrabTexture");
}

bool GrabPass::IsPassSupported()
{
    return RenderTexturesUsable() && Pass::IsPassSupported();
}

bool GrabPass::ApplyPass()
{
    // Without a hook this returns false.
    return s_Hooks.applyGrabPass != nullptr && s_Hooks.applyGrabPass(*this);
}

Pass* GrabPass::Clone() const
{
    return new GrabPass(static_cast<const ShaderState&>(*this));
}

void GrabPass::CollectChannels(ChannelAssigns& assigns, bool& grabs)
{
    Pass::CollectChannels(assigns, grabs);
    // Set after the base call, so nothing the base writes to the flag can undo it.
    grabs = true;
}

OffScreenPass::OffScreenPass(const ShaderState& state) : R2TPass(state, 1), clearColorFlag(false), clearDepth(false)
{
}

bool OffScreenPass::IsPassSupported()
{
    return RenderTexturesUsable() && Pass::IsPassSupported();
}

bool OffScreenPass::ApplyPass()
{
    return s_Hooks.applyOffScreenPass != nullptr && s_Hooks.applyOffScreenPass(*this);
}

Pass* OffScreenPass::Clone() const
{
    return new OffScreenPass(static_cast<const ShaderState&>(*this));
}

} // namespace Glazewerk

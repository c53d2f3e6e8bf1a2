#pragma once

// What the renderer does for the shader language's render-to-texture passes: the grab pass copies what
// the current target holds into a sized temporary texture ("_GrabTexture", once per frame and camera);
// the off-screen pass draws its geometry into one ("_OffScreenTexture"). Either texture is projected
// onto the object drawn with it.

namespace Glazewerk
{
class R2TPass;
}
class RenderTexture;

// The pass's slot texture in its wanted size (a new temporary texture when the size changed).
RenderTexture* GetSizedTexture(Glazewerk::R2TPass& pass);
// Sets the global "_BorderSize" from the pass's border scale and the texture width.
void CalcBorderSize(Glazewerk::R2TPass& pass, RenderTexture& texture);
// Binds the texture to a global property projected in screen space onto the object being drawn.
void SetScreenTexture(RenderTexture& texture, const char* name);
// The texture a slot holds now (null when none).
RenderTexture* GetSlotTexture(int slot);
// Forgets every slot (all temporary textures were released).
void DidClearAllTempRenderTextures();

void InstallRenderToTexturePasses();
void UninstallRenderToTexturePasses();

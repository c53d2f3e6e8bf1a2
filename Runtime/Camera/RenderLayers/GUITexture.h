#pragma once

// Screen-space texture drawing: a texture's source rectangle drawn into a screen rectangle as a
// nine-slice image (corners one texel per pixel, edges and centre stretched), with a colour and a
// material, by default the built-in screen-texture material. GUI coordinates: origin at the top left,
// y growing downwards, as the loaded pixel matrix gives them.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
class Shader;
namespace Krelo
{
class Material;
}

// Makes the built-in screen-texture material and the shaders of 2-D and rectangle textures once.
void InitializeGuiShaders();
// The built-in screen-texture material (made on first use; null when its shader cannot be built).
Krelo::Material* GetGuiTextureMaterial();
// Forgets the built-in material and shaders (their objects are not destroyed here).
void CleanupGuiShaders();

// Writes the 16 vertices and 54 indices of a nine-slice in GUI coordinates into the device's dynamic
// vertex buffer; false when no chunk is available. Borders in pixels: left, right, bottom, top.
bool FillGuiTextureVBOChunkInverted(const Rectf& screen, Texture& texture, const Rectf& source, int left, int right,
                                    int bottom, int top, ColorRGBA32 color);

// Draws the texture at once; a null texture logs "DrawGUITexture: texture is null" and draws nothing,
// a null material draws with the built-in screen-texture material (whose main texture then stays the
// last texture drawn).
void DrawGUITexture(const Rectf& screen, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Krelo::Material* material);
void DrawGUITexture(const Rectf& screen, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA32 color, Krelo::Material* material);
void DrawGUITexture(const Rectf& screen, Texture* texture, ColorRGBA32 color, Krelo::Material* material);

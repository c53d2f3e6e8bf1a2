#pragma once

// The retained image element (GUITexture), and screen-space texture drawing: a texture's source rectangle
// drawn into a screen rectangle as a
// nine-slice image (corners one texel per pixel, edges and centre stretched), with a colour and a
// material, by default the built-in screen-texture material. GUI coordinates: origin at the top left,
// y growing downwards, as the loaded pixel matrix gives them.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
class Shader;
namespace Krelo
{
class Material;
}
namespace Glazewerk
{
class PropertySheet;
}

// An image on top of every camera with a GUI layer: the transform's world position and scale give a
// rectangle in viewport units, the pixel inset adds whole pixels to its corners, and the four borders
// make it a nine-slice image. The tint is doubled by the element's shader (0.5 shows the texture as is).
class GUITexture : public GUIElement
{
public:
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()

    explicit GUITexture(ObjectCreationMode mode);
    ~GUITexture() override;
    static void InitializeClass() {}
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    void SetColor(ColorRGBAf const& color);
    ColorRGBAf const& GetColor() const { return m_Color; }

    Rectf GetScreenRect(Camera* camera) override;
    void RenderGUIElement(Shader* replacementShader, std::string const& replacementTag) override;
    // The element's rectangle for a viewport (only its size is used), relative to its bottom-left corner.
    Rectf CalculateDrawBox(Rectf const& viewport) const;
    // Draws into a rectangle of element coordinates with the current projection.
    void DrawGUITexture(Rectf const& rect, Shader* replacementShader, std::string const& replacementTag);
    void BuildSheet();

    SInt32 m_LeftBorder, m_RightBorder, m_TopBorder, m_BottomBorder;
    Rectf m_PixelInset;

private:
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Glazewerk::PropertySheet* m_Sheet;
    SInt32 m_CachedTextureWidth, m_CachedTextureHeight, m_CachedTextureLimit;
};

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

// Makes the built-in screen-texture material and the shaders of 2-D and rectangle textures once.
void InitializeGuiShaders();
// The built-in screen-texture material (made on first use; null when its shader cannot be built).
Krelo::Material* GetGuiTextureMaterial();
// Forgets the built-in material and shaders (their objects are not destroyed here).
void CleanupGuiShaders();

// Writes the 16 vertices and 54 indices of a nine-slice in element coordinates (y up) into the device's
// dynamic vertex buffer; false when no chunk is available. Borders in pixels: left, right, top, bottom.
bool FillGuiTextureVBOChunk(const Rectf& screen, Texture& texture, const Rectf& source, int left, int right, int top,
                            int bottom, ColorRGBA32 color);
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

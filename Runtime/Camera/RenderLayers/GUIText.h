#pragma once

// The retained text element: a string shown on top of every camera with a GUI layer, placed by its
// transform's position in viewport units, laid out by the text mesh generator with the element's font,
// anchor, alignment, line spacing and tab size, and drawn pixel-correct (at the font's pixel size on whole
// pixels) or scaled with the screen.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Vector2.h"

#include <string>
#include <utility>

class Font;
class TextMeshGenerator;
namespace Krelo
{
class Material;
}

class GUIText : public GUIElement
{
public:
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()

    explicit GUIText(ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::string const& GetText() const { return m_Text; }
    void SetText(std::string const& text) { m_Text = text; }
    void SetFont(PPtr<Font> font);
    void SetMaterial(Krelo::Material* material);
    // m_Font, else the default font.
    Font* GetFont() const;
    // The font and material to draw with; (null, null) without a default font or its material.
    std::pair<Font*, Krelo::Material*> GetFontAndMaterial();
    Krelo::Material* GetMaterial();
    // The stored material alone (null for none).
    Krelo::Material* GetMaterialReference() const;
    void Configure(TextMeshGenerator& generator, Font* font) const;

    void RenderGUIElement(Shader* replacementShader, std::string const& replacementTag) override;
    Rectf GetScreenRect(Camera* camera) override;

    SInt16 m_Alignment;
    SInt16 m_Anchor;
    float m_LineSpacing;
    float m_TabSize;
    bool m_PixelCorrect;
    Vector2f m_PixelOffset;

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    PPtr<Krelo::Material> m_Material;
    // Stored before version 3: the line spacing was an addition to the font's; made relative on load.
    bool m_UpgradeLineSpacing;

};

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Alignment, "m_Alignment", 0x800);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    if (transfer.IsOldVersion(1))
        m_PixelCorrect = false;
    if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2))
        m_UpgradeLineSpacing = true;
}

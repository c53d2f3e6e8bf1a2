#pragma once

// The font asset: maps characters to glyph quads and texture rectangles on a font texture, either as
// a grid of equal cells in code order or as an explicit table of glyph rectangles. Text meshes and the
// GUI ask it for each character's quad, advance width and tab width.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Shaders/Material.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class Font : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    struct CharacterInfo
    {
        int index = -1; // glyph number; -1 stands for the entry's position in the list
        Rectf uv;       // rectangle on the texture, in UV units
        Rectf vert;     // quad relative to the pen position, in font units
        float width = 0.0f; // advance width

        bool operator<(CharacterInfo const& other) const { return index < other.index; }

        static char const* GetTypeString() { return "CharacterInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // Order of the pair kerning table: by first character, then second.
    struct KerningCompare
    {
        bool operator()(std::pair<UInt16, UInt16> const& a, std::pair<UInt16, UInt16> const& b) const
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };
    typedef std::map<std::pair<UInt16, UInt16>, float, KerningCompare> KerningValues;
    typedef std::vector<std::pair<int, float>> PerCharacterKerning;

    enum ConvertCase
    {
        kDontConvertCase = 0,
        kUpperCase = 1,
        kLowerCase = 2
    };

    explicit Font(ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetGlyphNo(int character) const;
    void GetCharacterRenderInfo(int character, Rectf& vert, Rectf& uv) const;
    float GetCharacterWidth(int character) const;
    float GetTabWidth() const;
    bool HasCharacter(int character) const;
    float GetPixelScale() const;
    // Fills the glyph table and the large-glyph set from the character rectangles.
    void CacheRects();

    // The font texture: m_Texture, else the default material's "_MainTex"; null when neither exists.
    Texture* GetTexture() const;

    // Installed by the text mesh layer: rebuilds one text mesh (class 102) after a font changed.
    typedef void (*TextMeshRebuildFunction)(Object* textMesh);
    static void SetTextMeshRebuildFunction(TextMeshRebuildFunction function);

    // A pixel offset scripts set at run time; never stored.
    Vector2f const& GetHackedOffset() const { return m_HackedOffset; }
    void SetHackedOffset(Vector2f const& offset) { m_HackedOffset = offset; }

    // Stored fields, set by tools and scripts; call AwakeFromLoad after changing them.
    KerningValues m_KerningValues;
    PerCharacterKerning m_PerCharacterKerning;
    float m_Kerning;
    float m_LineSpacing;
    int m_AsciiStartOffset;
    int m_FontCountX;
    int m_FontCountY;
    int m_ConvertCase;
    PPtr<Krelo::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    bool m_GridFont;
    std::vector<CharacterInfo> m_CharacterRects;

private:
    // A glyph of a per-character font, or null.
    CharacterInfo const* FindGlyph(int glyph) const;
    // Column and row counts of a grid font, at least 1 each.
    int CountX() const { return m_FontCountX > 0 ? m_FontCountX : 1; }
    int CountY() const { return m_FontCountY > 0 ? m_FontCountY : 1; }

    std::map<int, float> m_CharacterAdvance;
    std::set<CharacterInfo> m_UnicodeRects;
    std::vector<CharacterInfo> m_AsciiRects;
    Vector2f m_HackedOffset;
};

template<class TransferFunction>
void Font::CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    // Older entries have no advance width: it was the quad's width.
    if (!transfer.IsCurrentVersion())
        width = vert.width;
}

// A line spacing that older data stored as an addition to the font's own, made a multiple of it; a
// missing font or a font spacing of 0 keeps the stored value.
float RelativeLineSpacing(Font const* font, float stored);

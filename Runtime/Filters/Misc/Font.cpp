// Font asset: glyph lookup for grid and per-character fonts, load-time caches, stored form.

#include "Runtime/Filters/Misc/Font.h"

#include <climits>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Stays null until TextMesh installs its function in InitializeClass, and is null again after its
// CleanupClass, so callers must test it.
Font::TextMeshRebuildFunction gRebuildTextMesh = nullptr;
int const kTextMeshClassID = 102;
// The largest number that fits in 16 bits; CacheRects ignores glyphs above it.
int const kMaxGlyphNumber = 65535;
} // namespace

Font::Font(ObjectCreationMode mode)
    : NamedObject(mode), m_Kerning(1.0f), m_LineSpacing(0.1f), m_AsciiStartOffset(0), m_FontCountX(16),
      m_FontCountY(16), m_ConvertCase(kDontConvertCase), m_GridFont(true), m_HackedOffset(0.0f, 0.0f)
{
}

void Font::SetTextMeshRebuildFunction(TextMeshRebuildFunction function) { gRebuildTextMesh = function; }

// Restores the layout settings and empties both kerning tables, but keeps the textures, character
// rectangles and grid flag. The lookup caches are not rebuilt here, so they match the fields again
// only after AwakeFromLoad.
void Font::Reset()
{
    Super::Reset();
    m_AsciiStartOffset = 0;
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_FontCountX = 16;
    m_FontCountY = 16;
    m_ConvertCase = kDontConvertCase;
    m_PerCharacterKerning.clear();
    m_KerningValues.clear();
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);

    // A grid needs at least one column and one row.
    if (m_FontCountX < 1 || m_FontCountY < 1)
    {
        WarningStringObject(Format("Font grid of %d x %d cells repaired to at least 1 x 1", m_FontCountX, m_FontCountY),
                            this);
        // CountX and CountY raise only values below 1, so a 0 x 8 grid becomes 1 x 8. The warning
        // comes first because it prints the stored values.
        m_FontCountX = CountX();
        m_FontCountY = CountY();
    }

    // Advance widths of a grid font by glyph number; the first entry for a glyph wins.
    m_CharacterAdvance.clear();
    // A glyph number outside the int range can never be looked up (GetGlyphNo): the entry is left out.
    for (auto const& entry : m_PerCharacterKerning)
    {
        // Keys are shifted by the start offset just as GetGlyphNo shifts characters: with an
        // offset of 32, the entry for 65 is filed under glyph 33. The subtraction is done in 64
        // bits so that it cannot overflow.
        long long const glyph = static_cast<long long>(entry.first) - m_AsciiStartOffset;
        if (glyph >= INT_MIN && glyph <= INT_MAX)
            m_CharacterAdvance.insert(std::make_pair(static_cast<int>(glyph), entry.second));
    }

    // The caches must be ready before the text meshes are rebuilt below, since their layout
    // measures characters through them.
    CacheRects();

    // Loaded or changed fonts show at once in every text mesh.
    if ((mode & 1) == 0 && gRebuildTextMesh != nullptr)
    {
        std::vector<Object*> meshes;
        Object::FindObjectsOfType(kTextMeshClassID, &meshes);
        for (Object* mesh : meshes)
            gRebuildTextMesh(mesh);
    }
}

// Splits the rectangles into a directly indexed table for glyphs 0 to 255 and an ordered set for
// higher ones. If a glyph appears twice, the last entry wins in the table but the first wins in
// the set.
void Font::CacheRects()
{
    // All 256 slots exist from the start; a slot that is never filled keeps width 0, which
    // HasCharacter reads as missing.
    m_AsciiRects.assign(256, CharacterInfo());
    m_UnicodeRects.clear();
    int refused = 0;
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // An index of -1 is replaced by the position in the list, so entry 40 becomes glyph 40.
        // The result is written into m_CharacterRects itself. Positions above 65535 get -2, which
        // no branch below accepts or counts.
        if (info.index == -1)
            info.index = i <= size_t(kMaxGlyphNumber) ? int(i) : -2;
        if (info.index > kMaxGlyphNumber)
            ++refused;
        else if (info.index >= 0 && info.index < 256)
            m_AsciiRects[info.index] = info;
        else if (info.index >= 256)
            m_UnicodeRects.insert(info);
    }
    if (refused > 0)
        WarningStringObject(Format("Font has %d character rectangles with glyph numbers above 65535; they are ignored",
                                   refused),
                            this);
}

// Applies the case conversion, then subtracts the start offset: with kUpperCase and an offset of
// 32, 'a' (97) becomes 65 and then glyph 33.
int Font::GetGlyphNo(int character) const
{
    int code = character;
    if (m_ConvertCase == kUpperCase)
        code = SInt8(ToUpper(char(SInt8(character & 0xFF))));
    else if (m_ConvertCase == kLowerCase)
        code = SInt8(ToLower(char(SInt8(character & 0xFF))));
    // A stored start offset can be any 32-bit value: out of range is no glyph.
    long long const glyph = static_cast<long long>(code) - m_AsciiStartOffset;
    // The result can also be negative for characters below the start offset; FindGlyph and
    // HasCharacter treat any negative number as missing.
    return glyph < INT_MIN || glyph > INT_MAX ? -1 : static_cast<int>(glyph);
}

Font::CharacterInfo const* Font::FindGlyph(int glyph) const
{
    if (glyph < 0)
        return nullptr;
    // The size test covers a font whose caches have not been built yet, when the table is still
    // empty.
    if (glyph < 256)
        return glyph < int(m_AsciiRects.size()) ? &m_AsciiRects[glyph] : nullptr;
    // The set compares entries by index alone, so a key with only that field set finds the glyph.
    // The returned pointer lasts until CacheRects runs again.
    CharacterInfo key;
    key.index = glyph;
    auto found = m_UnicodeRects.find(key);
    return found != m_UnicodeRects.end() ? &*found : nullptr;
}

void Font::GetCharacterRenderInfo(int character, Rectf& vert, Rectf& uv) const
{
    int g = GetGlyphNo(character);
    if (m_GridFont)
    {
        // Every grid glyph uses the same quad, one unit wide and reaching one unit down from the
        // pen position.
        vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        int countX = CountX();
        float cw = 1.0f / countX, ch = 1.0f / CountY();
        // Cells are numbered row by row from the top of the texture, while v grows upwards. On a
        // 16 x 16 grid, glyph 33 is column 1, row 2, so its rectangle starts at u 0.0625 and spans
        // v from 0.8125 to 0.875.
        SInt16 column = SInt16(g % countX), row = SInt16(g / countX);
        float top = 1.0f - ch * row;
        uv = Rectf(cw * column, top - ch, (cw + cw * column) - cw * column, top - (top - ch));
        return;
    }
    if (CharacterInfo const* info = FindGlyph(g))
    {
        vert = info->vert;
        uv = info->uv;
        return;
    }
    vert = Rectf();
    uv = Rectf();
}

float Font::GetCharacterWidth(int character) const
{
    int g = GetGlyphNo(character);
    if (m_GridFont)
    {
        auto found = m_CharacterAdvance.find(g);
        // A grid glyph without an advance entry counts as one unit wide. With a kerning of 1.2, an
        // advance of 0.5 gives 0.6 and a missing one gives 1.2.
        return found != m_CharacterAdvance.end() ? found->second * m_Kerning : m_Kerning;
    }
    CharacterInfo const* info = FindGlyph(g);
    return info != nullptr ? info->width * m_Kerning : 0.0f;
}

// A grid font measures the tab character itself, a per-character font the space.
float Font::GetTabWidth() const { return GetCharacterWidth(m_GridFont ? 9 : 32); }

bool Font::HasCharacter(int character) const
{
    int g = GetGlyphNo(character);
    if (g < 0)
        return false;
    // The cell count is multiplied in 64 bits, since two large stored counts could overflow an
    // int.
    if (m_GridFont)
        return static_cast<long long>(g) < static_cast<long long>(CountX()) * CountY();
    // Each low glyph has a slot, so its presence shows only in a non-zero width.
    if (g < 256)
        return m_AsciiRects.size() == 256 && m_AsciiRects[g].width != 0.0f;
    return FindGlyph(g) != nullptr;
}

Texture* Font::GetTexture() const
{
    if (Texture* texture = m_Texture)
        return texture;
    static Glazewerk::FastPropertyName const kMainTex("_MainTex");
    Krelo::Material* material = m_DefaultMaterial;
    return material != nullptr ? material->GetTexture(kMainTex) : nullptr;
}

float Font::GetPixelScale() const
{
    Texture* texture = GetTexture();
    if (texture == nullptr)
    {
        ErrorStringObject("Unable to find texture for font", this);
        return 1.0f;
    }
    if (!m_GridFont)
        return 1.0f;
    // A texture narrower than the grid has no whole pixel per cell: scale 1.
    int cellPixels = texture->GetDataWidth() / CountX();
    return cellPixels > 0 ? 1.0f / cellPixels : 1.0f;
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The lookup caches and the hacked offset are not transferred; AwakeFromLoad rebuilds the
    // caches from the fields below.
    transfer.SetVersion(3);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_FontCountX, "m_FontCountX");
    transfer.Transfer(m_FontCountY, "m_FontCountY");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_CharacterRects, "m_CharacterRects", kHideInEditorMask);
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
    transfer.Transfer(m_GridFont, "m_GridFont", kHideInEditorMask);
    // Version 1 measured line spacing without the line itself.
    if (transfer.IsOldVersion(1))
        m_LineSpacing += 1.0f;
}

IMPLEMENT_CLASS(Font)
IMPLEMENT_OBJECT_SERIALIZE(Font)

float RelativeLineSpacing(Font const* font, float stored)
{
    // A font spacing of 0 would otherwise be a divisor.
    if (font == nullptr || font->m_LineSpacing == 0.0f)
        return stored;
    // For example, a font spacing of 1.5 and a stored addition of 0.3 give 1.8 / 1.5 = 1.2.
    return (font->m_LineSpacing + stored) / font->m_LineSpacing;
}

// Text layout: line measures, block metrics by anchor, tab stops, kerning, alignment and pixel rounding.

#include "Runtime/Filters/Misc/TextMeshGenerator.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cmath>

namespace
{
// Layout takes two passes over the same UTF-16 text. CalculateBlock first walks the lines with
// CalculateLineLength to get the widest line, the line count and, from the anchor, the upper left
// corner. Generate then moves a pen from that corner through the characters, shifting each line by
// its alignment and writing vertices and indices. Nothing is cached between calls, so text, font
// and public fields must be set before either pass runs.
int const kTab = 9, kLineFeed = 10, kSpace = 32;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
float Round(float v) { return v > 0.0f ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f); }
} // namespace

Font* TextMeshGenerator::GetFont() const
{
    if (m_Font != nullptr)
        return m_Font;
    // Shared by all generators; as long as the stored ID is 0, each call looks the resource up
    // again.
    static PPtr<Font> s_Default;
    if (s_Default.GetInstanceID() == 0)
        s_Default = static_cast<Font*>(
            GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial Rounded Bold.ttf"));
    return s_Default;
}

void TextMeshGenerator::SetText(std::string const& utf8)
{
    m_Text.clear();
    ConvertUTF8toUTF16(utf8, m_Text);
}

// The cap keeps indices within 16 bits: the last character, 16383, uses vertices 65532 to 65535.
int TextMeshGenerator::CharacterCount() const { return std::min(static_cast<int>(m_Text.size()), kMaxCharacters); }

float TextMeshGenerator::CalculateTabPosition(float x) const
{
    if (m_TabSize == 0.0f)
        return x;
    // Floor plus one moves a pen already on a stop to the next one: with tab size 4, both 4 and 5
    // give 8.
    return static_cast<float>(FloorfToInt(x / m_TabSize) + 1) * m_TabSize;
}

Vector3f TextMeshGenerator::RoundVertex(Vector3f v, bool round)
{
    if (round)
    {
        v.x = Round(v.x);
        v.y = Round(v.y);
    }
    return v;
}

// The returned start lies past the line feed, or past the text's end on the last line. Even an
// empty line or a missing font advances by one, so callers' loops end. In "ab\n" the line at 0
// returns 3, so a trailing feed adds no line.
std::pair<float, int> TextMeshGenerator::CalculateLineLength(int start) const
{
    int const length = CharacterCount();
    Font const* font = GetFont();
    if (start >= length || m_Text[start] == kLineFeed || font == nullptr)
        return std::make_pair(0.0f, start + 1);
    // Whitespace counts only once a glyph follows it. A tab goes to the next stop from the line's left
    // edge, as the pen does on a left-aligned line.
    float width = 0.0f, pending = 0.0f;
    int i = start;
    for (; i < length && m_Text[i] != kLineFeed; ++i)
    {
        int c = m_Text[i];
        if (c == kSpace)
            pending += font->GetCharacterWidth(kSpace);
        else if (c == kTab)
        {
            // Tab stops are in scaled units but pending is unscaled, hence the division. The
            // result replaces pending because the stop already covers earlier spaces. With size 2,
            // tab size 10, width 6 and pending 1, the stop after 8 is 10, so pending becomes 2.
            if (m_CharacterSize != 0.0f)
                pending = (CalculateTabPosition(width + pending * m_CharacterSize) - width) / m_CharacterSize;
        }
        else
        {
            width += (pending + font->GetCharacterWidth(c)) * m_CharacterSize;
            pending = 0.0f;
        }
    }
    return std::make_pair(width, i + 1);
}

TextMeshGenerator::Block TextMeshGenerator::CalculateBlock(Font const& font) const
{
    Block block = {};
    int lines = 0;
    for (int i = 0, length = CharacterCount(); i < length; ++lines)
    {
        std::pair<float, int> line = CalculateLineLength(i);
        block.width = std::max(block.width, line.first);
        i = line.second;
    }
    block.lineHeight = m_LineSpacing * font.m_LineSpacing * m_CharacterSize;
    block.height = block.lineHeight * static_cast<float>(lines);
    // The anchor puts the block's upper left corner relative to the origin (other values: upper left).
    int anchor = m_Anchor >= 0 && m_Anchor <= 8 ? m_Anchor : 0;
    // The remainder picks the column and the quotient the row: anchor 5 gives left = -width and
    // top = height / 2, the middle right.
    block.left = anchor % 3 == 0 ? 0.0f : anchor % 3 == 1 ? -block.width / 2.0f : -block.width;
    block.top = anchor / 3 == 0 ? 0.0f : anchor / 3 == 1 ? block.height / 2.0f : block.height;
    return block;
}

// Bounds come from line metrics, not glyph rectangles. Without a font they shrink to a point at
// the origin's x and y, at m_OffsetZ.
void TextMeshGenerator::CalculateBoundingBox(AABB& bounds) const
{
    Font const* font = GetFont();
    Block block = font != nullptr ? CalculateBlock(*font) : Block{};
    bounds.FromMinMaxAABB(MinMaxAABB(Vector3f(block.left, block.top - block.height, m_OffsetZ),
                                     Vector3f(block.left + block.width, block.top, m_OffsetZ)));
}

void TextMeshGenerator::Generate(Vertex* vertices, UInt16* indices, int& vertexCount, int& indexCount,
                                 AABB& bounds) const
{
    // Block metrics and bounds; without any font nothing is laid out.
    vertexCount = 0;
    indexCount = 0;
    CalculateBoundingBox(bounds);
    Font const* font = GetFont();
    if (font == nullptr)
        return;
    Block const block = CalculateBlock(*font);
    bool const round = m_PixelCorrect && !font->m_GridFont;
    Vector3f pen(block.left, block.top, m_OffsetZ);
    // Characters that draw nothing still fill four coinciding vertices, so character i keeps its
    // quad at 4 * i.
    auto point = [&](Vertex* v) {
        for (int k = 0; k < 4; ++k)
            v[k] = Vertex{RoundVertex(pen, round), Vector2f(0.0f, 0.0f)};
    };

    bool lineStart = true;
    for (int i = 0, length = CharacterCount(); i < length; ++i)
    {
        Vertex* v = vertices + 4 * i;
        int const c = m_Text[i];
        // Each line is aligned inside the block width.
        if (lineStart)
        {
            float width = CalculateLineLength(i).first;
            if (m_Alignment == 1)
                pen.x += (block.width - width) / 2.0f;
            else if (m_Alignment == 2)
                pen.x += block.width - width;
            lineStart = false;
        }
        if (c == kSpace)
        {
            point(v);
            pen.x += font->GetCharacterWidth(kSpace) * m_CharacterSize;
        }
        else if (c == kTab)
        {
            pen.x = block.left + CalculateTabPosition(pen.x - block.left);
            point(v);
        }
        else if (c == kLineFeed)
        {
            pen.y -= block.lineHeight;
            pen.x = block.left;
            point(v);
            lineStart = true;
        }
        else
        {
            Rectf r, t;
            font->GetCharacterRenderInfo(c, r, t);
            r.x *= m_CharacterSize;
            r.y *= m_CharacterSize;
            r.width *= m_CharacterSize;
            r.height *= m_CharacterSize;
            if (!font->m_KerningValues.empty() && i > 0)
            {
                // The key is the previous character, then the current one; the shift comes before
                // the quad is placed, so it moves this glyph and all after it on the line.
                auto found = font->m_KerningValues.find(std::make_pair(m_Text[i - 1], m_Text[i]));
                if (found != font->m_KerningValues.end())
                    pen.x += found->second * m_CharacterSize;
            }
            float const x0 = pen.x + r.x, x1 = x0 + r.width, y0 = pen.y + r.y, y1 = y0 + r.height;
            v[0] = Vertex{RoundVertex(Vector3f(x0, y0, m_OffsetZ), round), Vector2f(t.x, t.y + t.height)};
            v[1] = Vertex{RoundVertex(Vector3f(x1, y0, m_OffsetZ), round), Vector2f(t.x + t.width, t.y + t.height)};
            v[2] = Vertex{RoundVertex(Vector3f(x1, y1, m_OffsetZ), round), Vector2f(t.x + t.width, t.y)};
            v[3] = Vertex{RoundVertex(Vector3f(x0, y1, m_OffsetZ), round), Vector2f(t.x, t.y)};
            // Based on the character index, not on the glyphs drawn so far. For i = 2 the
            // triangles are 9, 10, 8 and 10, 11, 8, sharing the edge 8 to 10.
            UInt16 const n = static_cast<UInt16>(4 * i);
            UInt16 const quad[6] = {UInt16(n + 1), UInt16(n + 2), n, UInt16(n + 2), UInt16(n + 3), n};
            std::copy(quad, quad + 6, indices + indexCount);
            indexCount += 6;
            pen.x += font->GetCharacterWidth(c) * m_CharacterSize;
            // Rounding the pen itself keeps glyph spacing whole: advances of 7.4 from 0 put the
            // pen at 7, then 14.
            if (round)
                pen.x = Round(pen.x);
        }
        // Counts every character, while indexCount grows only for drawn glyphs: "a b" gives 12
        // vertices and 12 indices.
        vertexCount += 4;
    }
}

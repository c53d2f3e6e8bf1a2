#pragma once

// Lays a text out with a font as textured quads: four vertices per character, two triangles per drawn
// glyph, in a block space where x grows right, y grows up and lines go down. A short-lived value: set
// it up, call Generate (or CalculateBoundingBox) and drop it.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

#include <string>
#include <utility>
#include <vector>

class Font;

class TextMeshGenerator
{
public:
    struct Vertex
    {
        Vector3f position;
        Vector2f uv;
    };
    // 16-bit indices address at most 65536 vertices.
    static constexpr int kMaxCharacters = 16384;

    TextMeshGenerator() = default;

    // A null font stands for the built-in default font.
    void SetFont(Font* font) { m_Font = font; }
    // The stored font, else the default font (null when the built-in resources have none).
    Font* GetFont() const;
    void SetText(std::string const& utf8);
    std::vector<UInt16> const& GetText() const { return m_Text; }

    // Storage for 4 vertices and 6 indices per character (at most kMaxCharacters are laid out).
    void Generate(Vertex* vertices, UInt16* indices, int& vertexCount, int& indexCount, AABB& bounds) const;
    void CalculateBoundingBox(AABB& bounds) const;
    // The width of the line that starts at start, and where the next line starts.
    std::pair<float, int> CalculateLineLength(int start) const;
    // The next tab stop after x (x itself when the tab size is 0).
    float CalculateTabPosition(float x) const;
    static Vector3f RoundVertex(Vector3f v, bool round);

    float m_OffsetZ = 0.0f;
    SInt16 m_Alignment = 0; // 0 left, 1 centre, 2 right
    SInt16 m_Anchor = 0;    // 0..8: upper, middle, lower × left, centre, right
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 0.0f;
    float m_TabSize = 0.0f;
    bool m_PixelCorrect = false;

private:
    struct Block
    {
        float width, height, lineHeight, left, top;
    };
    Block CalculateBlock(Font const& font) const;
    int CharacterCount() const;

    std::vector<UInt16> m_Text;
    Font* m_Font = nullptr;
};

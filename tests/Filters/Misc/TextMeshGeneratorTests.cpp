// Text layout: line measures, block metrics and bounds by anchor, alignment, tabs, kerning, pixel
// rounding, vertex and index layout.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct FontDeleter
{
    void operator()(Font* font) const { DestroyObject(font); }
};

// 'a' advances 10, 'b' 6, a space 4; lines 12 apart; the pair "ab" closes up by 2.
std::unique_ptr<Font, FontDeleter> MakeFont(bool grid = false)
{
    std::unique_ptr<Font, FontDeleter> font(static_cast<Font*>(Object::Produce(ClassID(Font))));
    font->m_GridFont = grid;
    font->m_LineSpacing = 12;
    auto glyph = [](int index, Rectf vert, float width) {
        Font::CharacterInfo info;
        info.index = index;
        info.vert = vert;
        info.uv = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
        info.width = width;
        return info;
    };
    font->m_CharacterRects = {glyph('a', Rectf(1, 8, 8, -10), 10), glyph('b', Rectf(0, 6, 5, -6), 6),
                              glyph(' ', Rectf(), 4)};
    font->m_KerningValues[std::make_pair(UInt16('a'), UInt16('b'))] = -2;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

struct Layout
{
    std::vector<TextMeshGenerator::Vertex> vertices;
    std::vector<UInt16> indices;
    int vertexCount = -1, indexCount = -1;
    AABB bounds;
};

Layout Generate(TextMeshGenerator const& generator)
{
    Layout out;
    out.vertices.resize(generator.GetText().size() * 4 + 1);
    out.indices.resize(generator.GetText().size() * 6 + 1);
    generator.Generate(out.vertices.data(), out.indices.data(), out.vertexCount, out.indexCount, out.bounds);
    return out;
}

TextMeshGenerator Make(Font* font, char const* text, int anchor = 0, int alignment = 0)
{
    TextMeshGenerator generator;
    generator.SetFont(font);
    generator.SetText(text);
    generator.m_LineSpacing = 1;
    generator.m_Anchor = SInt16(anchor);
    generator.m_Alignment = SInt16(alignment);
    return generator;
}
} // namespace

TEST(TextMeshGenerator, EmptyTextIsAZeroBoxAtTheOriginForEveryAnchor)
{
    auto font = MakeFont();
    for (int anchor = 0; anchor <= 9; ++anchor)
    {
        TextMeshGenerator generator = Make(font.get(), "", anchor);
        generator.m_OffsetZ = 3;
        Layout layout = Generate(generator);
        EXPECT_EQ(0, layout.vertexCount);
        EXPECT_EQ(0, layout.indexCount);
        EXPECT_EQ(Vector3f(0, 0, 3), layout.bounds.m_Center) << anchor;
        EXPECT_EQ(Vector3f(0, 0, 0), layout.bounds.m_Extent) << anchor;
    }
}

TEST(TextMeshGenerator, LineMeasures)
{
    auto font = MakeFont();
    struct Case
    {
        char const* text;
        int start;
        float width;
        int next;
    };
    Case const cases[] = {
        {"a  b ", 0, 24, 6},   // two spaces between words count, the trailing one does not
        {"ab\na", 0, 16, 3},   // kerning is not measured
        {"ab\na", 3, 10, 5},
        {"a\n", 2, 0, 3},      // at the end
        {"\nb", 0, 0, 1},      // on a line feed
    };
    for (Case const& c : cases)
    {
        std::pair<float, int> line = Make(font.get(), c.text).CalculateLineLength(c.start);
        EXPECT_FLOAT_EQ(c.width, line.first) << c.text << " from " << c.start;
        EXPECT_EQ(c.next, line.second) << c.text << " from " << c.start;
    }
}

TEST(TextMeshGenerator, QuadsIndicesAndLineFeeds)
{
    auto font = MakeFont();
    Layout layout = Generate(Make(font.get(), "a b\na"));
    EXPECT_EQ(20, layout.vertexCount);
    EXPECT_EQ(18, layout.indexCount);
    UInt16 const expected[18] = {1, 2, 0, 2, 3, 0, 9, 10, 8, 10, 11, 8, 17, 18, 16, 18, 19, 16};
    EXPECT_EQ(std::vector<UInt16>(expected, expected + 18),
              std::vector<UInt16>(layout.indices.begin(), layout.indices.begin() + 18));
    // 'a': quad from the pen at (0, 0), v flipped into the texture rectangle.
    EXPECT_EQ(Vector3f(1, 8, 0), layout.vertices[0].position);
    EXPECT_EQ(Vector3f(9, -2, 0), layout.vertices[2].position);
    EXPECT_FLOAT_EQ(0.6f, layout.vertices[0].uv.y);
    EXPECT_FLOAT_EQ(0.4f, layout.vertices[2].uv.x);
    EXPECT_FLOAT_EQ(0.2f, layout.vertices[2].uv.y);
    // The space and the line feed own four vertices at one point.
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(Vector3f(10, 0, 0), layout.vertices[k].position);
    for (int k = 12; k < 16; ++k)
        EXPECT_EQ(Vector3f(0, -12, 0), layout.vertices[k].position);
    EXPECT_EQ(Vector3f(1, -4, 0), layout.vertices[16].position);

    Layout feed = Generate(Make(font.get(), "a\n"));
    EXPECT_EQ(8, feed.vertexCount);
    EXPECT_EQ(6, feed.indexCount);
    EXPECT_EQ(Vector3f(5, -6, 0), feed.bounds.m_Center) << "one line";
}

TEST(TextMeshGenerator, AnchorsAlignmentKerningAndTabs)
{
    auto font = MakeFont();
    // Middle centre: the block of 16 × 12 is centred on the origin.
    Layout centred = Generate(Make(font.get(), "ab", 4));
    EXPECT_EQ(Vector3f(-7, 14, 0), centred.vertices[0].position);
    EXPECT_EQ(Vector3f(0, 0, 0), centred.bounds.m_Center);
    EXPECT_EQ(Vector3f(8, 6, 0), centred.bounds.m_Extent);
    // Lower right: the block ends at the origin.
    Layout lowerRight = Generate(Make(font.get(), "ab", 8));
    EXPECT_EQ(Vector3f(-8, 6, 0), lowerRight.bounds.m_Center);
    // Kerning pairs the previous code unit with the glyph: "ab" closes up, "ba" does not.
    EXPECT_FLOAT_EQ(8, Generate(Make(font.get(), "ab")).vertices[4].position.x);
    EXPECT_FLOAT_EQ(7, Generate(Make(font.get(), "ba")).vertices[4].position.x);
    // Right alignment: the shorter line ends at the block's width.
    Layout right = Generate(Make(font.get(), "ab\na", 0, 2));
    EXPECT_FLOAT_EQ(7, right.vertices[12].position.x);
    Layout centre = Generate(Make(font.get(), "ab\na", 0, 1));
    EXPECT_FLOAT_EQ(4, centre.vertices[12].position.x);
    // A tab exactly on a stop moves a whole tab further; a tab size of 0 leaves the pen.
    TextMeshGenerator tabbed = Make(font.get(), "a\tb");
    tabbed.m_TabSize = 10;
    Layout tab = Generate(tabbed);
    EXPECT_EQ(Vector3f(20, 0, 0), tab.vertices[4].position);
    EXPECT_FLOAT_EQ(20, tab.vertices[8].position.x);
    EXPECT_FLOAT_EQ(26, tabbed.CalculateLineLength(0).first) << "the measure ends where the pen does";
    tabbed.m_TabSize = 0;
    EXPECT_FLOAT_EQ(10, Generate(tabbed).vertices[8].position.x);
}

TEST(TextMeshGenerator, PixelCorrectRoundsOnlyPerCharacterFonts)
{
    EXPECT_EQ(Vector3f(3, -3, 0.25f), TextMeshGenerator::RoundVertex(Vector3f(2.5f, -2.5f, 0.25f), true));
    EXPECT_EQ(Vector3f(2.5f, -2.5f, 0.25f), TextMeshGenerator::RoundVertex(Vector3f(2.5f, -2.5f, 0.25f), false));
    auto font = MakeFont();
    TextMeshGenerator generator = Make(font.get(), "a");
    generator.m_CharacterSize = 0.25f;
    generator.m_PixelCorrect = true;
    EXPECT_EQ(Vector3f(2, 2, 0), Generate(generator).vertices[1].position); // (2.25, 2)
    auto grid = MakeFont(true);
    generator.SetFont(grid.get());
    EXPECT_EQ(Vector3f(0.25f, 0, 0), Generate(generator).vertices[1].position);
}

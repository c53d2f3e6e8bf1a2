// Font asset: grid and per-character glyph lookups, case conversion, advances, load-time repair,
// stored form (current and version 1), pixel scale.

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Registers the font classes before the first test runs, because Make() below produces objects by
// class ID. The global that follows hands the environment to googletest during static
// initialisation; googletest then owns it and deletes it.
class ClassRegistryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The registry only: the class initialisers never run here.
        StartEngine(EngineStart{{&RegisterFontClasses}, {}, kEngineStartRegistry});
    }
};
::testing::Environment* const gRegistry = ::testing::AddGlobalTestEnvironment(new ClassRegistryEnvironment);

// Lets a unique_ptr release engine objects through DestroyObject instead of plain delete.
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
template<class T> using Owned = std::unique_ptr<T, ObjectDeleter>;

// The cast is unchecked and relies on Produce returning the class whose ID it was given. The
// object has not been through AwakeFromLoad yet, so a test sets its fields first and makes that
// call itself.
template<class T> Owned<T> Make() { return Owned<T>(static_cast<T*>(Object::Produce(T::GetClassIDStatic()))); }

// The quad is 5 wide while the advance is a separate number, so a test can tell which of the two
// was used. The height is negative because quads run downwards from their top edge.
Font::CharacterInfo Glyph(int index, float width, float x = 0)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = Rectf(x, 0, 0.1f, 0.2f);
    info.vert = Rectf(0, 0, 5, -7);
    info.width = width;
    return info;
}
} // namespace

TEST(Font, GridGlyphs)
{
    struct Case { char const* name; int offset; int convert; int character; int glyph; Rectf uv; bool has; };
    // The cases rely on the default grid of 16 by 16 cells, with v measured from the bottom. 'A'
    // is 65 = 4 * 16 + 1, so u = 1/16 = 0.0625 and v = 1 - 5/16 = 0.6875. With offset 32, 'a'
    // becomes 'A' and then 65 - 32 = 33, which is column 1 of row 2. Code 0xC8 is 200, which reads
    // as -56 in a signed byte.
    Case const cases[] = {
        {"A is column 1 row 4", 0, 0, 'A', 65, Rectf(0.0625f, 0.6875f, 0.0625f, 0.0625f), true},
        {"glyph 0 top left", 0, 0, 0, 0, Rectf(0, 0.9375f, 0.0625f, 0.0625f), true},
        {"upper case with offset 32", 32, 1, 'a', 33, Rectf(0.0625f, 0.8125f, 0.0625f, 0.0625f), true},
        {"lower case", 0, 2, 'Q', 'q', Rectf(0.0625f, 0.5f, 0.0625f, 0.0625f), true},
        {"conversion takes the low byte", 0, 1, 0x263A, 0x3A, Rectf(0.625f, 0.75f, 0.0625f, 0.0625f), true},
        {"conversion of a high byte is negative", 0, 1, 0xC8, -56, Rectf(), false},
        {"without conversion codes stay whole", 0, 0, 0x263A, 0x263A, Rectf(), false},
    };
    for (Case const& c : cases)
    {
        Owned<Font> font = Make<Font>();
        font->m_AsciiStartOffset = c.offset;
        font->m_ConvertCase = c.convert;
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.glyph, font->GetGlyphNo(c.character)) << c.name;
        EXPECT_EQ(c.has, font->HasCharacter(c.character)) << c.name;
        // A glyph outside the grid has no cell to compare, so the uv given in such a case is only
        // a filler.
        if (!c.has)
            continue;
        Rectf vert, uv;
        font->GetCharacterRenderInfo(c.character, vert, uv);
        EXPECT_EQ(Rectf(0, 0, 1, -1), vert) << c.name;
        EXPECT_FLOAT_EQ(c.uv.x, uv.x) << c.name;
        EXPECT_FLOAT_EQ(c.uv.y, uv.y) << c.name;
        EXPECT_FLOAT_EQ(c.uv.width, uv.width) << c.name;
        EXPECT_FLOAT_EQ(c.uv.height, uv.height) << c.name;
    }
}

TEST(Font, GridAdvances)
{
    Owned<Font> font = Make<Font>();
    font->m_Kerning = 2.0f;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(2.0f, font->GetCharacterWidth('x'));
    EXPECT_FLOAT_EQ(2.0f, font->GetTabWidth());

    // Codes are keyed by glyph number; the first entry for a code wins.
    font->m_AsciiStartOffset = 32;
    // The values multiply m_Kerning: 65 advances 0.5 * 2 = 1, where the second entry would have
    // given 1.8. 66 has no entry and keeps the plain 2, and the entry for code 9 makes the tab 4 *
    // 2 = 8.
    font->m_PerCharacterKerning = {{65, 0.5f}, {65, 0.9f}, {9, 4.0f}};
    // The fields changed after the first load, so the font is loaded again for the new table and
    // offset to count.
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(1.0f, font->GetCharacterWidth(65));
    EXPECT_FLOAT_EQ(2.0f, font->GetCharacterWidth(66));
    EXPECT_FLOAT_EQ(8.0f, font->GetTabWidth());
}

TEST(Font, PerCharacterGlyphs)
{
    Owned<Font> font = Make<Font>();
    font->m_GridFont = false;
    // Duplicates carry different widths and uv positions, so the checks below show which entry was
    // picked. Note that the two duplicated codes follow opposite rules.
    font->m_CharacterRects = {
        Glyph(-1, 3),         // numbered 0 by its position
        Glyph(65, 4, 0.1f),   Glyph(65, 6, 0.3f), // the later one for 65 wins
        Glyph(300, 7, 0.5f),  Glyph(300, 9, 0.7f), // the earlier one for 300 wins
        Glyph(66, 0),         // a glyph without width is not there
        Glyph(32, 2.5f),      Glyph(-5, 1),
    };
    font->m_Kerning = 2.0f;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The number is written back into the stored list, not just into the lookup.
    EXPECT_EQ(0, font->m_CharacterRects[0].index);

    struct Case { int character; bool has; float width; float uvX; };
    // Widths are the glyph's own width times the kerning of 2: 3 gives 6 for code 0, 6 gives 12
    // for 65 and 7 gives 14 for 300. Absent characters measure 0.
    Case const cases[] = {
        {0, true, 6, 0}, {65, true, 12, 0.3f}, {300, true, 14, 0.5f}, {66, false, 0, 0}, {67, false, 0, 0},
        {301, false, 0, 0}, {-5, false, 0, 0},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.has, font->HasCharacter(c.character)) << c.character;
        EXPECT_FLOAT_EQ(c.width, font->GetCharacterWidth(c.character)) << c.character;
        Rectf vert, uv;
        font->GetCharacterRenderInfo(c.character, vert, uv);
        EXPECT_FLOAT_EQ(c.uvX, uv.x) << c.character;
        // 66 does have an entry with a real quad and lacks only a width, so its vert is not
        // required to be empty. Codes without any entry must give an empty rectangle.
        if (!c.has && c.character != 66)
        {
            EXPECT_EQ(Rectf(), vert) << c.character;
        }
    }
    // No entry exists for the tab itself; the expected value is the space's 2.5 times the kerning
    // of 2.
    EXPECT_FLOAT_EQ(5.0f, font->GetTabWidth());
}

// Data can hold a grid of no cells and glyph numbers beyond 16 bits: both are repaired or refused
// with a warning instead of dividing by zero or filling the tables with them.
TEST(Font, BadDataIsRepairedOrRefused)
{
    struct Case { int countX, countY; };
    // Each count is bad on its own once, then both together; the last case must still log a single
    // warning.
    for (Case c : {Case{0, 16}, Case{16, 0}, Case{-3, -1}})
    {
        Owned<Font> font = Make<Font>();
        font->m_FontCountX = c.countX;
        font->m_FontCountY = c.countY;
        LogRecorder log;
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(1u, log.Count("repaired")) << c.countX << "x" << c.countY;
        EXPECT_GE(font->m_FontCountX, 1);
        EXPECT_GE(font->m_FontCountY, 1);
        Rectf vert, uv;
        font->GetCharacterRenderInfo('A', vert, uv);
        // A cell size divided by a zero count would show up here as infinity or NaN.
        EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
    }

    Owned<Font> font = Make<Font>();
    font->m_GridFont = false;
    // 65535 is the largest 16-bit number and must still work. It comes last, so the test also
    // shows that refusing the two entries before it does not end the load.
    font->m_CharacterRects = {Glyph(70000, 3), Glyph(65536, 3), Glyph(65535, 3)};
    LogRecorder log;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Two entries are refused, but only one message is expected.
    EXPECT_EQ(1u, log.Count("65535"));
    EXPECT_TRUE(font->HasCharacter(65535));
    EXPECT_FALSE(font->HasCharacter(65536));
    EXPECT_FALSE(font->HasCharacter(70000));
    // Refused glyphs are missing from the lookup only; the stored list keeps them.
    EXPECT_EQ(3u, font->m_CharacterRects.size());
}

TEST(Font, StoredFormRoundTrips)
{
    Owned<Font> font = Make<Font>();
    font->m_AsciiStartOffset = 5;
    font->m_FontCountX = 8;
    font->m_FontCountY = 4;
    font->m_Kerning = 1.5f;
    font->m_LineSpacing = 0.25f;
    font->m_PerCharacterKerning = {{70, 0.5f}};
    font->m_ConvertCase = 2;
    font->m_DefaultMaterial = PPtr<Krelo::Material>(0);
    font->m_CharacterRects = {Glyph(65, 4, 0.1f), Glyph(300, 7, 0.5f)};
    font->m_KerningValues[std::make_pair(UInt16('A'), UInt16('V'))] = -0.25f;
    font->m_GridFont = false;
    Bytes bytes = WriteStreamed(*font);

    Owned<Font> back = Make<Font>();
    ReadStreamed<false>(bytes, *back);
    // Writing the copy again compares every stored byte at once. A field left out of both reading
    // and writing would pass this, which is why single values and the type tree are checked as
    // well.
    EXPECT_EQ(bytes, WriteStreamed(*back));
    EXPECT_EQ(5, back->m_AsciiStartOffset);
    EXPECT_EQ(8, back->m_FontCountX);
    EXPECT_FLOAT_EQ(0.25f, back->m_LineSpacing);
    EXPECT_FALSE(back->m_GridFont);
    // operator[] inserts 0 for a missing pair, so a lost entry fails the comparison instead of
    // crashing.
    EXPECT_FLOAT_EQ(-0.25f, (back->m_KerningValues[std::make_pair(UInt16('A'), UInt16('V'))]));
    ASSERT_EQ(2u, back->m_CharacterRects.size());
    EXPECT_FLOAT_EQ(7, back->m_CharacterRects[1].width);

    TypeTree tree = BuildTypeTree(*font);
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> names, types;
    std::vector<int> flags;
    for (TypeTree const& child : tree.m_Children)
    {
        names.push_back(child.m_Name);
        types.push_back(child.m_TypeName);
        // Only the lowest flag bit is compared, so the other bits can change without breaking this
        // test.
        flags.push_back(child.m_MetaFlags & 1);
    }
    // The order matters as well as the names: it is the order of the stored data, and the indices
    // 8, 10 and 12 below are positions in this list. The byte offset in OlderVersionsAreConverted
    // depends on it too.
    std::vector<std::string> const wantNames = {"m_Name", "m_AsciiStartOffset", "m_FontCountX", "m_FontCountY",
                                                "m_Kerning", "m_LineSpacing", "m_PerCharacterKerning",
                                                "m_ConvertCase", "m_DefaultMaterial", "m_CharacterRects",
                                                "m_Texture", "m_KerningValues", "m_GridFont"};
    EXPECT_EQ(wantNames, names);
    EXPECT_EQ("PPtr<Material>", types[8]);
    EXPECT_EQ("PPtr<Texture>", types[10]);
    EXPECT_EQ("bool", types[12]);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}), flags);
}

// Version 1 fonts get 1 added to their line spacing; character entries without a width take the
// quad's width.
TEST(Font, OlderVersionsAreConverted)
{
    Owned<Font> font = Make<Font>();
    font->m_LineSpacing = 0.2f;
    font->m_GridFont = false;
    font->m_CharacterRects = {Glyph(65, 4)};
    Bytes current = WriteStreamed(*font);
    TypeTree tree = BuildTypeTree(*font);

    // The version-1 tree: root version 1, character entries of version 1 without "width". Their
    // data loses the width's 4 bytes.
    tree.m_Version = 1;
    // The list's first child is its array node, whose last child describes one element. The
    // pointer stays valid because the root's children are not resized afterwards.
    TypeTree* info = nullptr;
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_CharacterRects")
            info = &child.m_Children.front().m_Children.back();
    ASSERT_NE(nullptr, info);
    info->m_Version = 1;
    // pop_back removes whatever comes last, so the test stops here if that is no longer the width.
    ASSERT_EQ("width", info->m_Children.back().m_Name);
    info->m_Children.pop_back();
    Bytes old = WriteStreamed(*font);
    // Name, 5 scalars, empty vector, case, material reference, then the rect list: its one entry's
    // width is the last 4 bytes of that entry.
    size_t nameBytes = 4 + ((font->GetName().size() + 3) & ~size_t(3));
    // After the name come 20 bytes of scalars, 4 for the empty vector's count, 4 for the case, 8
    // for the material, 4 for the rect count, then the entry's index (4) and two rectangles (16
    // each): 76 in all. An unnamed font has 4 name bytes, which puts the width at byte 80. Any
    // field added before the width moves this offset.
    size_t widthAt = nameBytes + 5 * 4 + 4 + 4 + 8 + 4 + 4 + 16 + 16;
    old.erase(old.begin() + widthAt, old.begin() + widthAt + 4);

    Owned<Font> back = Make<Font>();
    ReadSafe(tree, old, *back);
    EXPECT_FLOAT_EQ(1.2f, back->m_LineSpacing);
    ASSERT_EQ(1u, back->m_CharacterRects.size());
    // The removed width was 4 and the quad is 5 wide, so 5 proves that the fallback was used.
    EXPECT_FLOAT_EQ(5.0f, back->m_CharacterRects[0].width);
    // This field is stored after the shortened entry, so a reader that lost its place there would
    // probably miss it.
    EXPECT_FALSE(back->m_GridFont);
}

TEST(Font, PixelScale)
{
    struct Case { int textureWidth; int countX; bool grid; float scale; };
    // The scale is one over the whole pixels per cell: 256 / 16 = 16, and 250 / 16 = 15.6 is cut
    // to 15. 8 / 16 is cut to 0, where the scale falls back to 1. Per-character fonts stay at 1
    // whatever the texture.
    Case const cases[] = {{256, 16, true, 1.0f / 16}, {250, 16, true, 1.0f / 15}, {8, 16, true, 1.0f},
                          {256, 16, false, 1.0f}};
    for (Case const& c : cases)
    {
        // Declared before the font so that it is destroyed after it; the font refers to it until
        // then.
        Owned<Texture2D> texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(c.textureWidth, 8, kTexFormatAlpha8, 0, 1));
        Owned<Font> font = Make<Font>();
        font->m_FontCountX = c.countX;
        font->m_GridFont = c.grid;
        font->m_Texture = PPtr<Texture>(texture.get());
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FLOAT_EQ(c.scale, font->GetPixelScale()) << c.textureWidth << " " << c.grid;
    }
    // Without a texture the result is still a usable 1, along with one logged message.
    Owned<Font> bare = Make<Font>();
    LogRecorder log;
    EXPECT_FLOAT_EQ(1.0f, bare->GetPixelScale());
    EXPECT_EQ(1u, log.Count("Unable to find texture for font"));
}

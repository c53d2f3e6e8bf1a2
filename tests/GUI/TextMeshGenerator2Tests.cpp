// The GUI text mesh cache: layout (advances, kerning, tabs, word wrap and its breaks, alignment), the
// block rectangle, cursor positions and hit tests, the cache's keys and ageing, over-long texts and a
// mesh destroyed behind the cache's back, an aged-out entry reused for a new text, the spare entries
// made ready once a loaded level has drawn a text, and the vertex buffers new entries come with.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "tests/GUI/GUITestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class TextMeshGenerator2Test : public GUITest
{
protected:
    TextMeshGenerator2& Get(std::string const& text, int anchor = 0, float wrap = 0, float tab = 16)
    {
        return TextMeshGenerator2::Get(Text(text), m_Font, anchor, wrap, tab);
    }
    void SetUp() override
    {
        GUITest::SetUp();
        m_Font = MakeFont();
    }
    Font* m_Font = nullptr;
};
} // namespace

TEST_F(TextMeshGenerator2Test, LaysTextOutIntoCursorsAndABlock)
{
    struct Case
    {
        char const* name;
        std::string text;
        int anchor;
        float wrap;
        std::vector<Vector2f> cursors;
        Rectf rect;
    };
    const std::vector<Case> cases = {
        {"empty", "", 0, 0, {{0, 0}}, Rectf(0, 0, 0, 12)},
        {"advances", "ab", 0, 0, {{0, 0}, {10, 0}, {16, 0}}, Rectf(0, 0, 16, 12)},
        {"line feed", "a\nb", 0, 0, {{0, 0}, {10, 0}, {0, 12}, {6, 12}}, Rectf(0, 0, 10, 24)},
        {"tab stops", "a\ta", 0, 0, {{0, 0}, {10, 0}, {16, 0}, {26, 0}}, Rectf(0, 0, 26, 12)},
        // The second word moves to a new line; the first line keeps its trailing space.
        {"wrap", "aa aa", 0, 25, {{0, 0}, {10, 0}, {20, 0}, {0, 12}, {10, 12}, {20, 12}}, Rectf(0, 0, 20, 24)},
        // Every line ends at x = 0 for right anchors, aligned on its last glyph.
        {"wrap right", "aa aa", 2, 25, {{-20, 0}, {-10, 0}, {0, 0}, {-20, 12}, {-10, 12}, {0, 12}}, Rectf(-20, 0, 20, 24)},
        {"centre", "ab\na", 1, 0, {{-8, 0}, {2, 0}, {8, 0}, {-5, 12}, {5, 12}}, Rectf(-8, 0, 16, 24)},
        // Glyphs wider than the wrap width: the first line stays empty, then one glyph per line.
        {"too wide", "aa", 0, 5, {{0, 12}, {0, 24}, {10, 24}}, Rectf(0, 0, 10, 36)},
        // A tab past the wrap width starts a new line at the tab size.
        {"tab wrap", "aa\ta", 0, 30, {{0, 0}, {10, 0}, {20, 0}, {16, 12}, {26, 12}}, Rectf(0, 0, 26, 24)},
    };
    for (Case const& c : cases)
    {
        TextMeshGenerator2& entry = Get(c.text, c.anchor, c.wrap);
        EXPECT_EQ(entry.GetCursorPositions(), c.cursors) << c.name;
        EXPECT_EQ(entry.GetRect(), c.rect) << c.name;
    }
}

TEST_F(TextMeshGenerator2Test, GlyphQuadsFollowTheFontAndKerning)
{
    m_Font->m_KerningValues[std::make_pair(UInt16('a'), UInt16('b'))] = -2.5f;
    TextMeshGenerator2& entry = Get("a b ab");
    Mesh* mesh = entry.GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 24u);
    // Glyph quads hang below the pen (y down); spaces own four vertices at the pen and no triangles.
    EXPECT_EQ(mesh->GetVertices()[0], Vector3f(1, 0, 0));
    EXPECT_EQ(mesh->GetVertices()[2], Vector3f(9, 10, 0));
    EXPECT_EQ(mesh->GetVertices()[4], Vector3f(10, 0, 0));
    EXPECT_EQ(mesh->GetUV()[0], Vector2f(0.25f, 1.0f));
    EXPECT_EQ(mesh->GetTotalndexCount(), 4u * 6u);
    // The kerned 'b' after 'a' is drawn 2.5 pixels closer; its cursor slot stays before the kerning.
    EXPECT_EQ(entry.GetCursorPositions()[5], Vector2f(34, 0));
    EXPECT_EQ(mesh->GetVertices()[20], Vector3f(34 - 2.5f + 1, 0, 0));
}

TEST_F(TextMeshGenerator2Test, OffsetsCursorsAndHitTestsInsideARectangle)
{
    TextMeshGenerator2& lower = Get("ab", 8);
    EXPECT_EQ(lower.GetTextOffset(Rectf(10, 20, 100, 40)), Vector2f(110, 48));
    TextMeshGenerator2& middle = Get("ab", 4);
    EXPECT_EQ(middle.GetTextOffset(Rectf(10, 20, 101, 41)), Vector2f(61, 35));

    TextMeshGenerator2& entry = Get("ab\nab");
    const Rectf rect(100, 50, 200, 100);
    EXPECT_EQ(entry.GetCursorPosition(rect, 4), Vector2f(110, 62));
    EXPECT_EQ(entry.GetCursorPosition(rect, 99), Vector2f(116, 62));
    struct Case
    {
        Vector2f position;
        int index;
    };
    const Case cases[] = {{{104, 55}, 0}, {{106, 55}, 1}, {{112, 55}, 1}, {{114, 55}, 2}, {{290, 55}, 2},
                          {{50, 20}, 0},  {{104, 66}, 3}, {{290, 70}, 5}, {{290, 500}, 5}};
    for (Case const& c : cases)
        EXPECT_EQ(entry.GetCursorIndexAtPosition(rect, c.position), c.index) << c.position.x << ", " << c.position.y;
}

TEST_F(TextMeshGenerator2Test, CacheMatchesItsKeysAndDropsEntriesUnusedForSixFrames)
{
    TextMeshGenerator2::ResetCacheCounts();
    TextMeshGenerator2& entry = Get("ab");
    EXPECT_EQ(&Get("ab"), &entry);
    EXPECT_EQ(&Get("ab", TextMeshGenerator2::kAnyAnchor), &entry);
    EXPECT_NE(&Get("ab", 0, 0, 8), &entry);
    EXPECT_NE(&Get("ab", 1), &entry);
    EXPECT_NE(&Get("ba"), &entry);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 4u);
    // Two lookups found "ab"; four made an entry.
    EXPECT_EQ(TextMeshGenerator2::GetCacheCounts().hits, 2u);
    EXPECT_EQ(TextMeshGenerator2::GetCacheCounts().misses, 4u);

    // "ab" asked for every frame survives; the others, never stamped since creation, age out.
    for (int frame = 0; frame < 7; ++frame)
    {
        NextFrame();
        Get("ab");
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    EXPECT_EQ(&Get("ab"), &entry);
    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
}

TEST_F(TextMeshGenerator2Test, OverlongTextIsCutToTheMeshLimitAndADestroyedMeshIsRemade)
{
    std::string text(20000, 'a');
    TextMeshGenerator2& entry = Get(text);
    ASSERT_NE(entry.GetMesh(), nullptr);
    EXPECT_EQ(entry.GetMesh()->GetVertexCount(), 4u * TextMeshGenerator2::kMaxCharacters);
    EXPECT_EQ(entry.GetCursorPositions().size(), size_t(TextMeshGenerator2::kMaxCharacters) + 1);
    EXPECT_TRUE(Errors().empty());
    bool warned = false;
    for (LoggedMessage const& m : m_Log->Messages())
        warned = warned || m.message.find("too long for one GUI text mesh") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(entry.GetCursorPosition(Rectf(0, 0, 0, 0), 20000), Vector2f(10.0f * TextMeshGenerator2::kMaxCharacters, 0));

    // The mesh destroyed behind the cache's back: the next draw lays the text out again.
    TextMeshGenerator2& small = Get("ab");
    DestroyObject(small.GetMesh());
    EXPECT_EQ(small.GetMesh(), nullptr);
    small.RenderRaw();
    ASSERT_NE(small.GetMesh(), nullptr);
    EXPECT_EQ(small.GetMesh()->GetVertexCount(), 8u);
}

TEST_F(TextMeshGenerator2Test, AnAgedOutEntryIsReusedWithItsMeshForTheNextTextAndLaysItOutAsANewOne)
{
    // What a new entry makes of the text, for comparison.
    TextMeshGenerator2& fresh = Get("a b\n\tcd", 4, 0, 8);
    std::vector<Vector2f> const cursors = fresh.GetCursorPositions();
    Rectf const rect = fresh.GetRect();
    std::vector<Vector3f> const vertices = fresh.GetMesh()->GetVertices();
    TextMeshGenerator2::Flush();

    // A longer text ages out; the next new text takes its entry and mesh.
    TextMeshGenerator2& old = Get("a much longer text that ages out");
    Mesh* const oldMesh = old.GetMesh();
    ASSERT_NE(oldMesh, nullptr);
    for (int frame = 0; frame < 7; ++frame)
    {
        NextFrame();
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    TextMeshGenerator2& reused = Get("a b\n\tcd", 4, 0, 8);
    EXPECT_EQ(&reused, &old);
    EXPECT_EQ(reused.GetMesh(), oldMesh);
    EXPECT_EQ(reused.GetAnchor(), 4);
    EXPECT_EQ(reused.GetCursorPositions(), cursors);
    EXPECT_EQ(reused.GetRect(), rect);
    EXPECT_EQ(reused.GetMesh()->GetVertices(), vertices);
    EXPECT_EQ(&Get("a b\n\tcd", 4, 0, 8), &reused);
    EXPECT_NE(&Get("a much longer text that ages out"), &reused);
    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
}

// After a level load, the first ageing after a text was drawn readies spare entries with their meshes: the
// next sixteen new texts take them (no mesh is made), the seventeenth makes its own.
TEST_F(TextMeshGenerator2Test, ALoadedLevelsFirstDrawnTextReadiesSpareEntriesForTheTextsToCome)
{
    auto const meshes = [] { return Object::FindObjectsOfType(ClassID(Mesh), nullptr); };
    TextMeshGenerator2::Flush();
    Get("ab").RenderRaw();
    TextMeshGenerator2::GarbageCollect();
    int const ready = meshes();
    std::vector<Mesh*> taken;
    for (int i = 0; i < 16; ++i)
    {
        TextMeshGenerator2& entry = Get("text " + std::to_string(i));
        ASSERT_NE(entry.GetMesh(), nullptr);
        EXPECT_EQ(entry.GetMesh()->GetVertexCount(), 4u * (i < 10 ? 6 : 7)) << i;
        taken.push_back(entry.GetMesh());
    }
    EXPECT_EQ(meshes(), ready);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::unique(taken.begin(), taken.end()), taken.end());
    Get("one more");
    EXPECT_EQ(meshes(), ready + 1);
    // A spare entry lays its text out as a new one does.
    Rectf const spare = Get("text 3").GetRect();
    std::vector<Vector3f> const vertices = Get("text 3").GetMesh()->GetVertices();
    TextMeshGenerator2::Flush();
    TextMeshGenerator2& fresh = Get("text 3");
    EXPECT_EQ(fresh.GetRect(), spare);
    EXPECT_EQ(fresh.GetMesh()->GetVertices(), vertices);
    TextMeshGenerator2::Flush();
}

// Once a text has been drawn, a new entry comes with its vertex buffer, an empty text's and one only
// measured as well: taken again for a drawn text, it draws without making one.
TEST_F(TextMeshGenerator2Test, NewEntriesComeWithTheirVertexBuffersOnceATextWasDrawn)
{
    TextMeshGenerator2::Flush();
    Get("ab").RenderRaw();
    for (char const* text : {"measured", ""})
    {
        TextMeshGenerator2& entry = Get(text);
        ASSERT_NE(entry.GetMesh(), nullptr) << text;
        EXPECT_NE(entry.GetMesh()->GetChannelsInVBO(), 0u) << text;
    }
    // Aged out and taken again: the same meshes, buffers and all.
    Mesh* const measured = Get("measured").GetMesh();
    for (int frame = 0; frame < 7; ++frame)
    {
        NextFrame();
        TextMeshGenerator2::GarbageCollect();
    }
    std::vector<Mesh*> taken;
    for (int i = 0; i < 20; ++i)
        taken.push_back(Get("text " + std::to_string(i)).GetMesh());
    EXPECT_NE(std::find(taken.begin(), taken.end(), measured), taken.end());
    for (Mesh* mesh : taken)
        EXPECT_NE(mesh->GetChannelsInVBO(), 0u);
    TextMeshGenerator2::Flush();
}

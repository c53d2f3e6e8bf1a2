// The text mesh component: its mesh from the text and font (empty text, unit scale by font kind), the
// mesh left alone for an unchanged text, the hand-over to a mesh renderer added later, the rebuild when
// a font loads, and older stored forms (the font's old field name, line spacing made relative).

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Render/RenderTestSupport.h"
#include "tools/kdata/Kdata.h"

#include <algorithm>

namespace
{
// Builds small fonts with known glyph sizes and checks the vertices, bounds and renderer link of
// the meshes that text components make from them. The fixture supplies the font and a game object
// already carrying text; each test then changes one input and measures the mesh's horizontal
// extent, since that reveals glyph width, pen advance and scale together. Setting a different
// text, calling ApplyToMesh, or loading the font or the component rebuilds the mesh, while setting
// a font or writing a field does not, so the order of calls in each test matters.
class TextMeshTest : public RenderTest
{
protected:
    // 'a' is a 8 × 10 quad one unit right of the pen, advancing 10; a space advances 4; lines 12 apart.
    Font* MakeFont(bool grid)
    {
        Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
        font->Reset();
        m_Objects.push_back(font);
        font->m_GridFont = grid;
        font->m_LineSpacing = 12;
        Font::CharacterInfo a;
        a.index = 'a';
        a.uv = Rectf(0.25f, 0.5f, 0.25f, 0.5f);
        // The quad runs from x = 1 to x = 9 while the pen moves on to 10, so a right edge tells
        // quad width apart from advance.
        a.vert = Rectf(1, 0, 8, -10);
        a.width = 10;
        Font::CharacterInfo space;
        // No rectangle is set for the space: it still takes four vertices in the mesh, but no
        // triangles.
        space.index = ' ';
        space.width = 4;
        font->m_CharacterRects = {a, space};
        // The fields above are written directly, so the load step comes after them and sees the
        // finished glyph list.
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    // An active game object with a transform, the given renderer choice and a text mesh on the font.
    TextMesh* MakeText(Font* font, bool withRenderer, std::string const& text = "a")
    {
        Krelo::GameObject* go = withRenderer ? CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", nullptr)
                                             : CreateGameObject("text", "Transform", "TextMesh", nullptr);
        m_Objects.push_back(go);
        go->Activate();
        TextMesh* textMesh = go->QueryComponent<TextMesh>();
        // The font goes in before the text because setting a font does not rebuild; the text
        // change is what builds the mesh with it.
        textMesh->SetFont(font);
        textMesh->SetText(text);
        return textMesh;
    }

    static float MinX(Mesh const& mesh)
    {
        // A mesh without vertices returns this start value, so callers must check for emptiness
        // first.
        float x = 1e9f;
        for (Vector3f const& v : mesh.GetVertices())
            x = std::min(x, v.x);
        return x;
    }
    static float MaxX(Mesh const& mesh)
    {
        float x = -1e9f;
        for (Vector3f const& v : mesh.GetVertices())
            x = std::max(x, v.x);
        return x;
    }
};
} // namespace

TEST_F(TextMeshTest, MeshFollowsTheTextAndTheFontKind)
{
    struct Case
    {
        char const* name;
        bool grid;
        char const* text;
        float characterSize, offsetZ;
        // Four vertices per character, spaces included, but six indices only per drawn glyph: " a"
        // gives 8 and 6.
        size_t vertices, indices;
        float minX, maxX; // of the glyph quads; 0 when there are none
    };
    // A per-character font's unit is a tenth: 'a' spans 0.1 … 0.9 at size 1; a grid cell is one unit.
    Case const cases[] = {
        {"empty", false, "", 1, 0.5f, 0, 0, 0, 0},
        {"per-character font, size 1", false, "a", 1, 0, 4, 6, 0.1f, 0.9f},
        {"per-character font, size 3", false, "a", 3, 0, 4, 6, 0.3f, 2.7f},
        {"space then glyph (its vertices at the pen)", false, " a", 1, 0, 8, 6, 0, 1.3f},
        {"grid font, size 1", true, "a", 1, 0, 4, 6, 0, 1},
        {"grid font, size 2", true, "a", 2, 0, 4, 6, 0, 2},
    };
    // Expected edges are font pixels times a tenth times the size. For " a" the space moves the
    // pen to 4, so the glyph ends at 4 + 9 = 13 pixels, or 1.3, while the space's own vertices
    // keep the minimum at 0.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMesh* text = MakeText(MakeFont(c.grid), true, "");
        text->m_CharacterSize = c.characterSize;
        text->m_OffsetZ = c.offsetZ;
        // Size and offset are plain fields, so they need a rebuild to reach the mesh. The empty
        // case depends on this call, as setting the same empty text again does nothing.
        text->ApplyToMesh();
        text->SetText(c.text);
        Mesh& mesh = *text->GetMesh();
        ASSERT_EQ(c.vertices, mesh.GetVertexCount());
        EXPECT_EQ(c.vertices, mesh.GetUV().size());
        std::vector<UInt32> triangles;
        mesh.GetTriangles(triangles);
        EXPECT_EQ(c.indices, triangles.size());
        EXPECT_EQ(1u, mesh.GetSubMeshCount());
        EXPECT_EQ(PPtr<Mesh>(&mesh), text->QueryComponent<MeshRenderer>()->GetSharedMesh());
        EXPECT_EQ(13, int(mesh.GetHideFlags()));
        if (c.vertices == 0)
        {
            // With no glyphs the bounds shrink to a point that still carries the z offset. The
            // edge checks below are skipped, having no vertices to measure.
            EXPECT_EQ(Vector3f(0, 0, c.offsetZ), mesh.GetBounds().m_Center);
            EXPECT_EQ(Vector3f(0, 0, 0), mesh.GetBounds().m_Extent);
            continue;
        }
        float const minX = MinX(mesh), maxX = MaxX(mesh);
        EXPECT_NEAR(c.minX, minX, 1e-5f);
        EXPECT_NEAR(c.maxX, maxX, 1e-5f);
    }
}

TEST_F(TextMeshTest, UnchangedTextLeavesTheMeshAndADifferentOneRebuildsIt)
{
    TextMesh* text = MakeText(MakeFont(false), false, "a");
    // The reference is kept across the rebuilds below, which refill this same mesh object instead
    // of replacing it.
    Mesh& mesh = *text->GetMesh();
    ASSERT_EQ(4u, mesh.GetVertexCount());
    // Emptying the mesh behind the component's back makes a skipped rebuild visible: the count
    // stays 0 unless the text is laid out again.
    mesh.Clear();

    text->SetText("a");
    EXPECT_EQ(0u, mesh.GetVertexCount()) << "the same text does nothing";

    text->SetText("aa");
    EXPECT_EQ(8u, mesh.GetVertexCount());
    EXPECT_EQ("aa", text->GetText());
    // The second glyph starts at pen 10 and ends at 10 + 9 = 19 pixels, hence 1.9; as two grid
    // cells the same text later ends at 2.0.
    EXPECT_NEAR(1.9f, MaxX(mesh), 1e-5f);

    // A new font alone does not rebuild.
    text->SetFont(MakeFont(true));
    EXPECT_NEAR(1.9f, MaxX(mesh), 1e-5f);
    text->ApplyToMesh();
    EXPECT_NEAR(2.0f, MaxX(mesh), 1e-5f);
}

TEST_F(TextMeshTest, AMeshRendererAddedLaterGetsTheTextsMeshWhenTheTextIsActive)
{
    Font* font = MakeFont(false);
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active ? "active" : "inactive");
        TextMesh* text = MakeText(font, false, "a");
        // The mesh was already built while the object was active, so deactivating it now affects
        // only the hand-over to the new renderer.
        if (!active)
            text->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
        std::string error;
        Krelo::Component* added = AddComponent(text->GetGameObject(), "MeshRenderer", &error);
        ASSERT_NE(nullptr, added) << error;
        MeshRenderer* renderer = text->QueryComponent<MeshRenderer>();
        ASSERT_EQ(added, renderer);
        // An inactive text does not react to the added component, leaving the renderer without a
        // mesh until the explicit rebuild below.
        EXPECT_EQ(active ? PPtr<Mesh>(text->GetMesh()) : PPtr<Mesh>(), renderer->GetSharedMesh());
        // A rebuild hands the mesh over either way.
        text->ApplyToMesh();
        EXPECT_EQ(PPtr<Mesh>(text->GetMesh()), renderer->GetSharedMesh());
    }
}

TEST_F(TextMeshTest, AFontLoadRebuildsEveryTextMesh)
{
    Font* font = MakeFont(false);
    Font* other = MakeFont(false);
    TextMesh* first = MakeText(font, true, "a");
    TextMesh* second = MakeText(font, false, "a a");
    // This text uses a separate font with its own glyph records, so it must keep its 0.9 edge when
    // the first font loads.
    TextMesh* elsewhere = MakeText(other, false, "a");
    EXPECT_NEAR(0.9f, MaxX(*first->GetMesh()), 1e-5f);

    // The glyph grows to 20 font pixels: loading the font redraws both its texts at once.
    font->m_CharacterRects[0].vert.width = 20;
    // Only the quad widened, not the advance. The glyph now ends at 1 + 20 = 21 pixels, and in "a
    // a" the second one still starts at pen 10 + 4 = 14, so it ends at 35 pixels, or 3.5.
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NEAR(2.1f, MaxX(*first->GetMesh()), 1e-5f);
    EXPECT_NEAR(1.4f + 2.1f, MaxX(*second->GetMesh()), 1e-5f);
    EXPECT_NEAR(0.9f, MaxX(*elsewhere->GetMesh()), 1e-5f);
}

TEST_F(TextMeshTest, OlderStoredFormsReadTheFontAndMakeTheLineSpacingRelative)
{
    struct Case
    {
        char const* name;
        int version;
        float storedSpacing, fontSpacing, loadedSpacing;
    };
    Case const cases[] = {
        {"version 3 keeps the value", 3, 0.5f, 0.1f, 0.5f},
        {"version 2, spacing 0 on 0.1", 2, 0, 0.1f, 1},
        {"version 2, spacing 0.2 on 0.4", 2, 0.2f, 0.4f, 1.5f},
        {"version 1 names the font m_Settings", 1, 0.1f, 0.1f, 2},
        {"a font spacing of 0 keeps the stored value", 2, 0.3f, 0, 0.3f},
    };
    // Before version 3 the stored spacing is an addition to the font's own, and loading turns it
    // into a factor: 1 + stored / font spacing, so 0.2 on 0.4 gives 1.5. A font spacing of 0
    // cannot be divided by, and the stored value stays.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font* font = MakeFont(false);
        // Set before the text is loaded, because the conversion reads the spacing from the
        // referenced font.
        font->m_LineSpacing = c.fontSpacing;
        TextMesh* source = MakeText(font, false, "a");
        source->m_LineSpacing = c.storedSpacing;
        TypeTree stored;
        std::vector<UInt8> oldBytes = StoredFormAsVersion(*source, c.version, stored, [&](kdata::Json& tree, kdata::Json& value) {
            if (c.version != 1)
                return;
            // The field is renamed in the type tree and in the value alike, so that the stored
            // layout still describes its data.
            for (kdata::Json& child : tree["children"])
                if (child["name"] == "m_Font")
                    child["name"] = "m_Settings";
            value["m_Settings"] = value["m_Font"];
            value.erase("m_Font");
        });

        Krelo::GameObject* go = CreateGameObject("loaded", "Transform", "MeshRenderer", "TextMesh", nullptr);
        m_Objects.push_back(go);
        go->Activate();
        TextMesh* loaded = go->QueryComponent<TextMesh>();
        ReadThroughStoredTree(*loaded, stored, oldBytes, false);
        // Reading fills in the fields; the load step then has to leave a built mesh, already
        // handed to the renderer on the same object, without any call to set the text.
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(PPtr<Font>(font), loaded->GetFontReference());
        EXPECT_EQ("a", loaded->GetText());
        EXPECT_NEAR(c.loadedSpacing, loaded->m_LineSpacing, 1e-5f);
        EXPECT_EQ(4u, loaded->GetMesh()->GetVertexCount()) << "loading builds the mesh";
        EXPECT_EQ(PPtr<Mesh>(loaded->GetMesh()), go->QueryComponent<MeshRenderer>()->GetSharedMesh());
    }
}

// The GUI's data through kdata: a description's font file entry (the font and its atlas, the face's
// kerning, the entry's fields laid over), its errors, and the GUI layer, text and texture elements with
// a built font written, dumped, rebuilt and loaded back as the player loads them.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/UTF8.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <set>

using kdata::Json;

namespace
{
// Passed to InstallShaderBuild, this is also the folder in which a data file description's
// relative "fontFile" is looked up. A bundle brings its own folder instead.
char const kFontFolder[] = "/usr/share/fonts/truetype/dejavu";

// Loads a built file as the player does; the objects are deleted with the fixture.
class LoadedFile
{
public:
    // All loading is done before the constructor returns, because a caller may pass a temporary
    // whose bytes end with the statement. The checks are EXPECT, since ASSERT returns from the
    // function and can't be used in a constructor.
    explicit LoadedFile(std::vector<UInt8> const& bytes) : m_Manager(0, 2)
    {
        EXPECT_TRUE(m_Manager.LoadMemoryStream("gui.data", bytes.data(), bytes.size(), MemoryStreamOptions()));
        m_Manager.LoadFileCompletely("gui.data", nullptr, -1);
        std::set<SInt32> loaded;
        m_Manager.GetLoadedObjectIDsAtPath("gui.data", &loaded);
        m_IDs.assign(loaded.begin(), loaded.end());
    }
    // The objects are deleted in the body, so the manager, a member, still exists while they go.
    ~LoadedFile()
    {
        for (SInt32 id : m_IDs)
            delete Object::IDToPointer(id);
    }
    // The loaded object of a file ID.
    template <class T> T* Get(SInt32 fileID)
    {
        // File IDs are those written in the description; the manager maps them to the instance IDs
        // of this run. Asking for the wrong class gives null, so callers check the pointer before
        // using it.
        return dynamic_cast<T*>(Object::IDToPointer(m_Manager.GetInstanceIDFromPathAndFileID("gui.data", fileID)));
    }

private:
    PathNamePersistentManager m_Manager;
    std::vector<SInt32> m_IDs;
};

// The entry yields two objects, the font at ID 5 and its atlas at ID 9. It also refers to a
// material at ID 3, which MaterialEntry supplies. The characters include a space, so there are
// five glyphs.
Json FontEntry()
{
    return Json::parse(R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "size": 20, "characters": "AVTo ",
                           "texture": 9, "fields": {"m_Name": "Label", "m_DefaultMaterial": {"id": 3}}})");
}

// The ID must stay 3, the one FontEntry names as its default material.
Json MaterialEntry()
{
    return Json::parse(R"({"id": 3, "class": "Material", "fields": {"m_Name": "Label Material"}})");
}

// Looks a pair up in a dumped font, where the key is two character codes: "AV" is first 65, second
// 86. An absent pair gives 0, the same as a pair stored with 0.
float Kerning(Json const& font, char left, char right)
{
    for (Json const& pair : font["m_KerningValues"])
        if (pair["first"]["first"] == int(left) && pair["first"]["second"] == int(right))
            return pair["second"].get<float>();
    return 0.0f;
}
} // namespace

TEST(GUIData, FontFileEntryBuildsTheFontAndItsAtlas)
{
    kdata::InstallShaderBuild(kFontFolder);
    Json const description = {{"objects", Json::array({MaterialEntry(), FontEntry()})}};
    Json const dump = kdata::DumpDataFile(kdata::BuildDataFile(description), "gui");

    // The entry's fields over the built ones; the font refers to its atlas at the entry's ID.
    ASSERT_EQ(3u, dump["objects"].size());
    Json const texture = ObjectWithID(dump, 9);
    EXPECT_EQ("Texture2D", texture["class"]);
    EXPECT_EQ("Label", texture["fields"]["m_Name"]);
    Json const font = ObjectWithID(dump, 5)["fields"];
    EXPECT_EQ("Label", font["m_Name"]);
    EXPECT_EQ(Json::parse(R"({"file": 0, "id": 9})"), font["m_Texture"]);
    EXPECT_EQ(Json::parse(R"({"file": 0, "id": 3})"), font["m_DefaultMaterial"]);
    EXPECT_EQ(false, font["m_GridFont"]);

    // The same glyphs, line spacing and kerning as the font command builds from the file.
    kdata::FontBuildOptions options;
    options.fontPath = std::string(kFontFolder) + "/DejaVuSans.ttf";
    options.pixelSize = 20;
    options.characters = kdata::ParseCharacterList("AVTo ");
    // The font is the second object of the description that the font command builds, so index 1 is
    // taken.
    Json const direct = kdata::BuildFontDescription(options)["objects"][1]["fields"];
    EXPECT_EQ(direct["m_CharacterRects"], font["m_CharacterRects"]);
    EXPECT_EQ(direct["m_LineSpacing"], font["m_LineSpacing"]);
    EXPECT_EQ(5u, font["m_CharacterRects"].size());

    // The face kerns "AV" and "To" closer and leaves "oo" alone.
    EXPECT_LT(Kerning(font, 'A', 'V'), -0.5f);
    EXPECT_LT(Kerning(font, 'T', 'o'), -0.5f);
    EXPECT_EQ(0.0f, Kerning(font, 'o', 'o'));
    // Kerning can't tell a stored zero from a missing pair, so the table itself is searched for
    // useless entries.
    for (Json const& pair : font["m_KerningValues"])
        EXPECT_NE(0.0f, pair["second"].get<float>()) << pair.dump();
}

TEST(GUIData, FontFileEntryDefaultsAndMovesWithItsScene)
{
    kdata::InstallShaderBuild(kFontFolder);
    // Without "texture" the atlas takes the font's ID + 1, without a name the file's.
    Json entry = Json::parse(R"({"id": 40, "class": "Font", "fontFile": "DejaVuSans.ttf", "characters": "x"})");
    Json const dump = kdata::DumpDataFile(kdata::BuildDataFile(Json{{"objects", Json::array({entry})}}), "gui");
    EXPECT_EQ("Texture2D", ObjectWithID(dump, 41)["class"]);
    Json const font = ObjectWithID(dump, 40)["fields"];
    EXPECT_EQ("DejaVuSans", font["m_Name"]);
    EXPECT_EQ(Json::parse(R"({"file": 0, "id": 41})"), font["m_Texture"]);
    // 16 pixels by default: DejaVu Sans's line is about 1.16 em.
    EXPECT_NEAR(18.6, font["m_LineSpacing"].get<double>(), 0.6);

    // In a bundle's first scene, behind the global managers, the font, its atlas and their references
    // move together; the font file is relative to the bundle's description.
    Json level = {{"name", "Menu.scene"}, {"objects", Json::array({FontEntry(), MaterialEntry()})}};
    // The folder given to the bundle build is one level higher than kFontFolder, so the entry
    // needs the subfolder. The file would not be found if the path were resolved against the
    // installed folder.
    level["objects"][0]["fontFile"] = "dejavu/DejaVuSans.ttf";
    auto const files = kdata::BuildBundleFiles(Json{{"levels", Json::array({level})}}, "/usr/share/fonts/truetype");
    ASSERT_FALSE(files.empty());
    ASSERT_EQ("mainData", files[0].first);
    Json const main = kdata::DumpDataFile(files[0].second, "mainData");
    // Scene IDs move up by the number of global managers. Were that 10, the font would go from 5
    // to 15 and the atlas from 9 to 19, and the font's texture reference would have to read 19
    // too.
    int const shift = ManagerContext::kGlobalManagerCount;
    EXPECT_EQ("Texture2D", ObjectWithID(main, 9 + shift)["class"]);
    Json const moved = ObjectWithID(main, 5 + shift)["fields"];
    EXPECT_EQ((Json{{"file", 0}, {"id", 9 + shift}}), moved["m_Texture"]);
    EXPECT_EQ((Json{{"file", 0}, {"id", 3 + shift}}), moved["m_DefaultMaterial"]);
}

TEST(GUIData, FontFileEntryErrorsNameTheEntry)
{
    kdata::InstallShaderBuild(kFontFolder);
    // The message is a fragment to be found anywhere in the error text, so a case fixes the place
    // and the start of the reason but not the full wording.
    struct Case
    {
        char const* entry;
        char const* message;
    };
    Case const cases[] = {
        {R"({"id": 5, "class": "Texture2D", "fontFile": "DejaVuSans.ttf"})", "objects[0] (id 5).fontFile: only a Font"},
        {R"({"id": 5, "class": "Font", "fontFile": 7})", "objects[0] (id 5).fontFile: expected a path"},
        {R"({"id": 5, "class": "Font", "fontFile": "missing.ttf"})", "objects[0] (id 5).fontFile: can't read '"},
        {R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "size": "big"})", "(id 5).size: expected a whole"},
        {R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "size": 0})", "(id 5).fontFile: a font size is 1"},
        {R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "texture": 5})", "(id 5).texture: the atlas needs"},
        {R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "characters": 65})", "(id 5).characters: expected a"},
        {R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "chars": "A"})", "(id 5).chars: not a key of a font"},
        // The atlas's ID is the entry's too: another entry may not have it.
        {R"({"id": 5, "class": "Font", "fontFile": "DejaVuSans.ttf", "characters": "A", "texture": 3})", "id 3 is used twice"},
    };
    for (Case const& c : cases)
    {
        // The font entry comes first, which is why the messages say objects[0]. The material at ID
        // 3 is present in every case and is what the last case's atlas collides with.
        Json const description = {{"objects", Json::array({Json::parse(c.entry), MaterialEntry()})}};
        try
        {
            kdata::BuildDataFile(description);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the
            // loop go on to the remaining cases.
            ADD_FAILURE() << c.entry << " built";
        }
        catch (kdata::Error const& error)
        {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << c.entry << ": " << error.what();
        }
    }
}

TEST(GUIData, ElementsAndTheirFontRoundTripAndLoad)
{
    kdata::InstallShaderBuild(kFontFolder);
    // Each game object lists its components as a class number and a reference, such as 4 for a
    // Transform, and each component refers back to it. Both directions must agree when IDs are
    // edited. Neighbouring fields get different values, like the borders 1 to 4, so that a swap
    // between them shows.
    Json objects = Json::parse(R"([
        {"id": 1, "class": "GameObject", "fields": {"m_Name": "Camera",
          "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 20, "second": {"id": 6}},
                          {"first": 92, "second": {"id": 7}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 6, "class": "Camera", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 7, "class": "GUILayer", "fields": {"m_GameObject": {"id": 1}, "m_Enabled": false}},
        {"id": 10, "class": "GameObject", "fields": {"m_Name": "Label",
          "m_Component": [{"first": 4, "second": {"id": 11}}, {"first": 132, "second": {"id": 12}}]}},
        {"id": 11, "class": "Transform", "fields": {"m_GameObject": {"id": 10},
          "m_LocalPosition": {"x": 0.05, "y": 0.95, "z": 0}}},
        {"id": 12, "class": "GUIText", "fields": {"m_GameObject": {"id": 10}, "m_Text": "FPS\tx\n60",
          "m_Anchor": 6, "m_Alignment": 2, "m_PixelOffset": {"x": 3, "y": -4}, "m_LineSpacing": 1.5,
          "m_TabSize": 8, "m_Font": {"id": 5}, "m_Material": {"id": 3}, "m_PixelCorrect": false}},
        {"id": 20, "class": "GameObject", "fields": {"m_Name": "Corner",
          "m_Component": [{"first": 4, "second": {"id": 21}}, {"first": 131, "second": {"id": 22}}]}},
        {"id": 21, "class": "Transform", "fields": {"m_GameObject": {"id": 20},
          "m_LocalScale": {"x": 0, "y": 0, "z": 1}}},
        {"id": 22, "class": "GUITexture", "fields": {"m_GameObject": {"id": 20}, "m_Texture": {"id": 9},
          "m_Color": {"r": 0.5, "g": 0.25, "b": 1, "a": 0.75},
          "m_PixelInset": {"x": -64, "y": 8, "width": 56, "height": 40},
          "m_LeftBorder": 1, "m_RightBorder": 2, "m_TopBorder": 3, "m_BottomBorder": 4}}
    ])");
    // These two entries supply IDs 3, 5 and 9, to which the text and the texture element above
    // refer.
    objects.push_back(MaterialEntry());
    objects.push_back(FontEntry());
    std::vector<UInt8> const bytes = kdata::BuildDataFile(Json{{"objects", objects}});

    // The dump holds what was given, and builds the same file again.
    Json const dump = kdata::DumpDataFile(bytes, "gui");
    // Only the three GUI components are compared field by field; the other objects are covered by
    // the byte comparison after the loop.
    for (SInt32 id : {7, 12, 22})
    {
        // The search gives an iterator, and subtracting begin turns it into an index: ID 12 is
        // found at index 6. The ID must be in the list, as the result is used unchecked.
        Json const& given = objects[std::find_if(objects.begin(), objects.end(), [&](Json const& o) { return o["id"] == id; }) -
                                    objects.begin()]["fields"];
        Json const stored = ObjectWithID(dump, id)["fields"];
        // The loop runs over the given fields, so those that the dump adds with default values are
        // not compared.
        for (auto const& field : given.items())
        {
            // A same-file reference is stored with its file index.
            Json expected = field.value();
            // A given {"id": 5} is expected back as {"file": 0, "id": 5}. Colours, rectangles and
            // vectors are objects too, but have no "id" and are compared as they stand.
            if (expected.is_object() && expected.contains("id") && !expected.contains("file"))
                expected = Json{{"file", 0}, {"id", expected["id"]}};
            EXPECT_EQ(expected, stored[field.key()]) << id << "." << field.key();
        }
    }
    // The dump lists the atlas as an object of its own, so this build works from the stored font
    // and pixels rather than from the font file. Equal bytes mean the dump lost nothing that the
    // file holds.
    EXPECT_EQ(bytes, kdata::BuildDataFile(dump));

    // Loaded: the fields, and the references resolving to the loaded font, atlas and material.
    LoadedFile file(bytes);
    GUILayer* layer = file.Get<GUILayer>(7);
    ASSERT_NE(nullptr, layer);
    EXPECT_FALSE(layer->GetEnabled());
    // Pointers are compared, not contents: the reference must lead to the very object that was
    // loaded, not to an equal one.
    EXPECT_EQ(file.Get<Krelo::GameObject>(1), &layer->GetGameObject());

    GUIText* text = file.Get<GUIText>(12);
    Font* font = file.Get<Font>(5);
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("FPS\tx\n60", text->GetText());
    EXPECT_EQ(font, text->GetFont());
    EXPECT_EQ(file.Get<Krelo::Material>(3), text->GetMaterialReference());
    EXPECT_EQ(6, text->m_Anchor);
    EXPECT_EQ(2, text->m_Alignment);
    EXPECT_EQ(Vector2f(3, -4), text->m_PixelOffset);
    EXPECT_EQ(1.5f, text->m_LineSpacing);
    EXPECT_EQ(8.0f, text->m_TabSize);
    EXPECT_FALSE(text->m_PixelCorrect);
    EXPECT_EQ(file.Get<Texture2D>(9), font->GetTexture());
    // The cast resolves the stored reference to the material's pointer. The text and the font name
    // the same material, so both must arrive at the same object.
    EXPECT_EQ(file.Get<Krelo::Material>(3), static_cast<Krelo::Material*>(font->m_DefaultMaterial));
    for (char c : std::string("AVTo "))
        EXPECT_TRUE(font->HasCharacter(c)) << c;
    // 'B' is not among the entry's characters, and the font must not claim a glyph it was not
    // built with.
    EXPECT_FALSE(font->HasCharacter('B'));

    GUITexture* corner = file.Get<GUITexture>(22);
    ASSERT_NE(nullptr, corner);
    // The picture element borrows the font's atlas, which shows that an object made from a font
    // entry can be referred to by its ID like any other.
    EXPECT_EQ(file.Get<Texture2D>(9), corner->GetTexture());
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1, 0.75f), corner->GetColor());
    EXPECT_EQ(Rectf(-64, 8, 56, 40), corner->m_PixelInset);
    EXPECT_EQ(1, corner->m_LeftBorder);
    EXPECT_EQ(2, corner->m_RightBorder);
    EXPECT_EQ(3, corner->m_TopBorder);
    EXPECT_EQ(4, corner->m_BottomBorder);
}

TEST(GUIData, GUITextLayoutKernsTheBuiltFontsPairs)
{
    kdata::InstallShaderBuild(kFontFolder);
    // The bytes are a temporary and are gone after this line; the font used below is already
    // loaded.
    LoadedFile file(kdata::BuildDataFile(Json{{"objects", Json::array({MaterialEntry(), FontEntry()})}}));
    Font* font = file.Get<Font>(5);
    ASSERT_NE(nullptr, font);
    // The left edge of the second glyph's quad as the GUI lays the text out.
    auto secondQuadLeft = [font](std::string const& text) {
        std::vector<UInt16> units;
        EXPECT_TRUE(ConvertUTF8toUTF16(text, units));
        Mesh* mesh = TextMeshGenerator2::Get(UTF16String(units.data(), int(units.size())), font, 0, 0, 16).GetMesh();
        // Each glyph has four vertices, so vertex 4 is the first of the second quad and two glyphs
        // need at least 8. If the layout fails, -1000 is returned both times for "AV"; the
        // difference is then 0 and can't match its kerning.
        float const left = mesh != nullptr && mesh->GetVertexCount() >= 8 ? mesh->GetVertices()[4].x : -1000.0f;
        // The same text is laid out again after the table is cleared, so the generator's kept
        // meshes must go in between. The position is read first, as the mesh is not to be used
        // after this.
        TextMeshGenerator2::Flush();
        return left;
    };
    float const kerned = secondQuadLeft("AV"), ownPair = secondQuadLeft("To");
    // at() throws for a missing pair, where operator[] would quietly insert a zero. The values are
    // copied out here because the table is emptied before they are compared.
    float const kerning = font->m_KerningValues.at(std::make_pair(UInt16('A'), UInt16('V')));
    float const toKerning = font->m_KerningValues.at(std::make_pair(UInt16('T'), UInt16('o')));
    // Without the table the glyphs stand their advances apart.
    font->m_KerningValues.clear();
    // The first glyph's advance is in both positions and cancels out, leaving the kerning. For
    // example, 12.3 with the table and 13.7 without it give -1.4.
    EXPECT_FLOAT_EQ(kerning, kerned - secondQuadLeft("AV"));
    EXPECT_FLOAT_EQ(toKerning, ownPair - secondQuadLeft("To"));
    // Guards the comparison above, which a kerning of 0 would satisfy even if the layout ignored
    // the table.
    EXPECT_LT(kerning, -0.5f);
}

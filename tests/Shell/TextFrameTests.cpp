// A font built by kdata from a TrueType file, drawn by a TextMesh in a headless player frame: the bundle
// holds the font and its texture, a text object (TextMesh + MeshRenderer with an alpha-blended material
// on the font texture) and an orthographic camera; the frame shows ink inside every glyph's quad, as the
// font's rectangles place it, and the background everywhere else.

#include "Runtime/Math/Vector3.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>

using kdata::Json;

namespace
{
char const kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

char const kTextShader[] = R"(Shader "Test/Text" {
  Properties { _MainTex ("Font", 2D) = "white" {} _Color ("Text Color", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
    SetTexture [_MainTex] { constantColor [_Color] combine constant, texture * constant } } }
})";

// The frame: 320 × 480; the camera at the origin's front with orthographic size 10 maps 24 pixels to a
// unit, the origin at the frame's centre.
int const kFrameWidth = 320, kFrameHeight = 480;
float const kPixelsPerUnit = 24.0f;

struct Box
{
    char character;
    float x0, y0, x1, y1; // frame pixels, rows from the top
};

struct TextCase
{
    char const* name;
    char const* text;
    float characterSize;
    Vector3f position;
};

class TextFrameTest : public ::testing::Test
{
protected:
    // Fresh folders for each run.
    void NewFolders()
    {
        source.reset(new TempFolder);
        bundle.reset(new TempFolder);
        mkdir(bundle->File("Data").c_str(), 0755);
    }

    // The font of the text's characters as kdata builds it: texture file ID 1, font file ID 2.
    Json BuildFont(std::string const& characters)
    {
        kdata::FontBuildOptions options;
        options.fontPath = kFontPath;
        options.name = "DejaVuSans";
        options.pixelSize = 32;
        options.characters = kdata::ParseCharacterList(characters);
        return kdata::BuildFontDescription(options);
    }

    // The bundle around the font (texture 50, font 51) with the text object; returns the player's output.
    PlayerRun BuildAndRun(Json const& font, TextCase const& c)
    {
        Json const& fontObjects = font["objects"];
        Json texture = fontObjects[0], fontObject = fontObjects[1];
        texture["id"] = 50;
        fontObject["id"] = 51;
        fontObject["fields"]["m_Texture"] = Json{{"file", 0}, {"id", 50}};

        kdata::WriteBinaryFile(source->File("text.shader"),
                               std::vector<UInt8>(kTextShader, kTextShader + sizeof(kTextShader) - 1));
        Json objects = Json::parse(R"([
            {"id": 1, "class": "GameObject", "fields": {"m_Name": "Camera",
              "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 20, "second": {"id": 3}}]}},
            {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1},
              "m_LocalPosition": {"x": 0, "y": 0, "z": -10}}},
            {"id": 3, "class": "Camera", "fields": {"m_GameObject": {"id": 1}, "m_ClearFlags": 2,
              "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "orthographic": true,
              "orthographic size": 10, "near clip plane": 1, "far clip plane": 50}},
            {"id": 10, "class": "GameObject", "fields": {"m_Name": "Text",
              "m_Component": [{"first": 4, "second": {"id": 11}}, {"first": 23, "second": {"id": 12}},
                              {"first": 102, "second": {"id": 13}}]}},
            {"id": 11, "class": "Transform", "fields": {"m_GameObject": {"id": 10}}},
            {"id": 12, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 10},
              "m_Materials": [{"file": 0, "id": 41}]}},
            {"id": 13, "class": "TextMesh", "fields": {"m_GameObject": {"id": 10}, "m_Font": {"file": 0, "id": 51}}},
            {"id": 40, "class": "Shader", "shaderFile": "text.shader"},
            {"id": 41, "class": "Material", "fields": {"m_Name": "Text"},
             "material": {"shader": {"file": 0, "id": 40}, "colors": {"_Color": [1, 1, 1, 1]},
                          "textures": {"_MainTex": {"texture": {"file": 0, "id": 50}}}}}
        ])");
        objects[4]["fields"]["m_LocalPosition"] = {{"x", c.position.x}, {"y", c.position.y}, {"z", c.position.z}};
        objects[6]["fields"]["m_Text"] = c.text;
        objects[6]["fields"]["m_CharacterSize"] = c.characterSize;
        objects.push_back(texture);
        objects.push_back(fontObject);
        Json description = {{"levels", Json::array({Json{{"name", "Text.scene"}, {"objects", objects}}})}};
        std::string path = source->File("bundle.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        std::ostringstream out, err;
        EXPECT_EQ(0, kdata::RunKdata({"bundle", path, "-o", bundle->Path()}, out, err)) << err.str();
        return RunPlayer("--headless --frames 5 --shots '" + bundle->File("frames") + "' '" + bundle->Path() + "'",
                         "mkdir -p '" + bundle->File("frames") + "' && " + NoLeakCheck() + " KRELO_PREFS_DIR='" +
                             bundle->File("prefs") + "'");
    }

    // Each glyph's quad in the frame from the font's rectangles and kerning: the text's upper left corner
    // (anchor 0) at the object's position, the pen on the line's top, a font pixel a tenth of a unit.
    static std::vector<Box> GlyphBoxes(Json const& font, TextCase const& c)
    {
        Json const& rects = font["objects"][1]["fields"]["m_CharacterRects"];
        Json const& kerning = font["objects"][1]["fields"]["m_KerningValues"];
        float const scale = 0.1f * c.characterSize;
        float pen = 0;
        std::vector<Box> boxes;
        for (char const* p = c.text; *p != 0; ++p)
        {
            // The pair with the character before moves the pen by the font's kerning.
            for (Json const& pair : kerning)
                if (p != c.text && pair["first"]["first"] == int(p[-1]) && pair["first"]["second"] == int(*p))
                    pen += pair["second"].get<float>();
            auto glyph = std::find_if(rects.begin(), rects.end(), [&](Json const& r) { return r["index"] == int(*p); });
            EXPECT_NE(rects.end(), glyph) << *p;
            if (glyph == rects.end())
                continue;
            Json const& vert = (*glyph)["vert"];
            float const advance = (*glyph)["width"].get<float>();
            if (vert["width"].get<float>() == 0)
            {
                pen += advance;
                continue;
            }
            float x0 = c.position.x + (pen + vert["x"].get<float>()) * scale;
            float top = c.position.y + vert["y"].get<float>() * scale;
            float x1 = x0 + vert["width"].get<float>() * scale;
            float bottom = top + vert["height"].get<float>() * scale;
            auto column = [](float x) { return kFrameWidth / 2 + x * kPixelsPerUnit; };
            auto row = [](float y) { return kFrameHeight / 2 - y * kPixelsPerUnit; };
            boxes.push_back({*p, column(x0), row(top), column(x1), row(bottom)});
            pen += advance;
        }
        return boxes;
    }

    std::unique_ptr<TempFolder> source, bundle;
};

TEST_F(TextFrameTest, AKdataFontDrawnByATextMeshShowsInkInsideEveryGlyphQuad)
{
    TextCase const cases[] = {{"Krelo at unit size", "Krelo", 1.0f, Vector3f(-4.5f, 2.0f, 0.0f)},
                              {"twice the size, lower left", "lo K", 2.0f, Vector3f(-6.0f, -3.0f, 0.0f)}};
    for (TextCase const& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFolders();
        Json font = BuildFont("Krelo ");
        std::vector<Box> boxes = GlyphBoxes(font, c);
        PlayerRun run = BuildAndRun(font, c);
        ASSERT_EQ(0, run.status) << RunReport(run);
        int width = 0, height = 0;
        std::vector<UInt8> pixels = ReadPNG(bundle->File("frames/frame-000002.png"), &width, &height);
        ASSERT_EQ(kFrameWidth, width) << run.output;
        ASSERT_EQ(kFrameHeight, height);
        // Kept for a look at the frame.
        std::filesystem::copy_file(bundle->File("frames/frame-000002.png"), "text-frame-" + std::to_string(&c - cases) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);

        // Every pixel outside the glyph quads (a pixel of filtering aside) is the black background; every
        // pixel is grey, the white text's coverage.
        auto at = [&](int x, int y) { return &pixels[(size_t(y) * width + x) * 3]; };
        int strays = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                UInt8 const* p = at(x, y);
                EXPECT_LE(std::max(std::abs(p[0] - p[1]), std::abs(p[1] - p[2])), 6) << x << "," << y;
                bool inside = std::any_of(boxes.begin(), boxes.end(), [&](Box const& b) {
                    return x >= b.x0 - 1 && x < b.x1 + 1 && y >= b.y0 - 1 && y < b.y1 + 1;
                });
                if (!inside && p[0] > 2 && strays++ < 5)
                    ADD_FAILURE() << "lit pixel outside the glyphs at " << x << "," << y;
            }

        // Each glyph's ink is white somewhere and reaches its quad's four sides (a font pixel is 2.4 or
        // 4.8 frame pixels; the texture is filtered).
        float const slack = 2.0f + 2.4f * c.characterSize;
        for (Box const& b : boxes)
        {
            SCOPED_TRACE(std::string("glyph ") + b.character);
            int minX = width, maxX = -1, minY = height, maxY = -1, peak = 0;
            for (int y = std::max(0, int(b.y0)); y < std::min(height, int(b.y1) + 1); ++y)
                for (int x = std::max(0, int(b.x0)); x < std::min(width, int(b.x1) + 1); ++x)
                {
                    int v = at(x, y)[0];
                    peak = std::max(peak, v);
                    if (v > 96)
                    {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
                }
            EXPECT_GE(peak, 240);
            EXPECT_LE(minX - b.x0, slack);
            EXPECT_LE(b.x1 - 1 - maxX, slack);
            EXPECT_LE(minY - b.y0, slack);
            EXPECT_LE(b.y1 - 1 - maxY, slack);
        }
    }
}
} // namespace

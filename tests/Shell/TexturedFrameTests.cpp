// Textures built by kdata, drawn by the headless player: a bundle with an orthographic camera looking
// down at the built-in plane, whose unlit material shows a 2 × 2 texture (from a PNG file, or stored
// as DXT1 blocks); the frame the player writes shows each texel over its quarter of the plane.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sstream>
#include <sys/stat.h>

using kdata::Json;

namespace
{
struct RGB
{
    int r, g, b;
};

// Texels bottom row first: red, green / blue, white.
RGB const kTexels[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

char const kUnlitShader[] = R"(Shader "Test/Unlit" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }
})";

// A 2 × 2 RGB PNG of kTexels written with libpng itself (rows top first in the file).
void WriteTexelPNG(std::string const& path)
{
    UInt8 rows[12];
    for (int i = 0; i < 4; ++i)
    {
        int y = 1 - i / 2, x = i % 2; // file row 0 is the top row
        rows[(y * 2 + x) * 3 + 0] = UInt8(kTexels[i].r);
        rows[(y * 2 + x) * 3 + 1] = UInt8(kTexels[i].g);
        rows[(y * 2 + x) * 3 + 2] = UInt8(kTexels[i].b);
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rows, 0, nullptr));
}

// An 8 × 8 DXT1 image of four one-colour blocks in kTexels' order (block rows bottom first): each
// block's first end point is its colour, every index 0.
std::string DXT1BlocksHex()
{
    static unsigned const kColors565[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::ostringstream hex;
    hex << std::hex;
    for (unsigned color : kColors565)
    {
        char block[32];
        snprintf(block, sizeof block, "%02x%02x000000000000", color & 0xFF, color >> 8);
        hex << block;
    }
    return hex.str();
}

class TexturedFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { mkdir(bundle.File("Data").c_str(), 0755); }

    // The scene around a texture object of file ID 50; returns the player's output.
    PlayerRun BuildAndRun(Json const& texture)
    {
        kdata::WriteBinaryFile(source.File("unlit.shader"),
                               std::vector<UInt8>(kUnlitShader, kUnlitShader + sizeof(kUnlitShader) - 1));
        Json objects = Json::parse(R"([
            {"id": 1, "class": "GameObject", "fields": {"m_Name": "Camera",
              "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 20, "second": {"id": 3}}]}},
            {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1},
              "m_LocalPosition": {"x": 0, "y": 20, "z": 0},
              "m_LocalRotation": {"x": 0.70710678, "y": 0, "z": 0, "w": 0.70710678}}},
            {"id": 3, "class": "Camera", "fields": {"m_GameObject": {"id": 1}, "m_ClearFlags": 2,
              "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "orthographic": true,
              "orthographic size": 10, "near clip plane": 1, "far clip plane": 50}},
            {"id": 10, "class": "GameObject", "fields": {"m_Name": "Quad",
              "m_Component": [{"first": 4, "second": {"id": 11}}, {"first": 33, "second": {"id": 12}},
                              {"first": 23, "second": {"id": 13}}]}},
            {"id": 11, "class": "Transform", "fields": {"m_GameObject": {"id": 10}}},
            {"id": 12, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 10},
              "m_Mesh": {"file": "Library/krelo default resources", "id": 10209}}},
            {"id": 13, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 10},
              "m_Materials": [{"file": 0, "id": 41}]}},
            {"id": 40, "class": "Shader", "shaderFile": "unlit.shader"},
            {"id": 41, "class": "Material", "fields": {"m_Name": "Quad"},
             "material": {"shader": {"file": 0, "id": 40}, "textures": {"_MainTex": {"texture": {"file": 0, "id": 50}}}}}
        ])");
        objects.push_back(texture);
        Json description = {{"levels", Json::array({Json{{"name", "Quad.scene"}, {"objects", objects}}})}};
        std::string path = source.File("bundle.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        std::ostringstream out, err;
        EXPECT_EQ(0, kdata::RunKdata({"bundle", path, "-o", bundle.Path()}, out, err)) << err.str();
        return RunPlayer("--headless --frames 5 --shots '" + bundle.File("frames") + "' '" + bundle.Path() + "'",
                         "mkdir -p '" + bundle.File("frames") + "' && " + NoLeakCheck() + " KRELO_PREFS_DIR='" +
                             bundle.File("prefs") + "'");
    }

    // The plane spans 240 × 240 pixels at the centre of the 320 × 480 frame (orthographic size 10:
    // 24 pixels a unit); each texel covers one quarter, u to the right and v up.
    void ExpectTexelsInFrame(PlayerRun const& run)
    {
        int width = 0, height = 0;
        std::vector<UInt8> pixels = ReadPNG(bundle.File("frames/frame-000002.png"), &width, &height);
        ASSERT_EQ(320, width) << run.output;
        ASSERT_EQ(480, height);
        auto expectAt = [&](int x, int y, RGB want, char const* what) {
            UInt8 const* p = &pixels[(size_t(y) * width + x) * 3];
            SCOPED_TRACE(std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y));
            EXPECT_NEAR(want.r, p[0], 2);
            EXPECT_NEAR(want.g, p[1], 2);
            EXPECT_NEAR(want.b, p[2], 2);
        };
        int const left = 40, right = 280, top = 120, bottom = 360;
        for (int i = 0; i < 4; ++i)
        {
            int column = i % 2, row = i / 2; // row 0 is the bottom half
            for (int dx : {6, 60, 114})
                for (int dy : {6, 60, 114})
                    expectAt(left + column * 120 + dx, bottom - 1 - row * 120 - dy, kTexels[i], "texel");
        }
        for (auto [x, y] : std::initializer_list<std::pair<int, int>>{
                 {left - 4, 240}, {right + 3, 240}, {160, top - 4}, {160, bottom + 3}, {5, 5}, {314, 474}})
            expectAt(x, y, RGB{0, 0, 0}, "background");
    }

    TempFolder source;
    TempFolder bundle;
};

TEST_F(TexturedFrameTest, APNGTextureShowsOnTheQuad)
{
    WriteTexelPNG(source.File("texels.png"));
    Json texture = {{"id", 50},
                    {"class", "Texture2D"},
                    {"image", {{"file", "texels.png"}, {"format", "RGB24"}, {"mipMaps", false}, {"filter", "point"},
                               {"wrap", "clamp"}}}};
    PlayerRun run = BuildAndRun(texture);
    ASSERT_EQ(0, run.status) << RunReport(run);
    ExpectTexelsInFrame(run);
}

TEST_F(TexturedFrameTest, ADXT1TextureShowsOnTheQuad)
{
    Json texture = Json::parse(R"({"id": 50, "class": "Texture2D", "fields": {"m_Width": 8, "m_Height": 8,
        "m_CompleteImageSize": 32, "m_TextureFormat": 10, "m_MipMap": false, "m_ImageCount": 1,
        "m_TextureSettings": {"m_FilterMode": 0, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1}}})");
    texture["fields"]["image data"] = DXT1BlocksHex();
    PlayerRun run = BuildAndRun(texture);
    ASSERT_EQ(0, run.status) << RunReport(run);
    ExpectTexelsInFrame(run);
}
} // namespace

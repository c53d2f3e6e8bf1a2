// Frames of the headless player against reference images: a small kdata bundle with a six-pass
// skybox, fog and a textured cube, and the game's own demo scene. Each frame is also checked by
// properties that do not depend on the reference (the sky in the top rows, fog darkening with
// distance, the texture's two tones, the demo's lit objects).

#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tests/Utilities/ReferenceFrame.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <regex>

using kdata::Json;

namespace
{
const int kWidth = 320, kHeight = 480;

// A camera at the origin looking along +z (60 degrees, 320 x 480): two white unlit cubes, a near one
// left of centre and a far one right of it, in dark fog; a cube with the game's crate texture below;
// a six-pass skybox whose side faces are sky blue.
const char kFrameScene[] = R"({"objects": [
  {"id": 1, "class": "RenderSettings", "fields": {"m_Fog": true, "m_FogDensity": 0.04,
    "m_FogColor": {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}, "m_SkyboxMaterial": {"id": 70}}},
  {"id": 60, "class": "Shader", "shaderFile": "sky.shader"},
  {"id": 61, "class": "Shader", "shaderFile": "flat.shader"},
  {"id": 62, "class": "Shader", "shaderFile": "textured.shader"},
  {"id": 63, "class": "Texture2D", "textureFile": "crate.png", "fields": {"m_TextureSettings": {"m_FilterMode": 0}}},
  {"id": 70, "class": "Material", "material": {"shader": {"id": 60}}},
  {"id": 71, "class": "Material", "material": {"shader": {"id": 61}}},
  {"id": 72, "class": "Material", "material": {"shader": {"id": 62}, "textures": {"_MainTex": {"texture": {"id": 63}}}}},
  {"id": 10, "class": "GameObject", "fields": {"m_Name": "Camera", "m_Tag": 5,
    "m_Component": [{"first": 4, "second": {"id": 11}}, {"first": 20, "second": {"id": 12}}]}},
  {"id": 11, "class": "Transform", "fields": {"m_GameObject": {"id": 10}}},
  {"id": 12, "class": "Camera", "fields": {"m_GameObject": {"id": 10}, "m_ClearFlags": 1,
    "near clip plane": 0.3, "far clip plane": 200, "field of view": 60}},
  {"id": 20, "class": "GameObject", "fields": {"m_Name": "Near",
    "m_Component": [{"first": 4, "second": {"id": 21}}, {"first": 33, "second": {"id": 22}}, {"first": 23, "second": {"id": 23}}]}},
  {"id": 21, "class": "Transform", "fields": {"m_GameObject": {"id": 20}, "m_LocalPosition": {"x": -1, "y": 0, "z": 5}}},
  {"id": 22, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 20}, "m_Mesh": {"file": "Library/krelo default resources", "id": 10202}}},
  {"id": 23, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 20}, "m_Materials": [{"id": 71}]}},
  {"id": 30, "class": "GameObject", "fields": {"m_Name": "Far",
    "m_Component": [{"first": 4, "second": {"id": 31}}, {"first": 33, "second": {"id": 32}}, {"first": 23, "second": {"id": 33}}]}},
  {"id": 31, "class": "Transform", "fields": {"m_GameObject": {"id": 30}, "m_LocalPosition": {"x": 6, "y": 0, "z": 40},
    "m_LocalScale": {"x": 6, "y": 6, "z": 6}}},
  {"id": 32, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 30}, "m_Mesh": {"file": "Library/krelo default resources", "id": 10202}}},
  {"id": 33, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 30}, "m_Materials": [{"id": 71}]}},
  {"id": 40, "class": "GameObject", "fields": {"m_Name": "Crate",
    "m_Component": [{"first": 4, "second": {"id": 41}}, {"first": 33, "second": {"id": 42}}, {"first": 23, "second": {"id": 43}}]}},
  {"id": 41, "class": "Transform", "fields": {"m_GameObject": {"id": 40}, "m_LocalPosition": {"x": 0, "y": -2.2, "z": 6},
    "m_LocalScale": {"x": 2, "y": 2, "z": 2}}},
  {"id": 42, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 40}, "m_Mesh": {"file": "Library/krelo default resources", "id": 10202}}},
  {"id": 43, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 40}, "m_Materials": [{"id": 72}]}}
]})";

const char kSkyShader[] = "Shader \"Test/Sky\" { SubShader { Cull Off ZWrite Off Fog { Mode Off } Lighting Off\n"
                          " Pass { Color (0.3,0.5,0.9,1) } Pass { Color (0.3,0.5,0.9,1) }\n"
                          " Pass { Color (0.3,0.5,0.9,1) } Pass { Color (0.3,0.5,0.9,1) }\n"
                          " Pass { Color (0.9,0.9,1,1) } Pass { Color (0.2,0.2,0.2,1) } } }\n";
const char kFlatShader[] = "Shader \"Test/Flat\" { SubShader { Pass { Lighting Off Color (1,1,1,1) } } }\n";
const char kTexturedShader[] = "Shader \"Test/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                               " SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } } }\n";

void WriteText(std::string const& path, std::string const& text)
{
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
}

class RenderedFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kdata::LinkScriptClasses();
        mkdir(shots.File("frames").c_str(), 0755);
        environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck();
    }
    // Runs the bundle past the frame and reads that frame (written as every frame-th).
    std::vector<UInt8> RunAndReadFrame(int frame)
    {
        std::string const frames = shots.File("frames");
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(frame + 10) + " --shots '" + frames +
                                      "' --every " + std::to_string(frame) + " '" + Bundle() + "'",
                                  environment);
        EXPECT_EQ(0, run.status) << RunReport(run);
        EXPECT_EQ(std::string::npos, run.output.find("rror")) << run.output;
        char name[32];
        snprintf(name, sizeof(name), "/frame-%06d.png", frame);
        int width = 0, height = 0;
        std::vector<UInt8> pixels = ReadPNG(frames + name, &width, &height);
        EXPECT_EQ(kWidth, width);
        EXPECT_EQ(kHeight, height);
        return pixels;
    }
    // RGB of the pixel x, y counted from the top left.
    std::vector<int> At(const std::vector<UInt8>& rgb, int x, int y) const
    {
        const size_t at = (size_t(y) * kWidth + size_t(x)) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
    std::string Bundle() const { return folder.File("bundle"); }
    // The bundle of kFrameScene, its shaders and the crate texture.
    void BuildFrameBundle()
    {
        WriteText(folder.File("sky.shader"), kSkyShader);
        WriteText(folder.File("flat.shader"), kFlatShader);
        WriteText(folder.File("textured.shader"), kTexturedShader);
        kdata::WriteBinaryFile(folder.File("crate.png"),
                               kdata::ReadBinaryFile(KRELO_SOURCE_ROOT "/game/content/textures/crate.png"));
        Json description = {{"levels", Json::array({Json{{"name", "Frame.scene"}, {"objects", Json::parse(kFrameScene)["objects"]}}})}};
        WriteText(folder.File("frame.json"), description.dump());
        kdata::InstallShaderBuild(folder.Path());
        kdata::BuildBundle(folder.File("frame.json"), Bundle(), std::string());
    }

    TempFolder folder;
    TempFolder shots;
    TempFolder prefs;
    std::string environment;
};
} // namespace

TEST_F(RenderedFrameTest, AHaloInALevelWithoutRenderSettingsFallsOffFromItsCentreToItsRim)
{
    // A white halo of size 1, 6 units in front of the camera, in a level whose render settings the loader
    // makes (none stored, so no halo texture named): the built-in falloff, not a flat square.
    const char scene[] = R"([
      {"id": 10, "class": "GameObject", "fields": {"m_Name": "Camera", "m_Tag": 5,
        "m_Component": [{"first": 4, "second": {"id": 11}}, {"first": 20, "second": {"id": 12}}]}},
      {"id": 11, "class": "Transform", "fields": {"m_GameObject": {"id": 10}}},
      {"id": 12, "class": "Camera", "fields": {"m_GameObject": {"id": 10}, "m_ClearFlags": 2,
        "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "near clip plane": 0.3, "far clip plane": 100, "field of view": 60}},
      {"id": 20, "class": "GameObject", "fields": {"m_Name": "Glow",
        "m_Component": [{"first": 4, "second": {"id": 21}}, {"first": "Halo", "second": {"id": 22}}]}},
      {"id": 21, "class": "Transform", "fields": {"m_GameObject": {"id": 20}, "m_LocalPosition": {"x": 0, "y": 0, "z": 6}}},
      {"id": 22, "class": "Halo", "fields": {"m_GameObject": {"id": 20}, "m_Enabled": true, "m_Color": {"rgba": 4294967295}, "m_Size": 1}}
    ])";
    Json description = {{"levels", Json::array({Json{{"name", "Halo.scene"}, {"objects", Json::parse(scene)}}})}};
    WriteText(folder.File("halo.json"), description.dump());
    kdata::BuildBundle(folder.File("halo.json"), Bundle(), std::string());
    std::vector<UInt8> frame = RunAndReadFrame(1);
    ASSERT_EQ(size_t(kWidth * kHeight * 3), frame.size());
    // Size 1 at 6 units under a 60 degree view 480 pixels high: the rim about 69 pixels out.
    std::vector<int> row;
    for (int x = 160; x <= 240; x += 8)
        row.push_back(At(frame, x, 240)[0]);
    EXPECT_GT(row.front(), 200);
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_LE(row[i], row[i - 1] + 2) << "at " << 160 + 8 * i;
    EXPECT_LT(row[5], row.front() - 60) << "40 pixels out";
    EXPECT_LT(row[8], 80) << "near the rim";
    EXPECT_NEAR(row.back(), 0, 2) << "beyond the rim";
    EXPECT_NEAR(At(frame, 160 + 60, 240 + 60)[0], 0, 4) << "the square's corner";
}

// The references were written with KRELO_WRITE_REFERENCE_FRAMES=1 and checked by eye.
TEST_F(RenderedFrameTest, SkyboxFogAndTextureInAHeadlessFrame)
{
    BuildFrameBundle();
    std::vector<UInt8> frame = RunAndReadFrame(1);
    ASSERT_EQ(size_t(kWidth * kHeight * 3), frame.size());

    // The sky's side colour fills the top rows.
    for (int x = 0; x < kWidth; x += 40)
    {
        const std::vector<int> sky = At(frame, x, 2);
        EXPECT_NEAR(sky[0], 77, 6) << x;
        EXPECT_NEAR(sky[1], 128, 6) << x;
        EXPECT_NEAR(sky[2], 230, 6) << x;
    }
    // Both cubes are white; fog darkens the far one much more than the near one.
    const std::vector<int> nearCube = At(frame, 77, 240), farCube = At(frame, 222, 240);
    EXPECT_GT(nearCube[0], 150) << "near cube";
    EXPECT_LT(farCube[0], nearCube[0] - 60) << "far cube";
    EXPECT_GT(farCube[0], 26) << "the far cube is still fogged white, not fog only";
    // The crate's two tones (orange and brown) and its dark seams show on the textured cube.
    int orange = 0, brown = 0;
    for (int y = 340; y < 460; y += 2)
        for (int x = 110; x < 210; x += 2)
        {
            const std::vector<int> p = At(frame, x, y);
            orange += p[0] > 150 && p[1] > 80 && p[2] < 100 ? 1 : 0;
            brown += p[0] > 90 && p[0] < 150 && p[2] < 70 ? 1 : 0;
        }
    EXPECT_GT(orange, 100);
    EXPECT_GT(brown, 100);

    // Against the reference.
    reference_frame::ExpectMatches(KRELO_FIXTURES "/Render/sky_fog_texture.ppm",
                                   reference_frame::Sample(frame, kWidth, kHeight, 3), kWidth / 4, kHeight / 4, 6, 40);
}

// The scene `make play` shows, at frame 120: the skybox above, the lit crate in front of the camera,
// the ground below, fogged pillars, the physics corner's bodies landing on their slope, and the GUI.
TEST_F(RenderedFrameTest, DemoSceneFrameMatchesItsReference)
{
    // As `make play` builds it: the behaviours' script fields are laid out by kdata's own script host.
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" KRELO_SOURCE_ROOT "/game/content/demo-bundle.json' -o '" +
                                                       Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 NoLeakCheck());
    ASSERT_EQ(0, built.status) << built.output;
    std::vector<UInt8> frame = RunAndReadFrame(120);
    ASSERT_EQ(size_t(kWidth * kHeight * 3), frame.size());
    // The sky's upper rows are blue, darker above than at the horizon.
    const std::vector<int> top = At(frame, 160, 2);
    EXPECT_GT(top[2], top[0] + 60) << "sky at the top";
    // Somewhere below the middle is the checkered ground, brighter than the deep sky.
    const std::vector<int> ground = At(frame, 160, 460);
    EXPECT_GT(ground[0] + ground[1], top[0] + top[1]) << "ground";
    // Fog washes out the pillars' checkers with distance: the nearest pillar's red spans far more than
    // the farthest one's.
    auto redRange = [&](int x0, int x1, int y0, int y1) {
        int low = 255, high = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                low = std::min(low, At(frame, x, y)[0]);
                high = std::max(high, At(frame, x, y)[0]);
            }
        return high - low;
    };
    const int nearPillar = redRange(100, 130, 150, 190), farPillar = redRange(285, 295, 149, 165);
    EXPECT_GT(nearPillar, 120) << "the nearest pillar's checkers";
    EXPECT_LT(farPillar * 2, nearPillar) << "the farthest pillar, fogged";
    // The GUI on top: the frame-rate text in the built-in font, white on the sky at the top left, and
    // the crate image in the top right corner.
    auto count = [&](int x0, int x1, int y0, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(At(frame, x, y)) ? 1 : 0;
        return n;
    };
    auto white = [](std::vector<int> const& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    auto crateOrange = [](std::vector<int> const& p) { return p[0] > 150 && p[1] > 60 && p[2] < 100; };
    EXPECT_GT(count(6, 70, 4, 26, white), 40) << "frame-rate text";
    EXPECT_EQ(0, count(6, 70, 30, 60, white)) << "below the text";
    EXPECT_GT(count(264, 312, 8, 56, crateOrange), 400) << "corner image";
    EXPECT_EQ(0, count(264, 312, 60, 80, crateOrange)) << "below the corner image";
    reference_frame::ExpectMatches(KRELO_FIXTURES "/Render/demo_frame_120.ppm",
                                   reference_frame::Sample(frame, kWidth, kHeight, 3), kWidth / 4, kHeight / 4, 6, 60);
}

// A headless run draws only the frames it writes, and each is the frame a run that draws every frame
// writes, byte for byte: those of every K and the last, here the last before a pause that lasts to the
// end, while the demo's bodies fall and its GUI changes from frame to frame.
TEST_F(RenderedFrameTest, AWrittenFrameIsTheSameWhenEveryFrameIsDrawn)
{
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" KRELO_SOURCE_ROOT "/game/content/demo-bundle.json' -o '" +
                                                       Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 NoLeakCheck());
    ASSERT_EQ(0, built.status) << built.output;
    std::string const input = shots.File("input.txt");
    WriteText(input, "100 pause\n");
    std::string logs[2];
    for (int drawAll = 0; drawAll < 2; ++drawAll)
    {
        std::string const frames = shots.File(drawAll ? "all" : "written");
        PlayerRun run = RunPlayer(std::string("--headless ") + (drawAll ? "--draw-every-frame " : "") + "--frames 110 --input '" +
                                      input + "' --shots '" + frames + "' --every 40 '" + Bundle() + "'",
                                  environment);
        ASSERT_EQ(0, run.status) << RunReport(run);
        // The same log, but for the load's time.
        logs[drawAll] = std::regex_replace(run.output, std::regex("completely [0-9.]+"), "completely");
    }
    EXPECT_EQ(logs[1], logs[0]);
    std::vector<UInt8> previous;
    for (char const* name : {"frame-000000.png", "frame-000040.png", "frame-000080.png", "frame-000099.png"})
    {
        std::vector<UInt8> const written = kdata::ReadBinaryFile(shots.File("written/") + name);
        ASSERT_FALSE(written.empty()) << name;
        EXPECT_TRUE(written == kdata::ReadBinaryFile(shots.File("all/") + name)) << name;
        EXPECT_FALSE(written == previous) << name << " shows the same as the frame before it";
        previous = written;
    }
    struct stat info;
    EXPECT_NE(0, stat(shots.File("written/frame-000100.png").c_str(), &info));
}

// A headless run that draws every frame, none written, holds as much memory after 2,000 frames as after
// 200: each present finishes the frame, so the GL driver lets go of its vertex uploads. The driver runs with
// rasterizer threads, as it does by default (the suite turns them off), and without the sanitizer's
// quarantine of freed memory, which would grow the process by itself.
TEST_F(RenderedFrameTest, AHeadlessRunsResidentSizeStaysFlat)
{
    BuildFrameBundle();
    std::string const run = "LP_NUM_THREADS=2 KRELO_PREFS_DIR='" + prefs.Path() +
                            "' " + AddressCheckerOptions("detect_leaks=0:quarantine_size_mb=0");
    PlayerRun shortRun = RunPlayer("--headless --draw-every-frame --frames 200 '" + Bundle() + "'", run);
    PlayerRun longRun = RunPlayer("--headless --draw-every-frame --frames 2000 '" + Bundle() + "'", run);
    ASSERT_EQ(0, shortRun.status) << shortRun.output;
    ASSERT_EQ(0, longRun.status) << longRun.output;
    ASSERT_GT(shortRun.peakKilobytes, 0);
    // Before, the 1,800 frames between added about 60 MB here.
    long const marginKilobytes = 8 * 1024;
    EXPECT_LE(longRun.peakKilobytes, shortRun.peakKilobytes + marginKilobytes)
        << "peak resident size after 200 frames " << shortRun.peakKilobytes << " KiB, after 2,000 "
        << longRun.peakKilobytes << " KiB";
}

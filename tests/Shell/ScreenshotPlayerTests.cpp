// Screenshots asked for by a C# behaviour in the headless player: the file lands in the frames folder
// (or beside the preferences without one) and holds the frame the driver presents; paths leading out
// of the folder are refused with a message and write nothing.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

using kdata::Json;

namespace
{
bool Exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

size_t Count(std::string const& output, std::string const& text)
{
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        count++;
    return count;
}

class ScreenshotPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kdata::LinkScriptClasses();
        environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck();
        // A camera whose behaviour changes the background each frame and asks for the screenshots.
        Json scene = Json::parse(R"([
            {"id": 1, "class": "MonoScript", "fields": {"m_Name": "ScreenshotTaker", "m_ClassName": "ScreenshotTaker",
             "m_AssemblyIdentifier": "TestScripts.dll"}},
            {"id": 2, "class": "GameObject", "fields": {"m_Name": "Camera", "m_Component": [{"first": 4, "second": {"id": 3}},
             {"first": 20, "second": {"id": 4}}, {"first": 114, "second": {"id": 5}}]}},
            {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
            {"id": 4, "class": "Camera", "fields": {"m_GameObject": {"id": 2}, "m_ClearFlags": 2,
             "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1}}},
            {"id": 5, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}}
        ])");
        Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                            {"levels", Json::array({Json{{"name", "Shot.scene"}, {"objects", scene}}})}};
        std::string path = folder.File("shot.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        kdata::BuildBundle(path, Bundle(), KRELO_MANAGED_DIR);
        remove(kAbsoluteShot);
    }
    std::string Bundle() const { return folder.File("bundle"); }

    static constexpr char const* kAbsoluteShot = "/tmp/krelo-absolute-shot.png";
    TempFolder folder;
    TempFolder prefs;
    std::string environment;
};

TEST_F(ScreenshotPlayerTest, AScriptsScreenshotHoldsTheFrameTheDriverPresents)
{
    std::string const frames = folder.File("frames");
    mkdir(frames.c_str(), 0755);
    PlayerRun run = RunPlayer("--headless --frames 8 --shots '" + frames + "' --every 1 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    // Asked for at frame 3, whose background is 3/8 red.
    ASSERT_NE(std::string::npos, run.output.find("screenshot asked at frame 3 red 0.375")) << run.output;

    int width = 0, height = 0;
    std::vector<UInt8> const shot = ReadPNG(frames + "/x.png", &width, &height);
    ASSERT_EQ(320 * 480 * 3, int(shot.size())) << run.output;
    // (The surface is RGB565: 5 and 6 bits a channel.)
    EXPECT_NEAR(96, shot[0], 5);
    EXPECT_NEAR(128, shot[1], 5);
    EXPECT_NEAR(64, shot[2], 5);
    // The driver's frames differ from frame to frame: exactly one is the screenshot, byte for byte,
    // the one of the loop pass that asked for it.
    std::vector<long> equal;
    for (long frame = 0;; frame++)
    {
        char name[32];
        snprintf(name, sizeof(name), "/frame-%06ld.png", frame);
        int w = 0, h = 0;
        std::vector<UInt8> const pixels = ReadPNG(frames + name, &w, &h);
        if (pixels.empty())
            break;
        if (pixels == shot)
            equal.push_back(frame);
    }
    EXPECT_EQ(std::vector<long>{2}, equal);
    EXPECT_EQ(std::string::npos, run.output.find("Failed to capture screen shot")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Failed to write screen shot")) << run.output;
}

TEST_F(ScreenshotPlayerTest, PathsOutOfTheFolderAreRefusedAndWriteNothing)
{
    std::string const frames = folder.File("frames");
    mkdir(frames.c_str(), 0755);
    PlayerRun run = RunPlayer("--headless --frames 5 --shots '" + frames + "' '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    struct Refusal
    {
        char const* reason;
        size_t count;
    } const refusals[] = {
        {"Screenshot refused: '..' is not allowed", 1},
        {"Screenshot refused: absolute paths are not allowed", 1},
        {"Screenshot refused: the path holds a NUL character", 2},
        {"Screenshot refused: the path is empty", 1},
    };
    for (Refusal const& r : refusals)
        EXPECT_EQ(r.count, Count(run.output, r.reason)) << r.reason << "\n" << run.output;
    EXPECT_EQ(5u, Count(run.output, "Screenshot refused:")) << run.output;
    EXPECT_FALSE(Exists(folder.File("outside.png")));
    EXPECT_FALSE(Exists(kAbsoluteShot));
    EXPECT_FALSE(Exists(frames + "/a")) << "the text after a NUL names nothing";
    // The request after the refusals is kept.
    EXPECT_TRUE(Exists(frames + "/x.png"));
}

TEST_F(ScreenshotPlayerTest, WithoutAFramesFolderScreenshotsGoBesideThePreferences)
{
    PlayerRun run = RunPlayer("--headless --frames 5 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    int width = 0, height = 0;
    std::vector<UInt8> const shot = ReadPNG(prefs.File("Screenshots/x.png"), &width, &height);
    ASSERT_EQ(320 * 480 * 3, int(shot.size())) << run.output;
    EXPECT_NEAR(96, shot[0], 5);
}
} // namespace

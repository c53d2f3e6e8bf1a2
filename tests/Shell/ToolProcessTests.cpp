// kdata and krelo-player as command-line tools: output redirected to files, help and argument errors,
// folders made and emptied, start-up checks and failures that end with a non-zero status.

#include "tests/Shell/PlayerRunner.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>

using kdata::Json;

namespace
{
class ToolProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck(); }

    // A one-level bundle description in the work folder.
    std::string WriteDescription()
    {
        std::string const path = work.File("game.json");
        std::string const text = R"({"levels": [{"name": "Start.scene", "objects": [
            {"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball", "m_Component": [{"first": "Transform", "second": {"id": 2}}]}},
            {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}}]}]})";
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        return path;
    }
    PlayerRun Kdata(std::string const& arguments) { return RunProgram(KRELO_KDATA_PATH, arguments, environment); }
    static std::string Read(std::string const& path)
    {
        std::vector<UInt8> bytes = kdata::ReadBinaryFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
    static bool Exists(std::string const& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    TempFolder work;
    TempFolder prefs;
    std::string environment;
};

// What was written to the file before kdata ran stays: its output follows, with no hole of NUL bytes.
TEST_F(ToolProcessTest, KdataAppendsToTheFileItsOutputIsRedirectedTo)
{
    std::string const log = work.File("log.txt");
    std::string const kdata = std::string("'") + KRELO_KDATA_PATH + "'";
    std::string const built = work.File("built.data");
    ASSERT_EQ(0, Kdata("builtin -o '" + built + "'").status);
    struct Case
    {
        char const* name;
        std::string command;
        char const* expected;
    } const cases[] = {
        {"an error", kdata + " bundle '" + work.File("missing.json") + "' -o '" + work.File("x") + "'", "can't read"},
        {"a dump", kdata + " dump '" + built + "'", "\"objects\""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerRun run = RunProgram("/bin/sh", "-c \"(echo hello; " + c.command + ") > '" + log + "' 2>&1\"", environment);
        std::string const text = Read(log);
        EXPECT_EQ(0u, text.find("hello\n")) << text;
        EXPECT_EQ(std::string::npos, text.find('\0'));
        EXPECT_NE(std::string::npos, text.find(c.expected)) << text;
    }
}

TEST_F(ToolProcessTest, HelpListsEveryOptionWithItsDefault)
{
    PlayerRun player = RunPlayer("--help", environment);
    EXPECT_EQ(0, player.status);
    for (char const* text : {"usage: krelo-player", "--headless", "--frames N", "300", "--input FILE", "--shots DIR",
                             "--every K", "--size WxH", "320x480", "Exit status"})
        EXPECT_NE(std::string::npos, player.output.find(text)) << text << "\n" << player.output;
    EXPECT_EQ(std::string::npos, player.output.find("registered krelo classes")) << "help starts nothing";

    PlayerRun kdata = Kdata("--help");
    EXPECT_EQ(0, kdata.status);
    for (char const* text : {"kdata bundle", "kdata build", "kdata dump", "kdata web", "kdata shader", "kdata font",
                             "kdata mesh", "kdata builtin", "--assemblies FOLDER", "default: 16", "default: 1024"})
        EXPECT_NE(std::string::npos, kdata.output.find(text)) << text << "\n" << kdata.output;
    PlayerRun one = Kdata("font --help");
    EXPECT_EQ(0, one.status);
    EXPECT_EQ(0u, one.output.find("usage: kdata font FONT.ttf -o FILE")) << one.output;
}

// An argument error names what was wrong before the usage, and ends with status 2.
TEST_F(ToolProcessTest, ArgumentErrorsNameTheArgumentAndExitWith2)
{
    struct Case
    {
        bool player;
        char const* arguments;
        char const* message;
    } const cases[] = {
        {true, "--frames ten b", "krelo-player: --frames needs a number"},
        {true, "--frames", "krelo-player: --frames needs a value"},
        {true, "--size 480 b", "krelo-player: --size needs WIDTHxHEIGHT"},
        {true, "--bogus b", "krelo-player: unknown option '--bogus'"},
        {true, "b c", "krelo-player: one bundle folder only"},
        {true, "", "krelo-player: no bundle folder given"},
        {false, "build scene.json", "kdata build: needs -o FILE"},
        {false, "build -o x", "kdata build: needs DESCRIPTION.json"},
        {false, "build a.json b.json -o x", "kdata build: takes one DESCRIPTION.json, not 2"},
        {false, "bundle game.json -o", "kdata bundle: -o needs BUNDLE"},
        {false, "dump x --frames 3", "kdata dump: unknown option '--frames'"},
        {false, "font f.ttf -o x --size big", "kdata font: --size needs a number"},
        {false, "build a.json -o x -o y", "kdata build: -o is given twice"},
        {false, "frobnicate", "kdata: unknown command 'frobnicate'"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        PlayerRun run = c.player ? RunPlayer(c.arguments, environment) : Kdata(c.arguments);
        EXPECT_EQ(2, run.status) << run.output;
        size_t const message = run.output.find(c.message);
        EXPECT_NE(std::string::npos, message) << run.output;
        size_t const usage = run.output.find(c.player ? "usage: krelo-player" : "kdata --help");
        EXPECT_LT(message, usage) << run.output;
    }
}

// The bundle's folder and its parents are made; a rebuild leaves only the files it wrote in Data/.
TEST_F(ToolProcessTest, BundleMakesItsFoldersAndRemovesStaleFiles)
{
    std::string const description = WriteDescription();
    std::string const bundle = work.File("out/nested/bundle");
    PlayerRun run = Kdata("bundle '" + description + "' -o '" + bundle + "'");
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_TRUE(Exists(bundle + "/Data/mainData"));

    kdata::WriteBinaryFile(bundle + "/Data/level3", {1, 2, 3});
    ASSERT_EQ(0, mkdir((bundle + "/Data/Notes").c_str(), 0755));
    run = Kdata("bundle '" + description + "' -o '" + bundle + "'");
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_FALSE(Exists(bundle + "/Data/level3")) << "a file of an earlier build";
    EXPECT_TRUE(Exists(bundle + "/Data/mainData"));
    EXPECT_TRUE(Exists(bundle + "/Data/krelo default resources"));
    EXPECT_TRUE(Exists(bundle + "/Data/Notes")) << "folders are not the build's";

    run = Kdata("build '" + description + "' -o '" + work.File("deep/er/file.data") + "'");
    EXPECT_EQ(1, run.status) << "a bundle description is not a data file's";
    run = Kdata("builtin -o '" + work.File("deep/er/builtin") + "'");
    EXPECT_EQ(0, run.status) << RunReport(run);
    EXPECT_TRUE(Exists(work.File("deep/er/builtin")));
}

// A disk that fills during a build: a small file system of its own where the machine lets the test mount
// one, else a file size limit on kdata (its writes then fail with EFBIG, as they would with ENOSPC). Each
// case leaves room for some of the files kdata writes, not for all.
class FullDiskTest : public ToolProcessTest
{
protected:
    void SetUp() override
    {
        ToolProcessTest::SetUp();
        disk = work.File("disk");
        ASSERT_EQ(0, mkdir(disk.c_str(), 0755));
        mounted = system(("mount -t tmpfs -o size=8m tmpfs '" + disk + "' 2>/dev/null").c_str()) == 0;
    }
    void TearDown() override
    {
        if (mounted)
            EXPECT_EQ(0, system(("umount '" + disk + "'").c_str()));
    }
    // Leaves free about bytes on the mounted disk; the limit's prefix (a file size of bytes) otherwise.
    std::string Fill(size_t bytes)
    {
        if (!mounted)
            return "trap '' XFSZ; ulimit -f " + std::to_string(bytes / 512) + "; ";
        struct statvfs info;
        EXPECT_EQ(0, statvfs(disk.c_str(), &info));
        size_t const free = size_t(info.f_bavail) * info.f_frsize;
        EXPECT_GE(free, bytes);
        kdata::WriteBinaryFile(disk + "/filler", std::vector<UInt8>(free - bytes, 0));
        return std::string();
    }
    void Unfill()
    {
        if (mounted)
            std::remove((disk + "/filler").c_str());
    }
    PlayerRun KdataWith(std::string const& prefix, std::string const& arguments)
    {
        return RunProgram(KRELO_KDATA_PATH, arguments, prefix + environment);
    }
    // The names in folder that start with a dot (kdata's temporary files and folders).
    static std::vector<std::string> Hidden(std::string const& folder)
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string()[0] == '.')
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::string disk;
    bool mounted = false;
};

// A bundle build that fails part way leaves the old data folder as it was, playable, with no temporary
// folder beside it; once there is room, the build replaces it whole and keeps the game maker's files.
TEST_F(FullDiskTest, ABundleBuildThatFailsPartWayLeavesTheOldBundle)
{
    std::string const description = WriteDescription();
    std::string const bundle = disk + "/bundle";
    ASSERT_EQ(0, Kdata("bundle '" + description + "' -o '" + bundle + "'").status);
    kdata::WriteBinaryFile(bundle + "/Data/notes.txt", {'n'});
    std::map<std::string, std::string> old;
    for (auto const& entry : std::filesystem::directory_iterator(bundle + "/Data"))
        old[entry.path().filename().string()] = Read(entry.path().string());
    ASSERT_EQ(3u, old.size());
    // The new build differs, and its first file fits where the last does not.
    std::string text = Read(description);
    text.replace(text.find("\"Ball\""), 6, "\"Other ball\"");
    kdata::WriteBinaryFile(description, std::vector<UInt8>(text.begin(), text.end()));
    size_t const room = old["mainData"].size() + old["krelo default resources"].size() / 2;
    PlayerRun run = KdataWith(Fill(room), "bundle '" + description + "' -o '" + bundle + "'");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(mounted ? "No space left on device" : "File too large")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("left as it was")) << run.output;
    Unfill();
    std::map<std::string, std::string> after;
    for (auto const& entry : std::filesystem::directory_iterator(bundle + "/Data"))
        after[entry.path().filename().string()] = Read(entry.path().string());
    EXPECT_TRUE(old == after) << "the old data folder changed";
    EXPECT_EQ(std::vector<std::string>(), Hidden(bundle));
    run = RunPlayer("--headless --frames 2 '" + bundle + "'", environment);
    EXPECT_EQ(0, run.status) << RunReport(run);

    run = Kdata("bundle '" + description + "' -o '" + bundle + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, Read(bundle + "/Data/mainData").find("Other ball"));
    EXPECT_EQ("n", Read(bundle + "/Data/notes.txt"));
    EXPECT_EQ(std::vector<std::string>(), Hidden(bundle));
}

// A data file written with -o that can't be written whole leaves the old one and no temporary file.
TEST_F(FullDiskTest, AnOutputFileIsWrittenWholeOrNotAtAll)
{
    std::string const output = disk + "/builtin.data";
    ASSERT_EQ(0, Kdata("builtin -o '" + output + "'").status);
    std::string const old = Read(output);
    kdata::WriteBinaryFile(output, std::vector<UInt8>(old.begin(), old.begin() + old.size() / 2));
    std::string const half = Read(output);
    PlayerRun run = KdataWith(Fill(old.size() / 4), "builtin -o '" + output + "'");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("can't write '" + output + "'")) << run.output;
    Unfill();
    EXPECT_EQ(half, Read(output));
    EXPECT_EQ(std::vector<std::string>(), Hidden(disk));
}

// A frame that can't be written on a full disk fails the run with the reason.
TEST_F(FullDiskTest, AFrameThatCantBeWrittenSaysWhy)
{
    std::string const bundle = work.File("bundle");
    ASSERT_EQ(0, Kdata("bundle '" + WriteDescription() + "' -o '" + bundle + "'").status);
    std::string const shots = disk + "/frames";
    ASSERT_EQ(0, mkdir(shots.c_str(), 0755));
    std::string const prefix = Fill(0);
    PlayerRun run = RunPlayer("--headless --frames 2 --shots '" + shots + "' '" + bundle + "'", prefix + environment);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("krelo-player: can't write " + shots + "/frame-000000.png: " +
                                                 (mounted ? "No space left on device" : "File too large")))
        << run.output;
    Unfill();
    EXPECT_EQ(std::vector<std::string>(), Hidden(shots));
}

// --shots makes its folder; a folder that can't be made fails the run before it starts.
TEST_F(ToolProcessTest, ShotsFolderIsMadeOrTheRunFails)
{
    std::string const bundle = work.File("bundle");
    ASSERT_EQ(0, Kdata("bundle '" + WriteDescription() + "' -o '" + bundle + "'").status);
    std::string const shots = work.File("frames/of/run");
    PlayerRun run = RunPlayer("--headless --frames 2 --shots '" + shots + "' '" + bundle + "'", environment);
    EXPECT_EQ(0, run.status) << RunReport(run);
    EXPECT_TRUE(Exists(shots + "/frame-000000.png")) << run.output;
    EXPECT_TRUE(Exists(shots + "/frame-000001.png"));

    // A frame that can't be written (a folder stands where it goes) fails the run.
    std::remove((shots + "/frame-000001.png").c_str());
    ASSERT_EQ(0, mkdir((shots + "/frame-000001.png").c_str(), 0755));
    run = RunPlayer("--headless --frames 2 --shots '" + shots + "' '" + bundle + "'", environment);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("krelo-player: can't write")) << run.output;

    kdata::WriteBinaryFile(work.File("plain"), {1});
    run = RunPlayer("--headless --frames 2 --shots '" + work.File("plain/frames") + "' '" + bundle + "'", environment);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("krelo-player: can't make the frames folder")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
}

// A display that can't be opened ends the windowed run at once, saying why.
TEST_F(ToolProcessTest, AnUnopenableDisplayEndsTheRunWithItsReason)
{
    std::string const bundle = work.File("bundle");
    ASSERT_EQ(0, Kdata("bundle '" + WriteDescription() + "' -o '" + bundle + "'").status);
    PlayerRun run = RunPlayer("--frames 5 '" + bundle + "'",
                              "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9731 " + environment);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("krelo-player: SDL could not start: ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("DISPLAY=:9731")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("applicationWillTerminate")) << run.output;
}

// A folder without Data/ gets one line saying so, then the start-up stages' own texts.
TEST_F(ToolProcessTest, AMissingBundleIsNamedInOneLineBeforeTheStartUpTexts)
{
    std::string const missing = work.File("no-such-bundle");
    PlayerRun run = RunPlayer("--headless --frames 3 '" + missing + "'", environment);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("krelo-player: '" + missing + "' is not a bundle: it has no Data folder"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("MONO_PATH")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("No mainData file was found, quitting player!\n   engine intialization failed\n"))
        << run.output;
}

// A script asset naming a class its assembly lacks fails the build; without assemblies it is a warning.
TEST_F(ToolProcessTest, ScriptAssetsAreCheckedAgainstTheAssemblies)
{
    std::string const path = work.File("scripts.json");
    auto write = [&](char const* className) {
        std::string const text = std::string(R"({"objects": [{"id": 5, "class": "MonoScript", "fields": {"m_Name": "M",
            "m_ClassName": ")") + className + R"(", "m_AssemblyIdentifier": "KreloGame.dll"}}]})";
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    };
    std::string const build = "build '" + path + "' -o '" + work.File("s.data") + "'";
    write("DemoMotion");
    PlayerRun run = Kdata(build + " --assemblies '" KRELO_MANAGED_DIR "'");
    EXPECT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("warning")) << run.output;
    write("DemoMotoin");
    run = Kdata(build + " --assemblies '" KRELO_MANAGED_DIR "'");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find(path + ":1:14: objects[0] (id 5).fields: the assembly 'KreloGame.dll' has no class 'DemoMotoin'"))
        << run.output;
    run = Kdata(build);
    EXPECT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("kdata build: warning: " + path + ":1:14: objects[0] (id 5): the class "))
        << run.output;
}
} // namespace

namespace
{
// The documentation's example, built and run as docs/content-format.md shows: its behaviour moves the
// ball with the scripted finger, and its panel is drawn with a GUI skin of its own.
TEST_F(ToolProcessTest, TheDocumentationsExampleBuildsAndRuns)
{
    std::string const example = std::string(KRELO_SOURCE_ROOT) + "/docs/examples/touch-lamp";
    PlayerRun run = RunProgram(example + "/build-and-run.sh", "",
                               environment + " OUT='" + work.File("out") + "' KDATA='" KRELO_KDATA_PATH
                                             "' PLAYER='" KRELO_PLAYER_PATH "' MANAGED='" KRELO_MANAGED_DIR "'");
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("TouchMover: Ball at 1.00, 0.40")) << run.output;
    // The orange ball covers the centre at first and has left it once moved.
    for (auto const& frame : {std::make_pair("frame-000000.png", true), std::make_pair("frame-000010.png", false)})
    {
        int width = 0, height = 0;
        std::vector<UInt8> pixels = ReadPNG(work.File(std::string("out/frames/") + frame.first), &width, &height);
        ASSERT_EQ(320 * 480 * 3, static_cast<int>(pixels.size())) << frame.first;
        UInt8 const* centre = &pixels[(240 * 320 + 160) * 3];
        EXPECT_EQ(frame.second, centre[0] > centre[2]) << frame.first << ": " << int(centre[0]) << " " << int(centre[2]);
        // The panel is drawn with the scene's own skin: the box's orange edge, the button's teal fill
        struct Sample
        {
            int x, y;
            UInt8 rgb[3];
        };
        for (Sample const& sample : {Sample{21, 21, {240, 170, 40}}, Sample{70, 110, {20, 120, 110}}})
        {
            UInt8 const* pixel = &pixels[(sample.y * 320 + sample.x) * 3];
            for (int channel = 0; channel < 3; channel++)
            {
                EXPECT_NEAR(sample.rgb[channel], pixel[channel], 10)
                    << frame.first << " at " << sample.x << ", " << sample.y << " channel " << channel;
            }
        }
    }
}
} // namespace

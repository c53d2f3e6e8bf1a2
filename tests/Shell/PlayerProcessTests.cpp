// The player as a process: krelo-player on bundles built with kdata, headless and (under Xvfb)
// windowed.

#include "app-shell/ShellDelegate.h"
#include "tests/Shell/PlayerRunner.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

using kdata::Json;

namespace
{
// Drives the player through its command line and judges it by exit status, printed text and the
// PNG frames it leaves. The fixture supplies the folders and the environment prefix. BuildGame
// fills the bundle's Data folder, so a test whose run must get past start-up calls it first, while
// tests of refusals can leave the folder empty. Status 0 is a finished run, 1 a failed start-up
// and 2 a refused command line or input script. The ShellDelegate test starts no process: it calls
// the delegate directly and counts its registrations.
class PlayerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // BuildGame writes into Data without making it, and a test that skips BuildGame needs it
        // present but empty.
        mkdir(bundle.File("Data").c_str(), 0755);
        mkdir(shots.File("frames").c_str(), 0755);
        environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck();
    }
    // Makes the smallest game these tests need: one level with a single object and its transform,
    // which refer to each other by id. Nothing in it draws, which the black-pixel check of the
    // headless test relies on.
    void BuildGame()
    {
        Json scene = Json::parse(R"({"objects": [
            {"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball", "m_Component": [{"first": 4, "second": {"id": 2}}]}},
            {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}}]})");
        Json description = {{"levels", Json::array({Json{{"name", "Start.scene"}, {"objects", scene["objects"]}}})}};
        for (auto const& file : kdata::BuildBundleFiles(description, bundle.Path()))
            kdata::WriteBinaryFile(bundle.File("Data/" + file.first), file.second);
    }
    std::string Frames() const { return shots.File("frames"); }

    TempFolder bundle;
    TempFolder shots;
    TempFolder prefs;
    std::string environment;
};

TEST_F(PlayerProcessTest, HeadlessRunWritesFramesAndEndsWithStatus0)
{
    BuildGame();
    // Frames 0 to 129 are run; of these 0, 60 and 120 are multiples of 60.
    PlayerRun run = RunPlayer("--headless --frames 130 --shots '" + Frames() + "' --every 60 '" + bundle.Path() + "'",
                        environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("-> applicationDidFinishLaunching()"));
    EXPECT_NE(std::string::npos, run.output.find("-> applicationWillTerminate()"));
    for (char const* name : {"frame-000000.png", "frame-000060.png", "frame-000120.png"})
    {
        int width = 0, height = 0;
        std::vector<UInt8> pixels = ReadPNG(Frames() + "/" + name, &width, &height);
        // This must stop the test: max_element of an empty vector gives its end, which can't be
        // dereferenced below.
        ASSERT_FALSE(pixels.empty()) << name;
        EXPECT_EQ(320, width);
        EXPECT_EQ(480, height);
        // Nothing draws yet: every pixel is the surface's clear (black).
        EXPECT_EQ(0, *std::max_element(pixels.begin(), pixels.end())) << name;
    }
    // Frame 61 was run but is neither a multiple of 60 nor the last frame (129), so it must leave
    // no file.
    struct stat info;
    EXPECT_NE(0, stat((Frames() + "/frame-000061.png").c_str(), &info));
}

// --every K writes frames 0, K, 2K … and always the run's last frame, which is presented before the end.
TEST_F(PlayerProcessTest, EveryKWritesItsFramesAndTheLast)
{
    BuildGame();
    struct Case
    {
        int frames, every;
        std::vector<int> written;
    };
    Case const cases[] = {
        {5, 10, {0, 4}},       // fewer frames than K
        {7, 3, {0, 3, 6}},     // the last is one of every K
        {8, 3, {0, 3, 6, 7}},
        {1, 1, {0}},
    };
    for (Case const& c : cases)
    {
        // A folder for each case, so that frames of the case before are not counted.
        TempFolder out;
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(c.frames) + " --shots '" + out.Path() +
                                      "' --every " + std::to_string(c.every) + " '" + bundle.Path() + "'",
                                  environment);
        ASSERT_EQ(0, run.status) << RunReport(run);
        std::vector<int> found;
        // Looks one number past the last frame too: with 1 frame and K = 1, a frame 1 would fit
        // the step but must not exist.
        for (int frame = 0; frame <= c.frames; ++frame)
        {
            char name[32];
            snprintf(name, sizeof(name), "/frame-%06d.png", frame);
            struct stat info;
            if (stat((out.Path() + name).c_str(), &info) == 0)
                found.push_back(frame);
        }
        EXPECT_EQ(c.written, found) << c.frames << " frames, every " << c.every;
    }
}

TEST_F(PlayerProcessTest, ScriptedInputAndSize)
{
    BuildGame();
    std::string script = shots.File("input.txt");
    // The script reads "2 pause", "4 resume", "6 quit", one event to a line.
    kdata::WriteBinaryFile(script, std::vector<UInt8>({'2', ' ', 'p', 'a', 'u', 's', 'e', '\n', '4', ' ', 'r', 'e', 's',
                                                      'u', 'm', 'e', '\n', '6', ' ', 'q', 'u', 'i', 't', '\n'}));
    // The 100 frames are only an upper limit; the scripted quit ends the run long before.
    PlayerRun run = RunPlayer("--headless --frames 100 --size 480x320 --shots '" + Frames() + "' --input '" + script + "' '" +
                            bundle.Path() + "'",
                        environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    size_t resign = run.output.find("-> applicationDidResignActive()");
    size_t become = run.output.find("-> applicationDidBecomeActive()");
    ASSERT_NE(std::string::npos, resign) << run.output;
    EXPECT_LT(resign, become);
    int width = 0, height = 0;
    EXPECT_FALSE(ReadPNG(Frames() + "/frame-000000.png", &width, &height).empty());
    EXPECT_EQ(480, width);
    EXPECT_EQ(320, height);
    // Six repaints, two of them paused: three frames presented (the sixth pass presents the fifth
    // frame drawn... and the quit comes before the seventh).
    struct stat info;
    // Numbers start at 0, so 000002 is the third frame.
    EXPECT_EQ(0, stat((Frames() + "/frame-000002.png").c_str(), &info));
    EXPECT_NE(0, stat((Frames() + "/frame-000004.png").c_str(), &info));
}

TEST_F(PlayerProcessTest, ARelativeBundlePathIsMadeAbsolute)
{
    BuildGame();
    // Splits the path at its last slash: "/tmp/abc" gives the parent "/tmp" and the name "abc".
    std::string parent = bundle.Path().substr(0, bundle.Path().rfind('/'));
    std::string name = bundle.Path().substr(parent.size() + 1);
    // The cd comes first because shell assignments reach only the command they stand directly
    // before, which must be the player.
    PlayerRun run = RunPlayer("--headless --frames 3 '" + name + "'", "cd '" + parent + "' && " + environment);
    EXPECT_EQ(0, run.status) << RunReport(run);
    // The spelling "intialization" is the player's own, as StartUpFailuresEndWithStatus1 expects
    // it. Corrected here alone, this check would pass whatever the player printed.
    EXPECT_EQ(std::string::npos, run.output.find("intialization failed")) << run.output;
}

TEST_F(PlayerProcessTest, StartUpFailuresEndWithStatus1)
{
    // Runs before BuildGame, while Data is still empty: that is what makes the start-up fail.
    PlayerRun run = RunPlayer("--headless --frames 5 '" + bundle.Path() + "'", environment);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos,
              run.output.find("No mainData file was found, quitting player!\n   engine intialization failed\n"))
        << run.output;

    // With the game in place, the missing data can no longer be the reason the next run fails.
    BuildGame();
    // A surface larger than the driver makes is refused on the command line, before start-up
    run = RunPlayer("--headless --frames 5 --size 5000x100 '" + bundle.Path() + "'", environment);
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.output.find("--size needs WIDTHxHEIGHT (1 to 4096 each), not '5000x100'")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("intialization failed")) << run.output;
}

TEST_F(PlayerProcessTest, ABadCommandLineOrInputScriptStopsBeforeStartUp)
{
    std::string script = shots.File("input.txt");
    kdata::WriteBinaryFile(script, std::vector<UInt8>({'1', ' ', 'q', 'u', 'i', 't', '\n', '2', ' ', 'x', '\n'}));
    PlayerRun run = RunPlayer("--headless --input '" + script + "' '" + bundle.Path() + "'", environment);
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.output.find("input.txt:2: unknown event 'x'")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching"));

    // What is not a regular file is refused as a missing one is, before start-up and without waiting
    std::string const fifo = shots.File("fifo");
    // Nothing ever writes to this pipe, so a player that simply opened it for reading would block,
    // and RunPlayer, which reads until the output ends, would wait with it.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // The list's elements must share one type, hence the explicit std::string around the literal.
    // /dev/zero never reaches an end, so reading it whole would not finish.
    for (std::string const& path : {shots.Path(), fifo, std::string("/dev/zero"), shots.File("missing.txt")})
    {
        run = RunPlayer("--headless --input '" + path + "' '" + bundle.Path() + "'", environment);
        EXPECT_EQ(2, run.status) << path;
        EXPECT_NE(std::string::npos, run.output.find("krelo-player: " + path + ": ")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << path;
    }

    // The option stands last, without its number.
    run = RunPlayer("--frames", environment);
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.output.find("usage: krelo-player"));
}

// --audio-out writes over a regular file or a new name only: a device, a pipe or a folder is refused
// before the start, and stays what it was; so is a name in a missing folder.
TEST_F(PlayerProcessTest, AnAudioOutputThatIsNotARegularFileIsRefused)
{
    std::string const pipe = shots.File("mix.wav");
    // Named like an ordinary sound file, so only its type can give it away. Opening it for writing
    // would block, as it has no reader.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    std::string const folder = shots.Path();
    struct Case
    {
        std::string path;
        mode_t type;
    } const cases[] = {{"/dev/null", S_IFCHR}, {pipe, S_IFIFO}, {folder, S_IFDIR}};
    for (Case const& c : cases)
    {
        // The bundle is left without a game: a run that got past the output check would end with
        // status 1 for the missing mainData, not 2.
        PlayerRun run = RunPlayer("--headless --frames 2 --audio-out '" + c.path + "' '" + bundle.Path() + "'", environment);
        EXPECT_EQ(2, run.status) << c.path << "\n" << run.output;
        EXPECT_NE(std::string::npos, run.output.find("is not a regular file")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << c.path;
        struct stat info;
        // lstat does not follow links, so a link put in the path's place would show up as a
        // changed type.
        ASSERT_EQ(0, lstat(c.path.c_str(), &info)) << c.path;
        EXPECT_EQ(c.type, info.st_mode & S_IFMT) << c.path;
        // No temporary file may be left beside the refused path either.
        EXPECT_NE(0, access((c.path + ".tmp").c_str(), F_OK)) << c.path;
    }
    // So is a new name in a folder that is missing: the run's mix would be lost at its end.
    std::string const missing = shots.File("gone/mix.wav");
    PlayerRun run = RunPlayer("--headless --frames 2 --audio-out '" + missing + "' '" + bundle.Path() + "'", environment);
    EXPECT_EQ(2, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("can't write '" + missing + "'")) << run.output;
    // The system's own text for a missing folder must be in the message, so the reason is told and
    // not just the failure.
    EXPECT_NE(std::string::npos, run.output.find(strerror(ENOENT))) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
}

TEST_F(PlayerProcessTest, WindowedRunUnderXvfb)
{
    // A machine without xvfb-run skips the test instead of failing it.
    if (system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    BuildGame();
    // Without --headless the player opens a window on the virtual screen. The assignments stand
    // before xvfb-run and pass through it to the player; -a picks a free display number, so that
    // runs side by side don't clash.
    PlayerRun run = RunPlayer("--frames 12 --shots '" + Frames() + "' --every 5 '" + bundle.Path() + "'",
                        environment + " xvfb-run -a -s '-screen 0 640x480x24'");
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("-> applicationWillTerminate()")) << run.output;
    int width = 0, height = 0;
    // Frame 5 is a multiple of K. Its colours are not checked here, only that it can be read and
    // its size.
    std::vector<UInt8> pixels = ReadPNG(Frames() + "/frame-000005.png", &width, &height);
    ASSERT_FALSE(pixels.empty()) << run.output;
    EXPECT_EQ(320, width);
    EXPECT_EQ(480, height);
}

// The forced accelerometer registration: at the first repaint without a sample, then every 90th.
TEST(ShellDelegate, ForcesAccelerometerRegistrationUntilASampleArrives)
{
    ShellDelegate shell;
    // Capture starts before the first repaint, since that one already prints a registration.
    testing::internal::CaptureStdout();
    shell.Repaint();
    EXPECT_EQ(1, shell.registrations);
    // These are repaints 2 to 90; the one after the loop is the 91st, 90 after the first.
    for (int i = 0; i < 89; i++)
        shell.Repaint();
    EXPECT_EQ(1, shell.registrations);
    shell.Repaint();
    EXPECT_EQ(2, shell.registrations) << "90 repaints after the first";
    shell.DidAccelerate(0.0f, 0.0f, -1.0f, 1.0);
    // 200 repaints span two full periods of 90, so a registration that still repeated would show.
    for (int i = 0; i < 200; i++)
        shell.Repaint();
    EXPECT_EQ(2, shell.registrations) << "a sample arrived and the delegate is kept";
    shell.accelerometerHasDelegate = false;
    // A full 90 repaints are needed again, so the 200 before did not use up the count. Had it kept
    // turning since the second registration, the third would have come at the 70th of these.
    for (int i = 0; i < 89; i++)
        shell.Repaint();
    EXPECT_EQ(2, shell.registrations) << "the counter runs down first";
    shell.Repaint();
    EXPECT_EQ(3, shell.registrations);
    std::string output = testing::internal::GetCapturedStdout();
    // The printed lines must agree with the counter: one for each of the three registrations.
    size_t count = 0;
    for (size_t at = output.find("-> force accelerometer registration"); at != std::string::npos;
         at = output.find("-> force accelerometer registration", at + 1))
        count++;
    EXPECT_EQ(3u, count);
}
} // namespace

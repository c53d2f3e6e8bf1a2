// The game's scripts and the engine's managed GUI in headless player runs: each test bundle holds one
// scene with one check behaviour of the game's test assembly, which logs its checks; the preference store
// the run leaves is read back, and a run killed while it writes the store leaves the old or the new one.

#include "tests/Shell/GameScriptFixture.h"

#include <cmath>
#include <cstring>
#include <functional>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
TEST_F(GameScriptTest, SettingsReadAndWriteTheStoredPreferences)
{
    BuildCheckBundle("SettingsChecks");
    ExpectChecksPass("settings", 3);

    // What the run left, by key, as the store file holds it.
    std::map<std::string, std::string> texts = GameTexts();
    bool whole = false;
    std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(StorePath(), &whole);
    ASSERT_TRUE(whole);
    struct
    {
        std::string key;
        std::string value;
    } const expected[] = {{texts["KeySoundOn"], "0"},         {texts["KeyMusicOn"], "1"},
                          {texts["KeyCourseNumber"], "7"},    {texts["KeyBestScore"] + "2", "1234"},
                          {texts["KeyBestTime"] + "2", "6125"}, {texts["KeyCourseDone"] + "2", "1"}};
    size_t gameKeys = 0;
    for (auto const& entry : stored)
        gameKeys += entry.first.rfind("krelo.", 0) == 0;
    EXPECT_EQ(std::size(expected), gameKeys);
    for (auto const& want : expected)
    {
        ASSERT_EQ(1u, stored.count(want.key)) << want.key;
        EXPECT_EQ(PlayerPrefsStore::kInteger, stored[want.key].kind) << want.key;
        EXPECT_EQ(want.value, stored[want.key].text) << want.key;
    }
}

TEST_F(GameScriptTest, ResultTablesAreOrderedAndCappedAtTen)
{
    BuildCheckBundle("ResultsChecks");
    ExpectChecksPass("results", 3);
}

TEST_F(GameScriptTest, MenuEffectsAndCarousel)
{
    BuildCheckBundle("MenuEffectChecks");
    ExpectChecksPass("menueffects", 210);
}

TEST_F(GameScriptTest, AngleHelpers)
{
    BuildCheckBundle("AngleChecks");
    ExpectChecksPass("angles", 3);
}

TEST_F(GameScriptTest, TouchReaderFollowsOneFinger)
{
    BuildCheckBundle("TouchChecks", Json{{"checkAtFrame", 40}});
    std::string input = folder.File("drag.txt");
    std::string script = "4 touch 1 began 100 100\n"
                         "7 touch 2 began 200 200\n"
                         "10 touch 1 moved 115 100\n"
                         "14 touch 1 moved 117 104\n"
                         "18 touch 2 moved 250 220\n"
                         "22 touch 1 ended 117 104\n"
                         "26 touch 2 ended 250 220\n"
                         "30 touch 2 began 250 220\n";
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    ExpectChecksPass("touch", 45, "--input '" + input + "'");
}

TEST_F(GameScriptTest, PathsFollowTheirKeys)
{
    BuildCheckBundle("SplineChecks");
    ExpectChecksPass("spline", 50);
}

TEST_F(GameScriptTest, PlacerSpreadsObjectsAlongAPath)
{
    BuildCheckBundle("PlacerChecks");
    ExpectChecksPass("placer", 6);
}

TEST_F(GameScriptTest, PiecesCombineIntoOneMeshPerMaterial)
{
    BuildCheckBundle("CombineChecks");
    ExpectChecksPass("combine", 6);
}

TEST_F(GameScriptTest, GroundHeightsAndFollowers)
{
    BuildCheckBundle("GroundChecks");
    ExpectChecksPass("ground", 75);
}

TEST_F(GameScriptTest, RunStateScoresPinsClearsAndStreaks)
{
    BuildCheckBundle("ScoringChecks");
    ExpectChecksPass("scoring", 420);
}

TEST_F(GameScriptTest, PinsReportToTheirGateOnceAndGatesChooseSections)
{
    BuildCheckBundle("GateChecks");
    ExpectChecksPass("gates", 60);
}

TEST_F(GameScriptTest, DistanceSwitchingTogglesObjectsAndTheirAnimations)
{
    BuildCheckBundle("DistanceChecks");
    ExpectChecksPass("distance", 150);
}

TEST_F(GameScriptTest, SetPiecesPushScatterAndKnockTheBallAndTheirProps)
{
    BuildCheckBundle("SetPieceChecks");
    ExpectChecksPass("setpieces", 200);
}

TEST_F(GameScriptTest, KillZonesEndTheShotAndRearm)
{
    BuildCheckBundle("KillZoneChecks");
    ExpectChecksPass("killzones", 1000);
}

TEST_F(GameScriptTest, TheTreeTunnelCarriesTheBallAndTheCameraWatches)
{
    // The carrier's one-second ride forwards, played only when the tunnel starts it, and the camera's
    // target.
    Json assets = Json::parse(R"([
        {"id": 200, "class": "AnimationClip", "fields": {"m_Name": "ride",
         "m_PositionCurves": [{"path": "", "curve": {"keys": [[0, [0, 0.5, 0]], [1, [0, 0.5, 6]]]}}]}},
        {"id": 201, "class": "GameObject", "fields": {"m_Name": "Carrier",
         "m_Component": [{"first": 4, "second": {"id": 202}}, {"first": 111, "second": {"id": 203}}]}},
        {"id": 202, "class": "Transform", "fields": {"m_GameObject": {"id": 201}, "m_LocalPosition": [0, 0.5, 0]}},
        {"id": 203, "class": "Animation", "fields": {"m_GameObject": {"id": 201}, "m_Animation": {"id": 200},
         "m_Animations": [{"id": 200}], "m_WrapMode": 1, "m_PlayAutomatically": false}},
        {"id": 204, "class": "GameObject", "fields": {"m_Name": "Camera Target",
         "m_Component": [{"first": 4, "second": {"id": 205}}]}},
        {"id": 205, "class": "Transform", "fields": {"m_GameObject": {"id": 204}, "m_LocalPosition": [5, 3, 3]}}
    ])");
    BuildCheckBundle("TunnelChecks", Json{{"carrier", {{"id", 202}}}, {"target", {{"id", 205}}}}, Json::array(), assets);
    ExpectChecksPass("tunnel", 300);
}

// Writes an input script and returns the player option that reads it.
std::string InputOption(TempFolder const& folder, std::string const& script)
{
    std::string input = folder.File("input.txt");
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    return "--input '" + input + "'";
}

TEST_F(GameScriptTest, TheTiltSteersTheBall)
{
    BuildCheckBundle("BallChecks");
    // Flat, then tilted to the right as the game holds the device (landscape: the device's -y).
    ExpectChecksPass("ball", 300, InputOption(folder, "1 tilt 0 0 -1\n60 tilt 0 -0.2 -1\n"));
}

TEST_F(GameScriptTest, AStrayBallSpinsNoFasterThanItsBoundAndEndsItsShotOffTheCourse)
{
    BuildCheckBundle("StrayBallChecks");
    // Flat, tilted to the right as the game holds the device, then readings far beyond a device's.
    ExpectChecksPass("strayball", 700, InputOption(folder, "1 tilt 0 0 -1\n40 tilt 0 -0.35 -1\n160 tilt 0 -1e10 -1\n220 tilt 0 3.4e38 -1\n"));
}

TEST_F(GameScriptTest, TheHoverPadCarriesTheBallForItsDuration)
{
    BuildCheckBundle("HoverChecks");
    ExpectChecksPass("hover", 240, InputOption(folder, "1 tilt 0 0 -1\n"));
}

TEST_F(GameScriptTest, TheLauncherAimsByDragAndFiresByTouch)
{
    BuildCheckBundle("LauncherChecks");
    // A drag right and down from frame 60 to 90, then a touch on the fire button (top left as the game
    // holds the device).
    std::string script = "60 touch 1 began 200 150\n";
    for (int frame = 61, x = 205, y = 153; frame <= 90; frame++, x += 5, y += 3)
        script += std::to_string(frame) + " touch 1 moved " + std::to_string(x) + " " + std::to_string(y) + "\n";
    script += "92 touch 1 ended 350 240\n120 touch 2 began 290 40\n124 touch 2 ended 290 40\n";
    ExpectChecksPass("launcher", 360, InputOption(folder, script));
}

TEST_F(GameScriptTest, RaccoonsCarryReleaseAndThrowTheBall)
{
    BuildCheckBundle("RaccoonChecks");
    // Flat, tilted to the right over frames 200 to 240 (the checks' kTiltFrom, kTiltTo), flat again.
    ExpectChecksPass("raccoon", 800, InputOption(folder, "1 tilt 0 0 -1\n200 tilt 0 -0.2 -1\n240 tilt 0 0 -1\n"));
}

TEST_F(GameScriptTest, CourseSoundsFollowTheSwitchAndNewerMusicReplacesTheOld)
{
    // A second of a 440 Hz tone, 16-bit mono WAV, for the checks' sources.
    std::vector<UInt8> wav;
    auto put = [&wav](UInt32 value, int bytes) {
        for (int i = 0; i < bytes; i++)
            wav.push_back(static_cast<UInt8>(value >> (8 * i)));
    };
    UInt32 const rate = 22050, samples = rate;
    wav = {'R', 'I', 'F', 'F'};
    put(36 + samples * 2, 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<UInt8>(c));
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    for (char c : std::string("data"))
        wav.push_back(static_cast<UInt8>(c));
    put(samples * 2, 4);
    for (UInt32 i = 0; i < samples; i++)
        put(static_cast<UInt16>(static_cast<SInt16>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate))), 2);
    std::string tone = folder.File("tone.wav");
    kdata::WriteBinaryFile(tone, wav);
    BuildCheckBundle("AudioChecks", Json{{"clip", {{"id", 50}}}}, Json::array(),
                     Json::array({Json{{"id", 50}, {"class", "AudioClip"}, {"audioFile", tone}}}));
    ExpectChecksPass("audio", 12);
}

TEST_F(GameScriptTest, AKeptBehaviourKeepsUpdatingAfterALevelLoad)
{
    // The behaviour keeps its game object and loads the second level in its first frame; the second level
    // carries the script asset the behaviour adds by name there.
    Json sibling = Json::array({Json{{"id", 1}, {"class", "GameObject"}, {"fields", {{"m_Name", "Second"}}}},
                                Json{{"id", 2}, {"class", "MonoScript"},
                                     {"fields", {{"m_Name", "LevelResults"}, {"m_ClassName", "LevelResults"},
                                                 {"m_AssemblyIdentifier", "KreloGame.dll"}}}}});
    BuildCheckBundle("KeptAcrossLoads", Json::object(), Json::array({Json{{"name", "Second.scene"}, {"objects", sibling}}}));
    PlayerRun run = RunPlayer("--headless --frames 8 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    std::string::size_type loaded = run.output.find("kept level loaded 1");
    ASSERT_NE(std::string::npos, loaded) << run.output;
    // Update goes on in every frame after the load.
    std::string after = run.output.substr(loaded);
    size_t updates = 0;
    for (std::string::size_type at = after.find("kept update 1"); at != std::string::npos; at = after.find("kept update 1", at + 1))
        updates++;
    EXPECT_GE(updates, 5u) << run.output;
    // Its Start ran once, before the load; the load does not start it again.
    size_t starts = 0;
    for (std::string::size_type at = run.output.find("kept start"); at != std::string::npos; at = run.output.find("kept start", at + 1))
        starts++;
    EXPECT_EQ(1u, starts) << run.output;
    // A script of the new level is found by its class name, though the first level's scripts are gone.
    EXPECT_NE(std::string::npos, run.output.find("kept added LevelResults: yes")) << run.output;
}

// Every value of the store comes from one generation of the writer.
void ExpectOneGeneration(std::string const& path, int oldGeneration, int newGeneration, int* found)
{
    bool whole = false;
    std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(path, &whole);
    ASSERT_TRUE(whole) << "a torn store";
    ASSERT_EQ(1u, stored.count("flood.generation"));
    int generation = std::stoi(stored["flood.generation"].text);
    ASSERT_TRUE(generation == oldGeneration || generation == newGeneration) << generation;
    size_t flooded = 0;
    for (auto const& entry : stored)
        if (entry.first.rfind("flood.", 0) == 0 && entry.first != "flood.generation")
        {
            flooded++;
            ASSERT_EQ(0u, entry.second.text.rfind(std::to_string(generation) + ":", 0)) << entry.first;
        }
    EXPECT_EQ(4000u, flooded);
    *found = generation;
}

// The game's assembly missing, or damaged in its metadata (the runtime trusted such an image and aborted
// inside itself): the player names the file and ends with status 1 before any script runs.
TEST_F(GameScriptTest, AMissingOrDamagedGameAssemblyEndsThePlayerNamingIt)
{
    BuildCheckBundle("SettingsChecks");
    std::string const dll = Bundle() + "/Data/KreloGame.dll";
    std::string const good = ReadText(dll);
    size_t const root = good.find("BSJB"), tablesName = good.find(std::string("#~\0\0", 4), root);
    ASSERT_NE(std::string::npos, tablesName);
    size_t const tables = root + (static_cast<unsigned char>(good[tablesName - 8]) | static_cast<unsigned char>(good[tablesName - 7]) << 8);
    struct Case
    {
        char const* what;
        std::function<void()> damage;
        char const* reason;
    };
    Case const cases[] = {
        {"missing", [&] { ASSERT_EQ(0, remove(dll.c_str())); }, "KreloGame.dll that the build names is missing"},
        {"16 flipped bits in the first rows",
         [&] {
             // The high bits of the 2-byte indices of the module row and the first type references.
             std::string damaged = good;
             size_t counts = 0;
             for (int bit = 0; bit < 64; bit++)
                 counts += (static_cast<unsigned char>(damaged[tables + 8 + bit / 8]) >> (bit % 8)) & 1;
             for (int i = 0; i < 8; i++)
                 damaged[tables + 24 + 4 * counts + 3 + 2 * i] ^= static_cast<char>(0xC0);
             std::ofstream(dll, std::ios::binary | std::ios::trunc) << damaged;
         },
         "KreloGame.dll is a damaged assembly"},
    };
    for (Case const& c : cases)
    {
        c.damage();
        PlayerRun run = RunPlayer("--headless --frames 3 " + std::string(kSmallSurface) + " '" + Bundle() + "'", environment);
        EXPECT_EQ(1, run.status) << c.what << ": " << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.reason)) << c.what << ": " << run.output;
        EXPECT_NE(std::string::npos, run.output.find("   gfx intialization failed")) << c.what << ": " << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("checks done")) << c.what;
        std::ofstream(dll, std::ios::binary | std::ios::trunc) << good;
    }
}

// The engine's own managed files damaged: the domain loader cut (the runtime read it unchecked and
// crashed, or skipped a cut one silently), the script language's library cut, an engine assembly whose
// internal call no longer binds (a renamed method) or whose type reference names no type (the runtime
// aborted where a method using it was compiled) and a debug-symbol file whose tables point outside it
// (the runtime followed them and crashed). The assemblies are refused by name with status 1; the
// damaged symbols are ignored with a warning and the game runs.
TEST_F(GameScriptTest, DamagedEngineFilesAreRefusedByNameOrTheirSymbolsIgnored)
{
    BuildCheckBundle("SettingsChecks");
    std::string const data = Bundle() + "/Data/";
    struct Case
    {
        char const* what;
        char const* file;
        std::function<std::string(std::string const&)> damage;
        int status;
        std::vector<std::string> said;
    };
    auto cut = [](size_t keep) { return [keep](std::string const& good) { return good.substr(0, std::min(keep, good.size() / 2)); }; };
    // The byte at index of the first run of name in the file made letter.
    auto renamed = [](std::string const& name, size_t index, char letter) {
        return [name, index, letter](std::string const& good) {
            std::string damaged = good;
            size_t const at = damaged.find(name);
            EXPECT_NE(std::string::npos, at);
            if (at != std::string::npos)
                damaged[at + index] = letter;
            return damaged;
        };
    };
    Case const cases[] = {
        {"the domain loader empty", "KreloDomainLoad.exe", cut(0), 1,
         {"KreloDomainLoad.exe is a damaged assembly", "   mono intialization failed"}},
        {"the domain loader cut in half", "KreloDomainLoad.exe", cut(SIZE_MAX), 1,
         {"KreloDomainLoad.exe is a damaged assembly", "   mono intialization failed"}},
        {"the script language's library cut in half", "KreloScript.Lang.dll", cut(SIZE_MAX), 1,
         {"KreloScript.Lang.dll is a damaged assembly"}},
        {"an internal call renamed", "KreloEngine.dll",
         renamed(std::string("INTERNAL_CALL_Internal_RewindByName\0", 36), std::strlen("INTERNAL_CALL_Internal_"), 'r'), 1, {"KreloEngine.dll does not bind to the player: its internal call Animation::INTERNAL_CALL_Internal_rewindByName is unknown"}},
        {"a type reference renamed", "KreloEngine.dll", renamed(std::string("\0Hashtable\0", 11), 9, 'f'), 1, {"KreloEngine.dll does not bind to the player: its type reference System.Collections.Hashtablf cannot be resolved"}},
        {"the game's symbols' method table far out", "KreloGame.dll.mdb",
         [](std::string const& good) {
             std::string damaged = good;
             damaged[32 + 4 * 10 + 3] ^= 0x40;
             return damaged;
         },
         0, {"The debug symbols ", "KreloGame.dll.mdb are ignored: a table lies outside the file", "checks done"}},
    };
    for (Case const& c : cases)
    {
        std::string const path = data + c.file, good = ReadText(path);
        ASSERT_FALSE(good.empty()) << c.file;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.damage(good);
        PlayerRun run = RunPlayer("--headless --frames 3 " + std::string(kSmallSurface) + " '" + Bundle() + "'", environment);
        EXPECT_EQ(c.status, run.status) << c.what << ": " << run.output;
        for (std::string const& text : c.said)
            EXPECT_NE(std::string::npos, run.output.find(text)) << c.what << ": " << text << "\n" << run.output;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    }
}

// What a run stored up to its pause (the pause handler's value, and the stream of changes of its last
// second, which the timed writes had not reached yet) outlives a kill the moment it resumes; what a run
// stored up to its quit, the quit handler's value included, is in the store when the process has ended.
TEST_F(GameScriptTest, APauseOrAQuitKeepsWhatTheRunStored)
{
    BuildCheckBundle("PauseStoreWriter");
    struct Case
    {
        char const* what;
        std::string script;
        char const* killAt; // none: the run ends by itself
        char const* handled;
        char const* key;
    } const cases[] = {
        {"killed at the resume after a pause", "40 pause\n42 resume\n", "resumed after frame", "paused after frame (\\d+)",
         "pause.frame"},
        {"quit", "40 quit\n", nullptr, "quitting after frame (\\d+)", "quit.frame"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string const earlier = StorePath();
        if (!earlier.empty())
            unlink(earlier.c_str());
        std::string const arguments = "--headless --frames 120 " + std::string(kSmallSurface) + " " + InputOption(folder, c.script) +
                                      " '" + Bundle() + "'";
        PlayerRun run = c.killAt != nullptr ? RunPlayerUntil(c.killAt, arguments, environment) : RunPlayer(arguments, environment);
        EXPECT_EQ(c.killAt != nullptr ? -1 : 0, run.status) << run.output;
        std::smatch handled;
        ASSERT_TRUE(std::regex_search(run.output, handled, std::regex(c.handled))) << run.output;
        bool whole = false;
        std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(StorePath(), &whole);
        ASSERT_TRUE(whole) << run.output;
        EXPECT_EQ(handled[1].str(), stored[c.key].text) << run.output;
        EXPECT_EQ(handled[1].str(), stored["stream.frame"].text) << run.output;
    }
}

TEST_F(GameScriptTest, PlayerKilledWhileSavingKeepsTheOldOrTheNewPreferences)
{
    BuildCheckBundle("PrefsWriter", Json{{"generation", 1}});
    PlayerRun first = RunPlayer("--headless --frames 2 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, first.status) << first.output;
    std::string store = StorePath();
    ASSERT_FALSE(store.empty());

    setenv("KRELO_PREFS_DIR", prefs.Path().c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    int current = 1, killedWhileWriting = 0;
    for (int attempt = 0; attempt < 12 && killedWhileWriting < 3; attempt++)
    {
        int next = current + 1;
        BuildCheckBundle("PrefsWriter", Json{{"generation", next}});
        std::string bundle = Bundle();
        char const* argv[] = {KRELO_PLAYER_PATH, "--headless", "--frames", "2", bundle.c_str(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(0, posix_spawn(&child, KRELO_PLAYER_PATH, nullptr, nullptr, const_cast<char* const*>(argv), environ));
        // Kill it the moment its temporary store file appears: the write has begun, the rename not yet.
        std::string temporary = store + ".tmp" + std::to_string(child);
        struct stat info;
        bool killed = false;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            if (stat(temporary.c_str(), &info) == 0)
            {
                kill(child, SIGKILL);
                killed = true;
                waitpid(child, &status, 0);
                break;
            }
            usleep(50);
        }
        int found = 0;
        ExpectOneGeneration(store, current, next, &found);
        if (HasFatalFailure())
            return;
        if (killed && WIFSIGNALED(status))
            killedWhileWriting++;
        current = found;
        unlink(temporary.c_str());
    }
    unsetenv("KRELO_PREFS_DIR");
    EXPECT_GE(killedWhileWriting, 1) << "no run was caught while writing its store";
}
} // namespace

// The engine's managed GUI in the same runs: its state and geometry, then its controls under scripted
// touches, keys and a wheel event.
TEST_F(GameScriptTest, GuiStateAndGeometry)
{
    BuildCheckBundle("GuiStateChecks");
    ExpectChecksPass("guistate", 5);
}

TEST_F(GameScriptTest, GuiControlsFollowTouchesKeysAndTheWheel)
{
    BuildCheckBundle("GuiInputChecks", Json{{"checkAtFrame", 80}});
    std::string input = folder.File("gui.txt");
    std::string script = "5 touch 1 began 50 25\n7 touch 1 ended 50 25\n"          // the button, clicked
                         "10 touch 1 began 150 25\n12 touch 1 moved 50 25\n"      // pressed outside, released inside
                         "14 touch 1 ended 50 25\n"
                         "17 touch 1 began 50 65\n19 touch 1 ended 50 65\n"       // the toggle
                         "22 touch 1 began 250 105\n24 touch 1 ended 250 105\n"   // the toolbar's third cell
                         "27 touch 1 began 116 140\n29 touch 1 moved 136 140\n"   // the slider: jump, then drag
                         "31 touch 1 ended 136 140\n"
                         "32 touch 1 began 50 200\n33 touch 1 ended 50 200\n"     // over the scroll view (the wheel follows)
                         "36 touch 1 began 100 320\n38 touch 1 ended 100 320\n"   // the overlap: the front window
                         "41 touch 1 began 190 370\n43 touch 1 moved 200 380\n"   // the back window, dragged
                         "45 touch 1 ended 200 380\n"
                         "46 touch 1 began 100 320\n47 touch 1 ended 100 320\n"   // the overlap again: now in front
                         "48 touch 1 began 100 450\n49 touch 1 ended 100 450\n";  // the text field takes focus
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    ExpectChecksPass("guiinput", 90, "--input '" + input + "'");
}

TEST_F(GameScriptTest, GuiControlPathsFollowTouchesAndKeys)
{
    BuildCheckBundle("GuiControlPathChecks", Json{{"checkAtFrame", 90}});
    std::string input = folder.File("paths.txt");
    std::string script = "5 touch 1 began 100 20\n6 touch 1 ended 100 20\n"        // the password field takes focus
                         "20 touch 1 began 50 65\n24 touch 1 moved 200 65\n"       // the repeat button: held, out,
                         "26 touch 1 moved 50 65\n28 touch 1 ended 50 65\n"        // back in, released inside
                         "30 touch 1 began 160 135\n31 touch 1 ended 160 135\n"    // the grid's last cell
                         "34 touch 1 began 200 177\n37 touch 1 ended 200 177\n"    // the scrollbar's right arrow
                         "40 touch 1 began 200 177\n50 touch 1 ended 200 177\n"    // held until the bar clamps
                         "53 touch 1 began 20 177\n54 touch 1 ended 20 177\n"      // the left arrow
                         "65 touch 1 began 250 345\n66 touch 1 ended 250 345\n"    // the scaled button's far corner
                         "68 touch 1 began 50 345\n69 touch 1 ended 50 345\n"      // where the turned button was
                         "71 touch 1 began 150 455\n72 touch 1 ended 150 455\n"    // where it is turned to
                         "75 touch 1 began 30 413\n76 touch 1 ended 30 413\n";     // the second laid-out button
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    ExpectChecksPass("guipaths", 95, "--input '" + input + "'");
}

// Headless runs draw their scripts' random numbers from a fixed seed, so that a course with random set
// pieces plays the same every run.
TEST_F(GameScriptTest, HeadlessRunsDrawTheSameRandomNumbers)
{
    BuildCheckBundle("RandomChecks");
    ExpectChecksPass("random", 3);
}

// The scripts format, parse and compare text alike under every locale setting of the machine.
TEST_F(GameScriptTest, ScriptTextIsTheSameUnderEveryLocale)
{
    BuildCheckBundle("CultureChecks");
    std::string const plain = environment;
    for (char const* locale : {"de_DE.UTF-8", "tr_TR.UTF-8", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        environment = plain + " LANG=" + locale + " LC_ALL=" + locale;
        ExpectChecksPass("culture", 3);
    }
}

// The game's kept log-line buffer writes numbers and pieces as their joined texts.
TEST_F(GameScriptTest, ALogLineReadsAsItsJoinedTexts)
{
    BuildCheckBundle("LogLineChecks");
    ExpectChecksPass("loglines", 16);
}

// The game's screen widgets: the score display (registration, cells and the shown score), the frame-rate read-out, the
// opaque GUI texture, the strike and pickup pictures and the full-screen fade.
TEST_F(GameScriptTest, ScreenWidgets)
{
    Json scripts = Json::array();
    for (char const* widget : {"ScreenTextureEffect", "FpsDisplay", "GuiTextureFade", "StrikeEffect", "StrikeEffect2", "AnimatedGuiImage",
                                "PickupImage"})
        scripts.push_back(Json{{"id", 200 + scripts.size()}, {"class", "MonoScript"},
                               {"fields", {{"m_Name", widget}, {"m_ClassName", widget}, {"m_AssemblyIdentifier", "KreloGame.dll"}}}});
    BuildCheckBundle("WidgetChecks", Json::object(), Json::array(), scripts);
    ExpectChecksPass("widgets", 177);
}

// The touch test of GUI rectangles near every corner of the screen and on a button right of its middle,
// in landscape, then upright. A GUI point (x, y) of the landscape screen is the input script's
// (320 - y, x); on the portrait screen the script's point is the GUI point.
TEST_F(GameScriptTest, TouchAreasHitTheirRectanglesAllOverTheScreen)
{
    BuildCheckBundle("TouchAreaChecks");
    struct Held
    {
        int frame, x, y;
        bool portrait;
    } const held[] = {{6, 10, 10, false},   {14, 470, 10, false}, {22, 10, 310, false},
                      {30, 470, 310, false}, {38, 410, 110, false}, {50, 300, 460, true}};
    std::string script;
    for (Held const& h : held)
    {
        std::string at = h.portrait ? " " + std::to_string(h.x) + " " + std::to_string(h.y) + "\n"
                                    : " " + std::to_string(320 - h.y) + " " + std::to_string(h.x) + "\n";
        script += std::to_string(h.frame) + " touch 1 began" + at + std::to_string(h.frame + 4) + " touch 1 ended" + at;
    }
    ExpectChecksPass("toucharea", 56, InputOption(folder, script));
}

// The frame limiter's busy wait needs the real clock (headless frames keep a virtual one): the run is
// windowed, on SDL's offscreen driver.
TEST_F(GameScriptTest, TheFrameLimiterHoldsEachFrameInRealTime)
{
    BuildCheckBundle("RealtimeChecks", Json::object(), Json::array(),
                     Json::array({Json{{"id", 200}, {"class", "MonoScript"},
                                       {"fields", {{"m_Name", "RealtimeTimer"}, {"m_ClassName", "RealtimeTimer"},
                                                   {"m_AssemblyIdentifier", "KreloGame.dll"}}}}}));
    PlayerRun run = RunPlayer("--frames 12 '" + Bundle() + "'", environment + " SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("check FAILED")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("checks done realtime: 2 run, 0 failed")) << run.output;
}

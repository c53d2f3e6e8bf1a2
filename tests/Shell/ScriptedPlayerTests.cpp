// The player with its script host: bundles whose data folder carries the engine's assemblies and a
// game assembly, built by kdata, run headless; their C# behaviours log through the player's output.
//
// Sections (each marked "[SECTION] name" below):
//   The fixture
//   Behaviours, input and the game's bundle
//   A drawn quad; the bundle's scripts checked and named
//   Script fields, curves and clips laid out by kdata
//   Strict runs, log places and wrong script forms
//   Downloads in the player

#include "tests/Export/TestHttpServer.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

using kdata::Json;

// [SECTION] The fixture

namespace
{
// Positions of every occurrence of text in output.
std::vector<size_t> FindAll(std::string const& output, std::string const& text)
{
    std::vector<size_t> at;
    for (size_t found = output.find(text); found != std::string::npos; found = output.find(text, found + 1))
        at.push_back(found);
    return at;
}

bool PathExists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class ScriptedPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bundle's script manager exists only where the script classes are linked.
        kdata::LinkScriptClasses();
        environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck();
    }
    // A bundle of one scene from the test scripts: "Bad" (its Update throws) before "Probe" (logs
    // every message it gets).
    void BuildProbeBundle()
    {
        Json scene = Json::parse(R"([
            {"id": 1, "class": "MonoScript", "fields": {"m_Name": "Thrower", "m_ClassName": "Thrower",
             "m_AssemblyIdentifier": "TestScripts.dll"}},
            {"id": 2, "class": "MonoScript", "fields": {"m_Name": "OrderProbe", "m_ClassName": "OrderProbe",
             "m_AssemblyIdentifier": "TestScripts.dll"}},
            {"id": 3, "class": "GameObject", "fields": {"m_Name": "Bad",
             "m_Component": [{"first": 4, "second": {"id": 4}}, {"first": 114, "second": {"id": 5}}]}},
            {"id": 4, "class": "Transform", "fields": {"m_GameObject": {"id": 3}}},
            {"id": 5, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 3}, "m_Enabled": true, "m_Script": {"id": 1}}},
            {"id": 6, "class": "GameObject", "fields": {"m_Name": "Probe",
             "m_Component": [{"first": 4, "second": {"id": 7}}, {"first": 114, "second": {"id": 8}}]}},
            {"id": 7, "class": "Transform", "fields": {"m_GameObject": {"id": 6}}},
            {"id": 8, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 6}, "m_Enabled": true, "m_Script": {"id": 2}}}
        ])");
        Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                            {"levels", Json::array({Json{{"name", "Probe.scene"}, {"objects", scene}}})}};
        std::string path = folder.File("probe.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        kdata::BuildBundle(path, Bundle(), KRELO_MANAGED_DIR);
    }
    // A bundle of one scene holding one game object with a behaviour of the test script class.
    void BuildBehaviourBundle(std::string const& className)
    {
        Json scene = Json::parse(R"([
            {"id": 1, "class": "MonoScript", "fields": {"m_AssemblyIdentifier": "TestScripts.dll"}},
            {"id": 2, "class": "GameObject", "fields": {"m_Name": "Logger",
             "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
            {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
            {"id": 4, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}}
        ])");
        scene[0]["fields"]["m_Name"] = className;
        scene[0]["fields"]["m_ClassName"] = className;
        Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                            {"levels", Json::array({Json{{"name", "One.scene"}, {"objects", scene}}})}};
        std::string path = folder.File("one.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        kdata::BuildBundle(path, Bundle(), KRELO_MANAGED_DIR);
    }
    std::string Bundle() const { return folder.File("bundle"); }

    TempFolder folder;
    TempFolder prefs;
    std::string environment;
};

// [SECTION] Behaviours, input and the game's bundle

TEST_F(ScriptedPlayerTest, BehavioursRunInTheLoopAndAnExceptionInUpdateIsLoggedWhileTheLoopGoesOn)
{
    BuildProbeBundle();
    PlayerRun run = RunPlayer("--headless --frames 5 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    std::string const& out = run.output;
    EXPECT_EQ(std::string::npos, out.find("failed")) << out;
    EXPECT_EQ(std::string::npos, out.find("No managed runtime")) << out;

    // Awake, OnEnable and Start once each, in that order, Start deferred to the first Update.
    std::vector<size_t> awake = FindAll(out, "Probe:Awake "), enable = FindAll(out, "Probe:OnEnable "),
                        start = FindAll(out, "Probe:Start "), update = FindAll(out, "Probe:Update ");
    ASSERT_EQ(1u, awake.size()) << out;
    ASSERT_EQ(1u, enable.size()) << out;
    ASSERT_EQ(1u, start.size()) << out;
    ASSERT_GE(update.size(), 3u) << out;
    EXPECT_LT(awake[0], enable[0]);
    EXPECT_LT(enable[0], start[0]);
    EXPECT_LT(start[0], update[0]);
    EXPECT_EQ(FindAll(out, "Probe:LateUpdate ").size(), update.size()) << out;

    // Every frame "Bad" throws first; the exception is logged with the script's file and line and
    // "Probe" still gets its Update after it.
    std::vector<size_t> thrown = FindAll(out, "InvalidOperationException: boom");
    ASSERT_EQ(update.size(), thrown.size()) << out;
    for (size_t i = 0; i < thrown.size(); i++)
    {
        EXPECT_LT(thrown[i], update[i]) << i;
        if (i + 1 < thrown.size())
        {
            EXPECT_LT(update[i], thrown[i + 1]) << i;
        }
    }
    size_t lineEnd = out.find("Line: 28)", thrown[0]);
    ASSERT_NE(std::string::npos, lineEnd) << out;
    EXPECT_NE(std::string::npos, out.substr(thrown[0], lineEnd - thrown[0]).find("TestScripts.cs:28)")) << out;
    // A script's own log line ends with its file and line
    std::string const updateLine = out.substr(update[0], out.find('\n', update[0]) - update[0]);
    EXPECT_NE(std::string::npos, updateLine.find("TestScripts.cs Line: 11)")) << updateLine;

    // A strict run plays to its end, then fails on the exceptions; without them it succeeds
    PlayerRun strict = RunPlayer("--headless --strict --frames 5 '" + Bundle() + "'", environment);
    EXPECT_EQ(1, strict.status) << strict.output;
    EXPECT_EQ(update.size(), FindAll(strict.output, "Probe:Update ").size()) << strict.output;
    EXPECT_NE(std::string::npos, strict.output.find("krelo-player: --strict: the scripts went wrong")) << strict.output;
    BuildBehaviourBundle("OrderProbe");
    strict = RunPlayer("--headless --strict --frames 5 '" + Bundle() + "'", environment);
    EXPECT_EQ(0, strict.status) << strict.output;
}

// A bundled assembly that lacks a class the scene uses (a stale dll) is named with the class, and a
// strict run fails on it.
TEST_F(ScriptedPlayerTest, AClassTheBundledAssemblyLacksIsNamedAndFailsAStrictRun)
{
    BuildBehaviourBundle("OrderProbe");
    std::string const data = Bundle() + "/Data/";
    for (char const* stale : {"TestScripts.dll.mdb", "TestScripts.dll.so"})
        unlink((data + stale).c_str());
    ASSERT_EQ(0, unlink((data + "TestScripts.dll").c_str()));
    kdata::WriteBinaryFile(data + "TestScripts.dll", kdata::ReadBinaryFile(KRELO_MANAGED_DIR "/KreloGame.dll"));
    PlayerRun run = RunPlayer("--headless --strict --frames 3 '" + Bundle() + "'", environment);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Couldn't load the script \"OrderProbe\" because its file name doesn't "
                                                 "match the class name."))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("The assembly 'TestScripts.dll' has no class 'OrderProbe' (a renamed "
                                                 "class, or an assembly built before the class was added)."))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("krelo-player: --strict: the scripts went wrong")) << run.output;
}

// The lines of output that start with prefix, without the log's file and line trailer.
std::vector<std::string> LinesStartingWith(std::string const& output, std::string const& prefix)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        size_t trailer = line.find(" (Filename:");
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(0, trailer));
        start = end + 1;
    }
    return lines;
}

// Touches and tilt of the headless input script reach a behaviour frame by frame, as the phone
// delivered them: slots, phases, positions from the bottom left, deltas, the simulated mouse, the
// samples with their delta times; the preferences persist between two runs of one install.
TEST_F(ScriptedPlayerTest, AnInputScriptsTouchesAndTiltReachABehaviour)
{
    BuildBehaviourBundle("InputLogger");
    std::string script = folder.File("input.txt");
    std::string text = "# frame event\n"
                       "1 touch 7 began 100 200\n"
                       "2 touch 7 moved 110 190\n"
                       "2 tilt 0.25 -0.5 -1\n"
                       "3 touch 8 began 200 300\n"
                       "3 tilt 0.5 -0.5 -1\n"
                       "3 tilt 0.75 -0.5 -1\n"
                       "4 touch 7 ended 110 190\n"
                       "4 touch 8 moved 210 300\n"
                       "5 touch 8 ended 210 300\n";
    kdata::WriteBinaryFile(script, std::vector<UInt8>(text.begin(), text.end()));
    // Frame F's events are read in the frame after it began (frameCount F + 1); a touch's delta time
    // runs from its own last event; a frame without samples reads the previous frame's again.
    std::vector<std::string> const expected = {
        "prefs runs 1 last 'run 1'",
        "input 1 dt 0.02 | count 0; mouse FalseFalseFalse (0,0,0) fire1 False any FalseFalse | (0,0,0) events 0",
        "input 2 dt 0.02 | count 1; 0 Began (100,280) d(0,0) dt 0 taps 1; mouse TrueFalseFalse (100,280,0) fire1 True"
        " any TrueTrue | (0,0,0) events 0",
        "input 3 dt 0.017 | count 1; 0 Moved (110,290) d(10,10) dt 0.017 taps 1; mouse TrueFalseFalse (110,290,0)"
        " fire1 True any TrueFalse | (0.25,-0.5,-1) events 1 0.25@0",
        "input 4 dt 0.017 | count 2; 0 Stationary (110,290) d(0,0) dt 0.017 taps 1; 1 Began (200,180) d(0,0) dt 0 taps 1;"
        " mouse TrueTrueTrue (155,235,0) fire1 True any TrueTrue | (0.75,-0.5,-1) events 2 0.5@0.017 0.75@0",
        "input 5 dt 0.017 | count 2; 0 Ended (110,290) d(0,0) dt 0.033 taps 1; 1 Moved (210,180) d(10,0) dt 0.017 taps 1;"
        " mouse TrueFalseFalse (210,180,0) fire1 True any TrueFalse | (0.75,-0.5,-1) events 2 0.5@0.017 0.75@0",
        "input 6 dt 0.017 | count 1; 1 Ended (210,180) d(0,0) dt 0.017 taps 1; mouse FalseFalseFalse (210,180,0)"
        " fire1 False any FalseFalse | (0.75,-0.5,-1) events 2 0.5@0.017 0.75@0",
        "input 7 dt 0.017 | count 0; mouse FalseFalseFalse (210,180,0) fire1 False any FalseFalse | (0.75,-0.5,-1)"
        " events 2 0.5@0.017 0.75@0",
    };
    PlayerRun run = RunPlayer("--headless --frames 7 --input '" + script + "' '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    std::vector<std::string> lines = LinesStartingWith(run.output, "prefs ");
    std::vector<std::string> inputs = LinesStartingWith(run.output, "input ");
    lines.insert(lines.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(expected.size(), lines.size()) << run.output;
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(expected[i], lines[i]) << i;

    run = RunPlayer("--headless --frames 1 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::vector<std::string>{"prefs runs 2 last 'run 2'"}, LinesStartingWith(run.output, "prefs ")) << run.output;
}

// The bundle that `make play` runs: the game's own assembly and its scene.
TEST_F(ScriptedPlayerTest, TheGameBundleRunsItsBehaviour)
{
    // As `make play` builds it: the behaviour's script field is laid out by kdata's own script host
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" KRELO_SOURCE_ROOT "/game/content/demo-bundle.json' -o '" + Bundle() +
                                                       "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 NoLeakCheck());
    ASSERT_EQ(0, built.status) << built.output;
    for (char const* name : {"mainData", "KreloEngine.dll", "KreloEngine.dll.mdb", "KreloDomainLoad.exe",
                             "KreloScript.Lang.dll", "KreloGame.dll", "KreloGame.dll.mdb"})
        EXPECT_TRUE(PathExists(Bundle() + "/Data/" + name)) << name;
    std::string const mix = folder.File("mix.wav");
    PlayerRun run = RunPlayer("--headless --frames 65 --audio-out '" + mix + "' '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    // The crate's hum and the music, mixed frame by frame: 65 frames of 735 stereo 16-bit samples, and
    // the same samples on every run.
    std::vector<UInt8> const wav = kdata::ReadBinaryFile(mix);
    ASSERT_EQ(wav.size(), 44u + 65u * 735u * 4u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    double energy = 0.0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
    {
        double const sample = SInt16(UInt16(wav[i] | (wav[i + 1] << 8)));
        energy += sample * sample;
    }
    EXPECT_GT(std::sqrt(energy / double((wav.size() - 44) / 2)), 300.0);
    PlayerRun again = RunPlayer("--headless --frames 65 --audio-out '" + mix + "' '" + Bundle() + "'", environment);
    ASSERT_EQ(0, again.status) << again.output;
    EXPECT_TRUE(kdata::ReadBinaryFile(mix) == wav);
    // The scene sets the behaviour's reportEvery field to 30 (its class says 60)
    size_t started = run.output.find("Ball: started, reporting every 30 frames");
    size_t first = run.output.find("Ball: update, frame 0 ");
    size_t second = run.output.find("Ball: update, frame 30 ");
    ASSERT_NE(std::string::npos, started) << run.output;
    ASSERT_NE(std::string::npos, first) << run.output;
    ASSERT_NE(std::string::npos, second) << run.output;
    EXPECT_LT(started, first);
    EXPECT_LT(first, second);
    EXPECT_EQ(std::string::npos, run.output.find("failed")) << run.output;
    // The quit closes the audio device: the sound library names any device still open at process exit.
    EXPECT_EQ(std::string::npos, run.output.find("device not closed")) << run.output;
    // The built-in script assets bind to the engine assembly's classes, the trace helper is found.
    EXPECT_EQ(std::string::npos, run.output.find("Couldn't")) << run.output;
}

// [SECTION] A drawn quad; the bundle's scripts checked and named

// A kdata-built scene drawn by a C# behaviour through the material road (the material's pass, then
// the renderer's draw) after the camera's render: the quad shows the material's colour in the
// headless frames, and from frame 30 the colour the script sets.
TEST_F(ScriptedPlayerTest, ABehaviourDrawsAQuadWithAKdataMaterial)
{
    const std::string shader = "Shader \"Test/Paint\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                               "  SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off Color [_Color] } } }\n";
    kdata::WriteBinaryFile(folder.File("paint.shader"), std::vector<UInt8>(shader.begin(), shader.end()));
    Json scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "QuadDrawer", "m_ClassName": "QuadDrawer",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject", "fields": {"m_Name": "Camera", "m_Component": [{"first": 4, "second": {"id": 3}},
         {"first": 20, "second": {"id": 4}}, {"first": 114, "second": {"id": 5}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}, "m_LocalPosition": {"x": 0, "y": 0, "z": -5}}},
        {"id": 4, "class": "Camera", "fields": {"m_GameObject": {"id": 2}, "m_ClearFlags": 2,
         "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "orthographic": true, "orthographic size": 1}},
        {"id": 5, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}},
        {"id": 6, "class": "GameObject", "fields": {"m_Name": "Quad", "m_Component": [{"first": 4, "second": {"id": 7}},
         {"first": 33, "second": {"id": 8}}, {"first": 23, "second": {"id": 9}}]}},
        {"id": 7, "class": "Transform", "fields": {"m_GameObject": {"id": 6}}},
        {"id": 8, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 6}}},
        {"id": 9, "class": "MeshRenderer", "fields": {"m_GameObject": {"id": 6}, "m_Enabled": false}},
        {"id": 10, "class": "Shader", "shaderFile": "paint.shader"},
        {"id": 11, "class": "Material", "fields": {"m_Name": "QuadPaint"},
         "material": {"shader": {"id": 10}, "colors": {"_Color": [1, 0, 0, 1]}}}
    ])");
    Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                        {"levels", Json::array({Json{{"name", "Quad.scene"}, {"objects", scene}}})}};
    std::string path = folder.File("quad.json");
    std::string text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    kdata::BuildBundle(path, Bundle(), KRELO_MANAGED_DIR);
    std::string frames = folder.File("frames");
    mkdir(frames.c_str(), 0755);

    PlayerRun run = RunPlayer("--headless --frames 65 --shots '" + frames + "' --every 60 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("QuadDrawer: Test/Paint 1 True")) << run.output;
    // 320 x 480, orthographic size 1: the unit quad covers x 40..279 and y 120..359.
    struct Probe
    {
        int x, y;
        bool inside;
    } const probes[] = {{160, 240, true}, {45, 125, true}, {274, 354, true}, {35, 240, false}, {160, 115, false}, {5, 5, false}};
    struct Frame
    {
        char const* name;
        int r, g;
    } const expected[] = {{"frame-000000.png", 255, 0}, {"frame-000060.png", 0, 255}};
    for (Frame const& f : expected)
    {
        int width = 0, height = 0;
        std::vector<UInt8> pixels = ReadPNG(frames + "/" + f.name, &width, &height);
        ASSERT_EQ(320 * 480 * 3, int(pixels.size())) << f.name;
        for (Probe const& p : probes)
        {
            UInt8 const* rgb = &pixels[size_t((p.y * width + p.x) * 3)];
            EXPECT_NEAR(p.inside ? f.r : 0, rgb[0], 2) << f.name << " " << p.x << "," << p.y;
            EXPECT_NEAR(p.inside ? f.g : 0, rgb[1], 2) << f.name << " " << p.x << "," << p.y;
            EXPECT_NEAR(0, rgb[2], 2) << f.name << " " << p.x << "," << p.y;
        }
    }
}

TEST_F(ScriptedPlayerTest, BundleScriptsAreCheckedBeforeAnythingIsWritten)
{
    struct Case
    {
        char const* what;
        Json scripts;
        char const* assemblyFolder;
        char const* error;
    };
    Case const cases[] = {
        {"not an object", Json::array(), KRELO_MANAGED_DIR, "bundle.scripts: an object"},
        {"assemblies not an array", Json{{"assemblies", "KreloGame.dll"}}, KRELO_MANAGED_DIR, "bundle.scripts: an object"},
        {"a path", Json{{"assemblies", {"../KreloGame.dll"}}}, KRELO_MANAGED_DIR, "assemblies[0]: a plain file name"},
        {"an absolute path", Json{{"assemblies", {"KreloGame.dll", "/tmp/x.dll"}}}, KRELO_MANAGED_DIR,
         "assemblies[1]: a plain file name"},
        {"a back-slash", Json{{"assemblies", {"a\\b.dll"}}}, KRELO_MANAGED_DIR, "assemblies[0]: a plain file name"},
        {"a NUL", Json{{"assemblies", {std::string("a\0b.dll", 7)}}}, KRELO_MANAGED_DIR, "assemblies[0]: a plain file name"},
        {"dot-dot", Json{{"assemblies", {".."}}}, KRELO_MANAGED_DIR, "assemblies[0]: a plain file name"},
        {"no folder", Json{{"assemblies", {"KreloGame.dll"}}}, "", "the assemblies' folder is needed"},
        {"a missing assembly", Json{{"assemblies", {"Missing.dll"}}}, KRELO_MANAGED_DIR,
         "assemblies[0]: 'Missing.dll' is not an assembly in '" KRELO_MANAGED_DIR "' (it has "},
        {"a data file's name", Json{{"assemblies", {"mainData"}}}, KRELO_MANAGED_DIR, "'mainData' is not an assembly in"},
        {"an engine assembly", Json{{"assemblies", {"KreloEngine.dll"}}}, KRELO_MANAGED_DIR,
         "'KreloEngine.dll' names a file"},
        {"listed twice", Json{{"assemblies", {"KreloGame.dll", "KreloGame.dll"}}}, KRELO_MANAGED_DIR,
         "'KreloGame.dll' names a file"},
    };
    for (Case const& c : cases)
    {
        Json description = {{"scripts", c.scripts},
                            {"levels", Json::array({Json{{"name", "A.scene"}, {"objects", Json::array()}}})}};
        std::string path = folder.File("bad.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        try
        {
            kdata::BuildBundle(path, Bundle(), c.assemblyFolder);
            ADD_FAILURE() << c.what << ": no error";
        }
        catch (kdata::Error const& error)
        {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.error)) << c.what << ": " << error.what();
        }
        EXPECT_FALSE(PathExists(Bundle())) << c.what;
    }
}

// The script manager of a bundle names the engine assembly, then the game's from index 2, and lists
// the first scene's script assets; fields given in "globals" win.
TEST_F(ScriptedPlayerTest, TheBundlesScriptManagerNamesTheAssembliesAndScripts)
{
    Json scene = Json::parse(R"([{"id": 1, "class": "GameObject"},
        {"id": 2, "class": "MonoScript", "fields": {"m_ClassName": "A"}},
        {"id": 3, "class": "MonoScript", "fields": {"m_ClassName": "B"}}])");
    Json description = {{"scripts", {{"assemblies", {"One.dll", "Two.dll"}}}},
                        {"levels", Json::array({Json{{"name", "A.scene"}, {"objects", scene}}})}};
    auto files = kdata::BuildBundleFiles(description, folder.Path());
    Json dump = kdata::DumpDataFile(files.at(0).second, "mainData");
    Json manager;
    for (Json const& object : dump["objects"])
    {
        if (object["class"] == "MonoManager")
            manager = object["fields"];
    }
    EXPECT_EQ(manager["m_AssemblyNames"], Json::parse(R"(["KreloEngine.dll", "", "One.dll", "Two.dll"])"));
    EXPECT_EQ(manager["m_AssemblyIdentifiers"], Json::parse(R"(["Krelo Engine Special", "", "One.dll", "Two.dll"])"));
    EXPECT_EQ(manager["m_Scripts"], Json::parse(R"([{"file": 0, "id": 19}, {"file": 0, "id": 20}])"));

    description["globals"] = {{"MonoManager", {{"m_AssemblyNames", {"KreloEngine.dll", "", "Own.dll"}}}}};
    dump = kdata::DumpDataFile(kdata::BuildBundleFiles(description, folder.Path()).at(0).second, "mainData");
    for (Json const& object : dump["objects"])
    {
        if (object["class"] == "MonoManager")
        {
            EXPECT_EQ(object["fields"]["m_AssemblyNames"], Json::parse(R"(["KreloEngine.dll", "", "Own.dll"])"));
        }
    }
}
} // namespace

// [SECTION] Script fields, curves and clips laid out by kdata

namespace
{
// A scene whose behaviour takes its script fields from the description: kdata lays them out from
// the compiled class of the assemblies' folder it is given.
Json FieldScene(char const* assembly)
{
    Json scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "FieldReporter", "m_ClassName": "FieldReporter",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject",
         "fields": {"m_Name": "Main", "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "MonoBehaviour", "script": {"class": "FieldReporter"},
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1},
                    "count": 5, "speed": 2.5, "label": "kdata", "offset": {"x": 1, "y": 2, "z": 3},
                    "tint": {"r": 0.25, "g": 0, "b": 0, "a": 1}, "target": {"id": 6}, "other": {"id": 7},
                    "numbers": [4, 5, 6], "targets": [{"id": 3}, {"id": 6}], "inner": {"x": 9, "y": "nine"}}},
        {"id": 5, "class": "GameObject",
         "fields": {"m_Name": "Second", "m_Component": [{"first": 4, "second": {"id": 6}}, {"first": 114, "second": {"id": 7}}]}},
        {"id": 6, "class": "Transform", "fields": {"m_GameObject": {"id": 5}}},
        {"id": 7, "class": "MonoBehaviour", "script": {"class": "FieldReporter"},
         "fields": {"m_GameObject": {"id": 5}, "m_Enabled": true, "m_Script": {"id": 1}}}
    ])");
    for (int index : {3, 6})
        scene[index]["script"]["assembly"] = assembly;
    return scene;
}

std::string const kKdataEnvironment = NoLeakCheck();

// Builds a bundle of one scene with `kdata bundle` (script fields laid out from the test assemblies):
// the tool's exit status and output.
PlayerRun BundleWithKdata(TempFolder const& folder, std::string const& bundle, Json const& scene, char const* name)
{
    Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                        {"levels", Json::array({Json{{"name", std::string(name) + ".scene"}, {"objects", scene}}})}};
    std::string const path = folder.File(std::string(name) + ".json");
    std::string const text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    return RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + bundle + "' --assemblies '" KRELO_MANAGED_DIR "'",
                      kKdataEnvironment);
}

TEST_F(ScriptedPlayerTest, KdataLaysOutScriptFieldsFromTheAssembliesFolderAndThePlayerReadsThem)
{
    Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                        {"levels", Json::array({Json{{"name", "Fields.scene"}, {"objects", FieldScene("TestScripts.dll")}}})}};
    std::string const path = folder.File("fields.json");
    std::string const text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 kKdataEnvironment);
    ASSERT_EQ(0, built.status) << built.output;

    PlayerRun run = RunPlayer("--headless --frames 2 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos,
              run.output.find("fields: False 5 2.5 0.25 kdata 1,2,3 0,0,0,0 0.25,1 0 A X Second Second [4,5,6] [] "
                              "[Main,Second] 9:nine null 0 3"))
        << run.output;
    // The behaviour without fields in the description keeps its class's initial values
    EXPECT_NE(std::string::npos, run.output.find("fields: False 7 1.5 0.25 start 0,0,0 ")) << run.output;

    // `kdata build` takes the folder too; the dump names the fields by the stored type tree
    std::string const level = folder.File("level");
    std::string const levelPath = folder.File("level.json");
    std::string const levelText = Json{{"objects", FieldScene("TestScripts.dll")}}.dump();
    kdata::WriteBinaryFile(levelPath, std::vector<UInt8>(levelText.begin(), levelText.end()));
    built = RunProgram(KRELO_KDATA_PATH, "build '" + levelPath + "' -o '" + level + "' --assemblies '" KRELO_MANAGED_DIR "'",
                       kKdataEnvironment);
    ASSERT_EQ(0, built.status) << built.output;
    Json dump = kdata::DumpDataFile(kdata::ReadBinaryFile(level), "level");
    Json fields;
    for (Json const& object : dump["objects"])
    {
        if (object["id"] == 4)
            fields = object["fields"];
    }
    EXPECT_EQ(fields["label"], "kdata");
    EXPECT_EQ(fields["numbers"], Json::parse("[4, 5, 6]"));
    EXPECT_EQ(fields["inner"]["y"], "nine");
}

TEST_F(ScriptedPlayerTest, KdataWritesCurveFieldsThePlayerEvaluates)
{
    // Keys out of order with and without slopes, wrap modes by name and by number, a curve in an
    // embedded class, and the stored form given as is
    Json scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "CurveReporter", "m_ClassName": "CurveReporter",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject",
         "fields": {"m_Name": "Main", "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "MonoBehaviour", "script": {"class": "CurveReporter", "assembly": "TestScripts.dll"},
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1},
                    "curve": {"keys": [[2, 0, -1, -1], {"time": 0, "value": 0}, [1, 1]], "preWrapMode": "pingpong", "postWrapMode": 2},
                    "unset": {"m_Curve": [{"time": 0, "value": 3, "inSlope": 0, "outSlope": 0}], "m_PreInfinity": 1, "m_PostInfinity": 0},
                    "box": {"inside": {"keys": [[0, 10], [4, 30]]}, "tag": 8}}}
    ])");
    PlayerRun built = BundleWithKdata(folder, Bundle(), scene, "Curves");
    ASSERT_EQ(0, built.status) << built.output;

    PlayerRun run = RunPlayer("--headless --frames 2 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    // 0.5 is on the flat unit segment; 2.5 loops back to 0.5
    EXPECT_NE(std::string::npos,
              run.output.find("curves: 3:PingPong/Loop (0,0,0,0) (1,1,0,0) (2,0,-1,-1) | 1:Loop/PingPong (0,3,0,0) | 2.5 | "
                              "2:ClampForever/ClampForever (0,10,0,0) (4,30,0,0) tag=8 | 0.5,0.5"))
        << run.output;

    // Refused descriptions name the place
    struct Case
    {
        char const* curve;
        char const* error;
    };
    Case const cases[] = {
        {R"({"keys": [[0, 1], [0, 2]]})", "two keys at time 0"},
        {R"({"keys": [[0, 1, 2]]})", "a key is [time, value] or [time, value, inSlope, outSlope]"},
        {R"({"keys": [{"time": 0, "speed": 1}]})", "a key has no field 'speed'"},
        {R"({"keys": [], "postWrapMode": "sometimes"})", "a wrap mode is a number or one of"},
        {R"({"keys": [[0, 1e40]]})", "does not fit a float"},
    };
    for (Case const& c : cases)
    {
        Json bad = scene;
        bad[3]["fields"]["curve"] = Json::parse(c.curve);
        std::string const badPath = folder.File("bad-curve.json");
        std::string const badText = Json{{"objects", bad}}.dump();
        kdata::WriteBinaryFile(badPath, std::vector<UInt8>(badText.begin(), badText.end()));
        PlayerRun refused = RunProgram(KRELO_KDATA_PATH, "build '" + badPath + "' -o '" + folder.File("out") + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                       kKdataEnvironment);
        EXPECT_EQ(1, refused.status) << c.curve << ": " << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find(c.error)) << c.curve << ": " << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("fields.curve")) << c.curve << ": " << refused.output;
    }
}

TEST_F(ScriptedPlayerTest, AKdataClipIsSampledOntoAHierarchyByAScript)
{
    // Root (with the sampling behaviour) / Arm / Hand, and a clip with one curve of each kind
    Json scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "ClipSampler", "m_ClassName": "ClipSampler",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject",
         "fields": {"m_Name": "Root", "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}, "m_Children": [{"id": 6}]}},
        {"id": 4, "class": "MonoBehaviour", "script": {"class": "ClipSampler", "assembly": "TestScripts.dll"},
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}, "clip": {"id": 20}}},
        {"id": 5, "class": "GameObject", "fields": {"m_Name": "Arm", "m_Component": [{"first": 4, "second": {"id": 6}}]}},
        {"id": 6, "class": "Transform", "fields": {"m_GameObject": {"id": 5}, "m_Father": {"id": 3}, "m_Children": [{"id": 8}]}},
        {"id": 7, "class": "GameObject", "fields": {"m_Name": "Hand", "m_Component": [{"first": 4, "second": {"id": 8}}]}},
        {"id": 8, "class": "Transform", "fields": {"m_GameObject": {"id": 7}, "m_Father": {"id": 6}}},
        {"id": 20, "class": "AnimationClip", "fields": {"m_Name": "Wave", "m_SampleRate": 30,
         "m_RotationCurves": [{"path": "Arm", "curve": {"keys": [[0, [0, 0, 0, 1]], [1, [0, 0.70710678, 0, 0.70710678]]]}}],
         "m_PositionCurves": [{"path": "Arm/Hand", "curve": {"keys": [[0, [0, 0, 0], [2, 0, 0], [2, 0, 0]],
                                                                      {"time": 1, "value": {"x": 2, "y": 0, "z": 0}, "inSlope": [2, 0, 0], "outSlope": [2, 0, 0]}]}}],
         "m_ScaleCurves": [{"path": "Arm", "curve": {"keys": [[1, [1, 3, 1]], [0, [1, 1, 1]]]}}],
         "m_FloatCurves": [{"path": "", "attribute": "level", "classID": 114, "curve": {"keys": [[0, 5, 10, 10], [1, 15, 10, 10]]}}]}}
    ])");
    PlayerRun built = BundleWithKdata(folder, Bundle(), scene, "Clip");
    ASSERT_EQ(0, built.status) << built.output;

    PlayerRun run = RunPlayer("--headless --frames 2 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    // Each sample: hand position / arm scale / arm rotation y, w / the behaviour's level. Flat slopes
    // meet halfway at 0.5; the rotation is normalised; after the end (1 s) the clip holds its last frame
    EXPECT_NE(std::string::npos,
              run.output.find("sampled: length=1 rate=30 0:0,0,0/1,1,1/0,1/5 0.5:1,0,0/1,2,1/0.3827,0.9239/10 "
                              "1:2,0,0/1,3,1/0.7071,0.7071/15 3:2,0,0/1,3,1/0.7071,0.7071/15"))
        << run.output;
}

// A clip described without wrap modes, played automatically with the default wrap mode, stops at its
// end and leaves its target on the last key.
TEST_F(ScriptedPlayerTest, ADefaultWrapClipStopsOnItsLastKey)
{
    Json scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "ClipWatcher", "m_ClassName": "ClipWatcher",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject", "fields": {"m_Name": "Slider", "m_Component": [{"first": 4, "second": {"id": 3}},
         {"first": 111, "second": {"id": 4}}, {"first": 114, "second": {"id": 5}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "Animation", "fields": {"m_GameObject": {"id": 2}, "m_Animation": {"id": 20}, "m_Animations": [{"id": 20}]}},
        {"id": 5, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}},
        {"id": 20, "class": "AnimationClip", "fields": {"m_Name": "Slide",
         "m_PositionCurves": [{"path": "", "curve": {"keys": [[0, [0, 0, 0]], [1, [2, 0, 0]]]}}]}}
    ])");
    PlayerRun built = BundleWithKdata(folder, Bundle(), scene, "Slide");
    ASSERT_EQ(0, built.status) << built.output;
    PlayerRun run = RunPlayer("--headless --frames 100 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("after the clip: playing=False x=2,0,0")) << run.output;
}

// [SECTION] Strict runs, log places and wrong script forms

// A strict run fails on an error the engine logs for a script's wrong call, as on the script's own; the
// engine's text is placed at the script line that made the call, and says what the bundle has.
TEST_F(ScriptedPlayerTest, AStrictRunFailsOnTheErrorsTheEngineLogs)
{
    struct Case
    {
        int mistake;
        char const* line;  // the engine's text; null: none, and the run passes
        char const* place; // of the line: the call in TestScripts.cs
    };
    Case const cases[] = {
        {0, nullptr, nullptr},
        {1, "Coroutine 'Nope' couldn't be started!", "(Filename: TestScripts.cs Line: 171)"},
        {2, "The animation state spinn could not be played because it couldn't be found!", "(Filename: TestScripts.cs Line: 172)"},
        {3, "Level Nowhere couldn't be loaded because it is not added to the build settings.\nTo add a level to the build "
            "settings use the menu File->Build Settings...\nThis bundle's levels are 0 \"Mistake\" (a level's name is its "
            "scene's file name without \".scene\").",
         "(Filename: TestScripts.cs Line: 173)"},
        {4, "Can't add component because class 'UnlistedScript' doesn't exist!\nThe script class 'UnlistedScript' has no "
            "script entry (a MonoScript) in a loaded level",
         "(Filename: TestScripts.cs Line: 174)"},
        {5, "Time.timeScale is out of range. Needs to be between 0.01 and 100.", "(Filename: TestScripts.cs Line: 175)"},
        {6, "Level 7 couldn't be loaded because it is not added to the build settings.", "(Filename: TestScripts.cs Line: 176)"},
        {7, "Destroying object immediately is not permitted during physics trigger and contact callbacks.",
         "(Filename: TestScripts.cs Line: 193)"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.mistake);
        Json scene = Json::parse(R"([
            {"id": 1, "class": "MonoScript", "fields": {"m_Name": "EngineMistake", "m_ClassName": "EngineMistake",
             "m_AssemblyIdentifier": "TestScripts.dll"}},
            {"id": 2, "class": "GameObject", "fields": {"m_Name": "Main", "m_Component": [{"first": 4, "second": {"id": 3}},
             {"first": 114, "second": {"id": 4}}]}},
            {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
            {"id": 4, "class": "MonoBehaviour", "script": {"class": "EngineMistake", "assembly": "TestScripts.dll"},
             "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}}
        ])");
        scene[3]["fields"]["mistake"] = c.mistake;
        PlayerRun built = BundleWithKdata(folder, Bundle(), scene, "Mistake");
        ASSERT_EQ(0, built.status) << built.output;
        PlayerRun run = RunPlayer("--headless --strict --frames 5 '" + Bundle() + "'", environment);
        EXPECT_NE(std::string::npos, run.output.find("mistake " + std::to_string(c.mistake) + " made")) << run.output;
        if (c.line == nullptr)
        {
            EXPECT_EQ(0, run.status) << run.output;
            continue;
        }
        EXPECT_EQ(1, run.status) << run.output;
        size_t const at = run.output.find(c.line);
        ASSERT_NE(std::string::npos, at) << run.output;
        size_t const place = run.output.find("(Filename: ", at);
        ASSERT_NE(std::string::npos, place) << run.output;
        EXPECT_EQ(c.place, run.output.substr(place, run.output.find(')', place) + 1 - place)) << run.output.substr(at, 600);
        EXPECT_NE(std::string::npos, run.output.find("krelo-player: --strict: ")) << run.output;
    }
}

// A logged place is the first frame of the game's own scripts, its path below the scripts' folder: for a
// log line, an exception the engine raises for the script's call, a wrong argument type and an exception
// in a method called through reflection.
TEST_F(ScriptedPlayerTest, LogPlacesAreTheScriptsOwnFrames)
{
    BuildBehaviourBundle("PlaceProbe");
    PlayerRun run = RunPlayer("--headless --frames 5 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    struct Case
    {
        char const* text;
        char const* place;
    };
    Case const cases[] = {
        {"place probe", "(Filename: TestScripts.cs Line: 209)"},
        {"Transform child out of bounds", "(Filename: TestScripts.cs Line: 211)"},
        {"ArgumentException: The argument of PlaceProbe.Take is of type String; the method takes Int32",
         "(Filename: TestScripts.cs Line: 213)"},
        {"InvalidOperationException: took 7", "(Filename: TestScripts.cs Line: 203)"},
    };
    for (Case const& c : cases)
    {
        size_t const at = run.output.find(c.text);
        ASSERT_NE(std::string::npos, at) << c.text << "\n" << run.output;
        size_t const place = run.output.find("(Filename: ", at);
        ASSERT_NE(std::string::npos, place) << c.text;
        EXPECT_EQ(c.place, run.output.substr(place, run.output.find(')', place) + 1 - place)) << c.text << "\n"
                                                                                             << run.output.substr(at, 600);
    }
    EXPECT_EQ(std::string::npos, run.output.find("MissingMethodException")) << run.output;
}

// A behaviour class with methods of a wrong form builds with a warning of kdata's own for each, at the
// method's place (an iterator's too), and the engine's log line for it is not printed.
TEST_F(ScriptedPlayerTest, KdataWarnsOfAScriptsWrongMethodFormsAtTheirLines)
{
    Json const scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "BadShapes", "m_ClassName": "BadShapes",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject", "fields": {"m_Name": "Main", "m_Component": [{"first": 4, "second": {"id": 3}},
         {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "MonoBehaviour", "script": {"class": "BadShapes", "assembly": "TestScripts.dll"},
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}}
    ])");
    std::string const path = folder.File("shapes.json");
    std::string const text = Json{{"objects", scene}}.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "build '" + path + "' -o '" + folder.File("out") +
                                                       "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 kKdataEnvironment);
    ASSERT_EQ(0, built.status) << built.output;
    std::string const entry = "kdata build: warning: " + path + ":1:";
    for (char const* warning : {"(id 4).script: TestScripts.cs:46: Script error: Update() can not take parameters. (in "
                                "class BadShapes)\n",
                                "(id 4).script: TestScripts.cs:47: Script error: LateUpdate() can not be a coroutine."})
    {
        size_t const at = built.output.find(warning);
        ASSERT_NE(std::string::npos, at) << warning << "\n" << built.output;
        size_t const lineStart = built.output.rfind('\n', at) + 1;
        EXPECT_EQ(0u, built.output.compare(lineStart, entry.size(), entry)) << built.output.substr(lineStart, at - lineStart);
    }
    EXPECT_EQ(std::string::npos, built.output.find("(Filename: ")) << built.output;
}

TEST_F(ScriptedPlayerTest, KdataRefusesScriptFieldsItCannotLayOut)
{
    struct Case
    {
        char const* what;
        char const* assembly;
        char const* options;
        char const* error;
    };
    Case const cases[] = {
        {"no folder", "TestScripts.dll", "", "name the folder of compiled assemblies (--assemblies FOLDER)"},
        {"a missing folder", "TestScripts.dll", "--assemblies /nonexistent/krelo", "the assemblies' folder '/nonexistent/krelo'"},
        {"a missing assembly", "Missing.dll", "--assemblies '" KRELO_MANAGED_DIR "'", "has no 'Missing.dll'"},
        {"a path", "../TestScripts.dll", "--assemblies '" KRELO_MANAGED_DIR "'", "'../TestScripts.dll' is not a plain file name"},
        {"an assembly without the class", "KreloGame.dll", "--assemblies '" KRELO_MANAGED_DIR "'",
         "the assembly 'KreloGame.dll' has no class 'FieldReporter'"},
    };
    for (Case const& c : cases)
    {
        std::string const path = folder.File("bad.json");
        std::string const text = Json{{"objects", FieldScene(c.assembly)}}.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        PlayerRun built = RunProgram(KRELO_KDATA_PATH, "build '" + path + "' -o '" + folder.File("out") + "' " + c.options,
                                     kKdataEnvironment);
        EXPECT_EQ(1, built.status) << c.what << ": " << built.output;
        EXPECT_NE(std::string::npos, built.output.find(c.error)) << c.what << ": " << built.output;
        // The engine's line for a script whose file is misnamed does not apply to a built class
        EXPECT_EQ(std::string::npos, built.output.find("doesn't match the class name")) << c.what << ": " << built.output;
        EXPECT_FALSE(PathExists(folder.File("out"))) << c.what;
    }
    // A script's Transform field given an entry of another class would load as none
    Json scene = FieldScene("TestScripts.dll");
    scene[3]["fields"]["target"] = {{"id", 7}};
    std::string const path = folder.File("wrong.json");
    // One entry a line: objects[i] starts at line i + 2, column 1
    std::string text = "{\"objects\": [\n";
    for (size_t i = 0; i < scene.size(); i++)
        text += scene[i].dump() + (i + 1 < scene.size() ? ",\n" : "\n]}\n");
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "build '" + path + "' -o '" + folder.File("out") + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 kKdataEnvironment);
    EXPECT_EQ(1, built.status) << built.output;
    EXPECT_NE(std::string::npos, built.output.find(path + ":5:1: objects[3] (id 4).fields.target: " + path +
                                                   ":8:1: objects[6] (id 7) is a MonoBehaviour, and the field takes a Transform"))
        << built.output;
}
} // namespace

// [SECTION] Downloads in the player

namespace
{
// A behaviour's coroutine waits on downloads in the headless player: one from the loopback server
// (its URL a field written by kdata), one of the data folder, one outside it that is refused.
TEST_F(ScriptedPlayerTest, ACoroutineWaitsOnDownloadsInThePlayer)
{
    TestHttpServer server([](HttpRequest const&) {
        HttpResponse response;
        response.body = "served";
        return response;
    });
    Json scene = Json::parse(R"([
        {"id": 1, "class": "MonoScript", "fields": {"m_Name": "PlayerDownload", "m_ClassName": "PlayerDownload",
         "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject",
         "fields": {"m_Name": "Fetcher", "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "MonoBehaviour", "script": {"class": "PlayerDownload", "assembly": "TestScripts.dll"},
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}}
    ])");
    scene[3]["fields"]["url"] = server.Url("/served");
    Json description = {{"scripts", {{"assemblies", {"TestScripts.dll"}}}},
                        {"levels", Json::array({Json{{"name", "Download.scene"}, {"objects", scene}}})}};
    std::string const path = folder.File("download.json");
    std::string const text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                 kKdataEnvironment);
    ASSERT_EQ(0, built.status) << built.output;

    PlayerRun run = RunPlayer("--headless --frames 3000 '" + Bundle() + "'", "no_proxy='*' NO_PROXY='*' " + environment);
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(LinesStartingWith(run.output, "player "),
              (std::vector<std::string>{
                  "player remote: <null> served", "player local: <null> True",
                  "player outside: Error when creating request. A file URL must name a file inside the data folder. 0"}))
        << run.output;
    EXPECT_EQ(1u, server.Requests().size());
}
} // namespace

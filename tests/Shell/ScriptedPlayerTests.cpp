// The player with its script host: bundles whose data folder carries the engine's assemblies and a
// game assembly, built by kdata, run headless; their C# behaviours log through the player's output.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using kdata::Json;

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

bool Exists(std::string const& path)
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
        environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' ASAN_OPTIONS=detect_leaks=0";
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

TEST_F(ScriptedPlayerTest, BehavioursRunInTheLoopAndAnExceptionInUpdateIsLoggedWhileTheLoopGoesOn)
{
    BuildProbeBundle();
    PlayerRun run = RunPlayer("--headless --frames 5 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << run.output;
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
    ASSERT_EQ(0, run.status) << run.output;
    std::vector<std::string> lines = LinesStartingWith(run.output, "prefs ");
    std::vector<std::string> inputs = LinesStartingWith(run.output, "input ");
    lines.insert(lines.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(expected.size(), lines.size()) << run.output;
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(expected[i], lines[i]) << i;

    run = RunPlayer("--headless --frames 1 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>{"prefs runs 2 last 'run 2'"}, LinesStartingWith(run.output, "prefs ")) << run.output;
}

// The bundle that `make play` runs: the game's own assembly and its scene.
TEST_F(ScriptedPlayerTest, TheGameBundleRunsItsBehaviour)
{
    kdata::BuildBundle(KRELO_SOURCE_ROOT "/game/content/bundle.json", Bundle(), KRELO_MANAGED_DIR);
    for (char const* name : {"mainData", "KreloEngine.dll", "KreloEngine.dll.mdb", "KreloDomainLoad.exe",
                             "KreloScript.Lang.dll", "KreloGame.dll", "KreloGame.dll.mdb"})
        EXPECT_TRUE(Exists(Bundle() + "/Data/" + name)) << name;
    PlayerRun run = RunPlayer("--headless --frames 65 '" + Bundle() + "'", environment);
    ASSERT_EQ(0, run.status) << run.output;
    size_t started = run.output.find("Ball: started");
    size_t first = run.output.find("Ball: update, frame 0 ");
    size_t second = run.output.find("Ball: update, frame 60 ");
    ASSERT_NE(std::string::npos, started) << run.output;
    ASSERT_NE(std::string::npos, first) << run.output;
    ASSERT_NE(std::string::npos, second) << run.output;
    EXPECT_LT(started, first);
    EXPECT_LT(first, second);
    EXPECT_EQ(std::string::npos, run.output.find("failed")) << run.output;
    // The built-in script assets bind to the engine assembly's classes, the trace helper is found.
    EXPECT_EQ(std::string::npos, run.output.find("Couldn't")) << run.output;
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
        {"a missing assembly", Json{{"assemblies", {"Missing.dll"}}}, KRELO_MANAGED_DIR, "can't read"},
        {"a data file's name", Json{{"assemblies", {"mainData"}}}, KRELO_MANAGED_DIR, "'mainData' names a file"},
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
        EXPECT_FALSE(Exists(Bundle())) << c.what;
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

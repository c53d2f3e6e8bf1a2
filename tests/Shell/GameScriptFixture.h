#pragma once

// The fixture of the game's headless player runs: a bundle whose first scene holds one check behaviour
// of the game's test assembly, the player run and its closing check line, the game's texts by role, the
// game scripts' constants and the preference store a run leaves.

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

using kdata::Json;

inline std::string ReadText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's texts by role, read from the one source the scripts are built from.
inline std::map<std::string, std::string> GameTexts()
{
    std::map<std::string, std::string> texts;
    std::string source = ReadText(std::string(KRELO_SOURCE_ROOT) + "/game/flow/GameTexts.cs");
    std::regex entry(R"(const string (\w+) = \"([^\"]*)\";)");
    for (std::sregex_iterator it(source.begin(), source.end(), entry), end; it != end; ++it)
        texts[(*it)[1]] = (*it)[2];
    return texts;
}

// A number constant or field default of a game script ("int NAME = 12;", "float NAME = 0.5f;"), read
// from its source under game/: a test's expectations come from the same values the game is built from.
inline std::string ScriptValue(std::string const& path, std::string const& type, std::string const& name)
{
    std::string source = ReadText(std::string(KRELO_SOURCE_ROOT) + "/game/" + path);
    std::smatch found;
    EXPECT_TRUE(std::regex_search(source, found, std::regex(type + " " + name + " = (-?[0-9.]+)f?;"))) << name;
    return found.empty() ? "0" : found[1].str();
}

inline std::map<std::string, PlayerPrefsStore::Value> ParseStore(std::string const& path, bool* whole)
{
    std::map<std::string, PlayerPrefsStore::Value> values;
    *whole = PlayerPrefsStore::Parse(ReadText(path), &values);
    return values;
}

// The store file of the bundle's install when the runs keep their stores in folder.
inline std::string StoreOfInstall(TempFolder const& folder, std::string const& bundle)
{
    setenv("KRELO_PREFS_DIR", folder.Path().c_str(), 1);
    std::string store = PlayerPrefs::StorePathForInstall(bundle);
    unsetenv("KRELO_PREFS_DIR");
    return store;
}

// The game's content, made by its generator once for the build (KRELO_GENERATED_CONTENT), copied into the
// folder content, which a test may change; its bundle description (an empty object, with a test failure,
// when the copy failed).
inline Json CopyGameContent(std::string const& content)
{
    std::error_code error;
    std::filesystem::copy(KRELO_GENERATED_CONTENT, content, std::filesystem::copy_options::recursive, error);
    EXPECT_FALSE(error) << "can't copy " KRELO_GENERATED_CONTENT " to " << content << ": " << error.message();
    std::ifstream in(content + "/bundle.json");
    if (error || !in)
        return Json::object();
    return Json::parse(in);
}

// The level of a bundle description whose scene is name.scene (an empty object, with a test failure, when
// there is none).
inline Json GameLevel(Json const& description, std::string const& name)
{
    for (Json const& level : description["levels"])
        if (level["name"].get<std::string>().find("/" + name + ".scene") != std::string::npos)
            return level;
    ADD_FAILURE() << "no level " << name;
    return Json::object();
}

// The play bundle of the course whose files' stem is course ("course01" and so on), built once for the
// build from its play description (KRELO_GENERATED_BUNDLES), copied into the folder bundle, which a test
// may change.
inline void CopyCourseBundle(std::string const& course, std::string const& bundle)
{
    std::error_code error;
    std::filesystem::copy(std::string(KRELO_GENERATED_BUNDLES) + "/" + course, bundle, std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << "can't copy the bundle of " << course << " to " << bundle << ": " << error.message();
}

// The frames of a course's play from its input script at path: the script taps on up to the results (they
// show within a tap's spacing of its last event) and the stored result's line comes a frame after them;
// a second more leaves room for a play that ends a little later than the recorded one. No assertion
// reads the results panel's later frames.
inline int FramesOfScriptedPlay(std::string const& path)
{
    int last = -1;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            last = std::max(last, std::stoi(line));
    EXPECT_GT(last, 0) << path;
    return last + 60;
}

// The drawing surface of the game's plays that read no pixels: small, to spare the software rasteriser.
// The game still sees the device's screen (the cameras, the GUI and the touches keep their 480 x 320
// points); the surface holds the whole frame at its few pixels.
inline constexpr char kSmallSurface[] = "--size 32x48";

// Scene objects numbered from firstId: a game object named objectName that holds one behaviour of the
// test assembly's class className with the given fields (its script asset, the game object, its
// transform and the behaviour).
inline Json TestBehaviourObjects(int firstId, std::string const& objectName, std::string const& className, Json const& fields)
{
    Json behaviour = {{"m_GameObject", {{"id", firstId + 1}}}, {"m_Enabled", true}, {"m_Script", {{"id", firstId}}}};
    for (auto const& field : fields.items())
        behaviour[field.key()] = field.value();
    Json components =
        Json::array({Json{{"first", 4}, {"second", {{"id", firstId + 2}}}}, Json{{"first", 114}, {"second", {{"id", firstId + 3}}}}});
    return Json::array({
        Json{{"id", firstId}, {"class", "MonoScript"},
             {"fields", {{"m_Name", className}, {"m_ClassName", className}, {"m_AssemblyIdentifier", "KreloGameTests.dll"}}}},
        Json{{"id", firstId + 1}, {"class", "GameObject"}, {"fields", {{"m_Name", objectName}, {"m_Component", components}}}},
        Json{{"id", firstId + 2}, {"class", "Transform"}, {"fields", {{"m_GameObject", {{"id", firstId + 1}}}}}},
        Json{{"id", firstId + 3}, {"class", "MonoBehaviour"}, {"script", {{"class", className}, {"assembly", "KreloGameTests.dll"}}},
             {"fields", behaviour}}});
}

class GameScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck();
    }

    // A bundle whose first scene holds one game object with the check behaviour className and its
    // fields; the further levels follow it.
    void BuildCheckBundle(std::string const& className, Json const& fields = Json::object(),
                          Json const& furtherLevels = Json::array(), Json const& assets = Json::array())
    {
        // Scripts add these behaviours by class: their script assets must be among the first scene's.
        static char const* const kAddedAtRunTime[] = {"GameManager", "LevelResults", "TouchReader", "SplineInterpolator",
                                                      "SplineController", "SplinePlacer", "ObjectBase", "PickupC",
                                                      "ChildMeshCombiner", "GroundMover", "HoverPlane", "MeshDeformer2",
                                                      "NetHighScore", "HighScoreView", "PlayerData", "PlimboBall", "PlimboPin",
                                                      "GameAudio", "TriggerRelay", "DistanceActivator", "TrajectoryLine",
                                                      "Cannon", "SmoothFollow", "PersistentMusic", "ParentDistBase",
                                                      "RaccoonFly", "RaccoonCannon", "RaccoonTrigger", "BallPusher", "Pusher",
                                                      "RandomPusher", "Bumper", "ImpactSound", "SelfDestruct", "TagActivator",
                                                      "OffsetFollower", "PositionRegistrar", "ChildDistanceActivator", "River",
                                                      "WaterLavaDeath", "TreeTunnelEnter", "Carousel", "PickupBadWavy",
                                                      "CourseBounds", "BallHoverParticle"};
        Json scene = TestBehaviourObjects(1, "Checks", className, fields);
        int id = 100;
        for (char const* added : kAddedAtRunTime)
            scene.push_back(Json{{"id", id++}, {"class", "MonoScript"},
                                 {"fields", {{"m_Name", added}, {"m_ClassName", added}, {"m_AssemblyIdentifier", "KreloGame.dll"}}}});
        for (Json const& asset : assets)
            scene.push_back(asset);
        Json levels = Json::array({Json{{"name", "Checks.scene"}, {"objects", scene}}});
        for (Json const& level : furtherLevels)
            levels.push_back(level);
        Json description = {{"scripts", {{"assemblies", {"KreloGame.dll", "KreloGameTests.dll"}}}},
                            {"levels", levels}};
        std::string path = folder.File("checks.json");
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        // kdata's own script host lays the behaviour's fields out.
        PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                     NoLeakCheck());
        ASSERT_EQ(0, built.status) << built.output;
    }

    // Runs the bundle and expects the suite's closing line with no failed check.
    void ExpectChecksPass(std::string const& suite, int frames, std::string const& extra = std::string())
    {
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(frames) + " " + extra + " '" + Bundle() + "'", environment);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("check FAILED")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        std::smatch done;
        ASSERT_TRUE(std::regex_search(run.output, done, std::regex("checks done " + suite + ": (\\d+) run, (\\d+) failed")))
            << run.output;
        EXPECT_GT(std::stoi(done[1]), 0);
        EXPECT_EQ("0", done[2].str()) << run.output;
    }

    // The one store file the runs left in the preferences folder (beside it: the device identifier).
    std::string StorePath() const
    {
        std::string found;
        for (auto const& entry : std::filesystem::directory_iterator(prefs.Path()))
            if (entry.path().extension() == ".prefs" && entry.is_regular_file())
                found = entry.path().string();
        return found;
    }

    std::string Bundle() const { return folder.File("bundle"); }

    TempFolder folder;
    TempFolder prefs;
    std::string environment;
};

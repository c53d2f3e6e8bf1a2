// The game's generated content: every scene the generator writes builds with kdata, the game's bundle
// builds from its description, and a headless run walks through every generated scene.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

using kdata::Json;

namespace
{
class GameContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerRun generated = RunProgram("python3", "'" KRELO_SOURCE_ROOT "/game/content/generate.py' '" + Content() + "'");
        ASSERT_EQ(0, generated.status) << generated.output;
        std::ifstream in(Content() + "/bundle.json");
        description = Json::parse(in);
    }
    std::string Content() const { return folder.File("content"); }
    std::string Bundle() const { return folder.File("bundle"); }

    TempFolder folder;
    TempFolder prefs;
    Json description;
};

TEST_F(GameContentTest, EveryGeneratedSceneBuildsWithoutWarnings)
{
    ASSERT_TRUE(description["levels"].is_array());
    std::vector<std::string> names;
    for (Json const& level : description["levels"])
    {
        std::string scene = Content() + "/" + level["file"].get<std::string>();
        PlayerRun built = RunProgram(KRELO_KDATA_PATH, "build '" + scene + "' -o '" + folder.File("scene.data") +
                                                           "' --assemblies '" KRELO_MANAGED_DIR "'",
                                     "ASAN_OPTIONS=detect_leaks=0");
        EXPECT_EQ(0, built.status) << scene << "\n" << built.output;
        EXPECT_EQ(std::string::npos, built.output.find("warning")) << scene << "\n" << built.output;
        names.push_back(level["name"].get<std::string>());
    }
    // The splash first, then the menu and the course template, then the courses in their order.
    ASSERT_GE(names.size(), 5u);
    EXPECT_NE(std::string::npos, names[0].find("Splash"));
    EXPECT_NE(std::string::npos, names[3].find("Course1"));
    EXPECT_NE(std::string::npos, names[4].find("Course2"));
}

// Each generated scene, made the bundle's first level in turn, loads and starts in a headless run.
TEST_F(GameContentTest, AHeadlessRunLoadsEveryGeneratedScene)
{
    Json levels = description["levels"];
    description["scripts"]["assemblies"].push_back("KreloGameTests.dll");
    for (size_t first = 0; first < levels.size(); first++)
    {
        // The scene's objects inline, with a census behaviour added.
        std::ifstream in(Content() + "/" + levels[first]["file"].get<std::string>());
        Json objects = Json::parse(in)["objects"];
        Json census = Json::parse(R"([
            {"id": 900001, "class": "MonoScript", "fields": {"m_Name": "SceneCensus", "m_ClassName": "SceneCensus",
             "m_AssemblyIdentifier": "KreloGameTests.dll"}},
            {"id": 900002, "class": "GameObject", "fields": {"m_Name": "Census",
             "m_Component": [{"first": 4, "second": {"id": 900003}}, {"first": 114, "second": {"id": 900004}}]}},
            {"id": 900003, "class": "Transform", "fields": {"m_GameObject": {"id": 900002}}},
            {"id": 900004, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 900002}, "m_Enabled": true,
             "m_Script": {"id": 900001}}}
        ])");
        for (Json const& entry : census)
            objects.push_back(entry);
        std::string name = levels[first]["name"].get<std::string>();
        // Files named in the scene are relative to it: write it beside the original.
        std::string scene = Content() + "/scenes/census.json";
        std::string sceneText = Json{{"objects", objects}}.dump();
        kdata::WriteBinaryFile(scene, std::vector<UInt8>(sceneText.begin(), sceneText.end()));
        description["levels"] = Json::array({Json{{"name", name}, {"file", "scenes/census.json"}}});
        std::string path = Content() + "/census-bundle.json";
        std::string text = description.dump();
        kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
        PlayerRun built = RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                     "ASAN_OPTIONS=detect_leaks=0");
        ASSERT_EQ(0, built.status) << name << "\n" << built.output;

        PlayerRun run = RunPlayer("--headless --frames 3 '" + Bundle() + "'",
                                  "KRELO_PREFS_DIR='" + prefs.Path() + "' ASAN_OPTIONS=detect_leaks=0");
        ASSERT_EQ(0, run.status) << name << "\n" << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << name << "\n" << run.output;
        std::smatch counted;
        ASSERT_TRUE(std::regex_search(run.output, counted, std::regex("census \\S*: (\\d+) game objects"))) << name << "\n" << run.output;
        // Camera, light and the census at least; a course holds its sections, pins and set pieces too.
        EXPECT_GE(std::stoi(counted[1]), name.find("Course") != std::string::npos && name.find("Template") == std::string::npos ? 40 : 3)
            << name;
    }
}
} // namespace

// The game's generated content: every scene the generator writes builds with kdata, the game's bundle
// builds from its description, a headless run walks through every generated scene, course 1 plays
// through from its input script to the score its description gives, and every further course plays
// through from its own script to a stored result that its description and its play account for.

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/GameScriptFixture.h"
#include "tests/Shell/PlayerRunner.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>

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

// A whole-number constant of a game script, read from its source: the test's expectations come from the
// same values the game is built from.
int ScriptConstant(std::string const& file, std::string const& name)
{
    std::ifstream in(std::string(KRELO_SOURCE_ROOT) + "/game/gameplay/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch found;
    std::string source = text.str();
    EXPECT_TRUE(std::regex_search(source, found, std::regex("static int " + name + " = (\\d+);"))) << name;
    return found.empty() ? 0 : std::stoi(found[1]);
}

// The lines of a run's log that tell its play: shots, pins down, tallies and the result.
std::vector<std::string> PlayLines(std::string const& output)
{
    std::vector<std::string> lines;
    std::regex play("^(shot \\d+ (fired|over|prepared)|pin down|section \\d+|group of|power-up|tunnel|course \\d+).*$");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, play))
            lines.push_back(line);
    return lines;
}

// "course01" and so on: the stem of a course's files.
std::string CourseName(int number)
{
    return (number < 10 ? "course0" : "course") + std::to_string(number);
}

Json CourseDescription(int number)
{
    std::ifstream in(std::string(KRELO_SOURCE_ROOT) + "/game/content/courses/" + CourseName(number) + ".json");
    return Json::parse(in);
}

// The points a course's description promises besides its pins: its pickups and groups, and its set
// pieces' points (bumpers and scattered groups).
int DescribedPoints(Json const& course)
{
    int collectablePoints = course["collectablePoints"].get<int>();
    int points = 0;
    for (Json const& section : course["sections"])
    {
        points += section.value("collectables", 0) * collectablePoints;
        if (section.contains("group"))
            points += section["group"]["members"].get<int>() * collectablePoints + section["group"]["bonus"].get<int>();
        for (Json const& piece : section.value("pieces", Json::array()))
            points += piece.value("points", 0);
    }
    return points;
}

// How many of the course's set pieces are of kind.
int PieceCount(Json const& course, std::string const& kind)
{
    int count = 0;
    for (Json const& section : course["sections"])
        for (Json const& piece : section.value("pieces", Json::array()))
            count += piece["kind"] == kind;
    return count;
}

size_t LinesWith(std::vector<std::string> const& lines, std::string const& text)
{
    size_t count = 0;
    for (std::string const& line : lines)
        count += line.find(text) != std::string::npos;
    return count;
}

TEST_F(GameContentTest, CourseOnePlaysThroughFromItsInputScript)
{
    // What course 1 must score with every pin down and every pickup taken, from its description.
    Json course = CourseDescription(1);
    int pinPoints = ScriptConstant("TriggerRelay.cs", "pinPoints");
    int clearBonus = ScriptConstant("PlayerData.cs", "setClearBonus");
    int streakBonus = ScriptConstant("PlayerData.cs", "streakBonus");
    int pins = 0, sections = 0;
    int expected = DescribedPoints(course);
    for (Json const& section : course["sections"])
    {
        sections++;
        pins += section["pins"].get<int>();
        expected += section["pins"].get<int>() * pinPoints + clearBonus;
    }
    // Every third cleared section in a row pays the streak bonus.
    expected += sections / 3 * streakBonus;

    std::string built = Content() + "/play-course01.json";
    PlayerRun bundle = RunProgram(KRELO_KDATA_PATH, "bundle '" + built + "' -o '" + Bundle() + "' --assemblies '" KRELO_MANAGED_DIR "'",
                                  "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(0, bundle.status) << bundle.output;
    std::string input = std::string(KRELO_SOURCE_ROOT) + "/game/content/course01-input.txt";
    // Two plays side by side, each with its own store and frames.
    TempFolder stores[2];
    std::future<PlayerRun> plays[2];
    for (int run = 0; run < 2; run++)
    {
        std::string frames = folder.File("frames" + std::to_string(run));
        std::filesystem::create_directories(frames);
        std::string arguments = "--headless --frames 4400 --input '" + input + "' --shots '" + frames + "' --every 600 '" + Bundle() + "'";
        std::string environment = "KRELO_PREFS_DIR='" + stores[run].Path() + "' ASAN_OPTIONS=detect_leaks=0";
        plays[run] = std::async(std::launch::async, [arguments, environment] { return RunPlayer(arguments, environment); });
    }
    std::vector<std::string> firstPlay;
    for (int run = 0; run < 2; run++)
    {
        std::string frames = folder.File("frames" + std::to_string(run));
        PlayerRun played = plays[run].get();
        ASSERT_EQ(0, played.status) << played.output;
        EXPECT_EQ(std::string::npos, played.output.find("Exception")) << played.output;
        std::smatch result;
        ASSERT_TRUE(std::regex_search(played.output, result, std::regex("course 1 result: score (\\d+)"))) << played.output;
        EXPECT_EQ(expected, std::stoi(result[1])) << played.output;
        std::vector<std::string> lines = PlayLines(played.output);
        size_t down = 0, fired = 0, cleared = 0;
        for (std::string const& line : lines)
        {
            down += line.rfind("pin down", 0) == 0;
            fired += line.find(" fired ") != std::string::npos;
            cleared += line.find(" cleared,") != std::string::npos;
        }
        EXPECT_EQ(size_t(pins), down);
        EXPECT_EQ(size_t(sections), fired);
        EXPECT_EQ(size_t(sections), cleared);
        size_t written = 0;
        for (auto const& entry : std::filesystem::directory_iterator(frames))
            written += entry.path().extension() == ".png";
        EXPECT_GE(written, 4400u / 600u);
        // The headless clock and the input script make every run play the same.
        if (run == 0)
            firstPlay = lines;
        else
            EXPECT_EQ(firstPlay, lines);
    }
}
// One run of a course from its input script, for a fixed number of frames.
struct CoursePlay
{
    int number;
    int frames;
};

void PrintTo(CoursePlay const& play, std::ostream* out)
{
    *out << "course " << play.number;
}

class CoursePlayTest : public GameContentTest, public ::testing::WithParamInterface<CoursePlay>
{
};

// Every further course plays through from its input script to its stored result. Its pickups and set
// pieces pay what its description gives (a missed bumper, group or pickup shows as a wrong score); the
// pins it knocks and the sections it clears are the physics' part, read from the run's log; every kill
// zone ends its shot and every tunnel releases the ball.
TEST_P(CoursePlayTest, PlaysThroughToItsStoredResult)
{
    CoursePlay const play = GetParam();
    Json course = CourseDescription(play.number);
    std::string name = CourseName(play.number);
    PlayerRun bundle = RunProgram(KRELO_KDATA_PATH, "bundle '" + Content() + "/play-" + name + ".json' -o '" + Bundle() +
                                                        "' --assemblies '" KRELO_MANAGED_DIR "'",
                                  "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(0, bundle.status) << bundle.output;
    // The menu would have stored the chosen course: the run's result goes to this course's tables.
    std::map<std::string, std::string> texts = GameTexts();
    setenv("KRELO_PREFS_DIR", prefs.Path().c_str(), 1);
    std::string store = PlayerPrefs::StorePathForInstall(Bundle());
    unsetenv("KRELO_PREFS_DIR");
    {
        PlayerPrefsStore seeded(store);
        seeded.Set(texts["KeyCourseNumber"], PlayerPrefsStore::kInteger, std::to_string(play.number));
        ASSERT_TRUE(seeded.Sync());
    }
    std::string input = std::string(KRELO_SOURCE_ROOT) + "/game/content/" + name + "-input.txt";
    PlayerRun played = RunPlayer("--headless --frames " + std::to_string(play.frames) + " --input '" + input + "' '" + Bundle() + "'",
                                 "KRELO_PREFS_DIR='" + prefs.Path() + "' ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(0, played.status) << played.output;
    EXPECT_EQ(std::string::npos, played.output.find("Exception")) << played.output;
    std::smatch result;
    std::string number = std::to_string(play.number);
    ASSERT_TRUE(std::regex_search(played.output, result, std::regex("course " + number + " result: score (\\d+)"))) << played.output;
    int score = std::stoi(result[1]);

    // The run up to its result, as its log tells it.
    std::vector<std::string> lines = PlayLines(played.output.substr(0, result.position(0)));
    int pinPoints = ScriptConstant("TriggerRelay.cs", "pinPoints");
    int clearBonus = ScriptConstant("PlayerData.cs", "setClearBonus");
    int streakBonus = ScriptConstant("PlayerData.cs", "streakBonus");
    int expected = DescribedPoints(course) + int(LinesWith(lines, "pin down")) * pinPoints;
    int cleared = 0, inARow = 0;
    size_t tallied = 0;
    for (std::string const& line : lines)
        if (line.rfind("section ", 0) == 0)
        {
            tallied++;
            bool clear = line.find(" not cleared,") == std::string::npos;
            cleared += clear;
            inARow = clear ? inARow + 1 : 0;
            expected += clear ? clearBonus : 0;
            expected += inARow > 0 && inARow % 3 == 0 ? streakBonus : 0;
        }
    size_t sections = course["sections"].size();
    EXPECT_EQ(sections, LinesWith(lines, " fired at "));
    EXPECT_EQ(sections, tallied);
    EXPECT_GT(cleared, 0);
    EXPECT_EQ(expected, score) << played.output;
    // The last section's shot may end after the result.
    std::vector<std::string> whole = PlayLines(played.output);
    EXPECT_EQ(size_t(PieceCount(course, "river")), LinesWith(whole, " over in River,"));
    EXPECT_EQ(size_t(PieceCount(course, "lava")), LinesWith(whole, " over in Lava Pool,"));
    EXPECT_EQ(size_t(PieceCount(course, "tunnel")), LinesWith(whole, " released the ball"));

    // The stored best score of this course.
    bool intact = false;
    std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(store, &intact);
    ASSERT_TRUE(intact);
    ASSERT_EQ(1u, stored.count(texts["KeyBestScore"] + number));
    EXPECT_EQ(std::to_string(score), stored[texts["KeyBestScore"] + number].text);
}

// Frames: each course's result comes some 300 frames before its run ends.
INSTANTIATE_TEST_SUITE_P(Courses, CoursePlayTest,
                         ::testing::Values(CoursePlay{2, 4150}, CoursePlay{3, 4050}, CoursePlay{4, 3900}, CoursePlay{5, 5200},
                                           CoursePlay{6, 4750}, CoursePlay{7, 5000}, CoursePlay{8, 5250}),
                         [](::testing::TestParamInfo<CoursePlay> const& info) { return "Course" + std::to_string(info.param.number); });
} // namespace

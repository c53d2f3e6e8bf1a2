// The game played again and again, in headless runs of the generated course 1 with a check behaviour
// that drives it (tests/Game/managed/ReplayChecks.cs, in one kept bundle whose runs choose its scenario
// by the environment): the end of the course against a next-shot wait
// and a late shot over, a restart in the wait before a next shot, and a run killed the moment it shows
// its results, which must find the result in the store.

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "tests/Shell/GameScriptFixture.h"
#include "tests/Shell/SharedPlay.h"

#include <algorithm>
#include <array>
#include <regex>

namespace
{
// The generated game's description in content with course 1 first, a check behaviour of className in its
// scene (and the handicap the replay checks add), then the further levels, bundled into bundle: kdata's run.
PlayerRun BundleCourseWithChecks(std::string const& content, Json description, std::string const& bundle, std::string const& className,
                                 Json const& fields, Json const& further = Json::array())
{
    Json course = GameLevel(description, "Course1");
    if (!course.contains("file"))
        return PlayerRun{-1, "no course 1 in the generated game"};
    std::ifstream in(content + "/" + course["file"].get<std::string>());
    Json objects = Json::parse(in)["objects"];
    for (Json const& entry : TestBehaviourObjects(900001, "Checks", className, fields))
        objects.push_back(entry);
    objects.push_back(Json{{"id", 900010}, {"class", "MonoScript"},
                           {"fields", {{"m_Name", "PickupBadInvertControls"}, {"m_ClassName", "PickupBadInvertControls"},
                                       {"m_AssemblyIdentifier", "KreloGame.dll"}}}});
    std::string sceneText = Json{{"objects", objects}}.dump();
    kdata::WriteBinaryFile(content + "/scenes/checked.json", std::vector<UInt8>(sceneText.begin(), sceneText.end()));
    description["scripts"]["assemblies"].push_back("KreloGameTests.dll");
    description["levels"] = Json::array({Json{{"name", course["name"]}, {"file", "scenes/checked.json"}}});
    for (Json const& level : further)
        description["levels"].push_back(level);
    std::string path = content + "/checked-bundle.json";
    std::string text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    return RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + bundle + "' --assemblies '" KRELO_MANAGED_DIR "'", NoLeakCheck());
}

class GameReplayTest : public ::testing::Test
{
protected:
    void SetUp() override { description = CopyGameContent(Content()); }

    std::string Content() const { return folder.File("content"); }
    std::string Bundle() const { return folder.File("bundle"); }
    std::string Environment() const { return "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck(); }

    // Course 1 first, with a check behaviour of className in its scene, then the further levels.
    void BuildCourseWithChecks(std::string const& className, Json const& fields, Json const& further = Json::array())
    {
        PlayerRun built = BundleCourseWithChecks(Content(), description, Bundle(), className, fields, further);
        ASSERT_EQ(0, built.status) << built.output;
    }

    // The kept replay bundle's folder and the environment of a run of it in scenario.
    std::string ReplayBundle()
    {
        SharedPlay const kept = ReplayCourseBundle();
        EXPECT_EQ(0, kept.run.status) << kept.run.output;
        return kept.File("bundle");
    }
    std::string Environment(int scenario) const { return Environment() + " KRELO_REPLAY_SCENARIO=" + std::to_string(scenario); }

    // Plays the scenario; its checks must pass and nothing throw.
    std::string Play(int scenario, int frames)
    {
        std::string const bundle = ReplayBundle();
        if (HasFailure())
            return std::string();
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(frames) + " " + kSmallSurface + " '" + bundle + "'",
                                  Environment(scenario));
        EXPECT_EQ(0, run.status) << RunReport(run);
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("check FAILED")) << run.output;
        EXPECT_TRUE(std::regex_search(run.output, std::regex("checks done replay: [1-9]\\d* run, 0 failed"))) << run.output;
        return run.output;
    }

    // The screens shown after the log's text, in order ("results", "next shot" …).
    static std::vector<std::string> ScreensAfter(std::string const& output, std::string const& text)
    {
        std::vector<std::string> screens;
        size_t at = output.find(text);
        if (at == std::string::npos)
            return {"(no " + text + ")"};
        std::string rest = output.substr(at);
        std::regex shown("screen (\\w+( \\w+)?) at frame");
        for (std::sregex_iterator it(rest.begin(), rest.end(), shown), end; it != end; ++it)
            screens.push_back((*it)[1]);
        return screens;
    }

    TempFolder folder;
    TempFolder prefs;
    Json description;
};

// The half-second wait before a next shot runs out in the frame the end delay ends: the results stay up.
TEST_F(GameReplayTest, TheResultsStayWhenTheNextShotWaitEndsWithTheEndDelay)
{
    std::string output = Play(0, 420);
    EXPECT_EQ(std::vector<std::string>{"results"}, ScreensAfter(output, "replay last gate passed")) << output;
}

// A shot that ends after the last section prepares no next shot; the results come and stay.
TEST_F(GameReplayTest, AShotEndingAfterTheLastSectionPreparesNoNextShot)
{
    std::string output = Play(1, 420);
    std::string after = output.substr(std::min(output.size(), output.find("replay last gate passed")));
    EXPECT_FALSE(std::regex_search(after, std::regex("shot \\d+ prepared"))) << output;
    EXPECT_EQ(std::vector<std::string>{"results"}, ScreensAfter(output, "replay last gate passed")) << output;
}

// Paused in the half second before a next shot, with a reversal running, then restarted: the new run
// reaches nothing of the old scene (no exception a frame) and its steering comes back after a reversal.
TEST_F(GameReplayTest, ARestartBeforeTheNextShotStartsAFreshRun)
{
    std::string output = Play(2, 900);
    EXPECT_NE(std::string::npos, output.find("replay level loaded")) << output;
}

// A reversal handicap whose pickup is switched off while it runs (its section switched off) still ends.
TEST_F(GameReplayTest, AHandicapEndsWhenItsPickupIsSwitchedOffWhileItRuns)
{
    std::string output = Play(5, 480);
    EXPECT_NE(std::string::npos, output.find("checks done replay")) << output;
}

// While the launcher aims, its fire button shows in the top left corner and its aim picture at the right
// edge, faded in: the button's red around its letters, the picture's light arrows on its dark panel.
TEST_F(GameReplayTest, TheLauncherShowsItsFireButtonAndAimPictureWhileAiming)
{
    std::string const bundle = ReplayBundle();
    ASSERT_FALSE(HasFailure());
    std::string frames = folder.File("frames");
    std::filesystem::create_directories(frames);
    PlayerRun run = RunPlayer("--headless --frames 700 --shots '" + frames + "' --every 10 '" + bundle + "'", Environment(4));
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    std::smatch aiming;
    ASSERT_TRUE(std::regex_search(run.output, aiming, std::regex("replay aiming at frame (\\d+)"))) << run.output;
    int shown = (std::stoi(aiming[1]) + 150 + 9) / 10 * 10;
    char name[32];
    snprintf(name, sizeof(name), "/frame-%06d.png", shown);
    int width = 0, height = 0;
    std::vector<UInt8> rgb = ReadPNG(frames + name, &width, &height);
    ASSERT_EQ(320 * 480 * 3, int(rgb.size())) << name;
    // A GUI point (x, y) of the landscape screen is pixel (320 - y, x) of the portrait frame.
    auto at = [&](int x, int y) {
        size_t i = (size_t(x) * size_t(width) + size_t(320 - y)) * 3;
        return std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    auto near = [](std::array<int, 3> c, int r, int g, int b) {
        return std::abs(c[0] - r) <= 20 && std::abs(c[1] - g) <= 20 && std::abs(c[2] - b) <= 20;
    };
    for (std::array<int, 2> red : {std::array<int, 2>{20, 40}, std::array<int, 2>{30, 12}})
        EXPECT_TRUE(near(at(red[0], red[1]), 200, 50, 40)) << "fire button at " << red[0] << "," << red[1] << " in " << name;
    EXPECT_TRUE(near(at(451, 208), 230, 240, 255)) << "aim picture's arrows in " << name;
    std::array<int, 3> panel = at(432, 165);
    // The panel, three quarters opaque, darkens whatever lies behind it (sky or ground) and tints it blue.
    EXPECT_TRUE(std::max({panel[0], panel[1], panel[2]}) < 100 && panel[2] > panel[0])
        << "aim picture's panel in " << name << ": " << panel[0] << "," << panel[1] << "," << panel[2];
}

// A run killed as soon as its result is logged (the results show in the frame before) keeps it: the best
// score and the table's first slot.
TEST_F(GameReplayTest, AKillAtTheLoggedResultKeepsTheResult)
{
    std::string const bundle = ReplayBundle();
    ASSERT_FALSE(HasFailure());
    PlayerRun run = RunPlayerUntil(" result: score ", "--headless --frames 420 " + std::string(kSmallSurface) + " '" + bundle + "'",
                                   Environment(3));
    EXPECT_EQ(-1, run.status) << "the run was to be killed: " << run.output;
    setenv("KRELO_PREFS_DIR", prefs.Path().c_str(), 1);
    std::string store = PlayerPrefs::StorePathForInstall(bundle);
    unsetenv("KRELO_PREFS_DIR");
    bool whole = false;
    std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(store, &whole);
    ASSERT_TRUE(whole);
    std::map<std::string, std::string> texts = GameTexts();
    std::smatch result;
    ASSERT_TRUE(std::regex_search(run.output, result, std::regex("course (\\d+) result: score (\\d+)"))) << run.output;
    EXPECT_EQ(result[2].str(), stored[texts["KeyBestScore"] + result[1].str()].text) << run.output;
    EXPECT_EQ(result[2].str(), stored[result[1].str() + texts["KeyResultTable"] + "0"].text) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("results shown")) << run.output;
}
// Every text of the course's panels and score display and of the main menu's screens, with the built-in
// font, fits its rectangle, the screen and its panel (measured by the style's own size calculation). The
// online tables ask a port where nothing listens, so their failure text shows.
TEST_F(GameReplayTest, EveryTextOfEveryScreenFitsItsRectangle)
{
    Json menu = GameLevel(description, "MainMenu");
    ASSERT_TRUE(menu.contains("file"));
    std::ifstream in(Content() + "/" + menu["file"].get<std::string>());
    Json scene = Json::parse(in);
    for (Json& object : scene["objects"])
        if (object.contains("script") && object["script"].value("class", "") == "NetHighScore")
            object["fields"].update(Json{{"submitAddress", "http://127.0.0.1:9/submit"}, {"tableAddress", "http://127.0.0.1:9/table"}});
    std::string sceneText = scene.dump();
    kdata::WriteBinaryFile(Content() + "/scenes/menu-offline.json", std::vector<UInt8>(sceneText.begin(), sceneText.end()));
    BuildCourseWithChecks("ScreenTextChecks", Json::object(),
                          Json::array({Json{{"name", menu["name"]}, {"file", "scenes/menu-offline.json"}}}));
    ASSERT_FALSE(HasFatalFailure());
    PlayerRun run = RunPlayer("--headless --frames 900 " + std::string(kSmallSurface) + " '" + Bundle() + "'",
                              Environment() + " no_proxy='*' NO_PROXY='*'");
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("check FAILED")) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("checks done screentexts: [1-9]\\d* run, 0 failed"))) << run.output;
}
} // namespace

SharedPlay ReplayCourseBundle(bool fresh)
{
    return KeptPlay(
        "replay-course",
        [](std::string const& folder) {
            std::string const content = folder + "/content";
            return BundleCourseWithChecks(content, CopyGameContent(content), folder + "/bundle", "ReplayChecks", Json::object());
        },
        fresh);
}

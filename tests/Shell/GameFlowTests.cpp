// The whole game in headless player runs of the generated bundle: one play from the splash through the
// main menu into course 1 and back (game/content/play-input.txt, against the real high-score service),
// read from its log and its written frames (the kept whole-game play, whose sound a sound test reads
// too), and the same in time mode; the game heard with its sound switches off; and short runs of the main menu alone for its settings
// switches across a restart and for the progress reset.

#include "tests/Shell/GameScriptFixture.h"
#include "tests/Shell/GeneratedGame.h"
#include "tests/Shell/PlayLog.h"
#include "tests/Shell/SharedPlay.h"

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>

namespace
{
// A frame written by a run: RGB rows of the device's portrait screen, 320 x 480.
struct Frame
{
    std::vector<UInt8> rgb;
    int width = 0, height = 0;
    std::string name;

    // The colour at a GUI point of the landscape screen (480 x 320, origin top left), which the portrait
    // frame holds turned: GUI (x, y) is frame pixel (320 - y, x).
    std::vector<int> AtGui(int x, int y) const
    {
        int px = width - y, py = x;
        if (rgb.empty() || px < 0 || py < 0 || px >= width || py >= height)
            return {-1, -1, -1};
        size_t at = (size_t(py) * size_t(width) + size_t(px)) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

// The pixels of a frame whose colour lies within each channel's range, in frame rows from firstRow
// (GUI x from firstRow on the landscape screen).
int CountPixels(Frame const& frame, std::array<int, 6> const& range, int firstRow = 0)
{
    int count = 0;
    for (size_t at = size_t(std::max(firstRow, 0)) * size_t(frame.width) * 3; at + 2 < frame.rgb.size(); at += 3)
        count += frame.rgb[at] >= range[0] && frame.rgb[at] <= range[1] && frame.rgb[at + 1] >= range[2] &&
                 frame.rgb[at + 1] <= range[3] && frame.rgb[at + 2] >= range[4] && frame.rgb[at + 2] <= range[5];
    return count;
}

std::string Describe(std::vector<int> const& c) { return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]); }

bool Near(std::vector<int> const& c, int r, int g, int b, int tolerance)
{
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
}

// The play of play-input.txt against the real high-score service (the kept whole-game play): its log,
// frames, store and the service's stored results. One long run serves every check of the flow.
class GameFlowTest : public ::testing::Test
{
protected:
    static constexpr int kEvery = kWholeGamePlayEvery;

    // The whole-game script under the leak checker: at exit nothing but the managed runtime's own
    // allocations (scripts/lsan.supp) may be left unfreed.
    void SetUp() override { Read(WholeGamePlay()); }

    // The play's log, stored results and folder; it must have run whole, leaking nothing.
    void Read(SharedPlay const& play)
    {
        output = play.run.output;
        folder = play.folder;
        stored = ReadText(play.File("stored.txt"));
        size_t const leaks = output.find("ERROR: LeakSanitizer");
        ASSERT_EQ(std::string::npos, leaks) << output.substr(leaks == std::string::npos ? 0 : leaks);
        ASSERT_EQ(0, play.run.status) << RunReport(play.run);
    }

    std::string Frames() const { return folder + "/frames"; }

    // The store the play left; it must read whole.
    std::map<std::string, PlayerPrefsStore::Value> Stored() const
    {
        bool whole = false;
        std::string store;
        for (auto const& entry : std::filesystem::directory_iterator(folder + "/prefs"))
            if (entry.path().extension() == ".prefs")
                store = entry.path().string();
        std::map<std::string, PlayerPrefsStore::Value> values = ParseStore(store, &whole);
        EXPECT_TRUE(whole);
        return values;
    }

    // The stored pending result of a table ("0" once sent).
    std::string PendingResult(std::string const& table) const { return Stored()[table + GameTexts()["KeyPendingResult"]].text; }

    // The frame number of the first log line "TEXT at frame N" at or after *from, which moves past it;
    // -1 when there is none.
    int FrameOf(std::string const& text, size_t* from) const
    {
        std::smatch found;
        std::string rest = output.substr(std::min(*from, output.size()));
        if (!std::regex_search(rest, found, std::regex(text + " at frame (\\d+)")))
            return -1;
        *from += size_t(found.position(0) + found.length(0));
        return std::stoi(found[1]);
    }

    // The first written frame at least settle frames after frame.
    Frame WrittenAfter(int frame, int settle) const
    {
        int wanted = (frame + settle + kEvery - 1) / kEvery * kEvery;
        char name[32];
        snprintf(name, sizeof(name), "/frame-%06d.png", wanted);
        Frame out;
        out.rgb = ReadPNG(Frames() + name, &out.width, &out.height);
        out.name = name + 1;
        EXPECT_FALSE(out.rgb.empty()) << name;
        return out;
    }

    // The rows of the last shown table of that name ("rank=value;" ten times).
    std::string TableRows(std::string const& table) const
    {
        std::string rows;
        std::regex shown("high-score table " + table + ": (\\S*)");
        for (std::sregex_iterator it(output.begin(), output.end(), shown), end; it != end; ++it)
            rows = (*it)[1];
        return rows;
    }

    std::string folder;
    std::string output;
    std::string stored;
};

TEST_F(GameFlowTest, TheGameGoesFromTheSplashThroughCourseOneBackToTheMenuWithTheResultInBothTables)
{
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
    // 1. Each screen in its order, from the log.
    size_t at = 0;
    int splash = FrameOf("splash shown", &at);
    int intro = FrameOf("menu screen 0", &at);
    int main = FrameOf("menu intro over", &at);
    int panel = FrameOf("menu screen 1", &at);
    at = output.find("shot 1 fired", at);
    ASSERT_NE(std::string::npos, at) << output;
    size_t const played = at;
    int results = FrameOf("results shown", &at);
    // The last shot's start: the shot before it has just ended, its ball among the pins.
    int lastShot = -1;
    for (size_t from = played; from < at;)
        if (int const next = FrameOf("screen next shot", &from); next >= 0 && next < results)
            lastShot = next;
        else
            break;
    int mainAgain = FrameOf("menu screen 0", &at);
    int panelAgain = FrameOf("menu screen 1", &at);
    for (int frame : {splash, intro, main, panel, results, lastShot, mainAgain, panelAgain})
        ASSERT_GE(frame, 0) << output;

    // 2. A property of each screen in a written frame (GUI points of the landscape screen).
    struct Expected
    {
        char const* screen;
        Frame frame;
        int x, y;
        int r, g, b, tolerance;
    } const expected[] = {
        // The splash card's bright centre on the dark background.
        {"splash", WrittenAfter(splash, 30), 240, 160, 255, 230, 230, 60},
        // The intro picture over the menu.
        {"intro", WrittenAfter(intro, 30), 240, 100, 200, 90, 30, 8},
        // The main screen once the intro is gone: the play button's green.
        {"main screen", WrittenAfter(main, 20), 190, 180, 40, 150, 70, 30},
        // The course panel's score-mode button.
        {"course panel", WrittenAfter(panel, 30), 160, 290, 40, 150, 70, 30},
        // The course's sky at the top of the screen, the camera down behind the ball among the pins as a
        // shot ends (the last frame written before the last shot starts): the meadow's light blue, a
        // little dimmed by its fog.
        {"course", WrittenAfter(lastShot, -kEvery), 240, 5, 140, 186, 231, 12},
        // The main screen again, faded in: the play button.
        {"main screen again", WrittenAfter(mainAgain, 40), 190, 180, 40, 150, 70, 30},
        // The course panel again: its time-mode button.
        {"course panel again", WrittenAfter(panelAgain, 30), 340, 290, 40, 150, 70, 30},
    };
    for (Expected const& e : expected)
    {
        std::vector<int> c = e.frame.AtGui(e.x, e.y);
        EXPECT_TRUE(Near(c, e.r, e.g, e.b, e.tolerance)) << e.screen << " in " << e.frame.name << ": " << Describe(c);
    }
    // The course's name lies on a dark plate between the arrows, readable over the light-green ground:
    // beside the name (GUI 182, 240), the plate.
    std::vector<int> const plate = WrittenAfter(main, 20).AtGui(182, 240);
    EXPECT_TRUE(plate[0] < 100 && plate[1] < 110 && plate[2] < 140) << "beside the course's name: " << Describe(plate);
    // The results panel's plain background inside its corners: its box lets the course show through a
    // little, so it reads as a middle blue over whatever lies behind (brighter than the sky's blue is not).
    Frame const shown = WrittenAfter(results, 10);
    for (std::array<int, 2> point : {std::array<int, 2>{100, 80}, std::array<int, 2>{380, 260}})
    {
        std::vector<int> c = shown.AtGui(point[0], point[1]);
        EXPECT_TRUE(c[2] >= 90 && c[2] <= 180 && c[2] > c[1] + 30 && c[1] > c[0])
            << "results at " << point[0] << "," << point[1] << " in " << shown.name << ": " << Describe(c);
    }

    // The first launch's flight (frame 600, the ball between the launcher and the pins): nothing along or
    // beside the lane in the flat cyan of an opaque lit slab (the trail is a soft blended ribbon, the
    // start sign no plane seen edge-on), and the sign's green face shows right of the lane.
    Frame const flight = WrittenAfter(600, 0);
    EXPECT_LT(CountPixels(flight, {0, 120, 190, 255, 220, 255}), 30) << flight.name;
    EXPECT_GT(CountPixels(flight, {18, 42, 118, 142, 48, 72}, 320), 1000) << flight.name;

    // 3. The course's local table, shown when the panel opened again, holds the run's score.
    std::smatch result;
    ASSERT_TRUE(std::regex_search(output, result, std::regex("course 1 result: score (\\d+)"))) << output;
    std::string score = result[1];
    EXPECT_EQ("1=" + score + ";2=0;3=0;4=0;5=0;6=0;7=0;8=0;9=0;10=0;", TableRows("1 local")) << output;

    // 4. Sent at the course's end, it is the service's one result and heads the online table the menu
    //    shows; nothing stays pending.
    EXPECT_EQ(0u, TableRows("1 online").find("1=" + score + ";2=0;")) << output;
    EXPECT_EQ("[(1, " + score + ")]\n", stored);
    EXPECT_EQ("0", PendingResult("1"));
}

// The whole-game script without its pause: the pause menu's touches (finger 3's) dropped and every later
// event as many frames sooner as the pause lasted; the frames of the pause and of the resume in *paused
// and *resumed (-1 when there is none).
std::string WithoutThePause(std::string const& script, int* paused, int* resumed)
{
    *paused = *resumed = -1;
    std::vector<std::pair<int, std::string>> events;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
    {
        size_t const space = line.find(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos)
            continue;
        int const frame = std::stoi(line);
        if (line.find(" touch 3 began ") != std::string::npos)
            *(*paused < 0 ? paused : resumed) = frame;
        if (line.find(" touch 3 ") == std::string::npos)
            events.emplace_back(frame, line.substr(space));
    }
    std::string out;
    for (auto const& [frame, rest] : events)
        out += std::to_string(*resumed > 0 && frame > *resumed ? frame - (*resumed - *paused) : frame) + rest + "\n";
    return out;
}

// The same flow in time mode: the course panel's time-mode button in place of the score-mode one, and no
// pause, played to the result. The play is the kept whole-game play's in score mode, shot by shot and pin
// by pin: neither the mode nor the pause changes it. The result is a time, the play's game time less the
// score's credit; it goes to the course's time table (its number plus 100) as the time base less the
// hundredths, locally (the best time beside it, the table's other slots empty) and at the service, and
// nothing stays pending.
class TimeModeFlowTest : public GameFlowTest
{
protected:
    void SetUp() override
    {
        int paused = 0, resumed = 0;
        std::string script = WithoutThePause(ReadText(KRELO_SOURCE_ROOT "/game/content/play-input.txt"), &paused, &resumed);
        ASSERT_LT(0, paused) << "the whole-game script no longer pauses its course";
        ASSERT_LT(paused, resumed) << "the whole-game script no longer resumes its course";
        std::string const scoreMode = "420 touch 1 began 41 205\n422 touch 1 ended 41 205\n";
        size_t at = script.find(scoreMode);
        ASSERT_NE(std::string::npos, at) << "the whole-game script no longer chooses score mode at frame 420";
        script.replace(at, scoreMode.size(), "420 touch 1 began 41 340\n422 touch 1 ended 41 340\n");
        std::string input = own.File("time-mode.txt");
        kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
        // Nothing reads its frames. The whole script's length, not just to the result: the service's
        // answer, which clears the pending result, comes on the download's own thread while frames go on.
        SharedPlay play;
        play.folder = own.Path();
        play.run = PlayAgainstService(own.Path(), input, kWholeGamePlayFrames, kSmallSurface, false);
        Read(play);
    }

    TempFolder own;
};

TEST_F(TimeModeFlowTest, CourseOnePlayedInTimeModeStoresItsTime)
{
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
    EXPECT_EQ(std::string::npos, output.find("course 1 failed")) << output;
    std::smatch result;
    ASSERT_TRUE(std::regex_search(output, result, std::regex("course 1 result: time (\\d+):(\\d\\d)\\.(\\d\\d)"))) << output;
    int hundredths = (std::stoi(result[1]) * 60 + std::stoi(result[2])) * 100 + std::stoi(result[3]);
    EXPECT_GT(hundredths, 0);
    // The course's part of each log, from its start screen to its result: the same play as in score mode.
    std::string const scored = WholeGamePlay().run.output;
    std::smatch scoreResult;
    ASSERT_TRUE(std::regex_search(scored, scoreResult, std::regex("course 1 result: score (\\d+)"))) << scored;
    size_t const started = output.find("screen start at frame"), scoredStarted = scored.find("screen start at frame");
    ASSERT_LT(started, size_t(result.position(0))) << output;
    ASSERT_LT(scoredStarted, size_t(scoreResult.position(0))) << scored;
    std::string const course = output.substr(started, size_t(result.position(0)) - started);
    EXPECT_EQ(PlayLines(scored.substr(scoredStarted, size_t(scoreResult.position(0)) - scoredStarted)), PlayLines(course));
    EXPECT_NEAR(TimeOfPlay(course, std::stoi(scoreResult[1])), hundredths, 2.0) << output;
    int timeBase = std::stoi(ScriptValue("flow/GameManager.cs", "int", "timeBase"));
    // Stored: the best time in hundredths, and the time base less it in slot 0 of the time table.
    std::map<std::string, PlayerPrefsStore::Value> local = Stored();
    std::map<std::string, std::string> texts = GameTexts();
    ASSERT_EQ(1u, local.count(texts["KeyBestTime"] + "1")) << output;
    int const best = std::stoi(local[texts["KeyBestTime"] + "1"].text);
    EXPECT_NEAR(hundredths, best, 1);
    std::string const table = "101" + texts["KeyResultTable"];
    EXPECT_EQ(std::to_string(timeBase - best), local[table + "0"].text);
    for (int slot = 1; slot < 10; slot++)
        EXPECT_EQ(std::to_string(timeBase), local[table + std::to_string(slot)].text) << slot;
    // The service's one result is the course's time table's: the time base less the hundredths (the shown
    // time is truncated after adding half a hundredth, the stored one rounded: they may part by one).
    std::smatch sent;
    ASSERT_TRUE(std::regex_match(stored, sent, std::regex("\\[\\(101, (\\d+)\\)\\]\n"))) << stored;
    EXPECT_NEAR(timeBase - hundredths, std::stoi(sent[1]), 1) << output;
    EXPECT_EQ("0", PendingResult("101"));
}

// The main menu as the first scene, played from a short input script; every run shares one store.
class MainMenuRunTest : public ::testing::Test
{
protected:
    // The menu as the only level; with extra levels in front when given.
    void BuildMenuFirst(Json const& before = Json::array())
    {
        Json levels = before;
        levels.push_back(GameLevel(game.description, "MainMenu"));
        game.description["levels"] = levels;
        game.description["scripts"]["assemblies"].push_back("KreloGameTests.dll");
        game.Build();
    }

    // A run of the bundle with an input script; the store's game keys afterwards.
    std::map<std::string, std::string> Run(std::string const& script, int frames)
    {
        std::string input = game.File("input.txt");
        kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(frames) + " --input '" + input + "' '" + game.Bundle() + "'",
                                  "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
        output = run.output;
        EXPECT_EQ(0, run.status) << RunReport(run);
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        std::map<std::string, std::string> keys;
        for (auto const& entry : std::filesystem::directory_iterator(prefs.Path()))
            if (entry.path().extension() == ".prefs")
            {
                bool whole = false;
                for (auto const& value : ParseStore(entry.path().string(), &whole))
                    keys[value.first] = value.second.text;
                EXPECT_TRUE(whole);
            }
        return keys;
    }

    // Touches at GUI points of the landscape screen, each pressed for two frames: (frame, x, y).
    static std::string Touches(std::vector<std::array<int, 3>> const& touches)
    {
        std::string script = "1 tilt 0 0 -1\n";
        for (auto const& t : touches)
        {
            std::string at = " " + std::to_string(320 - t[2]) + " " + std::to_string(t[1]) + "\n";
            script += std::to_string(t[0]) + " touch 1 began" + at + std::to_string(t[0] + 2) + " touch 1 ended" + at;
        }
        return script;
    }

    GeneratedGame game;
    TempFolder prefs;
    std::string output;
    std::map<std::string, std::string> texts = GameTexts();
};

// The intro dismissed, the settings button once the carousel is ready; then the settings screen's
// controls (its frame at (50, 10)).
std::vector<std::array<int, 3>> ToSettings(std::vector<std::array<int, 3>> then)
{
    std::vector<std::array<int, 3>> touches = {{20, 240, 100}, {170, 240, 294}};
    touches.insert(touches.end(), then.begin(), then.end());
    return touches;
}

int const kSoundSwitch[2] = {170, 82}, kMusicSwitch[2] = {170, 112}, kReset[2] = {150, 165}, kYes[2] = {200, 232};

TEST_F(MainMenuRunTest, TheSettingsSwitchesSurviveARestart)
{
    BuildMenuFirst();
    // Both switches off, then a new run turns the sound back on: it reads the stored switches.
    std::map<std::string, std::string> first =
        Run(Touches(ToSettings({{240, kSoundSwitch[0], kSoundSwitch[1]}, {270, kMusicSwitch[0], kMusicSwitch[1]}})), 300);
    EXPECT_EQ("0", first[texts["KeySoundOn"]]) << output;
    EXPECT_EQ("0", first[texts["KeyMusicOn"]]) << output;
    std::map<std::string, std::string> second = Run(Touches(ToSettings({{240, kSoundSwitch[0], kSoundSwitch[1]}})), 300);
    EXPECT_EQ("1", second[texts["KeySoundOn"]]) << output;
    EXPECT_EQ("0", second[texts["KeyMusicOn"]]) << output;
}

TEST_F(MainMenuRunTest, TheResetClearsEveryStoredKey)
{
    // A level in front stores progress (and a key of the engine's own), then loads the menu.
    Json writer = Json::array({
        Json{{"id", 1}, {"class", "MonoScript"},
             {"fields", {{"m_Name", "ProgressWriter"}, {"m_ClassName", "ProgressWriter"}, {"m_AssemblyIdentifier", "KreloGameTests.dll"}}}},
        Json{{"id", 2}, {"class", "GameObject"},
             {"fields", {{"m_Name", "Writer"},
                         {"m_Component", Json::array({Json{{"first", 4}, {"second", {{"id", 3}}}},
                                                      Json{{"first", 114}, {"second", {{"id", 4}}}}})}}}},
        Json{{"id", 3}, {"class", "Transform"}, {"fields", {{"m_GameObject", {{"id", 2}}}}}},
        Json{{"id", 4}, {"class", "MonoBehaviour"}, {"script", {{"class", "ProgressWriter"}, {"assembly", "KreloGameTests.dll"}}},
             {"fields", {{"m_GameObject", {{"id", 2}}}, {"m_Enabled", true}, {"m_Script", {{"id", 1}}}}}}});
    int id = 10;
    for (char const* added : {"GameManager", "LevelResults"})
        writer.push_back(Json{{"id", id++}, {"class", "MonoScript"},
                              {"fields", {{"m_Name", added}, {"m_ClassName", added}, {"m_AssemblyIdentifier", "KreloGame.dll"}}}});
    BuildMenuFirst(Json::array({Json{{"name", "Writer.scene"}, {"objects", writer}}}));
    // No intro after the writer's level (the settings object exists): settings, reset, yes.
    std::vector<std::array<int, 3>> touches = {
        {140, 240, 294}, {200, kReset[0], kReset[1]}, {230, kYes[0], kYes[1]}};
    std::map<std::string, std::string> left = Run(Touches(touches), 280);
    EXPECT_NE(std::string::npos, output.find("progress written")) << output;
    EXPECT_NE(std::string::npos, output.find("menu progress reset")) << output;
    // Only the two switches, stored again (as on) by the settings screen's next pass.
    std::map<std::string, std::string> expected = {{texts["KeySoundOn"], "1"}, {texts["KeyMusicOn"], "1"}};
    EXPECT_EQ(expected, left) << output;
}
// The frame of the run's first log line "TEXT at frame N"; -1 when there is none.
int FirstFrameOf(std::string const& output, std::string const& text)
{
    std::smatch found;
    if (!std::regex_search(output, found, std::regex(text + " at frame (\\d+)")))
        return -1;
    return std::stoi(found[1]);
}

TEST_F(MainMenuRunTest, TapsOnTheFadingPlayButtonDoNotHoldBackTheCoursePanel)
{
    BuildMenuFirst();
    // The intro dismissed, the play button once; then the same with the faded button tapped every 30 frames.
    std::vector<std::array<int, 3>> const once = {{20, 240, 100}, {170, 240, 202}};
    Run(Touches(once), 560);
    int const alone = FirstFrameOf(output, "menu screen 1");
    ASSERT_GT(alone, 170) << output;
    std::vector<std::array<int, 3>> tapped = once;
    for (int frame = 190; frame < 540; frame += 30)
        tapped.push_back({frame, 240, 202});
    Run(Touches(tapped), 560);
    EXPECT_EQ(alone, FirstFrameOf(output, "menu screen 1")) << output;
}

TEST_F(MainMenuRunTest, AFlingOfTheCreditsToAHugeCoordinateThrowsNothing)
{
    BuildMenuFirst();
    // The credits screen, then one finger flung far off the screen both ways (portrait pixels) and again
    // once the screen has been left and opened anew.
    std::string const fling = " touch 2 began 160 240\n{2} touch 2 moved 1e30 1e30\n{4} touch 2 moved -3e38 -3e38\n"
                              "{6} touch 2 moved 3e38 3e38\n{8} touch 2 ended 3e38 3e38\n";
    auto flingAt = [&fling](int frame) {
        std::string text = std::to_string(frame) + fling;
        for (int step : {2, 4, 6, 8})
        {
            std::string const mark = "{" + std::to_string(step) + "}";
            text.replace(text.find(mark), mark.size(), std::to_string(frame + step));
        }
        return text;
    };
    int const kCredits[2] = {438, 294}, kBack[2] = {240, 282};
    std::string script =
        Touches({{20, 240, 100}, {170, kCredits[0], kCredits[1]}, {280, kBack[0], kBack[1]}, {360, kCredits[0], kCredits[1]}}) +
        flingAt(240) + flingAt(430);
    Run(script, 470);
    size_t at = output.find("menu screen 3 at frame");
    ASSERT_NE(std::string::npos, at) << output;
    EXPECT_NE(std::string::npos, output.find("menu screen 3 at frame", at + 1)) << "the credits opened again: " << output;
}
// What a run plays, heard through --audio-out: the game from its first scene, or a course's own bundle.
class GameSoundTest : public MainMenuRunTest
{
protected:
    // A headless run of the bundle with an input script; its mix is kept in mix.
    void Hear(std::string const& bundle, std::string const& input, int frames)
    {
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(frames) + " --input '" + input + "' " + kSmallSurface +
                                      " --audio-out '" + game.File("mix.wav") + "' '" + bundle + "'",
                                  "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
        output = run.output;
        ASSERT_EQ(0, run.status) << RunReport(run);
        ASSERT_NO_FATAL_FAILURE(ReadMix(game.File("mix.wav"), frames));
    }

    // The mix of a kept play of frames frames.
    void Hear(SharedPlay const& play, int frames)
    {
        output = play.run.output;
        ASSERT_EQ(0, play.run.status) << RunReport(play.run);
        ASSERT_NO_FATAL_FAILURE(ReadMix(play.File("mix.wav"), frames));
    }

    void ReadMix(std::string const& file, int frames)
    {
        mix = kdata::ReadBinaryFile(file);
        ASSERT_EQ(44u + size_t(frames) * 735u * 4u, mix.size());
    }

    // The loudest sample and the root mean square of frames first .. last - 1 of the mix (735 stereo
    // 16-bit samples a frame).
    std::pair<int, double> Level(int first, int last) const
    {
        int peak = 0;
        double energy = 0.0;
        size_t const begin = 44 + size_t(first) * 735 * 4, end = 44 + size_t(last) * 735 * 4;
        for (size_t i = begin; i + 1 < end && i + 1 < mix.size(); i += 2)
        {
            int const sample = SInt16(UInt16(mix[i] | (mix[i + 1] << 8)));
            peak = std::max(peak, std::abs(sample));
            energy += double(sample) * sample;
        }
        return {peak, std::sqrt(energy / double((end - begin) / 2))};
    }

    // The amplitude of the tone of hz in frames first .. last - 1 (the channels' mean), as a sine's
    // peak reads: a Goertzel filter over the stretch.
    double Tone(int first, int last, double hz) const
    {
        double const w = 2.0 * M_PI * hz / 44100.0, c = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        size_t const begin = 44 + size_t(first) * 735 * 4, end = std::min(mix.size(), 44 + size_t(last) * 735 * 4);
        for (size_t i = begin; i + 3 < end; i += 4)
        {
            double const left = SInt16(UInt16(mix[i] | (mix[i + 1] << 8))), right = SInt16(UInt16(mix[i + 2] | (mix[i + 3] << 8)));
            double const s0 = (left + right) / 2.0 + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        double const re = s1 - s2 * std::cos(w), im = s2 * std::sin(w), n = double(end - begin) / 4.0;
        return n > 0 ? 2.0 * std::sqrt(re * re + im * im) / n : 0.0;
    }

    // How loud the music's tune is (its four notes of game/content/generate.py, each 0.5 s: the menu's and
    // the course's music share the clip): its loudest note in the loudest 10-frame stretch of the window.
    double Tune(int first, int last) const
    {
        double loudest = 0.0;
        for (int at = first; at + 10 <= last; at += 5)
            for (double note : {262.0, 330.0, 392.0})
                loudest = std::max(loudest, Tone(at, at + 10, note));
        return loudest;
    }

    // A stretch of a run and what it must hold: the music (or none) and, unless only the music may
    // sound, sound effects (or none).
    enum Heard
    {
        kSilence,
        kMusicOnly,
        kMusicAndEffects,
        kEffectsOnly
    };
    struct Stretch
    {
        char const* what;
        int first, last;
        Heard heard;
    };

    // Each stretch of the mix as it must sound: silence is nothing above the mixer's dither of a sample
    // step or so; the tune at least some hundreds (its notes reach a thousand and more), and below 200
    // (the launcher's sweep passes through its notes) when it is not there; an effect is a peak well
    // above what the tune alone reaches, panned as it may be (pins and the launcher peak at many thousands).
    void ExpectHeard(std::string const& run, std::vector<Stretch> const& stretches) const
    {
        int const kDither = 4;
        for (Stretch const& s : stretches)
        {
            std::pair<int, double> const level = Level(s.first, s.last);
            double const tune = Tune(s.first, s.last);
            bool const effects = level.first > 2.0 * tune + 400.0;
            std::string const at = run + ", " + s.what + " (frames " + std::to_string(s.first) + "-" + std::to_string(s.last) +
                                   "): peak " + std::to_string(level.first) + ", tune " + std::to_string(int(tune));
            if (s.heard == kSilence)
            {
                EXPECT_LE(level.first, kDither) << at;
                continue;
            }
            if (s.heard == kEffectsOnly)
                EXPECT_LT(tune, 200.0) << at << ": the music is heard";
            else
                EXPECT_GT(tune, 500.0) << at << ": no music";
            EXPECT_EQ(s.heard != kMusicOnly, effects) << at << (effects ? ": effects heard" : ": no effects");
        }
    }

    // A store with the switches given (missing ones read as on), for the bundle's next run.
    void StoreSwitches(std::string const& bundle, std::map<std::string, std::string> const& switches)
    {
        for (auto const& entry : std::filesystem::directory_iterator(prefs.Path()))
            std::filesystem::remove_all(entry.path());
        PlayerPrefsStore store(StoreOfInstall(prefs, bundle));
        for (auto const& key : switches)
            store.Set(texts[key.first], PlayerPrefsStore::kInteger, key.second);
        ASSERT_TRUE(store.Sync());
    }

    std::vector<UInt8> mix;
};

TEST_F(GameSoundTest, WithBothSwitchesOffTheMenuAndThePauseMenuAreSilent)
{
    // Both switches stored off from the menu's settings screen
    Json const levels = game.description["levels"];
    BuildMenuFirst();
    std::map<std::string, std::string> stored =
        Run(Touches(ToSettings({{240, kSoundSwitch[0], kSoundSwitch[1]}, {270, kMusicSwitch[0], kMusicSwitch[1]}})), 300);
    ASSERT_EQ("0", stored[texts["KeySoundOn"]]) << output;
    ASSERT_EQ("0", stored[texts["KeyMusicOn"]]) << output;
    // ... then the whole game from its splash: the menu's presses up to the course (frames 0 to 495), and
    // the pause menu of the course (paused at frame 1732, resumed at 1762), are silent.
    game.description["levels"] = levels;
    game.KeepLevelsThrough("Course1");
    game.Build();
    ASSERT_NO_FATAL_FAILURE(Hear(game.Bundle(), KRELO_SOURCE_ROOT "/game/content/play-input.txt", 1770));
    EXPECT_NE(std::string::npos, output.find("menu screen 1 at frame")) << output;
    // Silent: nothing above the mixer's dither of a sample step or so (the music's peaks reach thousands)
    int const kDither = 4;
    EXPECT_LE(Level(0, 495).first, kDither) << "the menu";
    EXPECT_LE(Level(1736, 1760).first, kDither) << "the pause menu";
}

// The main menu's music from stores with each switch off, through the settings screen's switches: it
// plays only while both switches are on, whatever the presses; a switch turned off silences it at once,
// turned on again (the other on) it resumes, and so it does after the progress reset (the switches then
// read on). One run a stored switch: the settings button at frame 170 (the first press the menu takes,
// which starts the music when it may), then a switch (or the reset and its yes) every 60 frames.
TEST_F(GameSoundTest, TheMenuMusicPlaysOnlyWhileBothSwitchesAreOnStoredOrToggled)
{
    BuildMenuFirst();
    int const* const sound = kSoundSwitch;
    int const* const music = kMusicSwitch;
    struct Played
    {
        char const* stored;
        std::vector<int const*> toggled;
        std::vector<Stretch> heard;
    } const runs[] = {
        {"KeyMusicOn",
         {music, sound, sound, music, music},
         {{"a press, music stored off", 175, 238, kSilence},
          {"music on", 247, 298, kMusicOnly},
          {"sound off", 305, 358, kSilence},
          {"sound on", 367, 418, kMusicOnly},
          {"music off", 425, 478, kSilence},
          {"music on again", 487, 540, kMusicOnly}}},
        {"KeySoundOn",
         {sound, music, sound, music, kReset, kYes},
         {{"a press, sound stored off", 175, 238, kSilence},
          {"sound on", 247, 298, kMusicOnly},
          {"music off", 305, 358, kSilence},
          {"sound off too", 365, 418, kSilence},
          {"music on, sound still off", 425, 478, kSilence},
          {"the reset's question", 485, 538, kSilence},
          {"reset: both switches read on", 547, 600, kMusicOnly}}},
    };
    for (Played const& played : runs)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSwitches(game.Bundle(), {{played.stored, "0"}}));
        std::vector<std::array<int, 3>> touches;
        for (size_t i = 0; i < played.toggled.size(); i++)
            touches.push_back({240 + 60 * int(i), played.toggled[i][0], played.toggled[i][1]});
        std::string const script = Touches(ToSettings(touches)), input = game.folder.File("switches.txt");
        kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
        ASSERT_NO_FATAL_FAILURE(Hear(game.Bundle(), input, 605));
        ExpectHeard(std::string(played.stored) + " stored off", played.heard);
    }
}

// Course 1 alone from stores with each switch off, and through its pause menu's switches: its music
// follows the music switch, its sound effects the sound switch, each from the next frame of play. The
// course's input script up to its first shot (fired at frame 70), then, from a store with the music
// off, four pauses (the menu button, a switch, the resume button) while the shot's ball runs on among
// the pins: music on, sound off, sound on, music off; and from one with the sound off, the shot alone.
TEST_F(GameSoundTest, TheCourseFollowsBothSwitchesStoredAndToggledInThePauseMenu)
{
    std::string const course = game.folder.File("course01");
    ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course01", course));
    // The script's events through the end of the fire button's touch that follows the first aiming drag.
    std::string shot;
    bool aimed = false, fired = false;
    std::istringstream lines(ReadText(KRELO_SOURCE_ROOT "/game/content/course01-input.txt"));
    for (std::string line; !fired && std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
        {
            shot += line + "\n";
            aimed = aimed || line.find(" touch 2 began ") != std::string::npos;
            fired = aimed && line.find(" touch 1 ended 290 40") != std::string::npos;
        }
    ASSERT_TRUE(fired) << "the course's script fires no first shot";
    // A touch of the pause menu's (portrait pixels of its GUI points), two frames long.
    auto touch = [](int frame, char const* at) {
        return std::to_string(frame) + " touch 3 began " + at + "\n" + std::to_string(frame + 2) + " touch 3 ended " + at + "\n";
    };
    char const *const menuButton = "22 34", *const resumeButton = "158 240", *const soundSwitch = "223 150", *const musicSwitch = "193 150";
    auto pause = [&](int frame, char const* toggled) {
        return touch(frame, menuButton) + touch(frame + 8, toggled) + touch(frame + 16, resumeButton);
    };
    struct Played
    {
        char const* stored;
        std::string script;
        int frames;
        std::vector<Stretch> heard;
    } const runs[] = {
        {"KeyMusicOn",
         shot + pause(96, musicSwitch) + pause(146, soundSwitch) + pause(201, soundSwitch) + pause(241, musicSwitch),
         300,
         {{"the launch, music stored off", 80, 96, kEffectsOnly},
          {"paused", 100, 104, kSilence},
          {"the pins, music on in the pause menu", 118, 145, kMusicAndEffects},
          {"sound off in the pause menu", 157, 161, kSilence},
          {"the pins, sound off", 167, 200, kMusicOnly},
          {"the pins, sound on again", 222, 240, kMusicAndEffects},
          {"music off in the pause menu", 262, 300, kEffectsOnly}}},
        {"KeySoundOn", shot, 100, {{"the start, sound stored off", 15, 60, kMusicOnly}, {"the launch", 72, 96, kMusicOnly}}},
    };
    for (Played const& played : runs)
    {
        ASSERT_NO_FATAL_FAILURE(StoreSwitches(course, {{played.stored, "0"}}));
        std::string const input = game.folder.File("switches.txt");
        kdata::WriteBinaryFile(input, std::vector<UInt8>(played.script.begin(), played.script.end()));
        ASSERT_NO_FATAL_FAILURE(Hear(course, input, played.frames));
        ExpectHeard(std::string(played.stored) + " stored off", played.heard);
    }
}

TEST_F(GameSoundTest, ACourseStartedFromTheMenuSoundsAsTheSameCourseAlone)
{
    // Course 1 from the menu (its input shifted by 500 frames), with the switches on as a new store has
    // them (the whole-game play), then alone (course 1's play): the same stretch of play, music and all,
    // is as loud.
    ASSERT_NO_FATAL_FAILURE(Hear(WholeGamePlay(), kWholeGamePlayFrames));
    std::pair<int, double> const fromMenu = Level(700, 1300);
    ASSERT_NO_FATAL_FAILURE(Hear(CourseOnePlay(), CourseOnePlayFrames()));
    std::pair<int, double> const byItself = Level(200, 800);
    EXPECT_GT(byItself.second, 300.0) << "the course's music plays";
    EXPECT_NEAR(1.0, fromMenu.second / byItself.second, 0.15)
        << "from the menu " << fromMenu.second << ", alone " << byItself.second;
}
} // namespace

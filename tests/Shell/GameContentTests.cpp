// The game's generated content: every scene the generator writes builds with kdata, the game's bundle
// builds from its description, a headless run walks through every generated scene (one kept play of a
// bundle of them all serves those checks and the courses' track checks), the courses' tracks
// differ as intended, each course looks like no other and draws its effects blended and each kind of
// object in a look of its own, the courses start with their pins, collectables
// and lanes on the ground, a ball that leaves a track ends its shot in a kill zone, and every course plays
// through from its own input script to a stored result that its description and its play account for;
// the time mode's result of each course is read from its score-mode play.
//
// Sections (each marked "[SECTION] name" below):
//   The fixture
//   Every scene built and loaded
//   What the plays and the checks read
//   Tracks and looks
//   Pins, collectables and sections placed
//   Kill zones and careless play
//   Course one and the pause menu
//   Time mode and the raccoon courses
//   Every course played to its stored results
//   Level loads that keep nothing
//   The kept play of every scene

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Shell/GameScriptFixture.h"
#include "tests/Shell/PlayLog.h"
#include "tests/Shell/PlayerRunner.h"
#include "tests/Shell/SharedPlay.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

using kdata::Json;

// [SECTION] The fixture

namespace
{
// A first level whose cycler loads each further level in turn (loads in all), framesPerLevel frames each.
Json Cycler(int loads, int framesPerLevel)
{
    return Json{{"name", "Cycler.scene"},
                {"objects", TestBehaviourObjects(1, "Cycler", "LevelCycler", Json{{"loads", loads}, {"framesPerLevel", framesPerLevel}})}};
}

// A level of the generated content in folder content with objects added, written beside the original
// (files named in a scene are relative to it) as scenes/FILE: its entry for a bundle description.
Json WithObjects(std::string const& content, Json const& level, std::string const& file, Json const& added)
{
    std::ifstream in(content + "/" + level["file"].get<std::string>());
    Json objects = Json::parse(in)["objects"];
    for (Json const& entry : added)
        objects.push_back(entry);
    std::string sceneText = Json{{"objects", objects}}.dump();
    kdata::WriteBinaryFile(content + "/scenes/" + file, std::vector<UInt8>(sceneText.begin(), sceneText.end()));
    return Json{{"name", level["name"]}, {"file", "scenes/" + file}};
}

// The census behaviour's objects: it logs its level's name and game objects as the level starts.
Json Census()
{
    return TestBehaviourObjects(900001, "Census", "SceneCensus", Json::object());
}

// Bundles the generated game's description with the test assembly and the given levels into bundle:
// kdata's run.
PlayerRun BundleLevels(std::string const& content, Json description, Json const& levels, std::string const& bundle)
{
    description["scripts"]["assemblies"].push_back("KreloGameTests.dll");
    description["levels"] = levels;
    std::string path = content + "/census-bundle.json";
    std::string text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    return RunProgram(KRELO_KDATA_PATH, "bundle '" + path + "' -o '" + bundle + "' --assemblies '" KRELO_MANAGED_DIR "'", NoLeakCheck());
}

class GameContentTest : public ::testing::Test
{
protected:
    void SetUp() override { description = CopyGameContent(Content()); }
    // Plays a raccoon course through in one run and checks what it did.
    void PlayRaccoonCourse(int number);
    // Checks that a score-mode play would end with a time in time mode, without playing it again.
    void ExpectATimeModeResultOf(int number, std::string const& scored);
    std::string Content() const { return folder.File("content"); }

    // The generated bundle's level of course number.
    Json CourseLevel(int number) const { return GameLevel(description, "Course" + std::to_string(number)); }

    // The objects of course number's generated scene, each found by a reference to it.
    struct SceneObjects
    {
        Json objects;
        std::map<SInt64, Json const*> byId;
        Json const& at(Json const& reference) const { return *byId.at(reference["id"].get<SInt64>()); }
    };
    std::unique_ptr<SceneObjects> CourseObjects(int number) const
    {
        auto scene = std::make_unique<SceneObjects>();
        std::ifstream in(Content() + "/" + CourseLevel(number)["file"].get<std::string>());
        scene->objects = Json::parse(in)["objects"];
        for (Json const& entry : scene->objects)
            scene->byId[entry["id"].get<SInt64>()] = &entry;
        return scene;
    }

    // A level of the generated bundle with a census behaviour added as scenes/FILE.
    Json WithCensus(Json const& level, std::string const& file) { return WithObjects(Content(), level, file, Census()); }

    // Bundles the generated game with the test assembly and the given levels.
    void BuildBundle(Json const& levels)
    {
        PlayerRun built = BundleLevels(Content(), description, levels, Bundle());
        ASSERT_EQ(0, built.status) << built.output;
    }
    std::string Bundle() const { return folder.File("bundle"); }

    TempFolder folder;
    TempFolder prefs;
    Json description;
};

// [SECTION] Every scene built and loaded

// Every generated scene builds without a warning in the kept bundle of them all (kdata's output), and the
// description lists them in the game's order.
TEST_F(GameContentTest, EveryGeneratedSceneBuildsWithoutWarnings)
{
    SharedPlay const play = AllScenesPlay();
    std::string const built = ReadText(play.File("bundle.log"));
    ASSERT_EQ(0, play.run.status) << RunReport(play.run);
    EXPECT_EQ(std::string::npos, built.find("warning")) << built;
    ASSERT_TRUE(description["levels"].is_array());
    std::vector<std::string> names;
    for (Json const& level : description["levels"])
        names.push_back(level["name"].get<std::string>());
    // The splash first, then the menu and the course template, then the courses in their order.
    ASSERT_GE(names.size(), 5u);
    EXPECT_NE(std::string::npos, names[0].find("Splash"));
    EXPECT_NE(std::string::npos, names[3].find("Course1"));
    EXPECT_NE(std::string::npos, names[4].find("Course2"));
}

// Each generated scene loads and starts in the kept headless run of the bundle that holds them all (each
// scene is some course bundle's, the menu's or the whole game's first level in the plays below): its
// census counts its game objects.
TEST_F(GameContentTest, AHeadlessRunLoadsEveryGeneratedScene)
{
    Json const scenes = description["levels"];
    SharedPlay const play = AllScenesPlay();
    PlayerRun const& run = play.run;
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    ASSERT_NE(std::string::npos, run.output.find("cycler done " + std::to_string(scenes.size()))) << run.output;
    std::map<std::string, int> counted;
    std::regex const census("census (\\S*): (\\d+) game objects");
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), census), end; it != end; ++it)
        counted.emplace((*it)[1], std::stoi((*it)[2]));
    for (Json const& scene : scenes)
    {
        std::string const name = scene["name"].get<std::string>();
        std::string const stem = std::filesystem::path(name).stem().string();
        ASSERT_EQ(1u, counted.count(stem)) << name << "\n" << run.output;
        // Camera, light and the census at least; a course holds its sections, pins and set pieces too.
        EXPECT_GE(counted[stem], name.find("Course") != std::string::npos && name.find("Template") == std::string::npos ? 40 : 3) << name;
    }
}

// [SECTION] What the plays and the checks read

// A whole-number constant or field default of a gameplay script.
int ScriptConstant(std::string const& file, std::string const& name)
{
    return std::stoi(ScriptValue("gameplay/" + file, "int", name));
}

// A point touched in an input script (the pause menu's buttons below).
struct Touch
{
    int x, y; // in the input script's points: the GUI sees (y, 320 - x) on the course's 480 x 320 screen
};
Touch const kMenuButton = {22, 34}, kRestartButton = {113, 240}, kQuitButton = {68, 240};

std::string TouchLines(int frame, Touch t, int finger = 3)
{
    std::string at = " " + std::to_string(t.x) + " " + std::to_string(t.y) + "\n";
    return std::to_string(frame) + " touch " + std::to_string(finger) + " began" + at + std::to_string(frame + 2) + " touch " +
           std::to_string(finger) + " ended" + at;
}

// Whether the frame's pixel at (x, y) from the top left has each channel within tolerance of r, g, b.
bool PixelIs(std::vector<UInt8> const& rgb, int width, int x, int y, int r, int g, int b, int tolerance = 3)
{
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return i + 2 < rgb.size() && std::abs(rgb[i] - r) <= tolerance && std::abs(rgb[i + 1] - g) <= tolerance &&
           std::abs(rgb[i + 2] - b) <= tolerance;
}

// A GUI point of the course's 480 x 320 landscape screen in the 320 x 480 frame the device writes.
struct FramePoint
{
    int x, y;
};
FramePoint InFrame(int guiX, int guiY) { return {320 - guiY, guiX}; }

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

// A course's play as its log tells it up to its result, and what it must score: from the log its
// collectables, groups, bumpers (each hit pays) and crates, its pins down, its
// cleared sections (every third in a row pays the streak bonus) and its raccoon throws.
struct PlayTally
{
    int score = 0;
    size_t fired = 0, tallied = 0, cleared = 0, down = 0;
};

PlayTally TallyOfPlay(std::string const& log)
{
    std::vector<std::string> lines = PlayLines(log);
    int pinPoints = ScriptConstant("TriggerRelay.cs", "pinPoints");
    int clearBonus = ScriptConstant("PlayerData.cs", "setClearBonus");
    int streakBonus = ScriptConstant("PlayerData.cs", "streakBonus");
    int throwPoints = ScriptConstant("RaccoonTrigger.cs", "points");
    PlayTally tally;
    tally.down = LinesWith(lines, "pin down");
    tally.fired = LinesWith(lines, " fired at ");
    size_t throws = 0;
    for (size_t at = log.find("raccoon throw,"); at != std::string::npos; at = log.find("raccoon throw,", at + 1))
        throws++;
    // The points each collectable, group, bumper and crate pile logs when it pays.
    int paid = 0;
    std::regex pays("(collectable taken, points|bumper hit, points|crates scattered, points|completed, bonus) (\\d+)");
    for (std::sregex_iterator it(log.begin(), log.end(), pays), end; it != end; ++it)
        paid += std::stoi((*it)[2]);
    tally.score = paid + int(tally.down) * pinPoints + int(throws) * throwPoints;
    int inARow = 0;
    for (std::string const& line : lines)
        if (line.rfind("section ", 0) == 0)
        {
            tally.tallied++;
            bool clear = line.find(" not cleared,") == std::string::npos;
            tally.cleared += clear;
            inARow = clear ? inARow + 1 : 0;
            tally.score += clear ? clearBonus : 0;
            tally.score += inARow > 0 && inARow % 3 == 0 ? streakBonus : 0;
        }
    return tally;
}

// A play fired one shot a section and tallied every section: no shot ended before its section's gate.
// Some sections were cleared, not all: the pins stand so that a strike needs aim.
void ExpectAShotASection(Json const& course, PlayTally const& tally)
{
    size_t sections = course["sections"].size();
    EXPECT_EQ(sections, tally.fired);
    EXPECT_EQ(sections, tally.tallied);
    EXPECT_GT(tally.cleared, 0u);
    EXPECT_LT(tally.down, sections * 10);
}

// [SECTION] Tracks and looks

// The tracks' figures as the generator writes them: each course's track is longer than 300 m; course 1
// is the gentlest and every later course up to 8 is harder in ways a player can name (more turning,
// steeper slopes, no wider lanes, the narrowest lanes at the end); the raccoon courses are railed all
// along (the ride steers the ball sideways), and course 10 climbs the most.
TEST_F(GameContentTest, TheTracksDifferAsTheirCoursesIntend)
{
    std::ifstream in(Content() + "/tracks.json");
    Json tracks = Json::parse(in);
    ASSERT_EQ(10u, tracks.size());
    auto figure = [&tracks](int course, char const* name) { return tracks[std::to_string(course)][name].get<double>(); };
    for (int course = 1; course <= 10; course++)
    {
        EXPECT_GE(figure(course, "length"), 300.0) << course;
        EXPECT_GT(figure(course, "turn"), 90.0) << course;
        EXPECT_GT(figure(course, "heightRange"), 0.5) << course;
        if (course > 1)
        {
            EXPECT_GT(figure(course, "turn"), figure(1, "turn")) << course;
            EXPECT_GT(figure(course, "steepest"), figure(1, "steepest")) << course;
            EXPECT_LT(figure(course, "narrowest"), figure(1, "narrowest")) << course;
        }
    }
    for (int course = 2; course <= 8; course++)
    {
        EXPECT_GT(figure(course, "turn"), figure(course - 1, "turn")) << course;
        EXPECT_GT(figure(course, "steepest"), figure(course - 1, "steepest")) << course;
        EXPECT_LE(figure(course, "narrowest"), figure(course - 1, "narrowest")) << course;
        EXPECT_LT(figure(course, "railed"), 1.0) << course;
    }
    EXPECT_EQ(1.0, figure(1, "railed"));
    EXPECT_EQ(1.0, figure(9, "railed"));
    EXPECT_EQ(1.0, figure(10, "railed"));
    for (int course = 1; course <= 9; course++)
        EXPECT_GT(figure(10, "heightRange"), figure(course, "heightRange")) << course;
}

// Every course has a look of its own: its sky (the camera's clear colour, which the fog takes too), its
// lane's, rails', banks' and scenery's textures, the colours of its ground and the meshes of its scenery
// differ from every other course's. The scenery carries renderers only, nothing that plays, in two
// materials a section (merged into two draws).
TEST_F(GameContentTest, EveryCourseLooksLikeNoOther)
{
    std::regex const sceneryName("Scenery \\d+");
    std::map<std::string, int> owner;
    auto own = [&owner](std::string const& what, std::string const& value, int number) {
        auto found = owner.emplace(what + ": " + value, number);
        EXPECT_TRUE(found.second) << "course " << number << " shares its " << what << " with course " << found.first->second;
    };
    for (int number = 1; number <= 10; number++)
    {
        std::string const scenes = Content() + "/scenes/";
        std::unique_ptr<SceneObjects> scene = CourseObjects(number);
        Json const& objects = scene->objects;
        auto at = [&scene](Json const& reference) -> Json const& { return scene->at(reference); };
        Json sky, fog;
        std::map<std::string, std::string> textures;
        for (Json const& entry : objects)
        {
            if (entry["class"] == "Camera")
                sky = entry["fields"]["m_BackGroundColor"];
            else if (entry["class"] == "RenderSettings")
                fog = entry["fields"];
            else if (entry["class"] == "Material" && entry["material"]["textures"].contains("_MainTex") &&
                     entry["material"]["textures"]["_MainTex"].contains("texture"))
                textures[entry["fields"]["m_Name"].get<std::string>()] =
                    ReadText(scenes + at(entry["material"]["textures"]["_MainTex"]["texture"])["textureFile"].get<std::string>());
        }
        ASSERT_TRUE(fog.is_object()) << number;
        EXPECT_TRUE(fog["m_Fog"].get<bool>()) << number;
        EXPECT_EQ(sky, fog["m_FogColor"]) << number;
        own("sky", sky.dump(), number);
        for (char const* role : {"Lane", "Rail", "Bank", "Prop"})
        {
            ASSERT_EQ(1u, textures.count(role)) << number << " " << role;
            own(std::string(role) + " texture", textures[role], number);
        }
        // The scenery below each section's scenery object: its meshes and materials, and what else it holds.
        std::set<std::string> meshes;
        for (Json const& entry : objects)
        {
            if (entry["class"] != "GameObject" || !std::regex_match(entry["fields"]["m_Name"].get<std::string>(), sceneryName))
                continue;
            std::set<SInt64> materials;
            Json const& root = at(entry["fields"]["m_Component"][0]["second"]);
            for (Json const& child : root["fields"]["m_Children"])
                for (Json const& pair : at(at(child)["fields"]["m_GameObject"])["fields"]["m_Component"])
                {
                    Json const& component = at(pair["second"]);
                    std::string const kind = pair["first"].get<std::string>();
                    EXPECT_TRUE(kind == "Transform" || kind == "MeshFilter" || kind == "MeshRenderer") << number << ": scenery with a " << kind;
                    if (kind == "MeshRenderer")
                        materials.insert(component["fields"]["m_Materials"][0]["id"].get<SInt64>());
                    if (kind == "MeshFilter" && component["fields"]["m_Mesh"].is_object())
                        meshes.insert(at(component["fields"]["m_Mesh"])["meshFile"].get<std::string>());
                }
            EXPECT_EQ(2u, materials.size()) << number << " " << entry["fields"]["m_Name"];
        }
        std::string kinds;
        for (std::string const& mesh : meshes)
            kinds += ReadText(scenes + mesh);
        own("scenery", kinds, number);
        for (Json const& entry : objects)
            if (entry["class"] == "GameObject" && entry["fields"]["m_Name"] == "Terrain")
            {
                Json const& filter = at(entry["fields"]["m_Component"][1]["second"]);
                Json const ground = Json::parse(ReadText(scenes + at(filter["fields"]["m_Mesh"])["meshFile"].get<std::string>()));
                ASSERT_TRUE(ground.contains("colors")) << number;
                own("ground colours", ground["colors"].dump(), number);
            }
    }
}

// Every course's effects and objects as a player sees them: each particle and trail renderer draws
// blended (a transparent shader that neither writes depth nor lights) with a texture of its own, never
// an opaque lit surface; and no plain colour stands in for many kinds of object (a coin, a bumper and a
// sign each have their own look).
TEST_F(GameContentTest, EveryCourseDrawsItsEffectsBlendedAndEachKindOfObjectInItsOwnLook)
{
    auto textured = [](Json const& material) {
        Json const& textures = material["material"]["textures"];
        return textures.contains("_MainTex") && textures["_MainTex"].contains("texture");
    };
    // A drawn object's name without its number.
    std::regex const numbered(" ?\\d+$");
    for (int number = 1; number <= 10; number++)
    {
        std::unique_ptr<SceneObjects> scene = CourseObjects(number);
        Json const& objects = scene->objects;
        std::map<SInt64, Json const*> const& byId = scene->byId;
        auto at = [&scene](Json const& reference) -> Json const& { return scene->at(reference); };
        // The drawn objects' names by material, and each effect's material.
        std::map<SInt64, std::set<std::string>> drawnBy;
        for (Json const& entry : objects)
        {
            std::string const kind = entry["class"].get<std::string>();
            if (kind != "MeshRenderer" && kind != "ParticleRenderer" && kind != "TrailRenderer")
                continue;
            Json const& material = at(entry["fields"]["m_Materials"][0]);
            std::string const name = at(entry["fields"]["m_GameObject"])["fields"]["m_Name"].get<std::string>();
            drawnBy[material["id"].get<SInt64>()].insert(std::regex_replace(name, numbered, ""));
            if (kind == "MeshRenderer")
                continue;
            std::string shader = ReadText(at(material["material"]["shader"])["shaderFile"].get<std::string>());
            std::transform(shader.begin(), shader.end(), shader.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            for (char const* state : {"\"queue\"=\"transparent\"", "blend srcalpha", "zwrite off", "lighting off"})
                EXPECT_NE(std::string::npos, shader.find(state)) << number << ": " << name << "'s " << kind << " without " << state;
            EXPECT_TRUE(textured(material)) << number << ": " << name;
        }
        // A plain colour serves one kind of object, or the parts of one model (a raccoon's five).
        for (auto const& [id, names] : drawnBy)
        {
            Json const& material = *byId.at(id);
            if (textured(material))
                continue;
            std::string list;
            for (std::string const& name : names)
                list += name + "; ";
            EXPECT_LE(names.size(), 5u) << number << ": " << material["fields"]["m_Name"] << " draws " << list;
        }
    }
}

// [SECTION] Pins, collectables and sections placed

// The pins of a generated course scene by section and number: their places below their gates.
std::vector<Json> PinPlaces(std::string const& sceneFile, std::string* problems)
{
    std::ifstream in(sceneFile);
    Json objects = Json::parse(in)["objects"];
    std::map<SInt64, Json const*> byId;
    for (Json const& entry : objects)
        byId[entry["id"].get<SInt64>()] = &entry;
    auto behaviourOf = [&](SInt64 gameObject, std::string const& className) -> Json const* {
        for (Json const& pair : (*byId[gameObject])["fields"]["m_Component"])
        {
            Json const& component = *byId[pair["second"]["id"].get<SInt64>()];
            if (component.contains("script") && component["script"]["class"] == className)
                return &component;
        }
        return nullptr;
    };
    auto transformOf = [&](SInt64 gameObject) -> Json const& {
        return *byId[(*byId[gameObject])["fields"]["m_Component"][0]["second"]["id"].get<SInt64>()];
    };
    std::vector<Json> places(100, Json());
    for (Json const& entry : objects)
    {
        if (!entry.contains("script") || entry["script"]["class"] != "PlimboPin")
            continue;
        SInt64 pin = entry["fields"]["m_GameObject"]["id"].get<SInt64>();
        Json const& transform = transformOf(pin);
        SInt64 gate = (*byId[transform["fields"]["m_Father"]["id"].get<SInt64>()])["fields"]["m_GameObject"]["id"].get<SInt64>();
        Json const* relay = behaviourOf(gate, "TriggerRelay");
        if (relay == nullptr)
        {
            *problems += "a pin without a gate; ";
            continue;
        }
        int index = relay->at("fields").value("section", 0) * 10 + entry["fields"].value("number", 0);
        Json p = transform["fields"]["m_LocalPosition"];
        places[size_t(index)] = Json{{"x", p[0]}, {"y", p[1]}, {"z", p[2]}};
    }
    return places;
}

// The track checks' objects for course number's scene in the content folder: the places of its pins and
// the count of its collectables (its description's).
Json TrackChecks(std::string const& content, Json const& level, int number)
{
    std::string problems;
    std::vector<Json> places = PinPlaces(content + "/" + level["file"].get<std::string>(), &problems);
    Json pinPlaces = Json::array();
    for (Json const& p : places)
        pinPlaces.push_back(p);
    int collectables = 0;
    Json const course = CourseDescription(number);
    for (Json const& section : course["sections"])
        collectables += section.value("collectables", 0) + (section.contains("group") ? section["group"]["members"].get<int>() : 0);
    return TestBehaviourObjects(900101, "Track Checks", "TrackChecks", Json{{"pinPlaces", pinPlaces}, {"collectables", collectables}});
}

// Every course, once started: each of its hundred pins stands upright on the ground in the place the
// scene gives it, and those places are the HUD's pin table (the head pin nearest the approaching ball,
// then rows of 2, 3 and 4, pin 1, 3 and 6 on its right, as evenly spaced as the table); every collectable
// rests above the ground; a ray over every lane triangle finds the ground layer. The courses start in
// turn in the kept run of every scene, whose track checks run in each course's sixth frame.
TEST_F(GameContentTest, EveryCourseStartsWithItsPinsCollectablesAndLanesOnTheGround)
{
    int const row[10] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3}, place[10] = {0, 0, 1, 0, 1, 2, 0, 1, 2, 3};
    int const kCourses = 10;
    for (int number = 1; number <= kCourses; number++)
    {
        Json level = CourseLevel(number);
        std::string problems;
        std::vector<Json> places = PinPlaces(Content() + "/" + level["file"].get<std::string>(), &problems);
        EXPECT_EQ("", problems) << number;
        for (int section = 0; section < 10; section++)
        {
            Json const* pins = &places[size_t(section * 10)];
            ASSERT_FALSE(pins[0].is_null()) << number << "." << section;
            double spacing = (pins[6]["x"].get<double>() - pins[9]["x"].get<double>()) / 3.0;
            EXPECT_GT(spacing, 0.4) << number << "." << section;
            for (int n = 0; n < 10; n++)
            {
                ASSERT_FALSE(pins[n].is_null()) << number << "." << section << "." << n;
                EXPECT_NEAR((row[n] / 2.0 - place[n]) * spacing, pins[n]["x"].get<double>(), 0.01) << number << "." << section << "." << n;
                EXPECT_NEAR(row[n] * spacing * 0.866, pins[n]["z"].get<double>() - pins[0]["z"].get<double>(), 0.01)
                    << number << "." << section << "." << n;
            }
        }
    }
    SharedPlay const play = AllScenesPlay();
    PlayerRun const& run = play.run;
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    // Each level's part of the log, from its load to the next: "cycler loaded N: level L ...".
    std::map<int, std::string> parts;
    std::regex const loaded("cycler loaded \\d+: level (\\d+) ");
    std::sregex_iterator const end;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), loaded); it != end; ++it)
    {
        std::sregex_iterator const next = std::next(it);
        size_t const from = size_t(it->position(0)), to = next == end ? run.output.size() : size_t(next->position(0));
        parts[std::stoi((*it)[1])] = run.output.substr(from, to - from);
    }
    Json const& levels = description["levels"];
    for (int number = 1; number <= kCourses; number++)
    {
        // The course's level of the kept bundle: the cycler's is level 0.
        int level = 0;
        for (size_t k = 0; k < levels.size(); k++)
            if (levels[k]["name"] == CourseLevel(number)["name"])
                level = int(k) + 1;
        ASSERT_EQ(1u, parts.count(level)) << number << "\n" << run.output;
        std::string const& part = parts[level];
        std::smatch done;
        ASSERT_TRUE(std::regex_search(part, done, std::regex("checks done track: \\d+ run, (\\d+) failed"))) << number << "\n" << part;
        EXPECT_EQ("0", done[1].str()) << number << "\n" << part;
    }
}

// The distance activator switches the sections of the longest course one at a time as its script plays
// the first shots: never two on at once, each in turn, and the waiting shot's own section on while the
// next shot waits for its touch.
TEST_F(GameContentTest, TheLongestCourseSwitchesItsSectionsOnOneAtATime)
{
    int const kFrames = 1800;
    Json level = CourseLevel(8);
    std::ifstream in(Content() + "/" + level["file"].get<std::string>());
    Json objects = Json::parse(in)["objects"];
    for (Json const& entry : TestBehaviourObjects(900001, "Section Checks", "SectionChecks", Json{{"frames", kFrames}}))
        objects.push_back(entry);
    std::string sceneText = Json{{"objects", objects}}.dump();
    std::string file = "scenes/section-checks.json";
    kdata::WriteBinaryFile(Content() + "/" + file, std::vector<UInt8>(sceneText.begin(), sceneText.end()));
    BuildBundle(Json::array({Json{{"name", level["name"]}, {"file", file}}}));
    ASSERT_FALSE(HasFatalFailure());
    std::string input = std::string(KRELO_SOURCE_ROOT) + "/game/content/course08-input.txt";
    PlayerRun run = RunPlayer("--headless --frames " + std::to_string(kFrames + 2) + " " + kSmallSurface + " --input '" + input + "' '" +
                                  Bundle() + "'",
                              "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("checks done sections: ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" run, 0 failed")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("section 2 on at frame")) << run.output;
}

// [SECTION] Kill zones and careless play

// A ball that leaves the track ends its shot: course 2's first shot fired as its script fires it, then
// the device tilted hard to the side (its lane has no rails before the pins); the ball falls into the
// kill zone under the track, the shot ends there, and the next shot is prepared.
TEST_F(GameContentTest, ABallThatLeavesTheTrackEndsItsShotInAKillZone)
{
    ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course02", Bundle()));
    // The script's events up to its first shot, then the tilt.
    std::string script, line;
    std::istringstream in(ReadText(std::string(KRELO_SOURCE_ROOT) + "/game/content/course02-input.txt"));
    int fired = -1;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        int frame = std::stoi(line);
        if (fired >= 0 && frame > fired)
            break;
        script += line + "\n";
        if (line.find(" began 290 40") != std::string::npos && frame > 12)
            fired = frame + 2;
    }
    ASSERT_GT(fired, 0);
    script += std::to_string(fired + 30) + " tilt 0 -0.9 -0.45\n";
    std::string input = folder.File("off-the-track.txt");
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    PlayerRun run = RunPlayer("--headless --frames " + std::to_string(fired + 600) + " " + kSmallSurface + " --input '" + input + "' '" +
                                  Bundle() + "'",
                              "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("shot 1 fired")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("shot 1 over in Kill Zone")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("shot 2 prepared")) << run.output;
}

// A careless player's input script: the device tilted hard to the right as the course starts (on a lane
// without rails the ball rolls off before its launcher catches it) and the first launcher dragged fully
// to one side (the shot flies over the rails), then the device held flat and waggled by turns (a tenth of
// a g either way every 15 frames); from frame 250 a touch on the fire button (which also starts the
// course and releases power-ups) and one beside the panels every 20 frames, so every launcher fires as
// soon as it aims.
std::string CarelessPlay(int frames)
{
    std::vector<std::pair<int, std::string>> events = {{1, "tilt 0 -0.6 -1"}, {60, "touch 3 began 240 330"}};
    for (int k = 1; k <= 180; k++)
        events.push_back({60 + k, "touch 3 moved 240 " + std::to_string(330 - k)});
    events.push_back({242, "touch 3 ended 240 150"});
    char const* const touches[4] = {"touch 2 began 260 400", "touch 2 ended 260 400", "touch 1 began 290 40", "touch 1 ended 290 40"};
    for (int frame = 10; frame + 12 < frames; frame += 5)
    {
        if (frame < 30 || frame >= 250)
            events.push_back({frame, touches[frame % 20 / 5]});
        int const since = frame - 150;
        if (since >= 0 && since % 15 == 0)
            events.push_back({frame, since / 120 % 2 == 0 ? "tilt 0 0 -1" : since / 15 % 2 ? "tilt 0 0.1 -1" : "tilt 0 -0.1 -1"});
    }
    std::stable_sort(events.begin(), events.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::string script;
    for (auto const& event : events)
        script += std::to_string(event.first) + " " + event.second + "\n";
    return script;
}

// A careless player never stalls a course: on every course the first shot, lost before the first gate, is
// followed by a next shot of the first section (the first section the play then reaches is the first),
// and the play goes on to a third shot that its launcher aims (each run stops there). Two courses play at
// a time.
TEST_F(GameContentTest, ACarelessPlayerPlaysEveryCourseOnWithoutAStall)
{
    int const kFrames = 2400;
    std::string input = folder.File("careless.txt");
    std::string const script = CarelessPlay(kFrames);
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    // A section's tally or a pin of it down.
    std::regex const reached("section (\\d+) (not )?cleared|pin down: section (\\d+)");
    for (int first = 1; first <= 10; first += 2)
    {
        TempFolder stores[2];
        std::future<PlayerRun> plays[2];
        for (int k = 0; k < 2; k++)
        {
            std::string const name = CourseName(first + k), bundle = folder.File("bundle-" + name);
            ASSERT_NO_FATAL_FAILURE(CopyCourseBundle(name, bundle));
            std::string const arguments = "--headless --frames " + std::to_string(kFrames) + " " + kSmallSurface + " --input '" + input +
                                          "' '" + bundle + "'";
            std::string const environment = "KRELO_PREFS_DIR='" + stores[k].Path() + "' " + NoLeakCheck();
            plays[k] = std::async(std::launch::async, [arguments, environment] { return RunPlayerUntil("shot 3 aiming", arguments, environment); });
        }
        for (int k = 0; k < 2; k++)
        {
            int const number = first + k;
            PlayerRun played = plays[k].get();
            std::string const& log = played.output;
            EXPECT_EQ(std::string::npos, log.find("Exception")) << number << "\n" << log;
            size_t const lost = log.find("shot 1 over"), second = log.find("shot 2 prepared");
            std::smatch found;
            bool const passed = lost != std::string::npos && std::regex_search(log.cbegin(), log.cbegin() + std::ptrdiff_t(lost), found, reached);
            EXPECT_TRUE(lost != std::string::npos && !passed) << number << ": the first shot not lost before a gate\n" << log;
            EXPECT_TRUE(second != std::string::npos && second > lost) << number << ": no second shot\n" << log;
            if (second != std::string::npos && std::regex_search(log.cbegin() + std::ptrdiff_t(second), log.cend(), found, reached)) {
                EXPECT_EQ("0", found[1].matched ? found[1].str() : found[3].str()) << number << ": the first section skipped\n" << log;
            }
            EXPECT_NE(std::string::npos, log.find("shot 3 aiming")) << number << ": stalled\n" << log;
        }
    }
}

// [SECTION] Course one and the pause menu

// The frame of the first "TEXT at frame N" of the run's log; -1 when there is none.
int FrameOf(std::string const& output, std::string const& text)
{
    std::smatch found;
    return std::regex_search(output, found, std::regex(text + " at frame (\\d+)")) ? std::stoi(found[1]) : -1;
}

// Course 1 played from its input script in two kept plays, each with its own store: alone as the script
// is (course 1's play, which ends a second after its result), and from the main menu
// with a pause while the ball rolls into the launcher of shot 4 (the whole-game play, whose written
// frames show its first strike picture and its pause); each play's score is what its log accounts for.
// The second's C library heap keeps no per-thread cache, so its objects lie elsewhere and in another
// order: the play must not hang on that. (The whole game played in time mode without the pause plays
// the same, shot by shot: the time-mode flow's test.)
TEST_F(GameContentTest, CourseOnePlaysThroughFromItsInputScript)
{
    Json const course = CourseDescription(1);
    SharedPlay const plays[2] = {CourseOnePlay(), WholeGamePlay()};
    int const every = kWholeGamePlayEvery;
    int strikeShown = -1, panelFrame = -1;
    for (int run = 0; run < 2; run++)
    {
        PlayerRun const& played = plays[run].run;
        ASSERT_EQ(0, played.status) << RunReport(played);
        EXPECT_EQ(std::string::npos, played.output.find("Exception")) << played.output;
        // The course's part of the log: from its start screen on.
        size_t const started = played.output.find("screen start at frame");
        ASSERT_NE(std::string::npos, started) << played.output;
        std::string const log = played.output.substr(started);
        std::smatch result;
        ASSERT_TRUE(std::regex_search(log, result, std::regex("course 1 result: score (\\d+)"))) << played.output;
        PlayTally tally = TallyOfPlay(log.substr(0, size_t(result.position(0))));
        EXPECT_EQ(tally.score, std::stoi(result[1])) << played.output;
        ExpectAShotASection(course, tally);
        // Each cleared section shows the strike picture, or the streak picture on every third in a row.
        std::regex shown("picture (Strike|Streak) Picture\\(Clone\\) shown");
        EXPECT_EQ(std::ptrdiff_t(tally.cleared), std::distance(std::sregex_iterator(log.begin(), log.end(), shown), std::sregex_iterator()));
        if (run == 0)
            continue;
        strikeShown = FrameOf(log, "picture Strike Picture\\(Clone\\) shown");
        // The pause and the first written frame five frames into it, before the play resumes.
        std::smatch paused, resumed;
        ASSERT_TRUE(std::regex_search(log, paused, std::regex("screen paused at frame (\\d+)"))) << played.output;
        std::string const after = paused.suffix();
        ASSERT_TRUE(std::regex_search(after, resumed, std::regex("screen \\w+ at frame (\\d+)"))) << played.output;
        panelFrame = (std::stoi(paused[1]) + 5 + every - 1) / every * every;
        ASSERT_LT(panelFrame, std::stoi(resumed[1])) << "no written frame in the pause\n" << played.output;
        size_t written = 0;
        for (auto const& entry : std::filesystem::directory_iterator(plays[run].File("frames")))
            written += entry.path().extension() == ".png";
        EXPECT_GE(written, size_t(kWholeGamePlayFrames / every));
    }
    std::string const frames = plays[1].File("frames");

    int width = 0, height = 0;
    // The first written frame half a second after the first strike picture shows: the picture at its full
    // size in the screen's middle, two thirds down.
    ASSERT_GT(strikeShown, 0);
    char strikeFrame[32];
    snprintf(strikeFrame, sizeof(strikeFrame), "/frame-%06d.png", (strikeShown + 30 + every - 1) / every * every);
    std::vector<UInt8> strike = ReadPNG(frames + strikeFrame, &width, &height);
    ASSERT_EQ(320 * 480 * 3, int(strike.size()));
    FramePoint centre = InFrame(240, 213);
    EXPECT_TRUE(PixelIs(strike, width, centre.x, centre.y, 255, 210, 40));
    // The written frame in the pause: the pause panel over the screen's middle (300 x 250), its plain
    // background (the skin's box lets a little of the course through) inside the corners of the panel and
    // not beside it.
    char panelFile[32];
    snprintf(panelFile, sizeof(panelFile), "/frame-%06d.png", panelFrame);
    std::vector<UInt8> panel = ReadPNG(frames + panelFile, &width, &height);
    ASSERT_EQ(320 * 480 * 3, int(panel.size()));
    for (FramePoint p : {InFrame(100, 60), InFrame(100, 270), InFrame(380, 270), InFrame(380, 160)})
        EXPECT_TRUE(PixelIs(panel, width, p.x, p.y, 40, 70, 150, 24)) << p.x << "," << p.y;
    for (FramePoint p : {InFrame(80, 160), InFrame(400, 160), InFrame(240, 25)})
        EXPECT_FALSE(PixelIs(panel, width, p.x, p.y, 40, 70, 150, 24)) << p.x << "," << p.y;
}

// The pause menu's restart loads the course again and its quit button the main menu's scene: course 1
// first and the main menu after it, each with a census that logs its loading.
TEST_F(GameContentTest, ThePauseMenuRestartsTheCourseAndLeavesForTheMainMenu)
{
    Json levels = Json::array();
    for (Json const& level : description["levels"])
    {
        std::string name = level["name"].get<std::string>();
        if (name.find("/Course1.") != std::string::npos)
            levels.insert(levels.begin(), WithCensus(level, "census-course.json"));
        else if (name.find("/MainMenu.") != std::string::npos)
            levels.push_back(WithCensus(level, "census-menu.json"));
    }
    ASSERT_EQ(2u, levels.size());
    BuildBundle(levels);
    ASSERT_FALSE(HasFatalFailure());
    // Start, pause, restart; start again, pause, leave.
    Touch const middle = {160, 240};
    std::string script = TouchLines(10, middle) + TouchLines(40, kMenuButton) + TouchLines(60, kRestartButton) +
                         TouchLines(100, middle) + TouchLines(130, kMenuButton) + TouchLines(150, kQuitButton);
    std::string input = folder.File("restart.txt");
    kdata::WriteBinaryFile(input, std::vector<UInt8>(script.begin(), script.end()));
    // Strict: neither load logs an error (no level manager of the course outlives it).
    PlayerRun run = RunPlayer("--headless --strict --frames 200 --input '" + input + "' '" + Bundle() + "'",
                              "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("FindAllDerivedObjects")) << run.output;
    // The scenes loaded and the screens shown, in order; each course scene begins at its start screen (its
    // census may log before or after it).
    std::vector<std::string> seen;
    int starts = 0;
    std::regex step("^\\s*(census (\\w+):|screen (\\w+)) ");
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch found;
        if (!std::regex_search(line, found, step))
            continue;
        if (found[3] == "start")
            starts++;
        else
            seen.push_back(found[2].matched ? found[2].str() : found[3].str());
    }
    std::vector<std::string> const expected = {"Course1", "playing", "paused", "loading",  "Course1",
                                               "playing", "paused",  "loading", "MainMenu"};
    EXPECT_EQ(expected, seen) << run.output;
    EXPECT_EQ(2, starts) << run.output;
}

// [SECTION] Time mode and the raccoon courses

// What the time mode makes of course number's score-mode play, whose log is scored, read from that log:
// the play is the same in both modes up to the result (the time-mode flow checks that on course 1), so in time
// mode it would end with the results, every section having a pin down, and a time that the course's time
// table holds (above 0 and below the time base it is stored as the difference to).
void GameContentTest::ExpectATimeModeResultOf(int number, std::string const& scored)
{
    std::smatch scoreResult;
    ASSERT_TRUE(std::regex_search(scored, scoreResult, std::regex("course " + std::to_string(number) + " result: score (\\d+)")));
    std::string const play = scored.substr(0, size_t(scoreResult.position(0)));
    std::set<int> hit;
    std::regex const down("pin down: section (\\d+) ");
    for (std::sregex_iterator it(play.begin(), play.end(), down), end; it != end; ++it)
        hit.insert(std::stoi((*it)[1]));
    std::set<int> every;
    for (int section = 0; section < int(CourseDescription(number)["sections"].size()); section++)
        every.insert(section);
    EXPECT_EQ(every, hit) << "a section without a knocked pin fails the time run\n" << scored;
    double const time = TimeOfPlay(scored, std::stoi(scoreResult[1]));
    EXPECT_GT(time, 0.0) << scored;
    EXPECT_LT(time, std::stod(ScriptValue("flow/GameManager.cs", "int", "timeBase"))) << scored;
}

// A raccoon course in one run: every shot a raccoon ride that ends at the ground, every catcher a throw,
// every pin down and the score of the description; no frames written. Then what time mode makes of it.
void GameContentTest::PlayRaccoonCourse(int number)
{
    Json description = CourseDescription(number);
    size_t sections = description["sections"].size(), catchers = 0;
    for (Json const& section : description["sections"])
        catchers += section.value("raccoonCatcher", false);
    std::string name = CourseName(number);
    ASSERT_NO_FATAL_FAILURE(CopyCourseBundle(name, Bundle()));
    std::string input = std::string(KRELO_SOURCE_ROOT) + "/game/content/" + name + "-input.txt";
    PlayerRun played = RunPlayer("--headless --frames " + std::to_string(FramesOfScriptedPlay(input)) + " " + kSmallSurface + " --input '" +
                                     input + "' '" + Bundle() + "'",
                                 "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    ASSERT_EQ(0, played.status) << played.output;
    EXPECT_EQ(std::string::npos, played.output.find("Exception")) << played.output;
    // No menu chose a course: the result is still this course's, filed in its own table.
    std::string const course = std::to_string(number);
    std::smatch result;
    ASSERT_TRUE(std::regex_search(played.output, result, std::regex("course " + course + " result: score (\\d+)"))) << played.output;
    PlayTally tally = TallyOfPlay(played.output.substr(0, size_t(result.position(0))));
    EXPECT_EQ(tally.score, std::stoi(result[1])) << played.output;
    bool intact = false;
    std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(StoreOfInstall(prefs, Bundle()), &intact);
    ASSERT_TRUE(intact);
    std::map<std::string, std::string> texts = GameTexts();
    EXPECT_EQ(result[1].str(), stored[course + texts["KeyResultTable"] + "0"].text) << played.output;
    EXPECT_EQ(result[1].str(), stored[texts["KeyBestScore"] + course].text) << played.output;
    ExpectAShotASection(description, tally);
    auto count = [&played](std::string const& text) {
        size_t n = 0;
        for (std::string::size_type at = played.output.find(text); at != std::string::npos; at = played.output.find(text, at + 1))
            n++;
        return n;
    };
    EXPECT_EQ(sections, count("raccoon launched"));
    EXPECT_EQ(sections, count("raccoon released the ball"));
    EXPECT_EQ(catchers, count("raccoon throw,"));
    ExpectATimeModeResultOf(number, played.output);
}

TEST_F(GameContentTest, CourseNinePlaysThroughFromItsInputScriptInBothModes) { PlayRaccoonCourse(9); }
TEST_F(GameContentTest, CourseTenPlaysThroughFromItsInputScriptInBothModes) { PlayRaccoonCourse(10); }

// [SECTION] Every course played to its stored results

// One run of a course from its input script.
struct CoursePlay
{
    int number;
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
// pins it knocks and the sections it clears are the physics' part, read from the run's log; a river or
// lava pool that the ball reaches ends its shot and every tunnel releases the ball. Then its time-mode
// result, read from its score-mode play (the mode changes only the result, the same for every course:
// the time-mode flow plays course 1 in time mode to its stored time).
TEST_P(CoursePlayTest, PlaysThroughToItsStoredResultsInBothModes)
{
    CoursePlay const play = GetParam();
    Json course = CourseDescription(play.number);
    std::string name = CourseName(play.number);
    ASSERT_NO_FATAL_FAILURE(CopyCourseBundle(name, Bundle()));
    // The menu would have stored the chosen course: the run's result goes to this course's tables.
    std::map<std::string, std::string> texts = GameTexts();
    std::string store = StoreOfInstall(prefs, Bundle());
    {
        PlayerPrefsStore seeded(store);
        seeded.Set(texts["KeyCourseNumber"], PlayerPrefsStore::kInteger, std::to_string(play.number));
        ASSERT_TRUE(seeded.Sync());
    }
    std::string input = std::string(KRELO_SOURCE_ROOT) + "/game/content/" + name + "-input.txt";
    PlayerRun played = RunPlayer("--headless --frames " + std::to_string(FramesOfScriptedPlay(input)) + " " + kSmallSurface + " --input '" + input +
                                     "' '" + Bundle() + "'",
                                 "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    ASSERT_EQ(0, played.status) << played.output;
    EXPECT_EQ(std::string::npos, played.output.find("Exception")) << played.output;
    std::smatch result;
    std::string number = std::to_string(play.number);
    ASSERT_TRUE(std::regex_search(played.output, result, std::regex("course " + number + " result: score (\\d+)"))) << played.output;
    int score = std::stoi(result[1]);

    // The run up to its result, as its log tells it.
    PlayTally tally = TallyOfPlay(played.output.substr(0, result.position(0)));
    ExpectAShotASection(course, tally);
    EXPECT_EQ(tally.score, score) << played.output;
    // The last section's shot may end after the result.
    std::vector<std::string> whole = PlayLines(played.output);
    // A ball that leaves the track before a river or a pool of lava ends its shot in the kill zone below.
    size_t pools = size_t(PieceCount(course, "river") + PieceCount(course, "lava"));
    size_t sunk = LinesWith(whole, " over in River,") + LinesWith(whole, " over in Lava Pool,");
    EXPECT_LE(LinesWith(whole, " over in River,"), size_t(PieceCount(course, "river"))) << played.output;
    EXPECT_LE(LinesWith(whole, " over in Lava Pool,"), size_t(PieceCount(course, "lava"))) << played.output;
    EXPECT_EQ(pools > 0, sunk > 0) << played.output;
    EXPECT_EQ(size_t(PieceCount(course, "tunnel")), LinesWith(whole, " released the ball")) << played.output;

    // The stored best score of this course.
    bool intact = false;
    std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(store, &intact);
    ASSERT_TRUE(intact);
    ASSERT_EQ(1u, stored.count(texts["KeyBestScore"] + number));
    EXPECT_EQ(std::to_string(score), stored[texts["KeyBestScore"] + number].text);

    ExpectATimeModeResultOf(play.number, played.output);
}

INSTANTIATE_TEST_SUITE_P(Courses, CoursePlayTest,
                         ::testing::Values(CoursePlay{2}, CoursePlay{3}, CoursePlay{4}, CoursePlay{5}, CoursePlay{6}, CoursePlay{7},
                                           CoursePlay{8}),
                         [](::testing::TestParamInfo<CoursePlay> const& info) { return "Course" + std::to_string(info.param.number); });
} // namespace

// [SECTION] Level loads that keep nothing

// The main menu and course 1 loaded in turn 50 times: after the first ten loads nothing grows, neither
// the live engine objects, the managed GUI's per-script tables (a destroyed script's control and layout
// lists go with it), the managed heap (within a collection's slack) nor the native heap (within a small
// margin; each load used to keep about 55 KB).
TEST_F(GameContentTest, FiftyLevelLoadsKeepNothing)
{
    int const kLoads = 50;
    Json levels = Json::array({Json{{"name", "Cycler.scene"}, {"objects", TestBehaviourObjects(1, "Cycler", "LevelCycler",
                                                                                              Json{{"loads", kLoads}, {"framesPerLevel", 3}})}}});
    for (Json const& level : description["levels"])
    {
        std::string name = level["name"].get<std::string>();
        if (name.find("/MainMenu.") != std::string::npos || name.find("/Course1.") != std::string::npos)
            levels.push_back(level);
    }
    ASSERT_EQ(3u, levels.size());
    BuildBundle(levels);
    ASSERT_FALSE(HasFatalFailure());
    PlayerRun run = RunPlayer("--headless --frames " + std::to_string(kLoads * 5) + " " + kSmallSurface + " '" + Bundle() + "'",
                              "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    ASSERT_EQ(0, run.status) << RunReport(run);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    ASSERT_NE(std::string::npos, run.output.find("cycler done " + std::to_string(kLoads))) << run.output;
    struct Counts
    {
        long long native, managed, objects, gui;
    };
    std::map<int, Counts> after;
    std::regex line(R"(cycler loaded (\d+): level \d+ native (-?\d+) managed (\d+) objects (\d+) gui (\d+))");
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), line), end; it != end; ++it)
        after[std::stoi((*it)[1])] = Counts{std::stoll((*it)[2]), std::stoll((*it)[3]), std::stoll((*it)[4]), std::stoll((*it)[5])};
    ASSERT_EQ(size_t(kLoads), after.size()) << run.output;
    // The same level after 10 and after 50 loads.
    Counts const& early = after[10];
    Counts const& late = after[kLoads];
    EXPECT_EQ(early.objects, late.objects);
    EXPECT_EQ(early.gui, late.gui);
    EXPECT_LT(late.managed - early.managed, 64 * 1024);
    ASSERT_GT(early.native, 0) << "the allocator's live bytes are unknown";
    EXPECT_LT(late.native - early.native, 16 * 1024);
}

// [SECTION] The kept play of every scene

SharedPlay AllScenesPlay(bool fresh)
{
    return KeptPlay(
        "all-scenes",
        [](std::string const& folder) {
            std::string const content = folder + "/content", prefs = folder + "/prefs";
            Json const description = CopyGameContent(content);
            // Each scene with a census, each course's with its track checks too.
            Json const scenes = description["levels"];
            Json levels = Json::array({Cycler(int(scenes.size()), kAllScenesFramesPerLevel)});
            for (size_t k = 0; k < scenes.size(); k++)
            {
                Json added = Census();
                std::smatch course;
                std::string const name = scenes[k]["name"].get<std::string>();
                if (std::regex_search(name, course, std::regex("/Course(\\d+)\\.scene$")))
                    for (Json const& entry : TrackChecks(content, scenes[k], std::stoi(course[1])))
                        added.push_back(entry);
                levels.push_back(WithObjects(content, scenes[k], "all-scenes-" + std::to_string(k) + ".json", added));
            }
            PlayerRun const built = BundleLevels(content, description, levels, folder + "/bundle");
            kdata::WriteBinaryFile(folder + "/bundle.log", std::vector<UInt8>(built.output.begin(), built.output.end()));
            if (built.status != 0)
                return built;
            std::filesystem::create_directories(prefs);
            return RunPlayer("--headless --frames " + std::to_string((scenes.size() + 1) * kAllScenesFramesPerLevel + 4) + " " +
                                 kSmallSurface + " '" + folder + "/bundle'",
                             "KRELO_PREFS_DIR='" + prefs + "' " + NoLeakCheck());
        },
        fresh);
}

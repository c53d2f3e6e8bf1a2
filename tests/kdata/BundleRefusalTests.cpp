// Broken scenes that the stored format would carry silently are refused at their place (file, line and
// column, entry); descriptions past the limits are refused before they are parsed; a bundle is written
// inside its folder only, and only files of the kinds kdata writes are cleared; an input of another kind
// than a regular file, or past its limit, is refused before it is read.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kdata::Json;

// A namespace of its own: the test files of a folder are compiled together.
namespace bundle_refusals
{
void WriteText(std::string const& path, std::string const& text)
{
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
}

std::string ReadText(std::string const& path)
{
    std::vector<UInt8> const bytes = kdata::ReadBinaryFile(path);
    return std::string(bytes.begin(), bytes.end());
}

bool IsLink(std::string const& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Exists(std::string const& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A ball: a game object (entry 0) with its transform, rigidbody, collider and a behaviour with its script.
Json Ball()
{
    return Json::parse(R"([
      {"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball", "m_Component": [{"first": "Transform", "second": {"id": 2}},
        {"first": "Rigidbody", "second": {"id": 3}}, {"first": "SphereCollider", "second": {"id": 4}},
        {"first": "MonoBehaviour", "second": {"id": 5}}]}},
      {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 3, "class": "Rigidbody", "fields": {"m_GameObject": {"id": 1}, "m_Mass": 2}},
      {"id": 4, "class": "SphereCollider", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 5, "class": "MonoBehaviour", "fields": {"m_GameObject": {"id": 1}, "m_Enabled": true, "m_Script": {"id": 6}}},
      {"id": 6, "class": "MonoScript", "fields": {"m_Name": "Ball", "m_ClassName": "Ball"}},
      {"id": 7, "class": "Transform", "fields": {}},
      {"id": 8, "class": "Rigidbody", "fields": {}}])");
}

// The scene's text, one entry a line: objects[i] starts at line i + 2, column 1.
std::string SceneText(Json const& objects)
{
    std::string text = "{\"objects\": [\n";
    for (size_t i = 0; i < objects.size(); i++)
        text += objects[i].dump() + (i + 1 < objects.size() ? ",\n" : "\n");
    return text + "]}\n";
}

// Runs kdata bundle on a two-level bundle whose first level is scene.json; its exit status and messages.
int Bundle(TempFolder const& folder, std::string& err, std::string const& output = std::string())
{
    WriteText(folder.File("bundle.json"), R"({"levels": [{"name": "Ball", "file": "scene.json"}, {"name": "Next", "objects": []}]})");
    std::ostringstream out, errors;
    int const status = kdata::RunKdata(
        {"bundle", folder.File("bundle.json"), "-o", output.empty() ? folder.File("bundle") : output}, out, errors);
    err = errors.str();
    return status;
}

TEST(KdataBrokenScenes, AreRefusedWithTheMessageAndPlace)
{
    TempFolder folder;
    std::string const scene = folder.File("scene.json");
    struct Case
    {
        char const* name;
        std::function<void(Json&)> change;
        std::string message; // after the scene's path
    } const cases[] = {
        {"two transforms", [](Json& o) { o[0]["fields"]["m_Component"].push_back({{"first", "Transform"}, {"second", {{"id", 7}}}}); },
         ":2:1: objects[0] (id 1).fields.m_Component[4]: " + scene + ":8:1: objects[6] (id 7) is a second Transform of the "
         "game object (the first: " + scene + ":3:1: objects[1] (id 2), at [0]); a game object holds one Transform"},
        {"two rigidbodies", [](Json& o) { o[0]["fields"]["m_Component"].push_back({{"first", "Rigidbody"}, {"second", {{"id", 8}}}}); },
         ":2:1: objects[0] (id 1).fields.m_Component[4]: " + scene + ":9:1: objects[7] (id 8) is a second Rigidbody of the "
         "game object (the first: " + scene + ":4:1: objects[2] (id 3), at [1])"},
        {"an entry listed twice", [](Json& o) { o[0]["fields"]["m_Component"].push_back({{"first", "SphereCollider"}, {"second", {{"id", 4}}}}); },
         ":2:1: objects[0] (id 1).fields.m_Component[4]: " + scene + ":5:1: objects[3] (id 4) is listed twice (first at [2])"},
        {"a file the bundle lacks", [](Json& o) { o[2]["fields"]["m_GameObject"] = {{"file", "nothere"}, {"id", 4}}; },
         ":4:1: objects[2] (id 3).fields.m_GameObject.file: the bundle has no file 'nothere' (krelo default resources, level0, "
         "mainData, or the built-in resources as \"builtin:NAME\")"},
        {"a behaviour without its script", [](Json& o) { o[4]["fields"].erase("m_Script"); },
         ":6:1: objects[4] (id 5).fields.m_Script: a behaviour names its script asset"},
        {"a behaviour with no script", [](Json& o) { o[4]["fields"]["m_Script"] = {{"id", 0}}; },
         ":6:1: objects[4] (id 5).fields.m_Script: a behaviour names its script asset"},
        {"a float past its range", [](Json& o) { o[2]["fields"]["m_Mass"] = 1e39; },
         ":4:1: objects[2] (id 3).fields.m_Mass: 1e+39 is past the range of a float"},
        {"a layer above 31", [](Json& o) { o[0]["fields"]["m_Layer"] = 40; },
         ":2:1: objects[0] (id 1).fields.m_Layer: 40 is not a layer (0 to 31; the player would keep the game object in "
         "layer 0)"},
        {"a negative layer", [](Json& o) { o[0]["fields"]["m_Layer"] = -1; },
         ":2:1: objects[0] (id 1).fields.m_Layer: -1 is not a layer (0 to 31"},
        {"a tag the tag manager does not name", [](Json& o) { o[0]["fields"]["m_Tag"] = 20005; },
         ":2:1: objects[0] (id 1).fields.m_Tag: 20005 is not a tag the bundle's tag manager names (0 Untagged, 1 Respawn, "
         "2 Finish, 3 EditorOnly, 5 MainCamera, 6 Player, 7 GameController; globals.TagManager.tags names tags 20000 on)"},
        {"an unnamed built-in tag number", [](Json& o) { o[0]["fields"]["m_Tag"] = 4; },
         ":2:1: objects[0] (id 1).fields.m_Tag: 4 is not a tag the bundle's tag manager names"},
        {"a line of more points than a line has",
         [](Json& o) {
             o.push_back({{"id", 9}, {"class", "LineRenderer"}, {"fields", {{"m_Positions", Json::array()}}}});
             o.back()["fields"]["m_Positions"] = Json(std::vector<Json>(40000, Json::array({0, 0, 0})));
         },
         ":10:1: objects[8] (id 9).fields.m_Positions: 40000 points; a line has at most 32760 (the player would not draw "
         "it)"},
        {"an entry of id 0", [](Json& o) { o[6]["id"] = 0; },
         ":8:1: objects[6] (id 0).id: 0 is not an id an entry may take (any integer but 0; a reference's {\"id\": 0} "
         "means none)"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json objects = Ball();
        c.change(objects);
        WriteText(scene, SceneText(objects));
        std::string err;
        EXPECT_EQ(1, Bundle(folder, err));
        EXPECT_NE(std::string::npos, err.find(scene + c.message)) << err;
        EXPECT_FALSE(Exists(folder.File("bundle/Data/mainData"))) << "nothing is written";
    }
    // The ball as it is builds, and so do components a game object may hold several times
    Json objects = Ball();
    objects.push_back(Json::parse(R"({"id": 9, "class": "AudioSource", "fields": {"m_GameObject": {"id": 1}}})"));
    objects.push_back(Json::parse(R"({"id": 10, "class": "AudioSource", "fields": {"m_GameObject": {"id": 1}}})"));
    for (int id : {9, 10})
        objects[0]["fields"]["m_Component"].push_back({{"first", "AudioSource"}, {"second", {{"id", id}}}});
    // so do the last layer, a built-in tag and a line of the most points a line has
    objects[0]["fields"]["m_Layer"] = 31;
    objects[0]["fields"]["m_Tag"] = 6;
    objects.push_back({{"id", 11}, {"class", "LineRenderer"}, {"fields", {{"m_Positions", Json::array()}}}});
    objects.back()["fields"]["m_Positions"] = Json(std::vector<Json>(32760, Json::array({0, 0, 0})));
    WriteText(scene, SceneText(objects));
    std::string err;
    EXPECT_EQ(0, Bundle(folder, err)) << err;
}

// A game object's tag is one the bundle's tag manager names: the game's tags are numbered from 20000 in
// the order of globals.TagManager.tags, in every level.
TEST(KdataBrokenScenes, ATagIsOneTheBundlesTagManagerNames)
{
    TempFolder folder;
    struct Case
    {
        int tag;
        int level;
        char const* message; // null: it builds
    } const cases[] = {
        {20000, 0, nullptr},
        {20001, 1, nullptr},
        {20002, 1, "bundle.json:1:"},
        {20003, 0, ".fields.m_Tag: 20003 is not a tag the bundle's tag manager names (0 Untagged, 1 Respawn, 2 Finish, "
                   "3 EditorOnly, 5 MainCamera, 6 Player, 7 GameController, 20000 Coin, 20001 Gate;"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.tag);
        Json levels = Json::array({Json{{"name", "A"}, {"objects", Json::array()}}, Json{{"name", "B"}, {"objects", Json::array()}}});
        levels[c.level]["objects"].push_back({{"id", 1}, {"class", "GameObject"}, {"fields", {{"m_Name", "Coin"}, {"m_Tag", c.tag}}}});
        // The empty name the tag manager writes last defines no tag
        Json const description = {{"globals", {{"TagManager", {{"tags", {"Coin", "Gate", ""}}}}}}, {"levels", levels}};
        WriteText(folder.File("bundle.json"), description.dump());
        std::ostringstream out, err;
        int const status = kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle")}, out, err);
        if (c.message == nullptr)
        {
            EXPECT_EQ(0, status) << err.str();
            continue;
        }
        EXPECT_EQ(1, status);
        EXPECT_NE(std::string::npos, err.str().find(c.message)) << err.str();
        EXPECT_NE(std::string::npos, err.str().find("objects[0] (id 1).fields.m_Tag: " + std::to_string(c.tag))) << err.str();
    }
}

// Numbers, strings and nesting past the limits are refused before the description is parsed, at the
// place of the value (its line and column and its path), under kdata build and kdata bundle alike.
TEST(KdataBrokenScenes, LimitsAreRefusedAtTheirPlace)
{
    TempFolder folder;
    std::string const scene = folder.File("scene.json");
    std::string const deep = std::string(600, '[') + std::string(600, ']');
    struct Case
    {
        char const* name;
        std::string text;
        std::string message;
    } const cases[] = {
        {"a number past a double", "{\"objects\": [\n  {\"id\": 3, \"class\": \"Rigidbody\", \"fields\": {\"m_Mass\": 1e400}}]}",
         scene + ":2:56: objects[0].fields.m_Mass: 1e400 is past the range of a number"},
        {"a negative one", "{\"objects\": [\n  {\"id\": 3, \"class\": \"Rigidbody\", \"fields\": {\"m_Mass\": -2e308}}]}",
         scene + ":2:56: objects[0].fields.m_Mass: -2e308 is past the range of a number"},
        {"nesting past the depth", "{\"objects\": [\n {\"id\": 3, \"class\": \"Rigidbody\", \"fields\": {\"m_Mass\": " + deep + "}}]}",
         // the file's object, "objects", the entry and its fields hold the first 508 arrays of m_Mass
         scene + ":2:" + std::to_string(std::string(" {\"id\": 3, \"class\": \"Rigidbody\", \"fields\": {\"m_Mass\": ").size() + 509) +
             ": objects[0].fields.m_Mass"},
        {"a string past the limit", "{\"objects\": [\n  {\"id\": 3, \"class\": \"GameObject\", \"fields\": {\"m_Name\": \"" +
                                        std::string(kdata::kMaxDescriptionStringBytes + 1, 'a') + "\"}}]}",
         scene + ":2:57: objects[0].fields.m_Name: a string of 67108865 bytes (a description's strings hold at most 64 MiB)"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteText(scene, c.text);
        std::ostringstream out, err;
        EXPECT_EQ(1, kdata::RunKdata({"build", scene, "-o", folder.File("scene.data")}, out, err));
        EXPECT_NE(std::string::npos, err.str().find(c.message)) << err.str().substr(0, 400);
        if (std::string(c.name) == "nesting past the depth")
            EXPECT_NE(std::string::npos, err.str().find("nested deeper than 512 arrays and objects")) << err.str().substr(0, 400);
        // The long string once is enough: it is slow under the sanitizers
        if (std::string(c.name) == "a string past the limit")
            continue;
        std::string bundleErr;
        EXPECT_EQ(1, Bundle(folder, bundleErr));
        EXPECT_NE(std::string::npos, bundleErr.find(c.message)) << bundleErr.substr(0, 400);
    }
    // The depth is counted from the file's top: 512 levels in all are taken
    WriteText(scene, "{\"objects\": [], \"x\": " + std::string(510, '[') + std::string(510, ']') + "}");
    std::ostringstream out, err;
    EXPECT_EQ(1, kdata::RunKdata({"build", scene, "-o", folder.File("scene.data")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find("description.x: not a key of a description")) << err.str();
    // A description past its size is refused before it is read (a sparse file reads as zeros)
    int const file = open(scene.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(0, ftruncate(file, off_t(kdata::kMaxDescriptionBytes) + 1));
    close(file);
    err.str("");
    EXPECT_EQ(1, kdata::RunKdata({"build", scene, "-o", folder.File("scene.data")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find(scene + ": 268435457 bytes (a description holds at most 256 MiB)")) << err.str();
}

// A misspelt game assembly is refused with the folder's assemblies, before anything is written.
TEST(KdataBrokenScenes, AGameAssemblyIsAnAssemblyOfTheFolder)
{
    TempFolder folder;
    mkdir(folder.File("managed").c_str(), 0755);
    WriteText(folder.File("managed/Brickfall.dll"), "MZ stands for an assembly here");
    WriteText(folder.File("managed/notes.dll"), "not an assembly");
    WriteText(folder.File("bundle.json"), R"({"scripts": {"assemblies": ["Brickfal.dll"]}, "levels": [{"name": "A", "objects": []}]})");
    std::ostringstream out, err;
    EXPECT_EQ(1, kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle"), "--assemblies",
                                  folder.File("managed")},
                                 out, err));
    EXPECT_NE(std::string::npos, err.str().find(folder.File("bundle.json") + ": bundle.scripts.assemblies[0]: 'Brickfal.dll' is "
                                                "not an assembly in '" + folder.File("managed") + "' (it has Brickfall.dll)"))
        << err.str();
    EXPECT_FALSE(Exists(folder.File("bundle")));
}

// An ahead-of-time image that differs from the build's record beside it (damaged or cut since it was
// built) is refused by name before anything is written; one as recorded is bundled with its record, and
// so is one the build did not record.
TEST(KdataBrokenScenes, AnImageThatDiffersFromItsRecordIsNotBundled)
{
    TempFolder folder;
    mkdir(folder.File("managed").c_str(), 0755);
    for (char const* name : {"KreloEngine.dll", "KreloDomainLoad.exe", "KreloScript.Lang.dll", "Brickfall.dll"})
        WriteText(folder.File("managed/") + name, "MZ stands for an assembly here");
    std::string const image = "an image's bytes";
    WriteText(folder.File("bundle.json"), R"({"scripts": {"assemblies": ["Brickfall.dll"]}, "levels": [{"name": "A", "objects": []}]})");
    auto bundle = [&folder](std::string& err) {
        std::ostringstream out, errors;
        int const status = kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle"), "--assemblies",
                                            folder.File("managed")},
                                           out, errors);
        err = errors.str();
        return status;
    };
    std::string err;
    // Without a record
    WriteText(folder.File("managed/Brickfall.dll.so"), image);
    ASSERT_EQ(0, bundle(err)) << err;
    std::string const written = ReadText(folder.File("bundle/Data/Brickfall.dll.so.digest"));
    EXPECT_EQ(0u, written.rfind("16 ", 0)) << written;
    // As recorded
    WriteText(folder.File("managed/Brickfall.dll.so.digest"), written);
    EXPECT_EQ(0, bundle(err)) << err;
    EXPECT_EQ(written, ReadText(folder.File("bundle/Data/Brickfall.dll.so.digest")));
    std::filesystem::remove_all(folder.File("bundle"));
    // Cut, flipped, or against a record that is not one
    for (std::string const& damaged : {image.substr(0, 15), std::string("an image's bytez")})
    {
        WriteText(folder.File("managed/Brickfall.dll.so"), damaged);
        EXPECT_EQ(1, bundle(err));
        EXPECT_NE(std::string::npos, err.find(": bundle.scripts.assemblies: the ahead-of-time image " + folder.File("managed/Brickfall.dll.so") +
                                             " differs from its record Brickfall.dll.so.digest beside it"))
            << err;
        EXPECT_FALSE(Exists(folder.File("bundle")));
    }
    WriteText(folder.File("managed/Brickfall.dll.so"), image);
    WriteText(folder.File("managed/Brickfall.dll.so.digest"), "16 and no digest\n");
    EXPECT_EQ(1, bundle(err));
    EXPECT_NE(std::string::npos, err.find("differs from its record Brickfall.dll.so.digest")) << err;
}

// kdata writes inside the bundle folder only: a Data folder that is a link is refused, a link at a file's
// name is replaced and its target kept, and only files of the kinds kdata writes are cleared.
TEST(KdataBundleWrites, StayInsideTheBundleFolder)
{
    TempFolder folder;
    WriteText(folder.File("scene.json"), SceneText(Ball()));
    mkdir(folder.File("elsewhere").c_str(), 0755);
    WriteText(folder.File("elsewhere/mainData"), "someone else's");
    WriteText(folder.File("elsewhere/level3"), "someone else's too");

    // Data is a link to another folder
    mkdir(folder.File("linked").c_str(), 0755);
    ASSERT_EQ(0, symlink(folder.File("elsewhere").c_str(), folder.File("linked/Data").c_str()));
    std::string err;
    EXPECT_EQ(1, Bundle(folder, err, folder.File("linked")));
    EXPECT_NE(std::string::npos, err.find("'" + folder.File("linked/Data") + "' is a symbolic link")) << err;
    EXPECT_EQ("someone else's", ReadText(folder.File("elsewhere/mainData")));
    EXPECT_EQ("someone else's too", ReadText(folder.File("elsewhere/level3")));

    // Links at the names of files kdata writes, stale files of its kinds, and files of others
    std::string const data = folder.File("bundle/Data");
    ASSERT_EQ(0, mkdir(folder.File("bundle").c_str(), 0755));
    ASSERT_EQ(0, mkdir(data.c_str(), 0755));
    ASSERT_EQ(0, symlink(folder.File("elsewhere/mainData").c_str(), (data + "/mainData").c_str()));
    ASSERT_EQ(0, symlink(folder.File("elsewhere/level3").c_str(), (data + "/level3").c_str()));
    WriteText(data + "/level7", "stale level");
    WriteText(data + "/Old.dll", "stale assembly");
    WriteText(data + "/notes.txt", "the game maker's notes");
    ASSERT_EQ(0, mkdir((data + "/saves").c_str(), 0755));
    EXPECT_EQ(0, Bundle(folder, err)) << err;
    EXPECT_FALSE(IsLink(data + "/mainData"));
    EXPECT_NE(std::string::npos, ReadText(data + "/mainData").find("Ball")) << "the bundle's own main data";
    EXPECT_EQ("someone else's", ReadText(folder.File("elsewhere/mainData")));
    EXPECT_TRUE(Exists(data + "/level0"));
    EXPECT_FALSE(Exists(data + "/level7"));
    EXPECT_FALSE(Exists(data + "/Old.dll"));
    EXPECT_TRUE(IsLink(data + "/level3")) << "a link kdata did not make is left alone";
    EXPECT_EQ("someone else's too", ReadText(folder.File("elsewhere/level3")));
    EXPECT_EQ("the game maker's notes", ReadText(data + "/notes.txt"));
    EXPECT_TRUE(Exists(data + "/saves"));

    // A folder at the name of a file the build writes is not replaced: the build fails and leaves the data
    // folder as it was, with no new folder beside it.
    ASSERT_EQ(0, std::remove((data + "/level0").c_str()));
    ASSERT_EQ(0, mkdir((data + "/level0").c_str(), 0755));
    WriteText(data + "/level0/kept", "kept");
    std::string const main = ReadText(data + "/mainData");
    EXPECT_EQ(1, Bundle(folder, err)) << err;
    EXPECT_NE(std::string::npos, err.find("can't replace '" + data + "/level0': not a regular file")) << err;
    EXPECT_EQ("kept", ReadText(data + "/level0/kept"));
    EXPECT_EQ(main, ReadText(data + "/mainData"));
    EXPECT_EQ("the game maker's notes", ReadText(data + "/notes.txt"));
    EXPECT_TRUE(Exists(data + "/saves"));
    size_t entries = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder.File("bundle")))
        entries += entry.path().filename() != "Data";
    EXPECT_EQ(0u, entries) << "a new data folder was left beside the old one";
}
// The shader lexer echoes the text it skips (the space after ZWrite) to standard output, as the player's
// console shows it; kdata's output and messages stay clean of it.
TEST(KdataBundleWrites, AShaderBuildEchoesNothing)
{
    TempFolder folder;
    WriteText(folder.File("flat.shader"), "Shader \"Flat\" { SubShader { Pass { Cull Off ZWrite Off Lighting Off } } }\n");
    WriteText(folder.File("scene.json"), R"({"objects": [{"id": 1, "class": "Shader", "shaderFile": "flat.shader"}]})");
    std::fflush(stdout);
    int const saved = dup(STDOUT_FILENO);
    int const capture = open(folder.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(saved, 0);
    ASSERT_GE(capture, 0);
    ASSERT_GE(dup2(capture, STDOUT_FILENO), 0);
    std::ostringstream out, err;
    int const status = kdata::RunKdata({"build", folder.File("scene.json"), "-o", folder.File("scene.data")}, out, err);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(capture);
    EXPECT_EQ(0, status) << err.str();
    EXPECT_EQ("", err.str());
    EXPECT_EQ("", ReadText(folder.File("stdout")));
}
// kdata run in a child process that the alarm ends after 20 s (a read that blocks or grows without
// bound ends it by a signal): its status (-1 for a signal), messages and time.
struct BoundedRun
{
    int status = -1;
    std::string err;
    double seconds = 0;
};

BoundedRun RunKdataBounded(std::vector<std::string> const& arguments)
{
    BoundedRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    auto const start = std::chrono::steady_clock::now();
    pid_t const child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        alarm(20);
        std::ostringstream out, err;
        int const status = kdata::RunKdata(arguments, out, err);
        std::string const text = err.str();
        ssize_t const written = write(pipeEnds[1], text.data(), text.size());
        _exit(written == ssize_t(text.size()) ? status : 3);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.err.append(buffer, size_t(count));
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// Every input kdata reads (a description, a level's file, a texture, mesh, sound, font or shader file)
// as a FIFO, a folder, a link to /dev/zero or to nothing, or a 64 GiB sparse file: refused by name at
// once, nothing read.
TEST(KdataInputs, OfAnotherKindOrPastTheLimitAreRefusedAtOnce)
{
    struct Input
    {
        char const* what;
        char const* file;
        std::string description; // empty: the file is the description built
    } const inputs[] = {
        {"a description", "scene.json", ""},
        {"a level's file", "level.json", R"({"levels": [{"name": "Ball", "file": "level.json"}]})"},
        {"a texture", "in.png", R"({"objects": [{"id": 1, "class": "Texture2D", "textureFile": "in.png"}]})"},
        {"a mesh", "in.json", R"({"objects": [{"id": 1, "class": "Mesh", "meshFile": "in.json"}]})"},
        {"a sound", "in.wav", R"({"objects": [{"id": 1, "class": "AudioClip", "audioFile": "in.wav"}]})"},
        {"a font", "in.ttf", R"({"objects": [{"id": 1, "class": "Font", "fontFile": "in.ttf"}]})"},
        {"a shader", "in.shader", R"({"objects": [{"id": 1, "class": "Shader", "shaderFile": "in.shader"}]})"},
    };
    struct Kind
    {
        char const* what;
        std::function<bool(std::string const&)> make;
        char const* said;
    } const kinds[] = {
        {"a FIFO", [](std::string const& path) { return mkfifo(path.c_str(), 0644) == 0; }, "not a regular file"},
        {"a folder", [](std::string const& path) { return mkdir(path.c_str(), 0755) == 0; }, "not a regular file"},
        {"a link to /dev/zero", [](std::string const& path) { return symlink("/dev/zero", path.c_str()) == 0; }, "not a regular file"},
        {"a dangling link", [](std::string const& path) { return symlink("nothing-here", path.c_str()) == 0; }, "not a regular file"},
        {"a 64 GiB sparse file",
         [](std::string const& path) {
             WriteText(path, "");
             return truncate(path.c_str(), off_t(64) << 30) == 0;
         },
         "larger than 268435456 bytes"},
    };
    for (Input const& input : inputs)
        for (Kind const& kind : kinds)
        {
            SCOPED_TRACE(std::string(input.what) + " as " + kind.what);
            TempFolder folder;
            std::string const path = folder.File(input.file);
            ASSERT_TRUE(kind.make(path));
            std::string const description = input.description.empty() ? path : folder.File("bundle.json");
            if (!input.description.empty())
                WriteText(description, input.description);
            bool const level = std::string(input.file) == "level.json";
            BoundedRun const run = RunKdataBounded({level ? "bundle" : "build", description, "-o", folder.File("out")});
            EXPECT_EQ(1, run.status) << run.err;
            EXPECT_LT(run.seconds, 5.0);
            // A description past its limit is refused with its size
            bool const readAsDescription = input.description.empty() || level;
            std::string const said = readAsDescription && std::string(kind.said).find("larger") == 0
                                         ? "68719476736 bytes (a description holds at most 256 MiB)"
                                         : kind.said;
            EXPECT_NE(std::string::npos, run.err.find(input.file)) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(said)) << run.err;
        }
}

// A bundle's "files" are copied into Data/ under their last names (paths relative to the description),
// where a script's file:// URL reads them; a name of a kind kdata writes, one taken twice and a file
// that can't be read are refused before anything is written.
TEST(KdataBundleWrites, PlainFilesAreCopiedIntoTheDataFolder)
{
    TempFolder folder;
    ASSERT_EQ(0, mkdir(folder.File("texts").c_str(), 0755));
    WriteText(folder.File("texts/intro.txt"), "Welcome\n");
    WriteText(folder.File("level.csv"), "1,2,3\n");
    std::string const levels = R"("levels": [{"name": "Only", "objects": []}])";
    auto run = [&](std::string const& files, std::string& err) {
        WriteText(folder.File("bundle.json"), "{" + levels + ", \"files\": " + files + "}");
        std::ostringstream out, errors;
        int const status = kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle")}, out, errors);
        err = errors.str();
        return status;
    };
    std::string err;
    ASSERT_EQ(0, run(R"(["texts/intro.txt", ")" + folder.File("level.csv") + "\"]", err)) << err;
    EXPECT_EQ("Welcome\n", ReadText(folder.File("bundle/Data/intro.txt")));
    EXPECT_EQ("1,2,3\n", ReadText(folder.File("bundle/Data/level.csv")));
    EXPECT_TRUE(Exists(folder.File("bundle/Data/mainData")));
    struct Case
    {
        char const* files;
        std::string message;
    } const cases[] = {
        {R"(["texts/mainData"])", "bundle.files[0]: 'mainData' is a name of a kind kdata writes itself"},
        {R"(["texts/Game.dll"])", "bundle.files[0]: 'Game.dll' is a name of a kind kdata writes itself"},
        {R"(["texts/intro.txt", "intro.txt"])", "bundle.files[1]: 'intro.txt' names a file the data folder has already"},
        {R"(["texts/missing.txt"])", "bundle.files[0]"},
        {R"(["texts/"])", "bundle.files[0]"},
        {R"("texts/intro.txt")", "bundle.files: an array of paths of plain files to copy into Data/"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.files);
        WriteText(folder.File("texts/mainData"), "not data");
        WriteText(folder.File("texts/Game.dll"), "not an assembly");
        WriteText(folder.File("intro.txt"), "another intro");
        EXPECT_EQ(1, run(c.files, err));
        EXPECT_NE(std::string::npos, err.find(folder.File("bundle.json") + ": " + c.message)) << err;
    }
    EXPECT_EQ("Welcome\n", ReadText(folder.File("bundle/Data/intro.txt"))) << "a refused build writes nothing";
}
} // namespace bundle_refusals

// Descriptions as people write them: messages that name the file, the entry and the field; mistakes
// the stored format would carry silently; paths relative to the file that names them; symbolic names.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <sys/stat.h>

using kdata::Json;

namespace
{
// The fixtures macro must expand to a string literal, since it is joined to the rest of the path
// at compile time. The tests read this picture and copy it into their own folder.
char const kCrate[] = KRELO_FIXTURES "/../../game/content/textures/crate.png";

// The vector takes exactly the characters of the text, with no terminating zero. The expected
// lines and columns are counted on those characters, so nothing may be added to them here.
void WriteText(std::string const& path, std::string const& text)
{
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
}

// Turns the outcome of a build into one string to compare: the error's message, or "built" when
// nothing was thrown. The built bytes are dropped. An exception of another type passes through and
// fails the test. With the default options no file is named, so a message starts at the entry, as
// in "objects[0] (id 33)...".
std::string BuildError(Json const& description, kdata::BuildOptions const& options = kdata::BuildOptions())
{
    try
    {
        kdata::BuildDataFile(description, options);
    }
    catch (kdata::Error const& error)
    {
        return error.what();
    }
    return "built";
}

// A lamp: a game object, its transform and its light.
Json Lamp()
{
    // The ids start at 30 so that an entry's index and its id can't be mistaken for each other in
    // a message: objects[2] is id 32. The tests change entries by index, so the order game object,
    // transform, light matters, as does the light being second in m_Component.
    return Json::parse(R"([
      {"id": 30, "class": "GameObject", "fields": {"m_Name": "Lamp", "m_Component": [{"first": 4, "second": {"id": 31}}, {"first": 108, "second": {"id": 32}}]}},
      {"id": 31, "class": "Transform", "fields": {"m_GameObject": {"id": 30}, "m_LocalPosition": {"x": 1, "y": 2, "z": 3}}},
      {"id": 32, "class": "Light", "fields": {"m_GameObject": {"id": 30}, "m_Type": 2, "m_Intensity": 1.5}}])");
}

// In a bundle, a scene's entry is named by its own file, its index there and its own id, past the
// global managers that precede it in the main data file.
TEST(KdataDescriptions, BundleErrorsNameTheSceneFileEntryAndField)
{
    TempFolder folder;
    mkdir(folder.File("scenes").c_str(), 0755);
    // This description is valid as it stands. The level's file is given relative to the folder
    // passed to BuildBundleFiles, and the expected messages name it by that same path.
    Json bundle = Json::parse(R"({"globals": {"PlayerSettings": {"productName": "Lamp"}},
                                  "levels": [{"name": "Lamp.scene", "file": "scenes/lamp.json"}]})");
    struct Case
    {
        char const* name;
        std::function<void(Json&)> change;
        // A std::string rather than a literal, because one message contains the path of the
        // temporary folder, known only at run time.
        std::string message;
    } const cases[] = {
        {"a field", [](Json& objects) { objects[2]["fields"]["m_Intensity"] = "bright"; },
         "scenes/lamp.json:4:1: objects[2] (id 32).fields.m_Intensity: expected a number"},
        {"an id used twice", [](Json& objects) { objects[2]["id"] = 30; },
         "scenes/lamp.json:4:1: objects[2] (id 30): id 30 is used twice (first by " + folder.File("scenes/lamp.json") +
             ":2:1: objects[0] (id 30))"},
        {"a reference", [](Json& objects) { objects[1]["fields"]["m_GameObject"]["id"] = 33; },
         "scenes/lamp.json:3:1: objects[1] (id 31).fields.m_GameObject: no entry has id 33"},
        {"a global", [](Json&) {}, "bundle.json: globals.PlayerSettings.fields.productName: expected a string"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh lamp for each case, so that one case's mistake is not still there in the next.
        Json objects = Lamp();
        // Does nothing for "a global", whose mistake lies in the bundle description and not in the
        // scene. It is made further down.
        c.change(objects);
        // One entry a line: objects[i] starts at line i + 2, column 1
        std::string text = "{\"objects\": [\n";
        // dump() without an indent writes an entry on one line, and the comma goes at the end of a
        // line so that the next entry starts in column 1. objects[2] is therefore at 4:1, as the
        // messages expect.
        for (size_t i = 0; i < objects.size(); i++)
            text += objects[i].dump() + (i + 1 < objects.size() ? ",\n" : "\n");
        WriteText(folder.File("scenes/lamp.json"), text + "]}\n");
        Json description = bundle;
        // The name is a char pointer, so it is made a std::string first; a plain == would compare
        // addresses.
        if (std::string(c.name) == "a global")
            description["globals"]["PlayerSettings"]["productName"] = 7;
        std::string message;
        try
        {
            kdata::BuildBundleFiles(description, folder.Path(), folder.File("bundle.json"));
            // Reached when no error was thrown. "built" contains none of the expected messages, so
            // the check below fails and prints it.
            message = "built";
        }
        catch (kdata::Error const& error)
        {
            message = error.what();
        }
        // A search, not an equality, so text before or after the expected part, such as the
        // temporary folder's path, does not matter.
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        // The text "id 4" also matches 40 to 49. The ids used here lie between 30 and 33, so a
        // correct message can't contain it.
        EXPECT_EQ(std::string::npos, message.find("id 4")) << "no file ID moved past the managers: " << message;
    }
}

// An entry read from a file is named with the line and column where it starts, as editors take them;
// brackets, braces and escaped quotes inside strings do not move the count.
TEST(KdataDescriptions, ErrorsGiveTheEntrysLineAndColumn)
{
    TempFolder folder;
    std::string const scene = folder.File("lamp.json");
    WriteText(scene, "{\"objects\": [\n"
                     "  {\"id\": 30, \"class\": \"GameObject\", \"fields\": {\"m_Name\": \"Lamp [1] {\\\"a\\\" }]\",\n"
                     "     \"m_Component\": [{\"first\": 4, \"second\": {\"id\": 31}}]}},\n"
                     "  {\"id\": 31, \"class\": \"Transform\", \"fields\": {\"m_GameObject\": {\"id\": 30}}},\n"
                     "\t  {\"id\": 32, \"class\": \"Light\",\n"
                     "     \"fields\": {\"m_GameObject\": {\"id\": 30}, \"m_Intensity\": \"bright\"}}\n"
                     "]}\n");
    WriteText(folder.File("bundle.json"), "{\"levels\": [{\"name\": \"Lamp.scene\", \"file\": \"lamp.json\"},\n"
                                          "  {\"name\": \"Next.scene\", \"objects\": [\n"
                                          "      {\"id\": 1, \"class\": \"Transform\", \"fields\": {\"m_LocalScale\": 2}}]}]}\n");
    struct Case
    {
        char const* name;
        // The arguments as given to RunKdata, without a program name. Both commands must give the
        // same place for the same scene, whether it is built alone or as a level.
        std::vector<std::string> command;
        std::string message;
    } const cases[] = {
        {"kdata build", {"build", scene, "-o", folder.File("lamp.data")},
         scene + ":5:4: objects[2] (id 32).fields.m_Intensity: expected a number"},
        {"kdata bundle", {"bundle", folder.File("bundle.json"), "-o", folder.File("bundle")},
         scene + ":5:4: objects[2] (id 32).fields.m_Intensity: expected a number"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ostringstream out, err;
        // RunKdata reports a failure as status 1 with the message on the error stream; it does not
        // let the exception out.
        EXPECT_EQ(1, kdata::RunKdata(c.command, out, err));
        EXPECT_NE(std::string::npos, err.str().find(c.message)) << err.str();
    }
    // The entry a message refers to is placed too; an inline level's entries in the bundle's own file
    WriteText(scene, "{\"objects\": [\n"
                     "  {\"id\": 30, \"class\": \"GameObject\", \"fields\": {\"m_Name\": \"Lamp\"}},\n"
                     "  {\"id\": 31, \"class\": \"Transform\", \"fields\": {\"m_GameObject\": {\"id\": 30}}}]}\n");
    std::ostringstream out, err;
    // The game object has no m_Component, yet the transform names it. The mistake involves two
    // entries, so the message carries two places: 3:3 for the transform and 2:3 for the game
    // object.
    EXPECT_EQ(1, kdata::RunKdata({"build", scene, "-o", folder.File("lamp.data")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find(scene + ":3:3: objects[1] (id 31).fields.m_GameObject: " + scene +
                                                ":2:3: objects[0] (id 30) does not list this component"))
        << err.str();
    // With an empty scene the first level has no mistake left, so the build gets as far as the
    // inline level and reports that one.
    WriteText(scene, "{\"objects\": []}");
    // Removes the text of the previous run, which could otherwise satisfy the search below. The
    // output stream is not looked at, so it may keep growing.
    err.str("");
    EXPECT_EQ(1, kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find(folder.File("bundle.json") + ":3:7: levels[1].objects[0] (id 1).fields.m_LocalScale"))
        << err.str();
}

// A parent link is given on both sides, the child's m_Father and the parent's m_Children: either half
// alone is refused at the entry's line and column, naming the other entry.
TEST(KdataDescriptions, AParentLinkIsGivenOnBothSides)
{
    TempFolder folder;
    std::string const scene = folder.File("pair.json");
    // The lamp (entries 0 to 2) and a child game object (entries 3 and 4) with its transform, id 41
    Json const lamp = Lamp();
    // The child's transform has no m_Father here; the cases that need one add it. Appended after
    // the three lamp entries, the game object becomes objects[3] and the transform objects[4].
    Json const child = Json::parse(R"([
      {"id": 40, "class": "GameObject", "fields": {"m_Name": "Bulb", "m_Component": [{"first": 4, "second": {"id": 41}}]}},
      {"id": 41, "class": "Transform", "fields": {"m_GameObject": {"id": 40}}}])");
    struct Case
    {
        char const* name;
        bool fatherNamed;
        Json children;
        // The two one-sided cases are reported at different entries: the one holding the half that
        // was given comes first, and the one lacking its half is named after it.
        std::string message; // empty: built
    } const cases[] = {
        {"both sides", true, Json::array({Json{{"id", 41}}}), ""},
        {"the father only", true, Json::array(),
         scene + ":6:1: objects[4] (id 41).fields.m_Father: " + scene +
             ":3:1: objects[1] (id 31) does not list this transform in its m_Children"},
        {"the child list only", false, Json::array({Json{{"id", 41}}}),
         scene + ":3:1: objects[1] (id 31).fields.m_Children[0]: " + scene + ":6:1: objects[4] (id 41) names no m_Father"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json objects = lamp;
        objects.push_back(child[0]);
        objects.push_back(child[1]);
        // Entry 1 is the lamp's transform, id 31. In "the father only" the list is written out but
        // empty, which must count as not listing the child.
        objects[1]["fields"]["m_Children"] = c.children;
        if (c.fatherNamed)
            objects[4]["fields"]["m_Father"] = {{"id", 31}};
        std::string text = "{\"objects\": [\n";
        for (size_t i = 0; i < objects.size(); i++)
            text += objects[i].dump() + (i + 1 < objects.size() ? ",\n" : "\n");
        WriteText(scene, text + "]}\n");
        std::ostringstream out, err;
        int const status = kdata::RunKdata({"build", scene, "-o", folder.File("pair.data")}, out, err);
        if (c.message.empty())
        {
            EXPECT_EQ(0, status) << err.str();
            // A successful build has no message to search for, and the status 1 expected below
            // would be wrong for it.
            continue;
        }
        EXPECT_EQ(1, status);
        EXPECT_NE(std::string::npos, err.str().find(c.message)) << err.str();
    }
}

// Each mistake is an error naming the entry and the field.
TEST(KdataDescriptions, MistakesAreErrorsWithTheirPlace)
{
    struct Case
    {
        char const* name;
        // Gets the whole entry list, so a change can also replace it. "An unknown description key"
        // does so, turning the array into an object that holds the list under a misspelt key.
        std::function<void(Json&)> change;
        char const* message;
    } const cases[] = {
        {"an unknown key", [](Json& o) { o[2]["feilds"] = o[2]["fields"]; },
         "objects[2] (id 32).feilds: not a key of an entry"},
        {"an unknown description key", [](Json& o) { o = Json{{"objcts", o}}; }, "description.objcts: not a key"},
        {"a reference to no entry", [](Json& o) { o[0]["fields"]["m_Component"][1]["second"]["id"] = 99; },
         "objects[0] (id 30).fields.m_Component[1].second: no entry has id 99"},
        {"a reference with a stray key", [](Json& o) { o[1]["fields"]["m_GameObject"]["fiel"] = 0; },
         "objects[1] (id 31).fields.m_GameObject.fiel: a reference has only \"file\" and \"id\""},
        {"a component under another class", [](Json& o) { o[0]["fields"]["m_Component"][1]["first"] = 4; },
         "objects[0] (id 30).fields.m_Component[1]: lamp.json: objects[2] (id 32) is a Light (108), listed as class 4 (Transform)"},
        {"an unknown component class", [](Json& o) { o[0]["fields"]["m_Component"][1]["first"] = "Lamp"; },
         "objects[0] (id 30).fields.m_Component[1].first: 'Lamp' is not a registered class"},
        {"a vector missing a component", [](Json& o) { o[1]["fields"]["m_LocalPosition"].erase("z"); },
         "objects[1] (id 31).fields.m_LocalPosition: 'Vector3f' needs every component (x, y, z); 'z' is missing"},
        {"a vector of two numbers", [](Json& o) { o[1]["fields"]["m_LocalPosition"] = {1, 2}; },
         "objects[1] (id 31).fields.m_LocalPosition: expected [x, y, z], not 2 numbers"},
        {"a vector component that is no number", [](Json& o) { o[1]["fields"]["m_LocalScale"] = {1, "2", 3}; },
         "objects[1] (id 31).fields.m_LocalScale.y: expected a number"},
        {"a colour component of another name", [](Json& o) { o[2]["fields"]["m_Color"] = {{"r", 1}, {"g", 1}, {"blue", 1}}; },
         "objects[2] (id 32).fields.m_Color.blue: 'ColorRGBA' has no component 'blue'"},
        {"an enumerated value out of range", [](Json& o) { o[2]["fields"]["m_Type"] = 3; },
         "objects[2] (id 32).fields.m_Type: 3 is not one of Spot 0, Directional 1, Point 2"},
        {"an unknown enumerated name", [](Json& o) { o[2]["fields"]["m_Type"] = "Area"; },
         "objects[2] (id 32).fields.m_Type: 'Area' is not one of Spot 0, Directional 1, Point 2"},
        {"a reference to an object of another class", [](Json& o) { o[1]["fields"]["m_Father"] = {{"id", 32}}; },
         "objects[1] (id 31).fields.m_Father: lamp.json: objects[2] (id 32) is a Light, and the field takes a Transform"},
        {"a component its game object does not list", [](Json& o) { o[0]["fields"]["m_Component"].erase(1); },
         "objects[2] (id 32).fields.m_GameObject: lamp.json: objects[0] (id 30) does not list this component"},
        {"an unknown built-in name", [](Json& o) { o[1]["fields"]["m_Father"] = "builtin:Cub"; },
         "objects[1] (id 31).fields.m_Father: 'builtin:Cub' names no built-in resource"},
        {"an id that is no whole number", [](Json& o) { o[2]["id"] = 32.5; }, "objects[2].id: 32.5 is not a whole number"},
        {"an id past any integer", [](Json& o) { o[2]["id"] = 7.7e91; }, "objects[2].id: 7.7e+91 is out of range"},
        {"an id past 32 bits", [](Json& o) { o[2]["id"] = 4294967328LL; }, ".id: 4294967328 is out of range"},
    };
    // A change may show up at an entry other than the one altered. Erasing the light from the game
    // object's m_Component leaves the light pointing at an object that does not list it, so the
    // error is placed at objects[2], not objects[0].
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json objects = Lamp();
        c.change(objects);
        // An object is already a complete description and is used as it is. An array is still the
        // bare entry list and is wrapped under "objects".
        Json description = objects.is_object() ? objects : Json{{"objects", objects}};
        kdata::BuildOptions options;
        // Just a name for the messages. The description was parsed from text in this test and no
        // such file is written, so the expected places have an index and an id but no line or
        // column.
        options.file = "lamp.json";
        std::string const message = BuildError(description, options);
        // Position 0, not merely found: the file's name has to come first in the message.
        EXPECT_EQ(0u, message.find("lamp.json: ")) << message;
        // The id 4294967328 is 2^32 + 32. Cut to 32 bits it would be 32, the id the light has
        // anyway, and the mistake would pass unseen; the expected message shows the full number is
        // what gets checked.
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
    }
    // The unchanged lamp builds, which shows that the errors above come from the changes and not
    // from the lamp itself.
    EXPECT_EQ("built", BuildError(Json{{"objects", Lamp()}}));
}

// A built-in resource ID is checked against the bundle's built-in file: an error in a bundle, a warning
// where only the engine's built-in resources are known.
TEST(KdataDescriptions, BuiltinResourceIDsAreChecked)
{
    TempFolder folder;
    Json filter = Json::parse(R"({"id": 33, "class": "MeshFilter", "fields": {"m_Mesh": {"file": "Library/krelo default resources", "id": 10299}}})");
    // Takes out warnings that earlier builds in the same process may have left, so that the count
    // below is of this build alone.
    kdata::TakeWarnings();
    EXPECT_EQ("built", BuildError(Json{{"objects", {filter}}}));
    std::vector<std::string> warnings = kdata::TakeWarnings();
    // An assertion that ends the test, because the next check reads warnings[0].
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("objects[0] (id 33).fields.m_Mesh: the built-in resource file has no object 10299 among the engine's",
              warnings[0]);

    // The same entry as an inline level, so the place now starts with levels[0]. The file name
    // given to the build, b.json, is used for messages; no such file exists in the folder.
    Json bundle = {{"levels", {{{"name", "A.scene"}, {"objects", {filter}}}}}};
    try
    {
        kdata::BuildBundleFiles(bundle, folder.Path(), "b.json");
        // Without this a build that wrongly succeeds would skip the catch block, and the test
        // would pass with nothing checked.
        ADD_FAILURE() << "built";
    }
    catch (kdata::Error const& error)
    {
        // Compared in full: the text ends at the id, without the "among the engine's" of the
        // warning, since in a bundle the built-in file itself is known.
        EXPECT_STREQ("b.json: levels[0].objects[0] (id 33).fields.m_Mesh: the built-in resource file has no object 10299",
                     error.what());
    }
    // An external index the file does not list loads as none: a warning
    Json unlisted = Json::parse(R"({"id": 34, "class": "MeshFilter", "fields": {"m_Mesh": {"file": 3, "id": 1}}})");
    // The description lists no externals, so index 3 points at nothing. The build still succeeds.
    EXPECT_EQ("built", BuildError(Json{{"objects", {unlisted}}}));
    warnings = kdata::TakeWarnings();
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].find("objects[0] (id 34).fields.m_Mesh.file: 3 is not an external of the file")) << warnings[0];

    // The id that "builtin:Cube" resolves to in the symbolic names test, so an object that does
    // exist. The same bundle must now build without an error or a warning.
    filter["fields"]["m_Mesh"]["id"] = 10202;
    // Json::array states that a list of one entry is meant. Assigning {filter} in braces may be
    // taken as the entry itself rather than a list around it.
    bundle["levels"][0]["objects"] = Json::array({filter});
    EXPECT_NO_THROW(kdata::BuildBundleFiles(bundle, folder.Path(), "b.json"));
    EXPECT_TRUE(kdata::TakeWarnings().empty());
}

// A scene's files are relative to the scene, under kdata bundle and kdata build alike.
TEST(KdataDescriptions, FilesAreRelativeToTheFileThatNamesThem)
{
    TempFolder folder;
    mkdir(folder.File("scenes").c_str(), 0755);
    mkdir(folder.File("textures").c_str(), 0755);
    kdata::WriteBinaryFile(folder.File("textures/crate.png"), kdata::ReadBinaryFile(kCrate));
    WriteText(folder.File("scenes/flat.shader"), "Shader \"Flat\" { SubShader { Pass { Cull Off } } }\n");
    // The textures lie beside the scenes folder, so the paths climb out of it first, while the
    // shader is next to the scene. None of the three would be found if paths were taken from the
    // bundle's folder.
    WriteText(folder.File("scenes/room.json"), R"({"objects": [
        {"id": 1, "class": "Texture2D", "textureFile": "../textures/crate.png"},
        {"id": 2, "class": "Texture2D", "image": {"file": "../textures/crate.png", "mipMaps": false}},
        {"id": 3, "class": "Shader", "shaderFile": "flat.shader"}]})");
    WriteText(folder.File("bundle.json"), R"({"levels": [{"name": "Room.scene", "file": "scenes/room.json"}]})");
    std::ostringstream out, err;
    EXPECT_EQ(0, kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle")}, out, err)) << err.str();
    // The same scene built alone, without the bundle, has to find the same files.
    EXPECT_EQ(0, kdata::RunKdata({"build", folder.File("scenes/room.json"), "-o", folder.File("room.data")}, out, err))
        << err.str();

    // Relative to the bundle's folder the file is not there: the message names the entry and the path tried.
    WriteText(folder.File("scenes/room.json"), R"({"objects": [{"id": 1, "class": "Texture2D", "textureFile": "textures/crate.png"}]})");
    err.str("");
    EXPECT_EQ(1, kdata::RunKdata({"bundle", folder.File("bundle.json"), "-o", folder.File("bundle")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find("scenes/room.json:1:14: objects[0] (id 1).textureFile: can't read '" +
                                                folder.File("scenes/textures/crate.png") + "'"))
        << err.str();
}

// Component classes by name, built-in meshes by name, enumerations by name, colours and vectors as
// arrays or objects.
TEST(KdataDescriptions, SymbolicNamesBuildTheirValues)
{
    Json description = Json::parse(R"({"objects": [
      {"id": 1, "class": "GameObject", "fields": {"m_Component": [{"first": "Transform", "second": {"id": 2}},
                                                                 {"first": "Light", "second": {"id": 3}},
                                                                 {"first": "MeshFilter", "second": {"id": 4}}]}},
      {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}, "m_LocalPosition": [1, 2, 3],
                                                "m_LocalRotation": [0, 0, 0, 1]}},
      {"id": 3, "class": "Light", "fields": {"m_GameObject": {"id": 1}, "m_Type": "Point", "m_Color": [1, 0.5, 0.25]}},
      {"id": 4, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 1}, "m_Mesh": "builtin:Cube"}},
      {"id": 5, "class": "Camera", "fields": {"m_ClearFlags": "SolidColor", "m_BackGroundColor": {"r": 0.5, "g": 0.5, "b": 1}}},
      {"id": 6, "class": "Material", "material": {"colors": {"_Color": {"r": 1, "g": 0, "b": 0}, "_Tint": [0, 1, 0, 0.5]}}}
    ]})");
    kdata::InstallShaderBuild(std::string());
    Json dump = kdata::DumpDataFile(kdata::BuildDataFile(description), "symbolic");
    // The class names come back as numbers: Transform 4, Light 108, MeshFilter 33. The references
    // gave an id alone and are stored with file 0, the file they stand in.
    EXPECT_EQ(Json::parse(R"([{"first": 4, "second": {"file": 0, "id": 2}}, {"first": 108, "second": {"file": 0, "id": 3}},
                              {"first": 33, "second": {"file": 0, "id": 4}}])"),
              ObjectWithID(dump, 1)["fields"]["m_Component"]);
    EXPECT_EQ(Json::parse(R"({"x": 1.0, "y": 2.0, "z": 3.0})"), ObjectWithID(dump, 2)["fields"]["m_LocalPosition"]);
    EXPECT_EQ(1.0, ObjectWithID(dump, 2)["fields"]["m_LocalRotation"]["w"]);
    EXPECT_EQ(2, ObjectWithID(dump, 3)["fields"]["m_Type"]);
    // Three numbers make a colour whose alpha is 1. The channel values 0.5 and 0.25 are exact in
    // binary, so comparing them for equality is sound.
    EXPECT_EQ(Json::parse(R"({"r": 1.0, "g": 0.5, "b": 0.25, "a": 1.0})"), ObjectWithID(dump, 3)["fields"]["m_Color"]);
    EXPECT_EQ("Library/krelo default resources", dump["externals"][0]["path"]);
    // The built-in name became a reference into an external that the description did not list.
    // File indices count externals from 1, because 0 is the file itself, so file 1 is
    // externals[0].
    EXPECT_EQ(Json::parse(R"({"file": 1, "id": 10202})"), ObjectWithID(dump, 4)["fields"]["m_Mesh"]);
    EXPECT_EQ(2, ObjectWithID(dump, 5)["fields"]["m_ClearFlags"]);
    EXPECT_EQ(1.0, ObjectWithID(dump, 5)["fields"]["m_BackGroundColor"]["a"]);
    Json colors = ObjectWithID(dump, 6)["fields"]["m_SavedProperties"]["m_Colors"];
    // Ends the test on a wrong count, before colors[0] and colors[1] are read. _Color was given
    // without an alpha and gets 1; _Tint gave 0.5 and keeps it.
    ASSERT_EQ(2u, colors.size());
    EXPECT_EQ(Json::parse(R"({"r": 1.0, "g": 0.0, "b": 0.0, "a": 1.0})"), colors[0]["second"]);
    EXPECT_EQ(0.5, colors[1]["second"]["a"]);
}
} // namespace

// A scene's Mesh entry built from a mesh file beside it: the mesh lands in the scene's file with the
// file's name, given fields laid over it; a meshFile on another class or a missing file is refused.
TEST(KdataDescriptions, AMeshEntryIsBuiltFromItsMeshFile)
{
    TempFolder folder;
    mkdir(folder.File("scenes").c_str(), 0755);
    mkdir(folder.File("meshes").c_str(), 0755);
    // A mesh of one triangle: three corners and a single list of three indices.
    WriteText(folder.File("meshes/wedge.json"),
              R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 1]], "subMeshes": [[0, 1, 2]]})");
    WriteText(folder.File("scenes/room.json"), R"({"objects": [
        {"id": 1, "class": "Mesh", "meshFile": "../meshes/wedge.json"},
        {"id": 2, "class": "Mesh", "meshFile": "../meshes/wedge.json", "fields": {"m_Name": "Renamed"}}]})");
    std::ostringstream out, err;
    // Ends the test if the build fails, since the next step reads the file it should have written.
    ASSERT_EQ(0, kdata::RunKdata({"build", folder.File("scenes/room.json"), "-o", folder.File("room.data")}, out, err))
        << err.str();
    Json dump = kdata::DumpDataFile(kdata::ReadBinaryFile(folder.File("room.data")), "room");
    ASSERT_EQ(2u, dump["objects"].size());
    // The entry gives no name, so it takes that of wedge.json without the extension.
    EXPECT_EQ("wedge", dump["objects"][0]["fields"]["m_Name"]);
    EXPECT_EQ("Renamed", dump["objects"][1]["fields"]["m_Name"]);
    // Naming the second mesh replaces its name and leaves the geometry from the file as it was.
    EXPECT_EQ(dump["objects"][0]["fields"]["m_IndexBuffer"], dump["objects"][1]["fields"]["m_IndexBuffer"]);

    struct
    {
        char const* scene;
        // For the missing mesh file the expected text stops after the field: the place is checked,
        // the reason given is not.
        char const* message;
    } const refused[] = {
        {R"({"objects": [{"id": 1, "class": "Texture2D", "meshFile": "../meshes/wedge.json"}]})",
         "objects[0] (id 1).meshFile: only a Mesh object reads a mesh file"},
        {R"({"objects": [{"id": 1, "class": "Mesh", "meshFile": "../meshes/none.json"}]})", "objects[0] (id 1).meshFile: "},
        {R"({"objects": [{"id": 1, "class": "Mesh", "meshFile": 3}]})", "objects[0] (id 1).meshFile: expected a path"},
    };
    for (auto const& bad : refused)
    {
        WriteText(folder.File("scenes/room.json"), bad.scene);
        err.str("");
        EXPECT_EQ(1, kdata::RunKdata({"build", folder.File("scenes/room.json"), "-o", folder.File("room.data")}, out, err))
            << bad.scene;
        EXPECT_NE(std::string::npos, err.str().find(bad.message)) << err.str();
    }
}

// A material property its shader does not declare is kept, and warned about with the shader's own.
TEST(KdataDescriptions, AMaterialPropertyTheShaderLacksIsAWarning)
{
    TempFolder folder;
    WriteText(folder.File("Lit.shader"), "Shader \"Lit\" {\n  Properties { _Color (\"Main Color\", Color) = (1,1,1,1)\n"
                                         "    _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                         "  SubShader { Pass { Material { Diffuse [_Color] } Lighting On SetTexture [_MainTex] { combine texture * primary } } }\n}\n");
    // The shader is named by a bare relative path and the options below hold no folder, so this
    // call is where the folder containing Lit.shader is made known. It has to come before the
    // build.
    kdata::InstallShaderBuild(folder.Path());
    // Three properties are set, and two of them are not in the shader: the misspelt _Colour and
    // _Shininess. _Color is declared and gives no warning, hence two warnings, the colour's before
    // the float's.
    Json objects = Json::parse(R"([
      {"id": 1, "class": "Shader", "shaderFile": "Lit.shader"},
      {"id": 2, "class": "Material", "material": {"shader": {"id": 1}, "colors": {"_Colour": [1, 0, 0], "_Color": [1, 1, 1]},
                                                  "floats": {"_Shininess": 0.5}}}])");
    kdata::BuildOptions options;
    options.file = "lamp.json";
    kdata::TakeWarnings();
    // The undeclared properties do not stop the build; they show up in the warnings alone.
    EXPECT_EQ("built", BuildError(Json{{"objects", objects}}, options));
    std::vector<std::string> const warnings = kdata::TakeWarnings();
    ASSERT_EQ(2u, warnings.size());
    EXPECT_EQ("lamp.json: objects[1] (id 2): the shader \"Lit\" has no property '_Colour' (it declares _Color, _MainTex)", warnings[0]);
    EXPECT_NE(std::string::npos, warnings[1].find("no property '_Shininess'")) << warnings[1];
}

// An enumerated field takes the script API's names where they differ from the stored ones.
TEST(KdataDescriptions, CombineModesTakeTheScriptApiNamesToo)
{
    for (char const* name : {"Max", "Maximum"})
    {
        Json material = {{"id", 1}, {"class", "PhysicMaterial"}, {"fields", {{"bounceCombine", name}, {"frictionCombine", "Minimum"}}}};
        // Copied into a value, not bound to a reference: the dump is a temporary, and a reference
        // into it would dangle after this statement.
        Json const fields = kdata::DumpDataFile(kdata::BuildDataFile(Json{{"objects", {material}}}), "m")["objects"][0]["fields"];
        // "Max" and "Maximum" are two spellings of one stored value, 3.
        EXPECT_EQ(3, fields["bounceCombine"]) << name;
        EXPECT_EQ(1, fields["frictionCombine"]) << name;
    }
}

// Fields stored as numbers whose script API has an enumeration take its names; a class's enumerated
// fields are its bases' too (a cube map's texture settings).
TEST(KdataDescriptions, EnumeratedFieldsTakeTheScriptApiEnumerationsNames)
{
    struct Case
    {
        char const* className;
        Json fields;
        // The keys that lead to the stored value. The second is empty when the field lies directly
        // in the object's fields, and names the inner field when it is part of a structure, as
        // "mode" in m_SlerpDrive.
        std::string path[2];
        int value;
    } const cases[] = {
        {"Animation", {{"m_WrapMode", "PingPong"}}, {"m_WrapMode", ""}, 4},
        {"Animation", {{"m_WrapMode", "ClampForever"}}, {"m_WrapMode", ""}, 8},
        {"SkinnedMeshRenderer", {{"m_Quality", "Bone4"}}, {"m_Quality", ""}, 4},
        {"ConfigurableJoint", {{"m_RotationDriveMode", "Slerp"}}, {"m_RotationDriveMode", ""}, 1},
        {"ConfigurableJoint", {{"m_ProjectionMode", "PositionOnly"}}, {"m_ProjectionMode", ""}, 1},
        {"ConfigurableJoint", {{"m_SlerpDrive", {{"mode", "PositionAndVelocity"}}}}, {"m_SlerpDrive", "mode"}, 3},
        {"Cubemap", {{"m_TextureSettings", {{"m_FilterMode", "Trilinear"}}}}, {"m_TextureSettings", "m_FilterMode"}, 2},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.fields.dump());
        Json entry = {{"id", 1}, {"class", c.className}, {"fields", c.fields}};
        Json const fields = kdata::DumpDataFile(kdata::BuildDataFile(Json{{"objects", {entry}}}), "m")["objects"][0]["fields"];
        // The second key is applied just when there is one. The fields are const here, and looking
        // up a missing key in a const Json is not allowed, so an empty key must not be tried.
        Json const& value = c.path[1].empty() ? fields[c.path[0]] : fields[c.path[0]][c.path[1]];
        EXPECT_EQ(c.value, value);
    }
    // A value outside the enumeration is refused like a name it lacks
    Json entry = {{"id", 1}, {"class", "Animation"}, {"fields", {{"m_WrapMode", 3}}}};
    // The number 3 lies between the smallest and largest values but belongs to no name, so it is
    // membership that counts, not the range. Once and Clamp share the value 1, and both are
    // listed.
    EXPECT_EQ("objects[0] (id 1).fields.m_WrapMode: 3 is not one of Default 0, Once 1, Clamp 1, Loop 2, PingPong 4, ClampForever 8",
              BuildError(Json{{"objects", {entry}}}));
    entry = {{"id", 1}, {"class", "Cubemap"}, {"fields", {{"m_TextureSettings", {{"m_WrapMode", "Mirror"}}}}}};
    // The field is called m_WrapMode like the one of Animation above, but inside texture settings
    // it takes other names. The choice of enumeration depends on where the field stands, not on
    // its name alone.
    EXPECT_EQ("objects[0] (id 1).fields.m_TextureSettings.m_WrapMode: 'Mirror' is not one of Repeat 0, Clamp 1",
              BuildError(Json{{"objects", {entry}}}));
}

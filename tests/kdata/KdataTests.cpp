/*
 * Builds data files from JSON descriptions, dumps them back to JSON and compares the two, field by
 * field and, for round trips, byte by byte. SceneDescription supplies the scene for the round trip
 * and command line tests; the rest bring their own input, one of them bytes put together with
 * HandMadeFile so that the reader also meets a file the tool didn't write. Refused descriptions
 * are checked by the text of the kdata::Error thrown. The command line tests pass string streams
 * to RunKdata and look at its exit status and at what went to out and err. The last test searches
 * the generated class and message references for sample rows.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using kdata::Json;

namespace
{
// Objects of several classes; references within the file and into two others.
Json SceneDescription(int version, char const* byteOrder)
{
    // References name their target file in three ways: by path, by number, or not at all for an
    // object in this file. Paths are numbered from 1 in order of first use, so "level0" becomes 1
    // and "sharedassets" 2, and the plain "file": 1 means level0. The key "balls/red" stands twice
    // in the container on purpose, to show that duplicates are kept.
    Json description = Json::parse(R"({
      "objects": [
        {"id": 1, "class": "GameObject",
         "fields": {"m_Name": "Ball", "m_Layer": 8, "m_Tag": 5,
                    "m_Component": [{"first": 4, "second": {"id": 2}},
                                    {"first": 49, "second": {"file": "level0", "id": 9}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 12, "class": "BuildSettings", "fields": {"levels": ["Menu.scene", "Course.scene"], "m_Version": "1.6.0f3"}},
        {"id": 15, "class": "ResourceManager",
         "fields": {"m_Container": [{"first": "balls/red", "second": {"file": "sharedassets", "id": 3}},
                                    {"first": "notes", "second": {"id": 20}},
                                    {"first": "balls/red", "second": {"file": 1, "id": 4}}]}},
        {"id": 20, "class": "TextAsset", "fields": {"m_Name": "notes", "m_Script": "héllo\nworld"}}
      ],
      "trailer": "built for tests"
    })");
    // Set after parsing, so that one literal serves each version and byte order.
    description["version"] = version;
    description["byteOrder"] = byteOrder;
    return description;
}

TEST(Kdata, BuildAndDumpRoundTrip)
{
    // Four versions in two byte orders give eight files from the same scene.
    for (int version : {3, 4, 5, 6})
    {
        for (char const* byteOrder : {"little", "big"})
        {
            // Names the combination in any failure below, since the checks are the same for all
            // eight.
            SCOPED_TRACE(std::to_string(version) + " " + byteOrder);
            std::vector<UInt8> bytes = kdata::BuildDataFile(SceneDescription(version, byteOrder));
            Json dump = kdata::DumpDataFile(bytes, "scene");

            EXPECT_EQ(version, dump["version"]);
            EXPECT_EQ(byteOrder, dump["byteOrder"]);
            // The size written in the header has to count the whole file, header included.
            EXPECT_EQ(static_cast<int>(bytes.size()), dump["header"]["fileSize"]);
            // Fatal on a wrong count, because the next two lines index the array.
            ASSERT_EQ(2u, dump["externals"].size());
            EXPECT_EQ("level0", dump["externals"][0]["path"]);
            EXPECT_EQ("sharedassets", dump["externals"][1]["path"]);
            // The trailer is kept from version 5 on. For 3 and 4 the expected value is null, which
            // is also what value() returns when the dump has no such key.
            EXPECT_EQ(version >= 5 ? Json("built for tests") : Json(), dump.value("trailer", Json()));

            Json ball = ObjectWithID(dump, 1)["fields"];
            EXPECT_EQ("Ball", ball["m_Name"]);
            EXPECT_EQ(8, ball["m_Layer"]);
            EXPECT_EQ(5, ball["m_Tag"]);
            // The bare {"id": 2} comes back with file 0, meaning this file, and "level0" comes
            // back as its number, 1.
            EXPECT_EQ(Json::parse(R"([{"first": 4, "second": {"file": 0, "id": 2}},
                                      {"first": 49, "second": {"file": 1, "id": 9}}])"),
                      ball["m_Component"]);
            EXPECT_EQ("Transform", ObjectWithID(dump, 2)["class"]);
            EXPECT_EQ(Json::parse(R"({"file": 0, "id": 1})"), ObjectWithID(dump, 2)["fields"]["m_GameObject"]);
            EXPECT_EQ(Json::parse(R"(["Menu.scene", "Course.scene"])"), ObjectWithID(dump, 12)["fields"]["levels"]);
            // The path "sharedassets" comes back as 2 and the number 1 stays 1. Both "balls/red"
            // entries survive in their given order, so the container is treated as a list of pairs
            // and not collapsed by key.
            EXPECT_EQ(Json::parse(R"([{"first": "balls/red", "second": {"file": 2, "id": 3}},
                                      {"first": "notes", "second": {"file": 0, "id": 20}},
                                      {"first": "balls/red", "second": {"file": 1, "id": 4}}])"),
                      ObjectWithID(dump, 15)["fields"]["m_Container"]);
            // Text outside ASCII and a line break have to pass through the file unchanged.
            EXPECT_EQ("héllo\nworld", ObjectWithID(dump, 20)["fields"]["m_Script"]);

            // The dump is a description of the same file.
            EXPECT_EQ(bytes, kdata::BuildDataFile(dump));
        }
    }
}

// A file the tool did not write is dumped through its own stored trees.
TEST(Kdata, DumpsAHandMadeFile)
{
    HandMadeFile made(6, true);
    std::vector<UInt8> data;
    // The object's bytes follow the tree laid out below: -7 for m_Value, the length 2 and two
    // characters for m_Raw, two zero bytes that bring offset 10 up to 12, then 1 and 5 for m_Ref.
    // That makes 20 bytes.
    HandMadeFile::AppendInt(data, -7, true);
    HandMadeFile::AppendInt(data, 2, true);
    // The bytes ff fe are not valid UTF-8, so they can't be a JSON string; the dump is expected to
    // show them as {"hex": "fffe"}.
    data.push_back(0xff);
    data.push_back(0xfe);
    data.push_back(0);
    data.push_back(0);
    HandMadeFile::AppendInt(data, 1, true);
    HandMadeFile::AppendInt(data, 5, true);
    // Keeps where the object's bytes begin, because the object entry written later needs that
    // position along with the size.
    SInt32 start = made.Data(data);
    made.Byte(1).Int(1).Int(700);
    // Nodes are written depth first, with the fourth argument counting them from 0 to 8. The last
    // argument is the number of direct children: Base has 3 (m_Value, m_Raw, m_Ref), the string
    // has 1 and its Array 2. A size of -1 marks a node whose length varies or isn't given as a
    // fixed number.
    made.Node("Custom", "Base", -1, 0, 0, 0, 3);
    made.Node("SInt32", "m_Value", 4, 1, 0, 0, 0);
    made.Node("string", "m_Raw", -1, 2, 0, 0, 1);
    made.Node("Array", "Array", -1, 3, 1, 0x4000, 2);
    made.Node("SInt32", "size", 4, 4, 0, 0, 0).Node("char", "data", 1, 5, 0, 0, 0);
    made.Node("PPtr<Object>", "m_Ref", 8, 6, 0, 0, 2);
    made.Node("SInt32", "m_FileID", 4, 7, 0, 0, 0).Node("SInt32", "m_PathID", 4, 8, 0, 0, 0);
    // The entry ties id 3 to the 20 bytes at start and to type 700, the same ID the tree above was
    // stored under.
    made.Int(1).ObjectEntry(3, start, static_cast<SInt32>(data.size()), 700, 700);
    // The one external file is "level2", which makes it file 1, the number m_Ref holds.
    made.Int(1).Str("").Int(0).Int(0).Int(0).Int(0).Int(0).Str("level2");
    made.Str("");

    // With the engine's classes registered first, 700 is shown as a number because no class has
    // that ID, not because the registry is still empty.
    kdata::EnsureEngineClasses();
    Json dump = kdata::DumpDataFile(made.Finish(), "handmade");
    Json object = ObjectWithID(dump, 3);
    EXPECT_EQ(700, object["class"]) << "an unregistered class is shown by its ID";
    EXPECT_EQ(Json::parse(R"({"m_Value": -7, "m_Raw": {"hex": "fffe"}, "m_Ref": {"file": 1, "id": 5}})"),
              object["fields"]);
    EXPECT_EQ("level2", dump["externals"][0]["path"]);
    // No class is registered for 700, so the rebuild can take the layout only from what the dump
    // carries. Finish is called a second time here and has to give the same bytes again.
    EXPECT_EQ(made.Finish(), kdata::BuildDataFile(dump));
}

// Bytes that do not fit their stored layout are shown raw and still build back to the same file.
TEST(Kdata, StoredTreesAndRawBytes)
{
    // The "types" entry replaces the layout of TextAsset with an integer and a double, 12 bytes in
    // all. Object 1 fills it, with infinity written as a string because JSON has no number for it.
    // Object 2 gives two raw bytes, too few even for m_Count. Object 3 gives no content, only a
    // flag.
    Json description = Json::parse(R"({
      "types": [{"id": 49, "tree": {"type": "TextAsset", "name": "Base", "size": -1, "children": [
                   {"type": "SInt32", "name": "m_Count", "size": 4},
                   {"type": "double", "name": "m_Weight", "size": 8}]}}],
      "objects": [
        {"id": 1, "class": "TextAsset", "fields": {"m_Count": 3, "m_Weight": "inf"}},
        {"id": 2, "class": "TextAsset", "bytes": "0102"},
        {"id": 3, "class": "TextAsset", "flag": 1}
      ]})");
    std::vector<UInt8> bytes = kdata::BuildDataFile(description);
    Json dump = kdata::DumpDataFile(bytes, "stored");
    EXPECT_EQ(Json::parse(R"({"m_Count": 3, "m_Weight": "inf"})"), ObjectWithID(dump, 1)["fields"]);
    // m_Count needs 4 bytes and the object has 2, so no fields are shown; the raw bytes and the
    // reason take their place.
    EXPECT_FALSE(ObjectWithID(dump, 2).contains("fields"));
    EXPECT_EQ("0102", ObjectWithID(dump, 2)["bytes"]);
    // Position 0 means that the message starts with this text, so the field at fault comes first.
    EXPECT_EQ(0u, ObjectWithID(dump, 2)["error"].get<std::string>().find("m_Count: the data ends at byte 2 of the object"))
        << ObjectWithID(dump, 2)["error"];
    // The flag belongs to the object's entry and not to its fields, and is kept as well.
    EXPECT_EQ(1, ObjectWithID(dump, 3)["flag"]);
    EXPECT_EQ(bytes, kdata::BuildDataFile(dump));
}

TEST(Kdata, DescriptionErrorsNameTheirPlace)
{
    struct Case
    {
        // One bad description and a fragment that its error has to contain.
        char const* description;
        char const* message;
    };
    // Each row is wrong in one way. The tag 70000 is past 65535, the most that 2 bytes hold.
    // "NoSuchClass" is unknown, while "NamedObject" gets a different message because it is known
    // but can't be created. Version 7 is one past the highest version the round trip uses. A
    // "file" of true is neither a path nor a number.
    Case const cases[] = {
        {R"({"objects": [{"id": 1, "class": "GameObject", "fields": {"m_Nmae": "x"}}]})", "has no field 'm_Nmae'"},
        {R"({"objects": [{"id": 1, "class": "NoSuchClass"}]})", "'NoSuchClass' is not a registered class"},
        {R"({"objects": [{"id": 1, "class": "GameObject", "fields": {"m_Layer": "eight"}}]})",
         "objects[0] (id 1).fields.m_Layer: expected an integer"},
        {R"({"objects": [{"id": 1, "class": "GameObject", "fields": {"m_Tag": 70000}}]})", "does not fit in 2 bytes"},
        {R"({"objects": [{"id": 1, "class": "TextAsset"}, {"id": 1, "class": "TextAsset"}]})", "is used twice"},
        {R"({"objects": [{"id": 1, "class": "NamedObject"}]})", "can't be produced here"},
        {R"({"version": 7, "objects": []})", "is not a readable version"},
        {R"({"objects": [{"id": 1, "class": "ResourceManager",
             "fields": {"m_Container": [{"first": "a", "second": {"file": true, "id": 1}}]}}]})",
         "m_Container[0].second"},
        // Places inside arrays of compounds, as the overlay and the encoder walk them.
        {R"({"objects": [{"id": 1, "class": "GameObject",
             "fields": {"m_Component": [{"first": 4, "second": {"id": 1}}, {"frist": 4}]}}]})",
         "objects[0] (id 1).fields.m_Component[1].frist: "},
        {R"({"objects": [{"id": 1, "class": "ResourceManager",
             "fields": {"m_Container": [{"first": "a", "second": {"id": 1}}, {"first": 5, "second": {"id": 1}}]}}]})",
         "objects[0] (id 1).fields.m_Container[1].first: expected a string"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.description);
        try
        {
            kdata::BuildDataFile(Json::parse(c.description));
            // ADD_FAILURE doesn't end the test, so the remaining cases still run. An exception of
            // a type other than kdata::Error isn't caught here and fails the test.
            ADD_FAILURE() << "built";
        }
        catch (kdata::Error const& error)
        {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
    }
}

TEST(Kdata, CommandLine)
{
    TempFolder folder;
    std::string description = folder.File("scene.json");
    std::string data = folder.File("scene.data");
    std::vector<UInt8> text;
    std::string json = SceneDescription(6, "little").dump();
    kdata::WriteBinaryFile(description, std::vector<UInt8>(json.begin(), json.end()));

    // Both streams collect the text of several calls until one is cleared.
    std::ostringstream out, err;
    EXPECT_EQ(0, kdata::RunKdata({"build", description, "-o", data}, out, err)) << err.str();
    EXPECT_EQ(0, kdata::RunKdata({"dump", data}, out, err)) << err.str();
    // The output of build and of dump gathers in the same stream and is parsed as one JSON text,
    // so this also requires a successful build to print nothing to out.
    Json dump = Json::parse(out.str());
    EXPECT_EQ("Ball", ObjectWithID(dump, 1)["fields"]["m_Name"]);
    // With -o the dump goes to a file, which has to hold the same JSON as the printed one.
    EXPECT_EQ(0, kdata::RunKdata({"dump", data, "-o", folder.File("dump.json")}, out, err));
    EXPECT_EQ(dump, kdata::ReadJsonFile(folder.File("dump.json")));

    // Status 2 stands for a wrong command line: no command, no output given, or an unknown
    // command. Status 1 is for a command that was understood but failed on its input.
    EXPECT_EQ(2, kdata::RunKdata({}, out, err));
    EXPECT_EQ(2, kdata::RunKdata({"build", description}, out, err)) << "no output";
    EXPECT_EQ(2, kdata::RunKdata({"frobnicate"}, out, err));
    // Cleared so that "can't read" can only come from the next call.
    err.str("");
    EXPECT_EQ(1, kdata::RunKdata({"dump", folder.File("missing")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find("can't read"));
    EXPECT_EQ(1, kdata::RunKdata({"dump", description}, out, err)) << "JSON is not a data file";
    EXPECT_EQ(1, kdata::RunKdata({"web", "=x", "-o", folder.File("w.krelo")}, out, err));
}
} // namespace

TEST(Kdata, ShaderCheckReportsSyntaxErrorsWithTheirLines)
{
    TempFolder folder;
    struct Case
    {
        const char* text;
        int status;
        const char* output;
    };
    // Each output is what follows the path. In the second text the word Sometimes is on the third
    // line, counted from 1, and the message gives 3 both after the path and in its own words. The
    // third text parses, but its only subshader can't be used, which is a failure too.
    const Case cases[] = {
        {"Shader \"Good\" {\n SubShader { Pass { Cull Off } }\n}\n", 0, ": shader 'Good', 1 subshader\n"},
        {"Shader \"Bad\" {\n SubShader {\n  Pass { ZTest Sometimes }\n }\n}\n", 1,
         ":3: Syntax error in Bad: Sometimes at line 3\n"},
        {"Shader \"None\" { SubShader { Pass { Blend ConstantColor Zero } } }", 1,
         ": Shader 'None': no subshaders can run on this graphics card\n"},
    };
    for (const Case& c : cases)
    {
        std::string path = folder.File("check.shader");
        // The length comes from strlen, so the terminating zero isn't written to the file.
        kdata::WriteBinaryFile(path, std::vector<UInt8>(c.text, c.text + std::strlen(c.text)));
        std::ostringstream out, err;
        EXPECT_EQ(c.status, kdata::RunKdata({"shader", path}, out, err)) << c.text;
        // The verdict goes to out whether the shader is good or bad. The comparison is exact, so
        // extra output would fail the test.
        EXPECT_EQ(path + c.output, out.str());
    }
    std::ostringstream out, err;
    EXPECT_EQ(1, kdata::RunKdata({"shader", folder.File("missing.shader")}, out, err));
    // A file that can't be read is reported on err instead, after the command's name.
    EXPECT_NE(err.str().find("kdata shader: "), std::string::npos);
    EXPECT_EQ(2, kdata::RunKdata({"shader"}, out, err));
}

// The effect components and the flare asset are written with the fields given and the defaults of a
// reset object for the rest.
TEST(Kdata, WritesLinesTrailsFlaresAndHalos)
{
    // Positions are given here as objects with x, y and z, the form in which the dump writes them.
    // Most settings are left out so that the defaults can be seen.
    Json const description = Json::parse(R"({
      "objects": [
        {"id": 1, "class": "GameObject",
         "fields": {"m_Name": "Comet", "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 120, "second": {"id": 3}},
                                                       {"first": 96, "second": {"id": 4}}, {"first": 123, "second": {"id": 5}},
                                                       {"first": 122, "second": {"id": 6}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 3, "class": "LineRenderer",
         "fields": {"m_GameObject": {"id": 1}, "m_Positions": [{"x": 1, "y": 2, "z": 3}, {"x": 4, "y": 5, "z": 6}],
                    "m_Parameters": {"startWidth": 0.5, "endWidth": 0.25}, "m_UseWorldSpace": false}},
        {"id": 4, "class": "TrailRenderer", "fields": {"m_GameObject": {"id": 1}, "m_Time": 2.5, "m_Autodestruct": true}},
        {"id": 5, "class": "LensFlare", "fields": {"m_GameObject": {"id": 1}, "m_Flare": {"id": 7}, "m_Brightness": 0.5, "m_Directional": true}},
        {"id": 6, "class": "Halo", "fields": {"m_GameObject": {"id": 1}, "m_Size": 2}},
        {"id": 7, "class": "Flare",
         "fields": {"m_Name": "Sun", "m_TextureLayout": 3,
                    "m_Elements": [{"m_ImageIndex": 2, "m_Position": 1.5, "m_Size": 4, "m_Rotate": true}]}}
      ]
    })");
    Json const dump = kdata::DumpDataFile(kdata::BuildDataFile(description), "effects");

    Json const line = ObjectWithID(dump, 3)["fields"];
    EXPECT_EQ(Json::parse(R"([{"x": 1.0, "y": 2.0, "z": 3.0}, {"x": 4.0, "y": 5.0, "z": 6.0}])"), line["m_Positions"]);
    // 0.5 and 0.25 are exact in binary, so plain equality holds after they have been stored as
    // floats.
    EXPECT_EQ(0.5, line["m_Parameters"]["startWidth"]);
    EXPECT_EQ(0.25, line["m_Parameters"]["endWidth"]);
    EXPECT_EQ(false, line["m_UseWorldSpace"]);

    // The trail's defaults: a lifetime of 5 replaced, white keys fading to transparent, 0.1 apart.
    Json const trail = ObjectWithID(dump, 4)["fields"];
    EXPECT_EQ(2.5, trail["m_Time"]);
    EXPECT_EQ(true, trail["m_Autodestruct"]);
    // 0.1 has no exact binary form, and the stored float widened to a double differs from 0.1, so
    // both sides are compared as floats.
    EXPECT_FLOAT_EQ(0.1f, trail["m_MinVertexDistance"].get<float>());
    // 4294967295 is 0xFFFFFFFF, opaque white. The 16777215 of key 4 is 0x00FFFFFF: the same white
    // with the top byte, alpha, at 0.
    EXPECT_EQ(Json::parse(R"({"rgba": 4294967295})"), trail["m_Colors"]["m_Color[0]"]);
    EXPECT_EQ(Json::parse(R"({"rgba": 16777215})"), trail["m_Colors"]["m_Color[4]"]);

    Json const lensFlare = ObjectWithID(dump, 5)["fields"];
    EXPECT_EQ(Json::parse(R"({"file": 0, "id": 7})"), lensFlare["m_Flare"]);
    EXPECT_EQ(0.5, lensFlare["m_Brightness"]);
    EXPECT_EQ(true, lensFlare["m_Directional"]);

    Json const halo = ObjectWithID(dump, 6)["fields"];
    EXPECT_EQ(2.0, halo["m_Size"]);
    // No colour was given. The default 4286611584 is 0xFF808080, an opaque mid grey.
    EXPECT_EQ(Json::parse(R"({"rgba": 4286611584})"), halo["m_Color"]);

    Json const flare = ObjectWithID(dump, 7)["fields"];
    EXPECT_EQ(3, flare["m_TextureLayout"]);
    // Not in the description; true is the default of a new flare.
    EXPECT_EQ(true, flare["m_UseFog"]);
    ASSERT_EQ(1u, flare["m_Elements"].size());
    Json const element = flare["m_Elements"][0];
    EXPECT_EQ(2, element["m_ImageIndex"]);
    EXPECT_EQ(1.5, element["m_Position"]);
    EXPECT_EQ(4.0, element["m_Size"]);
    EXPECT_EQ(true, element["m_Rotate"]);
}

// The class reference: a row per field an entry may set, nested settings and array elements by path,
// new objects' values, enumerations' names, and the global managers named; the message list gives each
// method's forms, a message's parameter by its managed type.
TEST(Kdata, ReferencesOfClassesAndMessages)
{
    std::string const classes = kdata::ClassesReference();
    // Sample rows of the Markdown text, looked up as substrings so that their order doesn't
    // matter. In bounceCombine two numbers have two names each, 1 for Min and Minimum and 3 for
    // Max and Maximum, and both names are listed. The [] in a path stands for an element of the
    // array.
    for (char const* row : {"\n## Light (108), a Behaviour\n",
                            "| `m_Type` | int | `2` (Spot 0, Directional 1, Point 2) |",
                            "| `bounceCombine` | int | `0` (Average 0, Min 1, Multiply 2, Max 3, Minimum 1, Maximum 3) |",
                            "| `m_Component[].first` | SInt32 | `0` |",
                            "| `m_TextureSettings.m_FilterMode` | int | `1` (Point 0, Bilinear 1, Trilinear 2) |",
                            "| `m_Gravity` | Vector3f | `[0, -9.81, 0]` |",
                            "| `m_Name` | string | `\"\"` |",
                            "(the bundle's `\"globals\"`): `PlayerSettings`, `InputManager`"})
        EXPECT_NE(std::string::npos, classes.find(row)) << row;
    std::ostringstream messages;
    kdata::WriteScriptMessages(messages);
    // A line has four fields split by tabs: name, return type, parameter forms and a note. Forms
    // are separated by " | ", so " | int queue" is an empty form followed by one with a parameter:
    // the method may be written either way. Update has a single empty form and no note.
    for (char const* line : {"Update\tvoid\t\t\n", "Start\tIEnumerator\t\t\n", "OnRenderObject\tvoid\t | int queue\t\n",
                             "OnCollisionEnter\tvoid\t | Collision collision\t\n", "OnTriggerEnter\tvoid\t | Collider collider\t\n",
                             "OnApplicationPause\tvoid\t | bool value\t\n",
                             "OnControllerColliderHit\tvoid\t | ControllerColliderHit controllerColliderHit\t\n",
                             "OnDrawGizmos\tvoid\t\tan editor's callback\n"})
        EXPECT_NE(std::string::npos, messages.str().find(line)) << line;
    // Notifications and messages kept inside the engine are not a script's
    EXPECT_EQ(std::string::npos, messages.str().find("OnDidAddComponent"));
    EXPECT_EQ(std::string::npos, messages.str().find("ForceRecreateCollider"));
}

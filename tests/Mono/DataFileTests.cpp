// Script objects in data files built by kdata: the stored forms of MonoManager, MonoScript and
// MonoBehaviour, and a scene whose behaviour runs after it loads through the persistent manager.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <memory>
#include <set>

namespace
{
using kdata::Json;

// Objects refer to each other by id. In m_Component the number 4 goes with the Transform and 114
// with the MonoBehaviour. Assembly names and identifiers match by position, so the empty entry
// stands in both lists. The manager has to stay last, as a test below removes it by its index, 4.
Json Scene()
{
    return Json::parse(R"({
      "objects": [
        {"id": 1, "class": "MonoScript",
         "fields": {"m_Name": "OrderProbe", "m_ClassName": "OrderProbe", "m_AssemblyIdentifier": "TestScripts.dll",
                    "m_PathName": "Scripts/OrderProbe.cs"}},
        {"id": 2, "class": "GameObject",
         "fields": {"m_Name": "Loaded",
                    "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "MonoBehaviour",
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1}}},
        {"id": 5, "class": "MonoManager",
         "fields": {"m_Scripts": [{"id": 1}], "m_AssemblyNames": ["KreloEngine.dll", "", "TestScripts.dll"],
                    "m_AssemblyIdentifiers": ["Krelo Engine Special", "", "TestScripts.dll"],
                    "m_CustomDlls": ["Extra.dll"], "m_HasCompileErrors": true}}
      ]
    })");
}

// Looks an object up by its id, not by its place in the list. The result is a copy, so it stays
// valid without the dump; an id that isn't there gives an empty Json value.
Json ObjectWithID(Json const& dump, int id)
{
    for (Json const& object : dump["objects"])
    {
        if (object["id"] == id)
            return object;
    }
    return Json();
}

// Builds the scene into a data file in memory and dumps it again, so the checks see what was
// stored and not the description that went in.
TEST(ScriptDataFiles, KdataWritesTheScriptClassesStoredForms)
{
    Json dump = kdata::DumpDataFile(kdata::BuildDataFile(Scene()), "scene");
    Json script = ObjectWithID(dump, 1)["fields"];
    EXPECT_EQ(script["m_ClassName"], "OrderProbe");
    EXPECT_EQ(script["m_AssemblyIdentifier"], "TestScripts.dll");
    EXPECT_EQ(script["m_PathName"], "Scripts/OrderProbe.cs");
    EXPECT_FALSE(script.contains("m_Script"));
    Json behaviour = ObjectWithID(dump, 4)["fields"];
    // The description gave only the id. The stored reference also has a file number, and 0 stands
    // for the file itself.
    EXPECT_EQ(behaviour["m_Script"], Json::parse(R"({"file": 0, "id": 1})"));
    Json manager = ObjectWithID(dump, 5)["fields"];
    EXPECT_EQ(manager["m_AssemblyNames"], Json::parse(R"(["KreloEngine.dll", "", "TestScripts.dll"])"));
    EXPECT_EQ(manager["m_CustomDlls"], Json::parse(R"(["Extra.dll"])"));
    EXPECT_EQ(manager["m_Scripts"], Json::parse(R"([{"file": 0, "id": 1}])"));
    EXPECT_EQ(manager["m_HasCompileErrors"], true);
    // The description doesn't mention this field. It is there because the stored form follows the
    // class and not just the fields that were given.
    EXPECT_TRUE(manager.contains("m_EngineDllModDate"));
}

// The persistent manager outlives the loaded objects.
class ScriptSceneTest : public ScriptHostTest
{
protected:
    // The order matters: the base class destroys the loaded objects while the persistent manager
    // still exists, and only then is the manager released.
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        persistent.reset();
    }
    TempFolder folder;
    // Created together with the fixture object, so it exists before SetUp runs, and each test gets
    // a new one.
    std::unique_ptr<PathNamePersistentManager> persistent{new PathNamePersistentManager(0, 2)};
};

TEST_F(ScriptSceneTest, ABehaviourFromADataFileRunsInTheLoop)
{
    std::string const path = folder.File("level0");
    Json scene = Scene();
    scene["objects"].erase(4); // the main manager stays the only MonoManager
    BuildFixture(scene, path);
    // Opened before the load, so that lines written while loading are caught as well as those of
    // the frame.
    ScriptLog log;
    // 0 means success. A failed load ends the test here, as nothing after it would make sense.
    ASSERT_EQ(persistent->LoadFileCompletely(path, nullptr, -1), 0);
    RunScriptFrame();
    // One frame takes the behaviour through its whole start: Awake and OnEnable, then Start, which
    // comes before the first FixedUpdate and Update.
    EXPECT_EQ(log.ScriptLines(), (std::vector<std::string>{"Loaded:Awake", "Loaded:OnEnable", "Loaded:Start",
                                                           "Loaded:FixedUpdate", "Loaded:Update", "Loaded:LateUpdate"}));
    std::set<SInt32> loaded;
    persistent->GetLoadedObjectIDsAtPath(path, &loaded);
    // The fixture didn't make these objects, so they are handed to its cleanup list. Their runtime
    // ids come from the manager, as they need not equal the ids in the file.
    for (SInt32 id : loaded)
        m_Objects.push_back(Object::IDToPointer(id));
}
} // namespace

namespace
{
// A behaviour's script fields given by a description: kdata lays them out from the compiled class.
TEST_F(ScriptSceneTest, KdataWritesScriptFieldsThatTheLoadedBehaviourReads)
{
    // Built first, since the main scene refers to this file by its path and takes the Transform
    // with id 2 from it.
    std::string const shared = folder.File("shared");
    BuildFixture(Json::parse(R"({"objects": [
        {"id": 1, "class": "GameObject", "fields": {"m_Name": "Shared", "m_Component": [{"first": 4, "second": {"id": 2}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}}]})"),
                 shared);
    // The "script" entry names the compiled class from which the field layout is taken. Object 4
    // fills in its fields, while object 7 gives none of them and serves as the target of "other",
    // a reference to an object further on in the same file.
    Json scene = Json::parse(R"({"objects": [
        {"id": 1, "class": "MonoScript",
         "fields": {"m_Name": "FieldProbe", "m_ClassName": "FieldProbe", "m_AssemblyIdentifier": "TestScripts.dll"}},
        {"id": 2, "class": "GameObject",
         "fields": {"m_Name": "Main", "m_Component": [{"first": 4, "second": {"id": 3}}, {"first": 114, "second": {"id": 4}}]}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "class": "MonoBehaviour", "script": {"class": "FieldProbe", "assembly": "TestScripts.dll"},
         "fields": {"m_GameObject": {"id": 2}, "m_Enabled": true, "m_Script": {"id": 1},
                    "flag": true, "count": 5, "speed": 2.5, "precise": 0.5, "label": "kdata",
                    "offset": {"x": 1, "y": 2, "z": 3}, "tint": {"r": 0.25, "g": 0, "b": 0, "a": 1}, "mode": 1,
                    "target": {"file": "SHARED", "id": 2}, "other": {"id": 7},
                    "numbers": [4, 5, 6], "words": ["x", "yy"], "targets": [{"id": 3}, {"file": "SHARED", "id": 2}],
                    "inner": {"x": 9, "y": "nine"}}},
        {"id": 5, "class": "GameObject",
         "fields": {"m_Name": "Second", "m_Component": [{"first": 4, "second": {"id": 6}}, {"first": 114, "second": {"id": 7}}]}},
        {"id": 6, "class": "Transform", "fields": {"m_GameObject": {"id": 5}}},
        {"id": 7, "class": "MonoBehaviour", "script": {"class": "FieldProbe", "assembly": "TestScripts.dll"},
         "fields": {"m_GameObject": {"id": 5}, "m_Enabled": true, "m_Script": {"id": 1}}}]})");
    // The folder is known only at run time, so "SHARED" in the text is replaced by the real path.
    // Index 3 is the behaviour with id 4; adding an object before it would shift the index.
    for (char const* field : {"target"})
        scene["objects"][3]["fields"][field]["file"] = shared;
    // Only the second entry of the list points into the shared file; the first is the scene's own
    // Transform, id 3.
    scene["objects"][3]["fields"]["targets"][1]["file"] = shared;
    std::string const path = folder.File("level");
    BuildFixture(scene, path);

    // The dump names the script fields through the record's own type tree
    Json dump = kdata::DumpDataFile(kdata::ReadBinaryFile(path), "level");
    Json fields = ObjectWithID(dump, 4)["fields"];
    EXPECT_EQ(fields["label"], "kdata");
    EXPECT_EQ(fields["numbers"], Json::parse("[4, 5, 6]"));
    EXPECT_EQ(fields["inner"]["y"], "nine");

    ScriptLog log;
    ASSERT_EQ(persistent->LoadFileCompletely(path, nullptr, -1), 0);
    std::set<SInt32> loaded;
    persistent->GetLoadedObjectIDsAtPath(path, &loaded);
    // Added to the same set, so the shared file's objects are cleaned up with the scene's.
    persistent->GetLoadedObjectIDsAtPath(shared, &loaded);
    MonoBehaviour* main = nullptr;
    for (SInt32 id : loaded)
    {
        Object* object = Object::IDToPointer(id);
        m_Objects.push_back(object);
        // The scene has two behaviours of the same class. The name tells them apart, and "Main" is
        // the one whose fields were filled in.
        if (object->GetClassID() == ClassID(MonoBehaviour) && object->GetName() == "Main")
            main = static_cast<MonoBehaviour*>(object);
    }
    ASSERT_NE(main, nullptr);
    MonoObject* text = CallMethodChecked(main->GetInstance(), "Describe", nullptr, main);
    ASSERT_NE(text, nullptr);
    // The text follows the description: count 5, speed 2.5, offset 1,2,3, tint red 0.25 and alpha
    // 1. "Shared" is the target found across files, "Second" the object behind id 7, and
    // [Main,Shared] the list that mixes both files. 9:nine is the nested inner value.
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(text)),
              "True 5 2.5 0.5 kdata 1,2,3 0,0,0,0 0.25,1 0 B X Shared Second [4,5,6] [x,yy] [Main,Shared] 9:nine null 0 3");
}
} // namespace

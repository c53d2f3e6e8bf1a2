/*
 * Drives PathNamePersistentManager against small data files built from JSON in a temporary folder.
 * The fixture makes that folder the current directory and creates a fresh manager for each test;
 * Build writes a file, ID turns a path and file ID into an instance ID without loading the object,
 * and resolving a PPtr with that ID loads it. LoadFileCompletely reads the rest of a file in one
 * go. AwakeProbe lets a test run code while a file is being read, since reference mapping depends
 * on the active file. TearDown deletes loaded objects before the manager, using the recorded
 * paths.
 */
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/File.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using kdata::Json;

// A text asset that runs a test's hook when it is awoken (while its file is the active one).
enum { ClassID_AwakeProbe = 1000 };
// Stores the same fields as TextAsset. The hook is static and so shared by all probes; a test sets
// it before loading, and TearDown clears it because it may capture the test's locals by reference.
class AwakeProbe : public TextAsset
{
public:
    REGISTER_DERIVED_CLASS(AwakeProbe, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
    explicit AwakeProbe(ObjectCreationMode mode) : TextAsset(mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        if (s_OnAwake)
            s_OnAwake(*this, mode);
    }
    static std::function<void(AwakeProbe&, AwakeFromLoadMode)> s_OnAwake;
};
std::function<void(AwakeProbe&, AwakeFromLoadMode)> AwakeProbe::s_OnAwake;
template<class TransferFunction>
void AwakeProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_CLASS(AwakeProbe)
IMPLEMENT_OBJECT_SERIALIZE(AwakeProbe)

namespace
{
Json TextAssets(std::vector<int> const& ids)
{
    Json objects = Json::array();
    for (int id : ids)
        objects.push_back({{"id", id}, {"class", "TextAsset"}, {"fields", {{"m_Name", "asset" + std::to_string(id)}}}});
    return Json::object({{"objects", objects}});
}

class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probe class joins the tool's classes in the registry.
        static bool const registered = [] {
            // The static local makes this run once in the process, at the first test that uses the
            // fixture. The written classes are registered along with the probe, so a file can hold
            // both.
            StartEngine(EngineStart{{&AwakeProbe::RegisterClassCallbacks, &kdata::RegisterWrittenClasses}, {}, kEngineStartRegistry});
            return true;
        }();
        (void)registered;
        m_OldDirectory = File::GetCurrentDirectory();
        // Relative paths such as "assets" now resolve into the temporary folder, so the name given
        // to Build and the path given to the manager are the same string.
        File::SetCurrentDirectory(m_Folder.Path());
        m_Manager.reset(new PathNamePersistentManager(0, 2));
    }

    void TearDown() override
    {
        AwakeProbe::s_OnAwake = nullptr;
        // Objects loaded by the test go before the manager.
        for (std::string const& path : m_Paths)
        {
            // The IDs are copied out before anything is deleted, and each is looked up again at
            // its turn: an object that went with an earlier one gives null, and deleting null does
            // nothing.
            std::set<SInt32> loaded;
            m_Manager->GetLoadedObjectIDsAtPath(path, &loaded);
            for (SInt32 id : loaded)
                delete Object::IDToPointer(id);
        }
        m_Manager.reset();
        File::SetCurrentDirectory(m_OldDirectory);
    }

    // The file is written under the temporary folder but recorded by its relative name, the one
    // the manager knows its objects by. A path used without Build has to be added to m_Paths by
    // hand if objects loaded from it are to be deleted by TearDown.
    void Build(std::string const& name, Json const& description, kdata::BuildOptions const& options = kdata::BuildOptions())
    {
        BuildFixture(description, m_Folder.File(name), options);
        m_Paths.push_back(name);
    }

    // Hands out a new instance ID on the first request and the same one after that. The file does
    // not need to exist, nor to hold that object, so having an ID proves neither.
    SInt32 ID(std::string const& path, SInt32 fileID) { return m_Manager->GetInstanceIDFromPathAndFileID(path, fileID); }

    TempFolder m_Folder;
    std::string m_OldDirectory;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    std::vector<std::string> m_Paths;
};

TEST_F(PersistentManagerTest, InstanceIDsArePositiveEvenAndStable)
{
    EXPECT_EQ(m_Manager.get(), GetPersistentManager());
    // IDs go up by two in order of first request, across files: object 1 of a is 2, object 2 of a
    // is 4, and object 1 of b is 6. The repeated request for A takes no new ID.
    EXPECT_EQ(2, ID("a", 1));
    EXPECT_EQ(4, ID("a", 2));
    EXPECT_EQ(2, ID("A", 1)) << "paths compare without letter case";
    EXPECT_EQ(6, ID("b", 1));
    EXPECT_EQ("a", m_Manager->GetPathName(4));
    EXPECT_EQ("", m_Manager->GetPathName(-2));
    EXPECT_EQ(-1, m_Manager->GetRemapper().GetPathID(8));
    EXPECT_EQ(-1, m_Manager->GetSerializedClassID(8));

    int pathID = m_Manager->InsertPathName("Data/Level0", true);
    // A path in another letter case finds the first entry, and the spelling first given is kept.
    // With false nothing is added, so a new name gives -1.
    EXPECT_EQ(pathID, m_Manager->InsertPathName("data/LEVEL0", true));
    EXPECT_EQ("Data/Level0", m_Manager->PathIDToPathName(pathID));
    EXPECT_EQ(-1, m_Manager->InsertPathName("never", false));
    EXPECT_EQ("never", m_Manager->PathIDToFileIdentifier(m_Manager->InsertPathName("never", true)).pathName);
}

TEST_F(PersistentManagerTest, UnpersistModesForgetOrRememberTheInstanceID)
{
    Build("assets", TextAssets({1, 2, 3}));
    struct Case
    {
        SInt32 fileID;
        UnpersistMode mode;
        bool sameID;
        bool stillInFile;
    };
    // The modes differ in two results. After the first the file still has the object, but under a
    // new ID; after the second both the ID and the object are gone; after the third the old ID
    // comes back but leads to nothing.
    Case const cases[] = {{1, kDontDestroyFromFile, false, true},
                          {2, kDestroyFromFile, false, false},
                          {3, kDestroyFromFileAndRememberInstanceID, true, false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SInt32 id = ID("assets", c.fileID);
        Object* object = PPtr<Object>(id);
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(object->IsPersistent());
        // Cuts the tie to the file but leaves the object in memory. It no longer belongs to a path
        // that TearDown could list, so the test deletes it itself.
        m_Manager->MakeObjectUnpersistent(id, c.mode);
        EXPECT_FALSE(object->IsPersistent());
        EXPECT_EQ(-1, m_Manager->GetRemapper().GetPathID(id));
        SInt32 again = ID("assets", c.fileID);
        EXPECT_EQ(c.sameID, again == id);
        EXPECT_EQ(c.stillInFile, m_Manager->IsObjectAvailable(again));
        delete object;
    }
}

TEST_F(PersistentManagerTest, ObjectsLoadOnDemandAndResolveOnlyToTheirClass)
{
    // Object 4 is of a class that cannot be created, so the file carries a tree and raw bytes for
    // it instead of fields. Object 3 has the flag set that marks it as destroyed.
    Build("mixed", Json::parse(R"({"types": [{"id": 130, "tree": {"type": "NamedObject", "name": "Base", "size": 4}}],
      "objects": [
        {"id": 1, "class": "TextAsset", "fields": {"m_Name": "one", "m_Script": "text"}},
        {"id": 2, "class": "Transform"},
        {"id": 3, "class": "TextAsset", "flag": 1},
        {"id": 4, "class": "NamedObject", "bytes": "00000000"}]})"));

    SInt32 asset = ID("mixed", 1);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(asset));
    EXPECT_EQ(49, m_Manager->GetSerializedClassID(asset));
    EXPECT_EQ(nullptr, Object::IDToPointer(asset)) << "nothing is read before it is needed";
    TextAsset* text = PPtr<TextAsset>(asset);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("text", text->GetScript());
    EXPECT_TRUE(text->IsPersistent());
    EXPECT_EQ(text, static_cast<TextAsset*>(PPtr<TextAsset>(asset))) << "read once";

    SInt32 transform = ID("mixed", 2);
    EXPECT_EQ(nullptr, static_cast<TextAsset*>(PPtr<TextAsset>(transform))) << "a Transform is no TextAsset";
    EXPECT_NE(nullptr, static_cast<Transform*>(PPtr<Transform>(transform)));

    EXPECT_FALSE(m_Manager->IsObjectAvailable(ID("mixed", 3))) << "destroyed in the file";
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>(ID("mixed", 3))));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(ID("mixed", 4))) << "abstract class";
    EXPECT_FALSE(m_Manager->IsObjectAvailable(ID("mixed", 5))) << "not in the file";
    EXPECT_FALSE(m_Manager->IsObjectAvailable(ID("missing", 1)));
    EXPECT_EQ(nullptr, m_Manager->ReadObject(ID("missing", 1)));

    // Destroying a loaded object marks it destroyed in its file.
    DestroyObject(text);
    EXPECT_FALSE(m_Manager->IsObjectAvailable(asset));
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>(asset)));
}

TEST_F(PersistentManagerTest, LoadFileCompletelyReadsWhatIsNotInMemory)
{
    EXPECT_EQ(1, m_Manager->LoadFileCompletely("missing", nullptr, -1));
    Build("level0", TextAssets({1, 5, 9}));

    int awoken = 0;
    AwakeProbe::s_OnAwake = [&](AwakeProbe&, AwakeFromLoadMode) { awoken++; };
    // Object 5 is loaded alone ahead of the rest, so the full load meets one object that is
    // already there; reading it again would put a second object behind an ID that others may
    // already point at.
    Object* early = PPtr<Object>(ID("level0", 5));
    ASSERT_NE(nullptr, early);

    EXPECT_EQ(0, m_Manager->LoadFileCompletely("level0", nullptr, -1));
    std::set<SInt32> loaded;
    m_Manager->GetLoadedObjectIDsAtPath("level0", &loaded);
    EXPECT_EQ((std::set<SInt32>{ID("level0", 1), ID("level0", 5), ID("level0", 9)}), loaded);
    EXPECT_EQ(early, Object::IDToPointer(ID("level0", 5))) << "an object in memory is not read again";
    Object* first = Object::IDToPointer(ID("level0", 1));
    EXPECT_EQ(0, m_Manager->LoadFileCompletely("level0", nullptr, -1));
    EXPECT_EQ(first, Object::IDToPointer(ID("level0", 1)));
    EXPECT_EQ(3, m_Manager->CountObjectIDsAtPath("level0"));

    std::vector<SInt32> fileIDs;
    m_Manager->GetAllFileIDs("level0", &fileIDs);
    EXPECT_EQ((std::vector<SInt32>{1, 5, 9}), fileIDs);
}

// References in object data map through the file's externals; an index the file does not list is none.
TEST_F(PersistentManagerTest, ReferencesIntoAnotherFileResolveOnDemand)
{
    // m_GameObject names the second file, which becomes an entry among the externals. m_Father
    // gives index 7 directly, and as the file lists no such entry, the parent ends up as none.
    Build("first", Json::parse(R"({"objects": [
        {"id": 2, "class": "Transform",
         "fields": {"m_GameObject": {"file": "second", "id": 5}, "m_Father": {"file": 7, "id": 3}}}]})"));
    Build("second", Json::parse(R"({"objects": [
        {"id": 5, "class": "GameObject", "fields": {"m_Name": "Far", "m_Component": [{"first": 4, "second": {"file": "first", "id": 2}}]}}]})"));

    Transform* transform = PPtr<Transform>(ID("first", 2));
    ASSERT_NE(nullptr, transform);
    // The reference is already an instance ID while its target is still unread. Two files can
    // therefore refer to each other, as these do, without loading in a circle.
    EXPECT_EQ(ID("second", 5), transform->GetGameObjectInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointer(ID("second", 5)));
    Krelo::GameObject* gameObject = transform->GetGameObjectPtr();
    ASSERT_NE(nullptr, gameObject) << "loaded from the second file on first use";
    EXPECT_EQ("Far", gameObject->GetName());
    EXPECT_EQ(transform, gameObject->GetComponentAtIndex(0));
    EXPECT_EQ(nullptr, transform->GetParent());
}

// A data file's game object and component are destroyed one by one, in either order, with their links
// resolved or still IDs: the one left never points at the other, and nothing is read back for it.
TEST_F(PersistentManagerTest, ObjectsOfAFileDestroyedInAnyOrderLeaveNoDanglingLink)
{
    struct Case
    {
        char const* name;
        bool componentFirst;
        bool resolved;
        bool throughDestroyObject;
    };
    Case const cases[] = {{"component first, resolved", true, true, false},
                          {"component first, by ID", true, false, false},
                          {"object first, resolved", false, true, false},
                          {"object first, by ID", false, false, false},
                          {"object destroyed from its file", false, true, true}};
    int n = 0;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = "pair" + std::to_string(n++);
        Build(path, Json::parse(R"({"objects": [
          {"id": 1, "class": "GameObject", "fields": {"m_Name": "Prefab",
             "m_Component": [{"first": 4, "second": {"file": 0, "id": 2}}]}},
          {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"file": 0, "id": 1}}}]})"));
        SInt32 objectID = ID(path, 1);
        SInt32 componentID = ID(path, 2);
        // The component read first links its game object by ID (the game object's loading resolves its own list).
        Transform* transform = PPtr<Transform>(componentID);
        ASSERT_NE(nullptr, transform);
        ASSERT_EQ(nullptr, Object::IDToPointer(objectID));
        Krelo::GameObject* gameObject = PPtr<Krelo::GameObject>(objectID);
        ASSERT_NE(nullptr, gameObject);
        ASSERT_EQ(transform, gameObject->GetComponentAtIndex(0));
        if (c.resolved)
        {
            // Asking for the pointer turns the stored ID into a resolved link; without this call
            // the transform still holds the ID when the deletion comes.
            ASSERT_EQ(gameObject, transform->GetGameObjectPtr());
        }

        if (c.componentFirst)
        {
            // The component takes itself out of the game object's list as it goes. A list still
            // holding it would leave the game object with a freed pointer when it is deleted in
            // turn.
            delete transform;
            EXPECT_EQ(0, gameObject->GetComponentCount());
            delete gameObject;
            continue;
        }
        if (c.throughDestroyObject)
        {
            // Goes further than delete: the component is destroyed too, and neither object can be
            // loaded from the file again. The checks go by ID because the pointers may no longer
            // be used.
            DestroyObject(gameObject);
            EXPECT_EQ(nullptr, Object::IDToPointer(componentID)) << "destroyed with its game object";
            EXPECT_FALSE(m_Manager->IsObjectAvailable(objectID));
            EXPECT_FALSE(m_Manager->IsObjectAvailable(componentID));
            continue;
        }
        delete gameObject;
        ASSERT_EQ(transform, Object::IDToPointer(componentID)) << "left to its file";
        // The link is cleared to 0 and not left as an ID: with the ID still there, the request on
        // the next line could load the game object from the file again.
        EXPECT_EQ(0, transform->GetGameObjectInstanceID());
        EXPECT_EQ(nullptr, transform->GetGameObjectPtr());
        EXPECT_EQ(nullptr, Object::IDToPointer(objectID)) << "not read back";
        delete transform;
    }
}

// A component's stored game object that is of another class, or that does not list the component, reads as
// none with one error naming the file, the object and the field; destroying the file's objects in either
// order then follows no pointer to a freed game object.
TEST_F(PersistentManagerTest, AComponentsGameObjectOfTheWrongKindReadsAsNone)
{
    struct Case
    {
        char const* name;
        char const* gameObjectComponents; // the game object's (file ID 1) list; the filter is file ID 2
        int filterGameObject;             // the filter's m_GameObject
        char const* error;
        bool gameObjectFirst;
    };
    // The error texts contain file names made from the position in this table, link0 to link2, so
    // a case put in or moved changes the names that those after it must expect. A null error marks
    // the case whose links agree.
    Case const cases[] = {
        {"names a text asset", R"([])", 3, "m_GameObject names TextAsset (file 'link0', object 3), not a GameObject", true},
        {"not listed, game object destroyed first", R"([])", 1,
         "m_GameObject names GameObject (file 'link1', object 1), which does not list it", true},
        {"not listed, filter destroyed first", R"([])", 1,
         "m_GameObject names GameObject (file 'link2', object 1), which does not list it", false},
        {"listed", R"([{"first": 33, "second": {"id": 2}}])", 1, nullptr, true},
    };
    kdata::BuildOptions damaged;
    damaged.allowDamage = true;
    int n = 0;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = "link" + std::to_string(n++);
        Build(path, Json::parse(std::string(R"({"objects": [
          {"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball", "m_Component": )") + c.gameObjectComponents + R"(}},
          {"id": 2, "class": "MeshFilter", "fields": {"m_GameObject": {"id": )" + std::to_string(c.filterGameObject) + R"(}}},
          {"id": 3, "class": "TextAsset", "fields": {"m_Name": "t"}}]})"), damaged);
        LogRecorder log;
        ASSERT_EQ(0, m_Manager->LoadFileCompletely(path, nullptr, -1));
        auto* gameObject = dynamic_cast<Krelo::GameObject*>(Object::IDToPointer(ID(path, 1)));
        auto* filter = dynamic_cast<Krelo::Component*>(Object::IDToPointer(ID(path, 2)));
        ASSERT_NE(nullptr, gameObject);
        ASSERT_NE(nullptr, filter);
        if (c.error == nullptr)
        {
            EXPECT_EQ(gameObject, filter->GetGameObjectPtr());
            EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
        }
        else
        {
            EXPECT_EQ(nullptr, filter->GetGameObjectPtr());
            // A second request must not go through the link again and log another error; the count
            // below covers both requests.
            EXPECT_EQ(nullptr, filter->GetGameObjectPtr()) << "stays none";
            ASSERT_EQ(1u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
            EXPECT_EQ(1u, log.Count(std::string("MeshFilter (file '") + path + "', object 2): " + c.error + "; it reads as none"))
                << log.Messages()[0];
        }
        if (c.gameObjectFirst)
        {
            delete gameObject;
            delete filter;
        }
        else
        {
            delete filter;
            delete gameObject;
        }
    }
}

// Colliders stored on a game object without a Transform load with one error each and make no shape.
TEST_F(PersistentManagerTest, CollidersOnAGameObjectWithoutATransformMakeNoShape)
{
    // The number in "first" goes with the class of the component that "second" names, such as 65
    // for BoxCollider. No entry is a Transform, which is what all five components lack.
    Build("loose", Json::parse(R"({"objects": [
      {"id": 1, "class": "GameObject", "fields": {"m_Name": "Loose", "m_Component": [
         {"first": 65, "second": {"id": 2}}, {"first": 140, "second": {"id": 3}}, {"first": 135, "second": {"id": 4}},
         {"first": 64, "second": {"id": 5}}, {"first": 143, "second": {"id": 6}}]}},
      {"id": 2, "class": "BoxCollider", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 3, "class": "RaycastCollider", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 4, "class": "SphereCollider", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 5, "class": "MeshCollider", "fields": {"m_GameObject": {"id": 1}}},
      {"id": 6, "class": "CharacterController", "fields": {"m_GameObject": {"id": 1}}}]})"));
    LogRecorder log;
    ASSERT_EQ(0, m_Manager->LoadFileCompletely("loose", nullptr, -1));
    EXPECT_EQ(5u, log.Count("is on game object 'Loose', which has no Transform: it makes no shape"));
    EXPECT_EQ(1u, log.Count("BoxCollider (file 'loose', object 2) is on game object"));
    auto* gameObject = dynamic_cast<Krelo::GameObject*>(Object::IDToPointer(ID("loose", 1)));
    ASSERT_NE(nullptr, gameObject);
    EXPECT_EQ(5, gameObject->GetComponentCount());
}

TEST_F(PersistentManagerTest, IDConversionsAgainstTheActiveFile)
{
    // Outside a read there is no active file: every reference is none.
    SInt32 id = 99;
    // The outputs start at 99 here and at 9 further down, so that a wrapper that left them
    // untouched would show; both have to write 0.
    FileIDToMemoryIDWrapper(0, 5, id);
    EXPECT_EQ(0, id);
    SInt32 fileID = 9, pathID = 9;
    MemoryIDToFileIDWrapper(ID("a", 3), fileID, pathID);
    EXPECT_EQ(0, fileID);
    EXPECT_EQ(0, pathID);

    Build("probe", Json::parse(R"({"externals": ["other"], "objects": [{"id": 1, "class": "AwakeProbe"}]})"));
    // One target in the file itself, one in the file it lists, one in a file it does not list yet,
    // and a run-time object with a negative ID. Nothing is loaded for them: the file holds no
    // object 7, and the mapping works from path and file ID alone.
    SInt32 own = ID("probe", 7), other = ID("other", 4), third = ID("third", 8), runtime = -2;
    std::vector<std::array<SInt32, 3>> results;
    AwakeProbe::s_OnAwake = [&](AwakeProbe&, AwakeFromLoadMode) {
        // third comes twice: the first mapping appends its file to the externals as index 2, and
        // the second has to find that entry.
        for (SInt32 target : {own, other, third, third, runtime, 0})
        {
            SInt32 external = -1, file = -1;
            // The return value is separate from the mapped IDs: instance ID 0 gives file 0, object
            // 0 with true, while the run-time object gives the same pair with false.
            bool mapped = m_Manager->MemoryIDToFileID(target, external, file);
            results.push_back({external, file, mapped ? 1 : 0});
        }
        SInt32 back = -1;
        // The way back from file to instance ID. Index 2 works only because the loop above has
        // added it, so these calls have to come after it.
        m_Manager->FileIDToMemoryID(2, 8, back);
        results.push_back({back, 0, 0});
        m_Manager->FileIDToMemoryID(1, 0, back);
        results.push_back({back, 0, 0});
        m_Manager->FileIDToMemoryID(5, 1, back);
        results.push_back({back, 0, 0});
    };
    ASSERT_EQ(0, m_Manager->LoadFileCompletely("probe", nullptr, -1));
    ASSERT_EQ(9u, results.size());
    EXPECT_EQ((std::array<SInt32, 3>{0, 7, 1}), results[0]) << "an object of the active file";
    EXPECT_EQ((std::array<SInt32, 3>{1, 4, 1}), results[1]) << "a file it lists";
    EXPECT_EQ((std::array<SInt32, 3>{2, 8, 1}), results[2]) << "a new external reference";
    EXPECT_EQ((std::array<SInt32, 3>{2, 8, 1}), results[3]) << "added once";
    EXPECT_EQ((std::array<SInt32, 3>{0, 0, 0}), results[4]) << "a run-time object";
    EXPECT_EQ((std::array<SInt32, 3>{0, 0, 1}), results[5]);
    EXPECT_EQ(third, results[6][0]);
    EXPECT_EQ(0, results[7][0]) << "file ID 0 is none whatever the index";
    EXPECT_EQ(0, results[8][0]) << "an index the file does not list";
    // Index 0 in a reference means the file itself, so externals count from 1 there but from 0 in
    // this list: file ID 2 is entry 1.
    EXPECT_EQ("third", m_Manager->GetSerializedFileInternal("probe")->GetExternalRefs().at(1).pathName);
}

TEST_F(PersistentManagerTest, MakeObjectsPersistentTakesTheNextFreeFileID)
{
    Build("assets", TextAssets({150}));
    TextAsset* a = new TextAsset(kObjectCreationDefault);
    TextAsset* b = new TextAsset(kObjectCreationDefault);
    m_Manager->MakeObjectPersistentAtFileID(a->GetInstanceID(), 200, "assets");
    EXPECT_TRUE(a->IsPersistent());
    SInt32 ids[] = {b->GetInstanceID()};
    SInt32 fileIDs[] = {0};
    // File ID 0 asks for a free one, which is written back to the array: one more than the highest
    // in use, max(150, 200) + 1 = 201, and not the first gap.
    m_Manager->MakeObjectsPersistent(ids, fileIDs, 1, "assets");
    EXPECT_EQ(201, fileIDs[0]);
    EXPECT_EQ(b->GetInstanceID(), ID("assets", 201));
    EXPECT_EQ(a->GetInstanceID(), ID("assets", 200));

    // Already at the place asked for (or anywhere in the file, for 0): unchanged.
    m_Manager->MakeObjectsPersistent(ids, fileIDs, 1, "assets");
    EXPECT_EQ(201, fileIDs[0]);
    fileIDs[0] = 0;
    m_Manager->MakeObjectsPersistent(ids, fileIDs, 1, "assets");
    EXPECT_EQ(201, fileIDs[0]);
    // Moving it to another file forgets the old place.
    fileIDs[0] = 3;
    m_Manager->MakeObjectsPersistent(ids, fileIDs, 1, "elsewhere");
    EXPECT_EQ("elsewhere", m_Manager->GetPathName(b->GetInstanceID()));
    EXPECT_NE(b->GetInstanceID(), ID("assets", 201));
    // a goes before TearDown lists the objects of its file. The new path of b is not in m_Paths,
    // so nothing else would delete it.
    delete a;
    delete b;
}

TEST_F(PersistentManagerTest, PathRemapOpensTheTarget)
{
    Build("builtin", TextAssets({10}));
    // The remap is found without regard to letter case. The asset keeps the library path as its
    // identity; only the file that is opened differs.
    m_Manager->SetPathRemap("library/krelo default resources", m_Folder.File("builtin"));
    EXPECT_EQ(m_Folder.File("builtin"), m_Manager->RemapToAbsolutePath("Library/Krelo Default Resources"));
    EXPECT_EQ(m_Folder.File("other"), m_Manager->RemapToAbsolutePath("other"));
    TextAsset* asset = PPtr<TextAsset>(ID("Library/krelo default resources", 10));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ("asset10", asset->GetName());
    // Build recorded "builtin", but the asset is known under the library path, so TearDown would
    // not find it without this.
    m_Paths.push_back("Library/krelo default resources");
}

TEST_F(PersistentManagerTest, MemoryStreamsKeepTheirBytesAndFilterReferences)
{
    std::vector<UInt8> bytes = kdata::BuildDataFile(Json::parse(R"({"objects": [
        {"id": 1, "class": "Transform", "fields": {"m_GameObject": {"file": "../secret", "id": 1},
                                                   "m_Father": {"file": "sibling", "id": 2}}},
        {"id": 2, "class": "TextAsset", "fields": {"m_Name": "in memory"}}]})"));
    std::shared_ptr<std::vector<UInt8>> owner(new std::vector<UInt8>(bytes));
    std::weak_ptr<std::vector<UInt8>> watch = owner;

    MemoryStreamOptions options;
    options.keepAlive = owner;
    // Called with the file a reference goes to; false makes the reference read as none. Here a
    // path with two dots, such as ../secret, is refused, while sibling passes.
    options.allowReference = [](FileIdentifier const& external) { return external.pathName.find("..") == std::string::npos; };
    ASSERT_TRUE(m_Manager->LoadMemoryStream("member", owner->data(), owner->size(), options));
    owner.reset();
    // options holds a copy of the pointer too. Without this reset the bytes would stay alive
    // whatever the manager did, and the checks on watch would prove nothing about it.
    options.keepAlive.reset();
    m_Paths.push_back("member");
    EXPECT_FALSE(watch.expired()) << "the registered file keeps its bytes";

    Transform* transform = PPtr<Transform>(ID("member", 1));
    ASSERT_NE(nullptr, transform);
    EXPECT_EQ(0, transform->GetGameObjectInstanceID()) << "a refused reference reads as none";
    EXPECT_EQ("in memory", PPtr<TextAsset>(ID("member", 2))->GetName());

    // Unloading drops the manager's hold on the bytes. Objects already read do not need them, but
    // nothing more can be read from this path.
    m_Manager->UnloadStream("member");
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(nullptr, Object::IDToPointer(ID("member", 2))) << "loaded objects stay";
    EXPECT_FALSE(m_Manager->IsObjectAvailable(ID("member", 1)));

    std::vector<UInt8> junk(40, 0xab);
    EXPECT_FALSE(m_Manager->LoadMemoryStream("junk", junk.data(), junk.size()));
    EXPECT_EQ(nullptr, m_Manager->GetSerializedFileInternal("junk"));
}

TEST_F(PersistentManagerTest, DestroyingTheManagerReleasesFiles)
{
    std::vector<UInt8> bytes = kdata::BuildDataFile(TextAssets({1}));
    std::shared_ptr<std::vector<UInt8>> owner(new std::vector<UInt8>(bytes));
    std::weak_ptr<std::vector<UInt8>> watch = owner;
    MemoryStreamOptions options;
    options.keepAlive = owner;
    ASSERT_TRUE(m_Manager->LoadMemoryStream("m", owner->data(), owner->size(), options));
    owner.reset();
    options.keepAlive.reset();
    // No UnloadStream comes first, so the destructor has to release the bytes itself and clear
    // both global pointers, which would otherwise dangle.
    m_Manager.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_EQ(nullptr, GetPersistentObjectStore());
    m_Manager.reset(new PathNamePersistentManager(0, 2));
}
} // namespace

TEST_F(PersistentManagerTest, BigEndianFilesOfEveryReadableVersionLoad)
{
    // A game object with its transform (references into the file) and a text asset, in each version.
    for (int version : {0, 2, 3, 4, 5})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        std::string name = "big" + std::to_string(version);
        Json description = Json::parse(R"({"byteOrder": "big", "objects": [
          {"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball", "m_Layer": 5,
             "m_Component": [{"first": 4, "second": {"file": 0, "id": 2}}]}},
          {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"file": 0, "id": 1},
             "m_LocalPosition": {"x": 1.5, "y": -2, "z": 3}}},
          {"id": 3, "class": "TextAsset", "fields": {"m_Name": "notes", "m_Script": "big-endian text"}}]})");
        // The objects are the same in each round; only the version changes, and the trailer is
        // given just from version 5 on.
        description["version"] = version;
        if (version >= 5)
            description["trailer"] = "";
        Build(name, description);

        TextAsset* text = PPtr<TextAsset>(ID(name, 3));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("notes", text->GetName());
        EXPECT_EQ("big-endian text", text->GetScript());
        Krelo::GameObject* ball = PPtr<Krelo::GameObject>(ID(name, 1));
        ASSERT_NE(nullptr, ball);
        EXPECT_EQ("Ball", ball->GetName());
        EXPECT_EQ(5u, ball->GetLayer());
        Transform* transform = PPtr<Transform>(ID(name, 2));
        ASSERT_NE(nullptr, transform);
        // Follows a reference whose file ID and object ID were both stored big-endian; with either
        // left unswapped it would not lead to this game object.
        EXPECT_EQ(ball, transform->GetGameObjectPtr());
        EXPECT_EQ(Vector3f(1.5f, -2, 3), transform->GetLocalPosition());
    }
}

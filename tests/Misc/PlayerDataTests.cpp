/*
 * Tests how stored data comes to life in a player: global managers from "mainData", game objects
 * from a level, and native objects behind managed wrappers. Each test writes its files with Build,
 * loads them through the engine call under test and compares objects by the instance IDs that path
 * and file ID give. The manager context and the wrapper layout are global, so the fixtures clear
 * them in TearDown before the base fixture destroys the loaded objects.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScriptReference.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "tests/Misc/MiscTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

using kdata::Json;

namespace
{
// A "mainData" with an object of every registered global manager class at file ID slot + 1, the
// resource manager's container pointing into "level0", and replacements laid over it.
Json MainData(Json const& replaced = Json::object())
{
    Json objects = Json::array();
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        // An unregistered slot leaves a gap in the file IDs and does not shift later ones; a
        // replacement for such a slot is ignored.
        if (classID == -1)
            continue;
        // Replacements are keyed by file ID, not by slot: "12" replaces the object of slot 11.
        std::string key = std::to_string(slot + 1);
        Json object = replaced.contains(key) ? replaced[key] : Json::object({{"class", classID}});
        // Set last, so a replacement need not carry an ID and cannot move to another slot.
        object["id"] = slot + 1;
        objects.push_back(object);
    }
    return Json::object({{"objects", objects}});
}

class GlobalManagersTest : public DataFolderTest
{
protected:
    void TearDown() override
    {
        // Covers every slot, not just the global managers, and comes before the base TearDown,
        // which destroys the loaded managers and would leave the context with dangling pointers.
        for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
            GetManagerContext().m_Managers[slot] = nullptr;
        DataFolderTest::TearDown();
    }
};

TEST_F(GlobalManagersTest, LoadsTheManagersAtSlotPlusOne)
{
    // Without a registered class in this slot, MainData would skip it and the replacement below
    // would never be written.
    ASSERT_NE(-1, GetManagerContext().m_ManagerClassIDs[ManagerContext::kResourceManager]);
    Json replaced = Json::object();
    replaced["12"] = Json::parse(R"({"class": "BuildSettings", "fields": {"levels": ["Menu.scene", "Course.scene"]}})");
    replaced["15"] = Json::parse(R"({"class": "ResourceManager", "fields": {"m_Container": [
        {"first": "courses/first", "second": {"file": "level0", "id": 4}}]}})");
    Build("mainData", MainData(replaced));
    Build("level0", Json::parse(R"({"objects": [{"id": 4, "class": "TextAsset", "fields": {"m_Name": "course"}}]})"));

    // The result is the error text, so a failure prints its reason here.
    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        ASSERT_NE(nullptr, context.m_Managers[slot]) << slot;
        // Shows that the slot holds the very object stored at its file ID, not a new one made in
        // its place.
        EXPECT_EQ(ID("mainData", slot + 1), context.m_Managers[slot]->GetInstanceID()) << slot;
        EXPECT_TRUE(context.m_Managers[slot]->IsDerivedFrom(context.m_ManagerClassIDs[slot]));
    }
    ASSERT_NE(nullptr, GetBuildSettings());
    // Index 1 is "Course.scene", the second entry, and its file is numbered one lower.
    EXPECT_EQ("level0", GetBuildSettings()->GetLevelPathName(1)) << "awoken after loading";

    ResourceManager* resources = GetResourceManager();
    ASSERT_NE(nullptr, resources);
    // Asking for the ID does not load the object. This has to be checked before the next line,
    // whose PPtr conversion loads it.
    EXPECT_EQ(nullptr, Object::IDToPointer(ID("level0", 4)));
    // The container stores "courses/first", so the lookup must ignore case to find it.
    TextAsset* course = PPtr<TextAsset>(resources->GetPathRange("Courses/First").first->second.GetInstanceID());
    ASSERT_NE(nullptr, course) << "the reference into level0 resolves on demand";
    EXPECT_EQ("course", course->GetName());
}

TEST_F(GlobalManagersTest, MakesMissingManagersAndRefusesWrongOnes)
{
    // Nothing stored at a slot (or no global manager there): a new manager named after its class.
    Json replaced = Json::object();
    // File ID 3 is slot 2, the tag manager's; a TextAsset is no global manager, so the slot counts
    // as empty.
    replaced["3"] = Json::parse(R"({"class": "TextAsset"})");
    Build("mainData", MainData(replaced));
    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    Object* tags = GetManagerContext().m_Managers[ManagerContext::kTagManager];
    ASSERT_NE(nullptr, tags);
    // Not persistent means that the manager was made in memory and was not read from "mainData".
    EXPECT_FALSE(tags->IsPersistent());
    EXPECT_EQ("TagManager", tags->GetName());
    // It belongs to no file, so the fixture, which destroys objects by path, would leave it alive.
    DestroyObject(tags);

    // A global manager of another class at the slot's file ID is refused, never cast.
    replaced["3"] = Json::parse(R"({"class": "TimeManager"})");
    Build("mainData2", MainData(replaced));
    // The message counts slots from 0, so the wrong object at file ID 3 is reported as #2.
    EXPECT_EQ("Could not load global game manager #2\n", PlayerLoadGlobalManagers("mainData2"));
}

TEST_F(GlobalManagersTest, ReportsManagersMadeTwice)
{
    Build("mainData", MainData());
    // Made before the load, so that the one read from "mainData" becomes the second instance.
    TagManager* extra = new TagManager(kObjectCreationDefault);
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TagManager\n", PlayerLoadGlobalManagers("mainData"));
    // With two candidates neither is chosen, and the slot stays null.
    EXPECT_EQ(nullptr, GetManagerContext().m_Managers[ManagerContext::kTagManager]);
    DestroyObject(extra);
    // Takes no path: once the extra one is gone, the slots are filled from the managers that the
    // failed load left in memory.
    EXPECT_EQ("", ResetManagerContextFromLoaded());
    EXPECT_NE(nullptr, GetManagerContext().m_Managers[ManagerContext::kTagManager]);
}

// A game object read from a level clones like one made at run time.
TEST_F(DataFolderTest, LoadedGameObjectsClone)
{
    // The objects refer to each other by file ID within the file: object 1 lists components 2 and
    // 3, and both name object 1 as their game object. The clone has to redirect these links to its
    // own copies.
    Build("level1", Json::parse(R"({"objects": [
        {"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball", "m_Component": [
            {"first": 4, "second": {"id": 2}}, {"first": 54, "second": {"id": 3}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}, "m_LocalPosition": {"x": 0, "y": 5, "z": 0}}},
        {"id": 3, "class": "Rigidbody", "fields": {"m_GameObject": {"id": 1}}}]})"));
    // Zero means success.
    ASSERT_EQ(0, manager->LoadFileCompletely("level1", nullptr, -1));
    Krelo::GameObject* ball = PPtr<Krelo::GameObject>(ID("level1", 1));
    ASSERT_NE(nullptr, ball);
    ASSERT_EQ(2, ball->GetComponentCount());

    Krelo::GameObject* clone = static_cast<Krelo::GameObject*>(CloneObject(*ball));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Ball(Clone)", clone->GetName());
    EXPECT_TRUE(clone->IsActive());
    EXPECT_FALSE(clone->IsPersistent());
    ASSERT_EQ(2, clone->GetComponentCount());
    for (int i = 0; i < 2; i++)
    {
        // The clone must have components of its own, and each must point back to the clone, not to
        // the loaded ball.
        EXPECT_NE(ball->GetComponentAtIndex(i), clone->GetComponentAtIndex(i));
        EXPECT_EQ(clone, clone->GetComponentAtIndex(i)->GetGameObjectPtr());
    }
    // Index 0 is the Transform because the file lists it first; 5 is exact as a float, so plain
    // equality is enough.
    EXPECT_EQ(5.0f, static_cast<Transform*>(clone->GetComponentAtIndex(0))->GetLocalPosition().y);
    // The clone came from no path, so TearDown would not destroy it.
    DestroyObject(clone);
}

// A managed wrapper: the object header, then the instance ID and the cached native pointer.
struct FakeWrapper
{
    // The two header pointers are never read here but push the later fields to their offsets: with
    // 8-byte pointers, instanceID lies at 16 and, after padding, cachedPtr at 24.
    void* vtable = nullptr;
    void* sync = nullptr;
    SInt32 instanceID = 0;
    Object* cachedPtr = nullptr;
};

class ScriptReferenceTest : public DataFolderTest
{
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ManagedWrapperLayout layout;
        // The offsets are taken from the struct, so they stay right if its fields change or
        // pointers have another size.
        layout.instanceIDOffset = static_cast<int>(offsetof(FakeWrapper, instanceID));
        layout.cachedPtrOffset = static_cast<int>(offsetof(FakeWrapper, cachedPtr));
        SetManagedWrapperLayout(layout);
    }
    void TearDown() override
    {
        // The layout is global, so the default is put back for tests that do not use FakeWrapper.
        SetManagedWrapperLayout(ManagedWrapperLayout());
        DataFolderTest::TearDown();
    }
    template<class T>
    T* Resolve(FakeWrapper& wrapper)
    {
        // The wrapper is passed as if it were a managed object; this works only while the layout
        // from SetUp is in force.
        return Reference<T>(reinterpret_cast<MonoObject*>(&wrapper)).GetReference();
    }
    // As a member, the host is installed before SetUp and removed after TearDown, so a null
    // reference can be raised throughout the test.
    FakeScriptHost host;
};

TEST_F(ScriptReferenceTest, ResolvesOrRaises)
{
    // With no wrapper at all there is nothing to read, and the host's exception is thrown.
    EXPECT_THROW(Reference<TextAsset>(nullptr).GetReference(), ManagedNullReference);

    TextAsset* live = new TextAsset(kObjectCreationDefault);
    FakeWrapper bound;
    bound.instanceID = live->GetInstanceID();
    bound.cachedPtr = live;
    EXPECT_EQ(live, Resolve<TextAsset>(bound));
    // Clearing the cached pointer leaves the instance ID as the only way to the object.
    bound.cachedPtr = nullptr;
    EXPECT_EQ(live, Resolve<TextAsset>(bound)) << "found by its instance ID";
    // The ID still finds the live TextAsset, but its class does not fit Transform, so it counts as
    // null.
    EXPECT_THROW(Resolve<Transform>(bound), ManagedNullReference) << "an object of another class";
    DestroyObject(live);
    // The cached pointer is still null here, so this covers an ID whose object is gone, not a
    // stale pointer.
    EXPECT_THROW(Resolve<TextAsset>(bound), ManagedNullReference) << "destroyed";
    FakeWrapper unbound;
    // Neither field is set: instance ID 0 and no cached pointer.
    EXPECT_THROW(Resolve<Object>(unbound), ManagedNullReference);

    Build("level0", Json::parse(R"({"objects": [{"id": 7, "class": "TextAsset", "fields": {"m_Name": "stored"}}]})"));
    FakeWrapper persistent;
    // The object is not in memory yet; resolving the wrapper has to load it from "level0" by this
    // ID.
    persistent.instanceID = ID("level0", 7);
    TextAsset* loaded = Resolve<TextAsset>(persistent);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ("stored", loaded->GetName());
    EXPECT_EQ(nullptr, persistent.cachedPtr) << "the pointer found is not written back";
}
} // namespace

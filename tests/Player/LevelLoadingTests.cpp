/*
 * Asks the player for level changes and checks what each load leaves behind: which objects live
 * on, which level counts as loaded and what is logged. A request only takes effect in the frame
 * that Tick runs, so the tests look at the pending state before it and at the world after it. The
 * fixtures build a bundle, start the player and run one frame, which puts the first level in
 * place. Hook calls and messages collect in gTrace and log lines in gLog; both are global and must
 * be cleared before a part whose entries are counted.
 */
#include "tests/Player/PlayerTestSupport.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "Runtime/Utilities/DataFileFailure.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <memory>

using kdata::Json;

namespace
{
struct LogLine
{
    std::string message;
    std::string file;
};
// Global because the log callback is a plain function with no object to store its lines in.
std::vector<LogLine> gLog;
// The file may come as null, from which a std::string must not be built, so it is stored as an
// empty one.
void CaptureLog(std::string const& message, int, char const* file, int, int, Object const*, int)
{
    gLog.push_back(LogLine{message, file != nullptr ? file : ""});
}

// Adds a third level to the two of TwoLevels, so a test can leave the first level, holding "Menu",
// for either "Course" at index 1 or "Extra" at index 2.
class LevelLoadingTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        Json description = TwoLevels();
        description["levels"].push_back(Json{{"name", "Extra.scene"}, {"objects", ListenerObjects("Extra", 1)}});
        BuildBundle(description);
        ASSERT_EQ(-1, Start());
        // The first frame runs before the records are cleared and the log is captured, so the
        // counts in the tests hold only what their own loads cause.
        Tick();
        gTrace.clear();
        gLog.clear();
        RegisterLogToConsole(&CaptureLog);
    }
    void TearDown() override
    {
        // Unregistered before the base class takes the player down, so nothing logged during that
        // ends up in gLog.
        RegisterLogToConsole(nullptr);
        PlayerTest::TearDown();
    }
    // Compares whole lines, so the level number in a message has to match as well.
    size_t Count(std::string const& line) const { return std::count(gTrace.begin(), gTrace.end(), line); }
};

// Two requests are made before one frame. The second replaces the first, and the counts of one
// below show that "Course" was not loaded on the way.
TEST_F(LevelLoadingTest, OnlyTheLastRequestOfAFrameIsLoaded)
{
    PlayerLoadLevel(1, false);
    EXPECT_TRUE(IsLoadingLevel());
    // The level is stored as "Extra.scene": a request by name ignores case and needs no extension.
    PlayerLoadLevel("extra", false);
    Tick();
    EXPECT_FALSE(IsLoadingLevel());
    EXPECT_EQ(2, PlayerGetLoadedLevel());
    EXPECT_EQ("Extra", PlayerGetLoadedLevelName());
    EXPECT_EQ(nullptr, Find("Course"));
    EXPECT_EQ(nullptr, Find("Menu")) << "the old world is destroyed";
    ASSERT_NE(nullptr, Find("Extra"));
    EXPECT_EQ(1u, Count("OnLevelWasLoaded 2"));
    EXPECT_EQ(1u, Count("physicsRecreateScene"));
    EXPECT_EQ(1u, Count("invalidateDeviceState")) << "the device forgets its state after a load";
    EXPECT_EQ(1u, Count("collectManagedGarbage"));
    EXPECT_TRUE(gLog.empty());
}

TEST_F(LevelLoadingTest, KeptObjectsSurviveInactiveDuringTheLoad)
{
    Krelo::GameObject* menu = Find("Menu");
    ASSERT_NE(nullptr, menu);
    Object* transform = menu->GetComponentAtIndex(0);
    SInt32 menuID = menu->GetInstanceID();
    DontDestroyOnLoad(*menu);
    // While the world is destroyed the kept game object is out of play.
    static bool activeDuringLoad;
    // The hook below captures nothing, so the ID it looks up and the answer it gives pass through
    // statics.
    static SInt32 watched;
    // Starts as true so that the check after the load fails if the hook never runs.
    activeDuringLoad = true;
    watched = menuID;
    // Recreating the physics scene is a moment inside the load, which makes this hook a probe for
    // the state in between. It looks the object up by ID, so an object destroyed by then gives
    // null, not a stale pointer.
    GetSubsystemHooks().physicsRecreateScene = [] {
        Krelo::GameObject* kept = dynamic_instanceID_cast<Krelo::GameObject*>(watched);
        activeDuringLoad = kept != nullptr && kept->IsActive();
    };
    PlayerLoadLevel(1, false);
    Tick();
    ASSERT_EQ(menu, Object::IDToPointer(menuID)) << "the kept object and what it references survive";
    EXPECT_FALSE(activeDuringLoad);
    EXPECT_TRUE(menu->IsActive());
    EXPECT_FALSE(IsKeptObject(*menu));
    EXPECT_FALSE(IsKeptObject(*transform)) << "the flag is only held during the load";
    EXPECT_NE(nullptr, Find("Course"));
    // Two receivers: the kept "Menu" and the new level's "Course".
    EXPECT_EQ(2u, Count("OnLevelWasLoaded 1")) << "the kept object is active again when the message arrives";

    // Kept across every later load too.
    PlayerLoadLevel(2, false);
    // DontDestroyOnLoad is not called again before this load; the one call at the start still
    // counts.
    Tick();
    EXPECT_EQ(menu, Object::IDToPointer(menuID));
    EXPECT_EQ(nullptr, Find("Course"));
}

// An object given to DontDestroyOnLoad and destroyed since leaves the kept set at the next load; the
// live ones stay in it.
TEST_F(LevelLoadingTest, AKeptObjectThatIsGoneLeavesTheKeptSet)
{
    Krelo::GameObject* menu = Find("Menu");
    ASSERT_NE(nullptr, menu);
    DontDestroyOnLoad(*menu);
    // A bare game object that belongs to no level, so its explicit destruction below is what ends
    // it and not a level change.
    Object* gone = Object::Produce(ClassID(GameObject));
    DontDestroyOnLoad(*gone);
    ASSERT_EQ(2u, gLoadLevel.keepAcrossLoads.size());
    DestroyObject(gone);
    // Three loads in a row show that the set neither loses the live object nor gathers entries
    // again after the dead one has left.
    for (int level : {1, 2, 1})
    {
        PlayerLoadLevel(level, false);
        Tick();
        ASSERT_EQ(1u, gLoadLevel.keepAcrossLoads.size());
        EXPECT_EQ(menu->GetInstanceID(), gLoadLevel.keepAcrossLoads.begin()->GetInstanceID());
    }
}

// The kept game object's renderer uses a material stored with the first level.
class KeptAssetLoadingTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        Json description = TwoLevels();
        Json& menu = description["levels"][0]["objects"];
        // Hooks the renderer with ID 4 into the component list of the menu's game object, which
        // has ID 1; the renderer in turn names material 5.
        menu[0]["fields"]["m_Component"].push_back(Json{{"first", 23}, {"second", {{"id", 4}}}});
        menu.push_back(Json{{"id", 4}, {"class", "MeshRenderer"},
                            {"fields", {{"m_GameObject", {{"id", 1}}}, {"m_Materials", Json::array({Json{{"id", 5}}})}}}});
        menu.push_back(Json{{"id", 5}, {"class", "Material"}, {"fields", {{"m_Name", "Kept material"}}}});
        // Nothing refers to this material, which makes it the counterpart to the kept one: it has
        // to go when the level goes.
        menu.push_back(Json{{"id", 6}, {"class", "Material"}, {"fields", {{"m_Name", "Level material"}}}});
        BuildBundle(description);
        ASSERT_EQ(-1, Start());
        Tick();
    }
};

TEST_F(KeptAssetLoadingTest, TheAssetsOfKeptObjectsSurviveTheirLevel)
{
    Krelo::GameObject* menu = Find("Menu");
    ASSERT_NE(nullptr, menu);
    Renderer* renderer = menu->QueryComponent<Renderer>();
    ASSERT_NE(nullptr, renderer);
    Object* material = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    EXPECT_FALSE(material->IsPersistent()) << "the level's objects are run-time objects once loaded";
    EXPECT_EQ("Kept material", material->GetName());
    std::vector<Object*> materials;
    // No object leads to the unused material, so it is searched among all loaded materials by its
    // name.
    Object::FindObjectsOfType(ClassID(Material), &materials);
    auto levelMaterial = std::find_if(materials.begin(), materials.end(),
                                      [](Object* object) { return object->GetName() == std::string("Level material"); });
    ASSERT_NE(materials.end(), levelMaterial);
    // Remembers the ID, since the pointer is no longer valid once the load has destroyed the
    // material.
    SInt32 unused = (*levelMaterial)->GetInstanceID();

    DontDestroyOnLoad(*menu);
    PlayerLoadLevel(1, false);
    Tick();
    // Equal pointers mean that the very same objects lived through the load, not that equal ones
    // were read in again.
    ASSERT_EQ(menu, Find("Menu"));
    ASSERT_EQ(material, static_cast<Object*>(renderer->GetMaterial(0))) << "the renderer still has its material";
    EXPECT_FALSE(IsKeptObject(*material));
    EXPECT_EQ(nullptr, Object::IDToPointer(unused)) << "what only the old level used goes with it";
    EXPECT_NE(nullptr, Find("Course"));
}

TEST_F(LevelLoadingTest, AnAdditiveLoadKeepsTheWorld)
{
    // Taken before the load, to be compared afterwards: an additive load must not put another
    // manager in its place.
    Object* behaviours = GetManagerFromContext(ManagerContext::kBehaviourManager);
    PlayerLoadLevel(2, true);
    Tick();
    EXPECT_NE(nullptr, Find("Menu"));
    Krelo::GameObject* extra = Find("Extra");
    ASSERT_NE(nullptr, extra);
    EXPECT_FALSE(extra->IsPersistent());
    // The first level still counts as the loaded one, and no object is told of a new level.
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ(0u, Count("OnLevelWasLoaded 2"));
    EXPECT_EQ(behaviours, GetManagerFromContext(ManagerContext::kBehaviourManager)) << "the scene's managers stay";
}

TEST_F(LevelLoadingTest, RequestsForMissingLevelsAreRefused)
{
    struct Case
    {
        void (*request)();
        char const* message;
    };
    Case const cases[] = {
        {[] { PlayerLoadLevel(7, false); }, "Level 7 couldn't be loaded"},
        {[] { PlayerLoadLevel(-1, false); }, "Level -1 couldn't be loaded"},
        {[] { PlayerLoadLevel("Nowhere", false); }, "Level Nowhere couldn't be loaded"},
    };
    // A valid request comes first, so that each refusal below has a pending one it could wrongly
    // drop; the frame at the end then loads level 2.
    PlayerLoadLevel(2, false);
    for (Case const& c : cases)
    {
        gLog.clear();
        c.request();
        ASSERT_EQ(1u, gLog.size()) << c.message;
        // Position 0 means that the message begins with this text, not merely that it contains it.
        EXPECT_EQ(0u, gLog[0].message.find(c.message)) << gLog[0].message;
        EXPECT_NE(std::string::npos, gLog[0].message.find("not added to the build settings.\nTo add a level"));
        EXPECT_EQ("Runtime/Misc/Player", gLog[0].file);
        EXPECT_TRUE(IsLoadingLevel()) << "the pending request stays";
    }
    Tick();
    EXPECT_EQ(2, PlayerGetLoadedLevel());
    // Asking for a level that the build does not have is a caller's mistake and, unlike a missing
    // file, does not end the player.
    EXPECT_FALSE(HasDataFileFailure());
}

// A level the build names whose file is gone would be asked for again and again: its file is reported
// once, the request is refused as the build's own error says, and the player ends with status 1 after
// the frame (what is stored goes to disk first).
TEST_F(LevelLoadingTest, AMissingLevelFileThatTheBuildNamesEndsThePlayer)
{
    // Data files are numbered one below the level index, so level 1 lies in level0.
    remove(bundle.File("Data/level0").c_str()); // the data file of "Course"
    // The request by index and the one by name must fail alike, so both go through the same
    // checks.
    void (*const requests[])() = {[] { PlayerLoadLevel(1, false); }, [] { PlayerLoadLevel("Course", false); }};
    for (auto request : requests)
    {
        // The failure is remembered between requests. Without clearing it, the second round would
        // begin with the failure already set by the first.
        ClearDataFileFailure();
        // Leaves an unsaved change in the store, so that the check after the exit has something to
        // prove.
        PlayerPrefs::SetInt("progress", 5);
        gLog.clear();
        testing::internal::CaptureStdout();
        request();
        // The repeated request logs its own error again, hence two log lines, while the console
        // report must appear once.
        request();
        std::string console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(2u, gLog.size());
        EXPECT_NE(std::string::npos, gLog[0].message.find("couldn't be loaded because it is not added")) << gLog[0].message;
        std::string const reported = "The data file level0 that the build names is missing; quitting player!\n";
        ASSERT_NE(std::string::npos, console.find(reported)) << console;
        EXPECT_EQ(std::string::npos, console.find(reported, console.find(reported) + 1)) << "reported once: " << console;
        EXPECT_FALSE(IsLoadingLevel());
        // Stays -1 if the frame returns normally, so a missing exit fails the comparison with 1.
        int status = -1;
        try
        {
            Tick();
        }
        catch (ProcessExit const& exit)
        {
            status = exit.status;
        }
        EXPECT_EQ(1, status);
        EXPECT_FALSE(PlayerPrefs::GetStore().IsDirty()) << "the store was written before the exit";
        PlayerPrefs::DeleteKey("progress");
    }
}

TEST_F(LevelLoadingTest, LateBoundLevelsComeOnlyFromKnownFiles)
{
    auto bytes = std::make_shared<std::vector<UInt8>>(
        kdata::BuildDataFile(Json{{"objects", ListenerObjects("Bonus", 1)}}));
    MemoryStreamOptions options;
    // The stream is registered with a bare pointer into the vector; this shares the vector's
    // ownership with whoever holds the options.
    options.keepAlive = bytes;
    ASSERT_TRUE(GetPersistentManager()->LoadMemoryStream("BuildPlayer-Bonus", bytes->data(), bytes->size(), options));
    // A file on disk that nothing registered is not a late-bound level.
    kdata::WriteBinaryFile(bundle.File("Data/BuildPlayer-Disk"), *bytes);

    EXPECT_TRUE(GetHasDelayLoadLateBoundLevel("Bonus"));
    EXPECT_FALSE(GetHasDelayLoadLateBoundLevel("Disk"));
    EXPECT_FALSE(GetHasDelayLoadLateBoundLevel("Nothing"));
    EXPECT_TRUE(gLog.empty());

    // Separators of either kind and two dots in a row are refused anywhere in the name, even in
    // "x..y", which is no path.
    static char const* const refused[] = {"../Bonus", "a/b", "a\\b", "..", "x..y"};
    for (char const* name : refused)
    {
        gLog.clear();
        EXPECT_FALSE(GetHasDelayLoadLateBoundLevel(name)) << name;
        ASSERT_EQ(1u, gLog.size()) << name;
        EXPECT_NE(std::string::npos, gLog[0].message.find("is refused")) << gLog[0].message;
    }
    gLog.clear();
    // The explicit length keeps the zero byte inside the name; built from the literal alone, the
    // string would end at "Bo".
    EXPECT_FALSE(GetHasDelayLoadLateBoundLevel(std::string("Bo\0nus", 6)));
    EXPECT_EQ(1u, gLog.size());

    gLog.clear();
    PlayerLoadLevel("Bonus", false);
    EXPECT_FALSE(IsLoadingLevel()) << "a late-bound request is not one by index";
    Tick();
    EXPECT_NE(nullptr, Find("Bonus"));
    EXPECT_EQ(nullptr, Find("Menu"));
    // A late-bound level has no index in the build, so the loaded level, its name and the message
    // all show "none": -1 and an empty name.
    EXPECT_EQ(-1, PlayerGetLoadedLevel());
    EXPECT_EQ("", PlayerGetLoadedLevelName());
    EXPECT_EQ(1u, Count("OnLevelWasLoaded -1"));
    // Takes the registered stream away again, so that "Bonus" is not left known after this test.
    GetPersistentManager()->UnloadStream("BuildPlayer-Bonus");
}

// A level whose transforms declare a parent on one side only loads as one consistent hierarchy (the
// child's m_Father is taken, a listed child naming no father leaves the list with an error), so
// destroying the parent follows no link to freed memory.
TEST_F(LevelLoadingTest, AHalfDeclaredParentLoadsConsistent)
{
    struct Case
    {
        char const* name;
        bool fatherNamed;   // the child's m_Father names the parent
        bool childListed;   // the parent's m_Children lists the child
        int level;          // the level (and its data file) the case replaces
        bool childGoesWithParent;
    };
    Case const cases[] = {
        {"the child names a parent that does not list it", true, false, 1, true},
        {"the parent lists a child that names no father", false, true, 2, false},
    };
    kdata::BuildOptions damaged;
    // Lets the builder write a description whose links contradict each other, which is the point
    // of both cases.
    damaged.allowDamage = true;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json objects = ListenerObjects("Parent", 1);
        for (Json const& child : ListenerObjects("Child", 4))
            objects.push_back(child);
        if (c.fatherNamed)
            objects[4]["fields"]["m_Father"] = {{"id", 2}};
        if (c.childListed)
            objects[1]["fields"]["m_Children"] = Json::array({Json{{"id", 5}}});
        // Overwrites the level's file while the player runs; the load below reads the new content.
        // Case level 2 replaces level1.
        kdata::WriteBinaryFile(bundle.File("Data/level" + std::to_string(c.level - 1)),
                               kdata::BuildDataFile(Json{{"objects", objects}}, damaged));
        gLog.clear();
        PlayerLoadLevel(c.level, false);
        Tick();
        Krelo::GameObject* parent = Find("Parent");
        Krelo::GameObject* child = Find("Child");
        ASSERT_NE(nullptr, parent);
        ASSERT_NE(nullptr, child);
        ASSERT_NE(nullptr, parent->QueryComponent<Transform>());
        ASSERT_NE(nullptr, child->QueryComponent<Transform>());
        Transform& parentTransform = *parent->QueryComponent<Transform>();
        Transform& childTransform = *child->QueryComponent<Transform>();
        if (c.childGoesWithParent)
        {
            // The streamed message is evaluated only when the check fails, and then gLog has a
            // first entry.
            EXPECT_TRUE(gLog.empty()) << gLog[0].message;
            ASSERT_EQ(1, parentTransform.GetChildrenCount());
            EXPECT_EQ(&parentTransform, childTransform.GetParent());
        }
        else
        {
            ASSERT_EQ(1u, gLog.size());
            EXPECT_EQ("CheckConsistency: Transform child has another father", gLog[0].message);
            EXPECT_EQ(0, parentTransform.GetChildrenCount());
            EXPECT_EQ(nullptr, childTransform.GetParent());
        }
        // Read before the parent is destroyed, because in the first case the child's transform
        // goes with it.
        SInt32 const childID = childTransform.GetInstanceID();
        DestroyObject(parent);
        if (c.childGoesWithParent)
            EXPECT_EQ(nullptr, Object::IDToPointer(childID));
        else
        {
            // The child was never attached, so it outlives the parent and still has no parent of
            // its own.
            ASSERT_EQ(&childTransform, Object::IDToPointer(childID));
            EXPECT_EQ(nullptr, childTransform.GetParent());
        }
    }
}
// A stored layer above 31 loads as the setter takes one (its message, the default layer: never the
// layer its low bits name in a mask), and a line of more points than a line has logs an error that
// names its game object and stored place.
TEST_F(LevelLoadingTest, StoredValuesOutOfRangeAreRefusedNamingTheirObject)
{
    Json objects = ListenerObjects("Wire", 1);
    // Above 31 and chosen so that a mask would hide the error: the low five bits of 40 are 8, a
    // valid layer that must not be taken.
    objects[0]["fields"]["m_Layer"] = 40;
    objects[0]["fields"]["m_Component"].push_back(Json{{"first", 120}, {"second", {{"id", 4}}}});
    objects.push_back(Json{{"id", 4}, {"class", "LineRenderer"}, {"fields", {{"m_GameObject", {{"id", 1}}}}}});
    // More points than the limit of 32760 that the expected message names.
    objects.back()["fields"]["m_Positions"] = Json(std::vector<Json>(40000, Json::array({0, 0, 0})));
    kdata::BuildOptions damaged;
    damaged.allowDamage = true;
    kdata::WriteBinaryFile(bundle.File("Data/level0"), kdata::BuildDataFile(Json{{"objects", objects}}, damaged));
    PlayerLoadLevel(1, false);
    Tick();
    Krelo::GameObject* wire = Find("Wire");
    ASSERT_NE(nullptr, wire);
    EXPECT_EQ(0u, wire->GetLayer());
    std::vector<std::string> messages;
    for (LogLine const& line : gLog)
        messages.push_back(line.message);
    // Comparing the whole list also fixes the order of the two messages and rules out a third.
    EXPECT_EQ(std::vector<std::string>({"A game object can only be in one layer. The layer needs to be in the range [0...32]"
                                        "\nThe game object 'Wire' (file 'level0', object 1) has the stored layer 40 and "
                                        "stays in layer 0.",
                                        "LineRenderer (file 'level0', object 4) of game object 'Wire' has 40000 points; a "
                                        "line may not have more than 32760 and is not drawn."}),
              messages);
}
} // namespace

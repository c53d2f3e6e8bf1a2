/*
 * Takes the player through whole start-ups and shutdowns and checks the exit status, the console
 * text and the managers left behind. A test writes a bundle, or a deliberately bad one, and calls
 * Start: status 1 means start-up gave up, -1 that the player runs and can be ticked, inspected or
 * quit. Tests that start the player repeatedly or quit it themselves also remove its objects and
 * then clear started, because the fixture's TearDown would otherwise clean up a second time.
 */
#include "tests/Player/PlayerTestSupport.h"

#include "External/glazewerk/Library/GlobalPropertySheet.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStoreForTests.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlayerSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/Player/PlayerLoop.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using kdata::Json;

namespace
{
// The data folder is there but empty, so the missing main data file is what ends start-up. The
// zero device count shows that it ends before the device is touched.
TEST_F(PlayerTest, ABundleWithoutMainDataEndsStartUp)
{
    std::string data = bundle.File("Data");
    mkdir(data.c_str(), 0755);
    std::string console;
    EXPECT_EQ(1, Start(&console));
    EXPECT_NE(std::string::npos,
              console.find("No mainData file was found, quitting player!\n   engine intialization failed\n"))
        << console;
    EXPECT_EQ(0, deviceInitializations);
}

// A main data file whose slot-0 entry is missing or holds another class than the player settings, or
// that is no data file at all: the Part's text, after a line that names the file.
TEST_F(PlayerTest, AMissingOrWrongPlayerSettingsEndsStartUp)
{
    // what labels a failure, file is written as mainData, and named is the first console line
    // expected, with its line break because the text common to the cases follows directly.
    struct Case
    {
        char const* what;
        std::vector<UInt8> file;
        char const* named;
    };
    auto built = [](Json const& objects) { return kdata::BuildDataFile(Json{{"objects", objects}}); };
    // Holds the right class at file ID 1, so the copy cut to its first 10 bytes fails only because
    // it is cut.
    std::vector<UInt8> const valid = built(Json::array({Json{{"id", 1}, {"class", "PlayerSettings"}}}));
    Case const cases[] = {
        {"nothing at file ID 1", built(Json::array({Json{{"id", 2}, {"class", "InputManager"}}})),
         "The data file mainData holds no PlayerSettings at file ID 1; quitting player!\n"},
        {"a time manager at file ID 1", built(Json::array({Json{{"id", 1}, {"class", "TimeManager"}}})),
         "The data file mainData holds no PlayerSettings at file ID 1; quitting player!\n"},
        {"a game object at file ID 1", built(Json::array({Json{{"id", 1}, {"class", "GameObject"}}})),
         "The data file mainData holds no PlayerSettings at file ID 1; quitting player!\n"},
        {"an empty file", std::vector<UInt8>(),
         "The data file mainData is not a data file the player can read; quitting player!\n"},
        {"cut in its header", std::vector<UInt8>(valid.begin(), valid.begin() + 10),
         "The data file mainData is not a data file the player can read; quitting player!\n"},
    };
    for (Case const& c : cases)
    {
        std::string data = bundle.File("Data");
        mkdir(data.c_str(), 0755);
        kdata::WriteBinaryFile(bundle.File("Data/mainData"), c.file);
        std::string console;
        EXPECT_EQ(1, Start(&console)) << c.what;
        // The two texts are searched for as one string, so no other output may come between them.
        EXPECT_NE(std::string::npos, console.find(std::string(c.named) + "PlayerInitEngineNoGraphics settings: Could not preload global game "
                                                  "manager #0\n   engine intialization failed\n"))
            << c.what << ": " << console;
        EXPECT_EQ(0, deviceInitializations) << c.what;
        // An object of another class at file ID 1 must not end up in the settings slot, even
        // though it could be loaded.
        EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kPlayerSettings)) << c.what;
        // The next case starts the player again in this process, so what the failed start left
        // behind is removed by hand first.
        delete GetPersistentManager();
        CleanupAllObjects(false);
    }
    // Each pass has cleaned up after itself; TearDown must not run PlayerCleanup once the
    // persistent manager is deleted.
    started = false;
}

// Without its built-in resources (missing, or not a data file) every scene would draw nothing and its
// scripts fail on every frame: start-up names the file and ends with status 1.
TEST_F(PlayerTest, MissingOrDamagedBuiltinResourcesEndStartUp)
{
    for (bool missing : {true, false})
    {
        // Written on each pass, because the first pass removes the resources file. The second pass
        // then replaces the intact file with 40 bytes that are no data file.
        BuildBundle(TwoLevels());
        std::string resources = bundle.File("Data/krelo default resources");
        if (missing)
            ASSERT_EQ(0, remove(resources.c_str()));
        else
            kdata::WriteBinaryFile(resources, std::vector<UInt8>(40, 0x5a));
        std::string console;
        EXPECT_EQ(1, Start(&console)) << missing;
        // The last line names the graphics stage, where a bad main data file gives the engine
        // stage, so the text also shows how far start-up came.
        EXPECT_NE(std::string::npos, console.find("The data file Data/krelo default resources is missing or cannot be read; "
                                                  "quitting player!\n   gfx intialization failed\n"))
            << console;
        delete GetPersistentManager();
        CleanupAllObjects(false);
    }
    started = false;
}

TEST_F(PlayerTest, StartsOnAKdataBundle)
{
    Json description = TwoLevels();
    // The empty company name and the product name are both expected to be replaced, by
    // "YourCompanyName" and by the folder name "Data", while the timestep of 0.01 has to arrive
    // unchanged.
    description["globals"] = Json{{"PlayerSettings", {{"productName", "KreloPlayer"}, {"companyName", ""}}},
                                  {"TimeManager", {{"Fixed Timestep", 0.01}}}};
    BuildBundle(description);
    std::string console;
    ASSERT_EQ(-1, Start(&console)) << console;
    // A missing managed runtime is reported on the console but does not end start-up, as the -1
    // above shows.
    EXPECT_NE(std::string::npos, console.find("No managed runtime is installed")) << console;
    EXPECT_EQ(1, deviceInitializations);

    PlayerSettings* settings = GetPlayerSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ("YourCompanyName", settings->companyName);
    EXPECT_EQ("Data", settings->productName) << "repaired to the data folder's name";
    ASSERT_NE(nullptr, GetTimeManager());
    EXPECT_FLOAT_EQ(0.01f, GetTimeManager()->GetFixedDeltaTime());
    ASSERT_NE(nullptr, GetBuildSettings());
    EXPECT_EQ(2, PlayerGetLevelCount());
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ("Main", PlayerGetLoadedLevelName());

    Krelo::GameObject* menu = Find("Menu");
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->IsPersistent()) << "released into play";
    EXPECT_TRUE(GetPlayerSettings()->IsPersistent()) << "global managers stay tied to the file";
    for (int slot = ManagerContext::kScene; slot < ManagerContext::kManagerCount; slot++)
    {
        // A slot with class ID -1 has no class to make a manager from. Comparing the two flags
        // checks both directions: such a slot stays empty, and a slot with a class is filled.
        bool registered = GetManagerContext().m_ManagerClassIDs[slot] != -1;
        EXPECT_EQ(registered, GetManagerFromContext(slot) != nullptr) << "per-scene slot " << slot;
    }

    // Ticks run the loop; the first presents nothing.
    gTrace.clear();
    Tick();
    Tick();
    // Only one of the two ticks presents, yet both count as frames, hence 1 here and 2 below.
    EXPECT_EQ(1, std::count(gTrace.begin(), gTrace.end(), "presentFrame"));
    EXPECT_EQ(2, GetTimeManager()->GetFrameCount());
}

// The shader system starts with the engine's graphics, so the first level's render settings find the
// global properties their fog and ambient go into (they were dropped when no shader had been made yet).
TEST_F(PlayerTest, TheFirstLevelsFogReachesTheShaderProperties)
{
    Json description = TwoLevels();
    // ID 40 keeps clear of 1 to 3, which ListenerObjects has given to the level's other objects.
    description["levels"][0]["objects"].push_back(
        Json{{"id", 40},
             {"class", "RenderSettings"},
             {"fields", {{"m_Fog", true}, {"m_FogDensity", 0.04}, {"m_FogColor", {{"r", 0.1}, {"g", 0.2}, {"b", 0.3}, {"a", 1}}}}}});
    BuildBundle(description);
    ASSERT_EQ(-1, Start());
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    ASSERT_NE(nullptr, sheet);
    // The description sets neither the fog mode nor the end distance, so the 3 here and the 1000
    // below check that values the level leaves unset reach the sheet too.
    EXPECT_EQ(3.0f, sheet->GetFloat(Glazewerk::FastPropertyName("_FogMode"))) << "exponential squared";
    EXPECT_FLOAT_EQ(0.04f, sheet->GetFloat(Glazewerk::FastPropertyName("_FogDensity")));
    // Green arrives as y. The three channels differ, so 0.2 here also shows that they were not
    // swapped.
    EXPECT_FLOAT_EQ(0.2f, sheet->GetVector(Glazewerk::FastPropertyName("_FogColor")).y);
    EXPECT_EQ(1000.0f, sheet->GetFloat(Glazewerk::FastPropertyName("_FogEnd")));
}

// A main data file that stores no time manager gets a default one.
TEST_F(PlayerTest, AMissingTimeManagerIsMade)
{
    BuildBundle(TwoLevels());
    // Rebuild the main data file without file ID 8 (the time manager's slot 7).
    Json dumped = kdata::DumpDataFile(kdata::ReadBinaryFile(bundle.File("Data/mainData")), "mainData");
    Json kept = Json::array();
    for (auto const& object : dumped["objects"])
        if (object["id"] != 8)
            kept.push_back(object);
    // The other objects keep their IDs, so the gap at 8 remains and no later manager moves into
    // the time manager's place.
    dumped["objects"] = kept;
    kdata::WriteBinaryFile(bundle.File("Data/mainData"), kdata::BuildDataFile(dumped));
    ASSERT_EQ(-1, Start());
    TimeManager* time = GetTimeManager();
    ASSERT_NE(nullptr, time);
    EXPECT_EQ("TimeManager", time->GetName());
    // Tells a manager made at start-up from one read from the file, which would be persistent like
    // the player settings in StartsOnAKdataBundle.
    EXPECT_FALSE(time->IsPersistent());
}

// The same cancelling listener meets both ways to quit: PlayerCleanup(false, false) gives way to
// it, while KreloCleanup asks it as well but goes through regardless.
TEST_F(PlayerTest, ShutdownAsksTheScriptsAndTheShellForcesIt)
{
    BuildBundle(TwoLevels());
    ASSERT_EQ(-1, Start());
    AudioListener::cancelQuit = true;
    gTrace.clear();
    EXPECT_FALSE(PlayerCleanup(false, false));
    EXPECT_FALSE(GetPlayerPause()) << "a cancelled quit leaves the player running";
    // The whole trace is compared, so a cancelled quit may send the message but must not run a
    // single recording hook.
    EXPECT_EQ(std::vector<std::string>{"OnApplicationQuit"}, gTrace);
    ASSERT_NE(nullptr, GetPersistentManager());

    gTrace.clear();
    KreloCleanup();
    EXPECT_EQ(std::vector<std::string>{"OnApplicationQuit"}, gTrace);
    EXPECT_TRUE(GetPlayerPause());
    EXPECT_EQ(nullptr, GetPersistentManager()) << "the forced quit completes";
    // Nothing is sent while paused; nothing was loaded before start-up.
    gTrace.clear();
    Tick();
    EXPECT_TRUE(gTrace.empty());
    CleanupAllObjects(false);
    started = false;
    // Comes after CleanupAllObjects because it needs the player settings to be gone.
    EXPECT_TRUE(NotifyPlayerQuit()) << "no player settings: nothing to ask";
}

// A quit hands the store's changes to its writer thread while the player is torn down, and is done only
// once they are on disk: the process ends right after it.
TEST_F(PlayerTest, AQuitsStoreWriteIsOnDiskWhenItEnds)
{
    BuildBundle(TwoLevels());
    ASSERT_EQ(-1, Start());
    PlayerPrefsStore& store = PlayerPrefs::GetStore();
    std::thread::id writer;
    // Runs on whichever thread replaces the file, which is how the test learns who did the
    // writing.
    PlayerPrefsStoreForTests::SetBeforeReplaceHook(store, [&writer] { writer = std::this_thread::get_id(); });
    PlayerPrefs::SetInt("best", 1250); // no loop pass after it
    // The file is read below without any waiting, so this call must not return before the write is
    // complete.
    KreloCleanup();
    // The hook refers to the local writer, so it is taken out while that still exists.
    PlayerPrefsStoreForTests::SetBeforeReplaceHook(store, nullptr);
    std::ifstream in(store.GetPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, PlayerPrefsStore::Value> values;
    PlayerPrefsStore::Parse(text.str(), &values);
    EXPECT_EQ("1250", values["best"].text);
    // A default-made ID belongs to no thread, so this fails if the hook never ran; the next line
    // rules out the test's own thread.
    EXPECT_NE(std::thread::id(), writer);
    EXPECT_NE(std::this_thread::get_id(), writer) << "written on the frame's thread";
    CleanupAllObjects(false);
    started = false;
}
} // namespace

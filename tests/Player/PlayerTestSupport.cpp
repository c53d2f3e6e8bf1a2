/*
 * Runs the player inside the test process with its device, clock, preferences folder and process
 * exit replaced. SetUp registers the classes and installs the replacements, a test then writes a
 * bundle with BuildBundle, calls Start and Tick, and TearDown resets the process-wide state so
 * that the next test does not inherit it. The subsystem hooks, the device entries and
 * AudioListener append to the shared gTrace, so the order of its entries is the order of the
 * calls.
 */
#include "tests/Player/PlayerTestSupport.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/Player/PlayerLoop.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Utilities/File.h"

#include <algorithm>
#include <cstdlib>
#include <map>

std::vector<std::string> gTrace;
bool AudioListener::cancelQuit = false;

namespace
{
// Virtual seconds: SetUp sets them to 0 and Tick advances them, so frame times do not depend on
// the speed of the machine.
double gClock = 0.0;
double VirtualClock()
{
    return gClock;
}
// Points at the running fixture's counter, since the device entries capture nothing and cannot
// reach the fixture. Null outside a test, which the initialize entry checks.
int* gDeviceInitializations = nullptr;

void RegisterListenerClass()
{
    // SetUp runs this for each test, but a local static is initialized once per process, so the
    // class callbacks are registered a single time. The comma expression only supplies the value
    // true.
    static bool const registered = (AudioListener::RegisterClassCallbacks(), true);
    (void)registered;
}
} // namespace

AudioListener::AudioListener(ObjectCreationMode mode) : Super(mode) {}

void AudioListener::InitializeClass()
{
    REGISTER_MESSAGE(AudioListener, kPlayerPause, Pause, bool);
    REGISTER_MESSAGE_VOID(AudioListener, kPlayerQuit, Quit);
    REGISTER_MESSAGE(AudioListener, kLevelWasLoaded, LevelWasLoaded, int);
}

void AudioListener::Pause(bool pause)
{
    gTrace.push_back(std::string("OnApplicationPause ") + (pause ? "true" : "false"));
}

void AudioListener::Quit()
{
    gTrace.push_back("OnApplicationQuit");
    // The trace entry is written first, so a cancelled quit still shows that the listener was
    // asked.
    if (cancelQuit)
        GetInputManager()->m_ShouldQuit = false;
}

void AudioListener::LevelWasLoaded(int level)
{
    gTrace.push_back("OnLevelWasLoaded " + std::to_string(level));
}

IMPLEMENT_CLASS_INIT_ONLY(AudioListener)

void InstallRecordingHooks()
{
    SubsystemHooks& h = GetSubsystemHooks();
// The one argument is both the member assigned and the text recorded: physicsFixedUpdate sets
// h.physicsFixedUpdate to push "physicsFixedUpdate", so a trace entry cannot differ from the
// hook's name.
#define KRELO_RECORD(entry) h.entry = [] { gTrace.push_back(#entry); };
    KRELO_RECORD(physicsResetInterpolatedTransformPosition)
    KRELO_RECORD(physicsFixedUpdate)
    KRELO_RECORD(physicsDynamicUpdate)
    KRELO_RECORD(physicsAwakeFromLoad)
    KRELO_RECORD(physicsRecreateScene)
    KRELO_RECORD(updateCharacterControllers)
    KRELO_RECORD(audioFixedUpdate)
    KRELO_RECORD(audioUpdate)
    KRELO_RECORD(animationUpdate)
    KRELO_RECORD(updateAllParticleSystems)
    KRELO_RECORD(textMeshGarbageCollect)
    KRELO_RECORD(textMeshFlush)
    KRELO_RECORD(renderBufferGarbageCollect)
    KRELO_RECORD(releaseAllRenderTextures)
    KRELO_RECORD(flushCullers)
    KRELO_RECORD(updateAllRenderers)
    KRELO_RECORD(updateAllSkinnedMeshes)
    KRELO_RECORD(renderCameras)
    KRELO_RECORD(clearIntermediateRenderers)
    KRELO_RECORD(updateCaptureScreenshot)
    KRELO_RECORD(invalidateDeviceState)
    KRELO_RECORD(guiSendQueuedEvents)
    KRELO_RECORD(guiRepaint)
    KRELO_RECORD(collectManagedGarbage)
    KRELO_RECORD(resetInput)
    KRELO_RECORD(resetInputAfterPause)
    KRELO_RECORD(preloadAndGarbageCollectSharedAssets)
#undef KRELO_RECORD
    h.audioSetPause = [](bool pause) { gTrace.push_back(std::string("audioSetPause ") + (pause ? "true" : "false")); };
    // Unlike audioSetPause, the argument is left out of the entry: a trace shows that the call
    // came, not its value.
    h.setRender2TextureRequired = [](bool) { gTrace.push_back("setRender2TextureRequired"); };
    PlayerDevice device;
    // Counted instead of traced, so the number survives a test's gTrace.clear().
    device.initialize = [] {
        if (gDeviceInitializations != nullptr)
            ++*gDeviceInitializations;
        return true;
    };
    device.beginFrame = [] {
        gTrace.push_back("beginFrame");
        return true;
    };
    device.endFrame = [] { gTrace.push_back("endFrame"); };
    device.presentFrame = [] { gTrace.push_back("presentFrame"); };
    device.resetFrameStats = [] { gTrace.push_back("resetFrameStats"); };
    SetPlayerDevice(device);
}

void ClearHooks()
{
    GetSubsystemHooks() = SubsystemHooks();
    SetPlayerDevice(GfxPlayerDevice());
}

kdata::Json ListenerObjects(std::string const& name, int first)
{
    using kdata::Json;
    // With first = 1 the game object is 1, its transform 2 and its listener 3. The component list
    // points at 2 and 3 and both point back through m_GameObject, so the three IDs have to change
    // together.
    Json gameObject = {{"id", first},
                       {"class", "GameObject"},
                       {"fields",
                        {{"m_Name", name},
                         {"m_Component",
                          Json::array({Json{{"first", 4}, {"second", {{"id", first + 1}}}},
                                       Json{{"first", 81}, {"second", {{"id", first + 2}}}}})}}}};
    Json transform = {{"id", first + 1}, {"class", "Transform"}, {"fields", {{"m_GameObject", {{"id", first}}}}}};
    Json listener = {{"id", first + 2}, {"class", "AudioListener"}, {"fields", {{"m_GameObject", {{"id", first}}}}}};
    return Json::array({gameObject, transform, listener});
}

void PlayerTest::SetUp()
{
    m_OldDirectory = File::GetCurrentDirectory();
    // The test's listener class with the engine's, and the recording loop steps in place of the libraries'.
    EngineStart start;
    start.classes = {&RegisterListenerClass, &RegisterEngineClasses};
    start.answers = {&InstallRecordingHooks};
    start.stage = kEngineStartWorld;
    StartEngine(start);
    // The last argument overwrites a value already in the environment, so a setting of the machine
    // does not decide where the test's preferences go.
    setenv("KRELO_PREFS_DIR", prefs.Path().c_str(), 1);
    PlayerPrefs::OpenStore(PlayerPrefs::StorePathForInstall(bundle.Path()));
    ShellCallbacks shell;
    // The exception unwinds out of KreloInitApplication, so nothing after the exit call runs, as
    // in a real exit, and Start can read the status.
    shell.exitProcess = [](int status) { throw ProcessExit{status}; };
    SetShellCallbacks(shell);
    gDeviceInitializations = &deviceInitializations;
    gClock = 0.0;
    TimeManager::SetRealtimeFunction(&VirtualClock);
    AudioListener::cancelQuit = false;
    // Cleared last, so entries made while the engine starts above do not show up in a test's
    // trace.
    gTrace.clear();
}

void PlayerTest::TearDown()
{
    // A test that has already cleaned up by hand sets started back to false, which keeps the
    // cleanup from running twice.
    if (started)
    {
        // Reset first, or a listener left by the test would clear the quit flag during this
        // cleanup.
        AudioListener::cancelQuit = false;
        PlayerCleanup(false, true);
        CleanupAllObjects(false);
    }
    gPlayerPause = false;
    gLoadLevel = LevelLoading();
    ResetPlayerLoopForFirstFrame();
    SetIsWorldPlaying(true);
    ClearHooks();
    // The counter is a member of the fixture and goes away with it, so the pointer must not
    // outlive this test.
    gDeviceInitializations = nullptr;
    TimeManager::SetRealtimeFunction(nullptr);
    SetShellCallbacks(ShellCallbacks());
    PlayerPrefs::OpenStore(PlayerPrefs::StorePathForInstall("krelo"));
    unsetenv("KRELO_PREFS_DIR");
    ClearDataFileFailure();
    File::SetCurrentDirectory(m_OldDirectory);
}

namespace
{
// True when the description names a file by a relative path (read from the bundle folder, which each
// test has of its own): a key "file" or "...File" with a string that does not start at the root.
bool NamesARelativeFile(kdata::Json const& value)
{
    if (value.is_array())
        return std::any_of(value.begin(), value.end(), [](kdata::Json const& item) { return NamesARelativeFile(item); });
    if (!value.is_object())
        return false;
    for (auto const& [key, item] : value.items())
    {
        // "shaderFile" matches by its last four characters; "File" alone does not. The size test
        // also guards the subtraction: for "id", 2 - 4 would wrap round and compare would throw.
        bool const names = key == "file" || (key.size() > 4 && key.compare(key.size() - 4, 4, "File") == 0);
        // rfind with position 0 looks at the first character only: "/tmp/a.png" gives 0, while
        // "a.png" and an empty string give npos and count as relative. Other values are searched
        // further, whatever their key.
        if ((names && item.is_string() && item.get<std::string>().rfind('/', 0) != 0) || NamesARelativeFile(item))
            return true;
    }
    return false;
}
} // namespace

void PlayerTest::BuildBundle(kdata::Json const& description)
{
    // The suites' fixtures build the same few descriptions for every test: each is built once in the run
    // (the built-in resources are most of a build's time) unless it reads files from the bundle folder.
    static std::map<std::string, std::vector<std::pair<std::string, std::vector<UInt8>>>> built;
    // The whole description as text is the key, so a change in one field makes a separate entry.
    std::string const key = description.dump();
    auto found = built.find(key);
    if (found == built.end())
    {
        auto files = kdata::BuildBundleFiles(description, bundle.Path());
        // Returns before the entry is stored, so such a description is built anew on each call.
        // The key holds the path but not the file's content, and a cached build would carry one
        // test's file into another.
        if (NamesARelativeFile(description))
        {
            WriteBundleFiles(files);
            return;
        }
        // The files are moved into the map, so from here on they are reached through found.
        found = built.emplace(key, std::move(files)).first;
    }
    WriteBundleFiles(found->second);
}

void PlayerTest::WriteBundleFiles(std::vector<std::pair<std::string, std::vector<UInt8>>> const& files)
{
    std::string data = bundle.File("Data");
    mkdir(data.c_str(), 0755);
    for (auto const& file : files)
        kdata::WriteBinaryFile(bundle.File("Data/" + file.first), file.second);
}

kdata::Json PlayerTest::TwoLevels()
{
    using kdata::Json;
    // Both levels number their objects 1, 2 and 3, so a test tells the levels apart by the game
    // objects' names.
    return Json{{"levels", Json::array({Json{{"name", "Main.scene"}, {"objects", ListenerObjects("Menu", 1)}},
                                        Json{{"name", "Course.scene"}, {"objects", ListenerObjects("Course", 1)}}})}};
}

int PlayerTest::Start(std::string* console)
{
    testing::internal::CaptureStdout();
    // Stays -1 when start-up returns without asking to exit, so tests expect -1 for a player that
    // runs and 1 for one that gave up.
    int status = -1;
    // Set before start-up, so TearDown also cleans up after a start that ends early.
    started = true;
    // The libraries' answers as the player process installs them, over the recording steps.
    EngineStart start;
    start.answers = {&InstallPlayerAnswers};
    start.stage = kEngineStartWorld;
    StartEngine(start);
    try
    {
        KreloInitApplication(bundle.Path().c_str());
    }
    catch (ProcessExit const& exit)
    {
        status = exit.status;
    }
    std::string output = testing::internal::GetCapturedStdout();
    if (console != nullptr)
        *console = output;
    return status;
}

void PlayerTest::Tick()
{
    // The clock moves before the loop runs: SetUp leaves it at 0, so the first tick runs at 1/60 s
    // and the second at 2/60 s.
    gClock += 1.0 / 60.0;
    KreloInputProcess();
    KreloPlayerLoop();
}

Krelo::GameObject* PlayerTest::Find(std::string const& name)
{
    std::vector<Object*> objects;
    // Asking for this class is what makes the static_cast below valid. Of several objects with the
    // name, the first in the list is returned.
    Object::FindObjectsOfType(ClassID(GameObject), &objects);
    for (Object* object : objects)
        if (object->GetName() == name)
            return static_cast<Krelo::GameObject*>(object);
    return nullptr;
}

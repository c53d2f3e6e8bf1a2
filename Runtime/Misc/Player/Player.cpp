#include "Runtime/Misc/Player/Player.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Audio/AudioHooks.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/Player/PhysicsEffectQueries.h"
#include "Runtime/Misc/Player/PlayerLoop.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/ApplicationPath.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <string>

namespace
{
char const kMainData[] = "mainData";
char const kDefaultResourcePath[] = "Data/krelo default resources";
char const kBuiltinResourceName[] = "library/krelo default resources";
ShellCallbacks gShell;

void ExitProcess(int status)
{
    if (gShell.exitProcess != nullptr)
        gShell.exitProcess(status);
    else
        exit(status);
}

// A file the data names is missing or damaged (reported when it was found): what is stored goes to
// disk and the player ends with status 1.
void ExitOnDataFileFailure()
{
    if (!HasDataFileFailure())
        return;
    PlayerPrefs::Sync();
    ExitProcess(1);
}

void SendTouches(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    CALL_SUBSYSTEM_HOOK(touchEvents, changed, changedCount, all, allCount);
}

// The managed runtime's start-up stage, through the stage the script host installed.
bool StartScriptRuntime(char const* monoPath, char const* dataPath, int argc, char const** argv)
{
    ScriptRuntimeStages const& stages = GetScriptRuntimeStages();
    if (stages.initializeFromMain == nullptr)
    {
        printf_console("No managed runtime is installed: the player runs without scripts.\n");
        return true;
    }
    return stages.initializeFromMain(monoPath, dataPath, argc, argv);
}
} // namespace

void InstallPlayerAnswers()
{
    // Renderers answer the scene graph's bounds and primitive hooks and the loop's renderer steps.
    InstallRenderHooks();
    // The animation manager's step in the fixed steps and the frame.
    InstallAnimationHooks();
    // Skinned meshes after the renderers' update, before the cameras.
    InstallSkinnedMeshHooks();
    // Particle systems update once a frame in the loop.
    ParticleEmitter::InstallUpdateHook();
    // The audio manager's updates and the player pause.
    InstallAudioHooks();
    // Particles collide with the physics world and its colliders occlude flares.
    InstallPhysicsEffectQueries();
}

void SetShellCallbacks(ShellCallbacks const& callbacks)
{
    gShell = callbacks;
}

ShellCallbacks const& GetShellCallbacks()
{
    return gShell;
}

bool PlayerInitEngineNoGraphics(char const* dataFolder, char const* contentsFolder)
{
    // The data folder must hold the main data file.
    std::string const mainData = AppendPathName(dataFolder, kMainData);
    OutsideFileStatus const kind = CheckOutsideFile(mainData, kDataFileLimit);
    if (kind != kOutsideFileRead && kind != kOutsideFileMissing)
    {
        ReportDataFileFailure(mainData, OutsideFileProblem(kind, kDataFileLimit));
        return false;
    }
    if (kind == kOutsideFileMissing)
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    // The persistent manager, relative paths against the data folder, the built-in resources from the bundle.
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        persistent = new PathNamePersistentManager(0, 2);
    File::SetCurrentDirectory(dataFolder);
    persistent->SetPathRemap(kBuiltinResourceName, AppendPathName(contentsFolder, kDefaultResourcePath));
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    std::string error = PlayerLoadSettingsAndInput(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool PlayerInitEngineGraphics(bool unused)
{
    if (!InitializeEngineGraphics(unused))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    GetBuiltinResourceManager().RegisterBuiltinScripts();
    // The built-in resources every scene draws with must be there and readable.
    PersistentManager* persistent = GetPersistentManager();
    SerializedFile* resources = persistent != nullptr ? persistent->GetSerializedFileInternal(kBuiltinResourceName) : nullptr;
    if (resources == nullptr)
    {
        std::string const path = persistent != nullptr ? persistent->RemapToAbsolutePath(kBuiltinResourceName) : std::string();
        ReportDataFileFailure(kDefaultResourcePath, OutsideFileKindProblem(path, kDataFileLimit, "is missing or cannot be read"));
        return false;
    }
    // Another valid data file in its place (a level, the main data) would leave every scene without them.
    std::string const wrongKind = GetBuiltinResourceManager().CheckResourceFile(*resources);
    if (!wrongKind.empty())
    {
        ReportDataFileFailure(kDefaultResourcePath, wrongKind);
        return false;
    }
    std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // An assembly that the global managers name and that is missing or damaged was reported.
    return !HasDataFileFailure();
}

GfxDevice* CreateGLESGfxDevice()
{
    int width = 0, height = 0;
    if (gShell.openSurface == nullptr || !gShell.openSurface(&width, &height))
        return nullptr;
    // The window is the device's screen in points; the surface holds it at any pixel size.
    const ScreenManager::Resolution points = GetScreenManager().GetCurrentResolution();
    if (RenderManager* render = GetRenderManager())
        render->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(points.width), static_cast<float>(points.height)), nullptr);
    GfxDevice* device = CreateGfxDeviceOnCurrentContext();
    if (device != nullptr)
        device->SetScreenPixelScale(float(width) / float(points.width), float(height) / float(points.height));
    return device;
}

void InstallGfxDeviceAnswers()
{
    // The device presents through the shell and asks the screen which way it is held.
    GfxDeviceHooks hooks;
    hooks.presentContext = &PresentContextGLES;
    hooks.isPortraitOrientation = [] { return GetScreenManager().m_Portrait; };
    SetGfxDeviceHooks(hooks);
    // It is made on the shell's surface.
    SetGfxDeviceCreateFunction(&CreateGLESGfxDevice);
    // A level load makes it forget the state it cached.
    GetSubsystemHooks().invalidateDeviceState = [] {
        if (IsGfxDeviceCreated())
            GetGfxDevice().InvalidateState();
    };
}

PlayerDevice GfxPlayerDevice()
{
    PlayerDevice device;
    device.initialize = [] { return InitializeGfxDevice(); };
    device.beginFrame = [] { return IsGfxDeviceCreated() && GetGfxDevice().BeginFrame(); };
    device.endFrame = [] {
        if (IsGfxDeviceCreated())
            GetGfxDevice().EndFrame();
    };
    device.presentFrame = [] {
        if (IsGfxDeviceCreated())
            GetGfxDevice().PresentFrame();
    };
    device.resetFrameStats = [] {
        if (IsGfxDeviceCreated())
            GetGfxDevice().GetStats().ResetFrame();
    };
    return device;
}

void PresentContextGLES()
{
    KreloFrameStats stats = {};
    stats.frame = *GetFrameStats();
    if (IsGfxDeviceCreated())
    {
        GfxDeviceStats const& draws = GetGfxDevice().GetStats();
        stats.drawTicks = draws.drawTime;
        stats.drawCalls = static_cast<UInt32>(draws.drawCalls);
        stats.triangles = static_cast<UInt32>(draws.triangles);
        stats.vertices = static_cast<UInt32>(draws.vertices);
    }
    if (gShell.presentContext != nullptr)
        gShell.presentContext(&stats);
}

void InputInit()
{
    CALL_SUBSYSTEM_HOOK(inputInit);
}

void KreloInitApplication(char const* bundlePath)
{
    // 1. The data folder inside the bundle; the contents folder is the bundle.
    std::string dataFolder = AppendPathName(bundlePath, "Data");
    std::string contentsFolder = bundlePath;
    SetApplicationPath(bundlePath);
    ClearDataFileFailure();
    // 2. The audio device and its context, opened on a thread of their own meanwhile (the audio
    //    manager's class initialisation takes them); the install's own preferences (and with them its
    //    unique identifier).
    StartOpeningAudioOutput();
    PlayerPrefs::OpenStore(PlayerPrefs::StorePathForInstall(bundlePath));
    // 3. The managed runtime.
    char const* arguments[] = {""};
    if (!StartScriptRuntime(dataFolder.c_str(), dataFolder.c_str(), 0, arguments))
    {
        printf_console("   mono intialization failed\n");
        return ExitProcess(1);
    }
    // 4. The engine without graphics and the settings.
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), contentsFolder.c_str()))
    {
        printf_console("   engine intialization failed\n");
        return ExitProcess(1);
    }
    // 5. The graphics device.
    PlayerDevice const& device = GetPlayerDevice();
    if (device.initialize == nullptr || !device.initialize())
    {
        printf_console("   gfx device intialization failed\n");
        return ExitProcess(1);
    }
    // 6. The engine's graphics and the global managers.
    if (!PlayerInitEngineGraphics(false))
    {
        printf_console("   gfx intialization failed\n");
        return ExitProcess(1);
    }
    // 7. Input and the first level.
    InputInit();
    PlayerLoadFirstLevel();
    ExitOnDataFileFailure();
}

void KreloInputProcess()
{
    if (gPlayerPause)
        return;
    CALL_SUBSYSTEM_HOOK(inputProcess);
}

void KreloPlayerLoop()
{
    // A paused tick draws nothing; the pause's store write is on disk by the first one.
    if (gPlayerPause)
    {
        PlayerPrefs::WaitForShownChanges();
        return;
    }
    PlayerLoop(false);
    ExitOnDataFileFailure();
}

void KreloPause(bool pause)
{
    SetPlayerPause(pause);
}

void KreloCleanup()
{
    PlayerCleanup(false, true);
}

void KreloSendTouchesBegin(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    SendTouches(changed, changedCount, all, allCount);
}

void KreloSendTouchesMoved(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    SendTouches(changed, changedCount, all, allCount);
}

void KreloSendTouchesEnded(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    SendTouches(changed, changedCount, all, allCount);
}

void KreloSendTouchesCancelled(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    SendTouches(changed, changedCount, all, allCount);
}

void KreloDidAccelerate(float x, float y, float z, double timestamp)
{
    CALL_SUBSYSTEM_HOOK(didAccelerate, Vector3f(x, y, z), timestamp);
}

bool NotifyPlayerQuit()
{
    // Nothing was loaded yet.
    if (GetManagerFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->m_ShouldQuit = true;
    SendMessageToEveryone(kPlayerQuit, MessageData());
    bool shouldQuit = input == nullptr || input->m_ShouldQuit;
    if (shouldQuit)
    {
        // Release the cursor.
        ScreenManager& screen = GetScreenManager();
        screen.SetShowCursor(true);
        screen.m_MouseInWindow = false;
        screen.SetShowCursor(screen.m_CursorVisible);
        screen.SetLockCursor(false);
        screen.m_AllowCursorLock = false;
        screen.SetLockCursor(false);
    }
    return shouldQuit;
}

bool PlayerCleanup(bool cleanupEverything, bool forceQuit)
{
    // 1. Paused without messages.
    gPlayerPause = true;
    // 2. Scripts may cancel a quit that is not forced.
    if (!NotifyPlayerQuit() && !forceQuit)
    {
        gPlayerPause = false;
        return false;
    }
    // 3. The preferences go to the store's writer thread while the player is torn down.
    PlayerPrefs::SyncInBackground();
    // 4. Engine teardown only when asked.
    if (cleanupEverything)
    {
        RemovePhysicsEffectQueries();
        CleanupEngine();
        ScriptRuntimeStages const& stages = GetScriptRuntimeStages();
        if (stages.cleanup != nullptr)
            stages.cleanup();
    }
    // 5. Input, the audio device, downloads still finishing, the persistent manager.
    CALL_SUBSYSTEM_HOOK(inputShutdown);
    CALL_SUBSYSTEM_HOOK(audioShutdown);
    WWW::CleanupAbortedDownloads(true);
    delete GetPersistentManager();
    // 6. The preferences are on disk before the process ends.
    PlayerPrefs::WaitForDurable();
    return true;
}

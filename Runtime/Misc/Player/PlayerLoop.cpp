// One pass of the player loop as its named steps, the pause that stops it and the per-frame statistics.

#include "Runtime/Misc/Player/PlayerLoop.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Utilities/PlatformTime.h"

bool gPlayerPause = false;

namespace
{
bool gBeforeFirstFrame = true;
FrameStats gFrameStats;
PlayerDevice gDevice = GfxPlayerDevice();

enum
{
    kInputPhaseCalls = 4,
    kFixedStepCalls = 1,
    kFrameCalls = 2,
    kEndOfFrameCalls = 0x20
};

UInt64 Ticks()
{
    return GetStatisticsTicks();
}

// Adds the time of its scope to a statistics field.
class TimedStep
{
public:
    explicit TimedStep(UInt64& field) : m_Field(field), m_Start(Ticks()) {}
    ~TimedStep() { m_Field += Ticks() - m_Start; }

private:
    UInt64& m_Field;
    UInt64 m_Start;
};

void DelayedCalls(int mode)
{
    TimedStep timed(gFrameStats.delayedCallTicks);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(mode);
}

template<class Manager>
void UpdateBehaviours(Manager* manager, UInt64& field)
{
    TimedStep timed(field);
    if (manager != nullptr)
        manager->Update();
}

void AnimationUpdate()
{
    TimedStep timed(gFrameStats.animationTicks);
    CALL_SUBSYSTEM_HOOK(animationUpdate);
}

// The previous frame goes to the screen and this frame's statistics start from zero.
void EndPreviousFrame(bool batchMode)
{
    if (gBeforeFirstFrame)
        return;
    if (!batchMode && gDevice.presentFrame != nullptr)
        gDevice.presentFrame();
    if (gDevice.resetFrameStats != nullptr)
        gDevice.resetFrameStats();
    gFrameStats.reset();
}

TimeManager* AdvanceTime(bool playing)
{
    TimeManager* time = GetTimeManager();
    if (time != nullptr)
        time->Update();
    if (playing)
        gLoadLevel.LoadLevelIfWanted();
    return time;
}

// Temporary render buffers and text meshes that went idle, and the finalizers' queued clean-up.
void CollectIdleResources()
{
    CALL_SUBSYSTEM_HOOK(renderBufferGarbageCollect);
    CALL_SUBSYSTEM_HOOK(textMeshGarbageCollect);
    CALL_SUBSYSTEM_HOOK(runQueuedFinalizerWork);
}

InputManager* ProcessInput(bool playing)
{
    InputManager* input = GetInputManager();
    if (playing && input != nullptr)
        input->ProcessInput();
    DelayedCalls(kInputPhaseCalls);
    return input;
}

// Every fixed step is counted; a stopped world runs nothing in them. The first step of a pass resets
// the interpolated transforms.
void RunFixedSteps(TimeManager* time, bool playing)
{
    bool firstFixedStep = true;
    while (time != nullptr && time->StepFixedTime())
    {
        gFrameStats.fixedStepCount++;
        if (!playing)
            continue;
        if (firstFixedStep)
            CALL_SUBSYSTEM_HOOK(physicsResetInterpolatedTransformPosition);
        firstFixedStep = false;
        CALL_SUBSYSTEM_HOOK(audioFixedUpdate);
        UpdateBehaviours(GetFixedBehaviourManager(), gFrameStats.fixedBehaviourTicks);
        AnimationUpdate();
        {
            TimedStep timed(gFrameStats.physicsTicks);
            CALL_SUBSYSTEM_HOOK(physicsFixedUpdate);
        }
        DelayedCalls(kFixedStepCalls);
    }
    if (playing)
        CALL_SUBSYSTEM_HOOK(physicsDynamicUpdate);
}

// Queued GUI events first; each of Update and LateUpdate is followed by the frame's delayed calls.
void UpdateScripts(bool playing)
{
    CALL_SUBSYSTEM_HOOK(guiSendQueuedEvents);
    UpdateBehaviours(GetBehaviourManager(), gFrameStats.behaviourTicks);
    DelayedCalls(kFrameCalls);
    if (playing)
    {
        AnimationUpdate();
        CALL_SUBSYSTEM_HOOK(updateCharacterControllers);
    }
    UpdateBehaviours(GetLateBehaviourManager(), gFrameStats.behaviourTicks);
    DelayedCalls(kFrameCalls);
}

void UpdateComponents()
{
    CALL_SUBSYSTEM_HOOK(audioUpdate);
    CALL_SUBSYSTEM_HOOK(updateAllParticleSystems);
    CALL_SUBSYSTEM_HOOK(updateAllRenderers);
    {
        TimedStep timed(gFrameStats.skinningTicks);
        CALL_SUBSYSTEM_HOOK(updateAllSkinnedMeshes);
    }
    if (UpdateManager* updates = GetUpdateManager())
        updates->Update();
}

// Changed preferences go to disk within a second of real time (a kill loses no more), on the store's
// writer thread; a change after a quiet frame (a result) is on disk before this frame's GUI draws it, so
// whatever the frame shows or logs of it outlives a kill.
void SyncStoredPreferences(TimeManager* time)
{
    if (time == nullptr)
        return;
    PlayerPrefs::SyncIfDue(time->GetRealtime());
    PlayerPrefs::WaitForShownChanges();
}

// Cameras, the GUI, the end-of-frame delayed calls, then the renderers that last one frame go.
void RenderFrame()
{
    TimedStep timed(gFrameStats.renderTicks);
    CALL_SUBSYSTEM_HOOK(renderCameras);
    CALL_SUBSYSTEM_HOOK(guiRepaint);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(kEndOfFrameCalls);
    CALL_SUBSYSTEM_HOOK(clearIntermediateRenderers);
}

void EndFrame(InputManager* input)
{
    CALL_SUBSYSTEM_HOOK(updateCaptureScreenshot);
    if (gDevice.endFrame != nullptr)
        gDevice.endFrame();
    if (input != nullptr)
        input->InputEndFrame();
}
} // namespace

void SetPlayerDevice(PlayerDevice const& device)
{
    gDevice = device;
}

PlayerDevice const& GetPlayerDevice()
{
    return gDevice;
}

FrameStats* GetFrameStats()
{
    return &gFrameStats;
}

bool GetPlayerPause()
{
    return gPlayerPause;
}

void ResetPlayerLoopForFirstFrame()
{
    gBeforeFirstFrame = true;
    gFrameStats.reset();
}

void ProcessMouseInWindow()
{
    InputManager* input = GetInputManager();
    ScreenManager& screen = GetScreenManager();
    if (input != nullptr)
    {
        float x = input->m_MousePos.x, y = input->m_MousePos.y;
        screen.m_MouseInWindow = x >= 0.0f && x <= static_cast<float>(screen.GetWidth()) && y >= 0.0f &&
                                 y <= static_cast<float>(screen.GetHeight());
    }
    screen.SetShowCursor(screen.m_CursorVisible);
}

bool PlayerLoop(bool batchMode)
{
    // The cursor follows the mouse.
    if (!batchMode)
        ProcessMouseInWindow();
    // The previous frame shows and this one's statistics start; the first pass has none to show.
    EndPreviousFrame(batchMode);
    gBeforeFirstFrame = false;
    // The device begins the frame; whether the world plays holds for the whole pass.
    bool frameBegun = gDevice.beginFrame != nullptr && gDevice.beginFrame();
    bool playing = IsWorldPlaying();
    // Time advances and a requested level loads.
    TimeManager* time = AdvanceTime(playing);
    // What went idle or was queued for the main thread is freed.
    CollectIdleResources();
    // This frame's input, then the input phase's delayed calls.
    InputManager* input = ProcessInput(playing);
    // The fixed steps the elapsed time calls for, then physics between them.
    RunFixedSteps(time, playing);
    // Scripts' Update and LateUpdate, with animation and character controllers between.
    UpdateScripts(playing);
    // Audio, particles, renderers, skinned meshes and the other per-frame components.
    UpdateComponents();
    // Changed preferences go to disk.
    SyncStoredPreferences(time);
    // Cameras and GUI draw (not in batch mode, nor when the device began no frame).
    if (!batchMode && frameBegun)
        RenderFrame();
    // A requested screenshot; the device's and the input's frames end.
    EndFrame(input);
    return true;
}

void SetPlayerPause(bool pause)
{
    if (pause == gPlayerPause)
        return;
    // Audio and time.
    CALL_SUBSYSTEM_HOOK(audioSetPause, pause);
    if (TimeManager* time = GetTimeManager())
        time->SetPause(pause);
    // The cursor is released on pause; input restarts on resume.
    if (pause)
    {
        ScreenManager& screen = GetScreenManager();
        screen.m_MouseInWindow = false;
        screen.SetShowCursor(screen.m_CursorVisible);
        screen.m_AllowCursorLock = false;
        screen.SetLockCursor(false);
    }
    else
        CALL_SUBSYSTEM_HOOK(resetInputAfterPause);
    gPlayerPause = pause;
    MessageData data;
    data.SetData(pause);
    SendMessageToEveryone(kPlayerPause, data);
    // A paused player runs no loop pass, and an app in the background may be killed without notice:
    // what is stored so far, the scripts' pause handlers' values included, goes to the store's writer
    // thread now, and the shell's first paused tick waits for it.
    if (pause)
        PlayerPrefs::SyncBeforeNextDraw();
}

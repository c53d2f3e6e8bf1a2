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
    // 1. The cursor follows the mouse.
    if (!batchMode)
        ProcessMouseInWindow();
    // 2. Present the previous frame, then start the statistics of this one.
    if (!gBeforeFirstFrame)
    {
        if (!batchMode && gDevice.presentFrame != nullptr)
            gDevice.presentFrame();
        if (gDevice.resetFrameStats != nullptr)
            gDevice.resetFrameStats();
        gFrameStats.reset();
    }
    // 3. No longer the first pass.
    gBeforeFirstFrame = false;
    // 4. Begin the frame on the device.
    bool frameBegun = gDevice.beginFrame != nullptr && gDevice.beginFrame();
    // 5. Whether the world plays, for the whole pass.
    bool playing = IsWorldPlaying();
    // 6. Advance time.
    TimeManager* time = GetTimeManager();
    if (time != nullptr)
        time->Update();
    // 7. A requested level.
    if (playing)
        gLoadLevel.LoadLevelIfWanted();
    // 8. Temporary render buffers and text meshes that went idle, finalizers' queued clean-up.
    CALL_SUBSYSTEM_HOOK(renderBufferGarbageCollect);
    CALL_SUBSYSTEM_HOOK(textMeshGarbageCollect);
    CALL_SUBSYSTEM_HOOK(runQueuedFinalizerWork);
    // 9. Input.
    InputManager* input = GetInputManager();
    if (playing && input != nullptr)
        input->ProcessInput();
    // 10. Delayed calls of the input phase.
    DelayedCalls(kInputPhaseCalls);
    // 11. The fixed steps the elapsed time calls for.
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
    // 12. Physics between fixed steps.
    if (playing)
        CALL_SUBSYSTEM_HOOK(physicsDynamicUpdate);
    // 13. Queued GUI events.
    CALL_SUBSYSTEM_HOOK(guiSendQueuedEvents);
    // 14. Scripts' Update, 15. frame delayed calls.
    UpdateBehaviours(GetBehaviourManager(), gFrameStats.behaviourTicks);
    DelayedCalls(kFrameCalls);
    // 16. Animation and character controllers.
    if (playing)
    {
        AnimationUpdate();
        CALL_SUBSYSTEM_HOOK(updateCharacterControllers);
    }
    // 17. Scripts' LateUpdate, 18. frame delayed calls again.
    UpdateBehaviours(GetLateBehaviourManager(), gFrameStats.behaviourTicks);
    DelayedCalls(kFrameCalls);
    // 19. Audio, 20. particles, 21. renderers, 22. skinned meshes, 23. other per-frame components.
    CALL_SUBSYSTEM_HOOK(audioUpdate);
    CALL_SUBSYSTEM_HOOK(updateAllParticleSystems);
    CALL_SUBSYSTEM_HOOK(updateAllRenderers);
    {
        TimedStep timed(gFrameStats.skinningTicks);
        CALL_SUBSYSTEM_HOOK(updateAllSkinnedMeshes);
    }
    if (UpdateManager* updates = GetUpdateManager())
        updates->Update();
    // 24. Stored preferences that changed go to disk within a second of real time (a kill loses no
    //     more), on the store's writer thread; a change after a quiet frame (a result) is on disk before
    //     this frame's GUI draws it, so whatever the frame shows or logs of it outlives a kill.
    if (time != nullptr)
    {
        PlayerPrefs::SyncIfDue(time->GetRealtime());
        PlayerPrefs::WaitForShownChanges();
    }
    // 25. Cameras, GUI, end-of-frame delayed calls, one-frame renderers.
    if (!batchMode && frameBegun)
    {
        TimedStep timed(gFrameStats.renderTicks);
        CALL_SUBSYSTEM_HOOK(renderCameras);
        CALL_SUBSYSTEM_HOOK(guiRepaint);
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->Update(kEndOfFrameCalls);
        CALL_SUBSYSTEM_HOOK(clearIntermediateRenderers);
    }
    // 26. A requested screenshot.
    CALL_SUBSYSTEM_HOOK(updateCaptureScreenshot);
    // 27. End the device frame, 28. end the input frame.
    if (gDevice.endFrame != nullptr)
        gDevice.endFrame();
    if (input != nullptr)
        input->InputEndFrame();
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

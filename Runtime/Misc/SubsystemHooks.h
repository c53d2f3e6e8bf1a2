#pragma once

// What the player and the world lifecycle call of subsystems that sit above them (physics, audio,
// animation, effects, rendering, shaders, GUI, the managed heap, touch input, asset collection). Each
// subsystem installs its entries at start-up; an empty entry does nothing.

#include "Runtime/Math/Vector3.h"

class Object;

// One touch as the shell reports it: position in view points from the top left.
struct KreloTouch
{
    long id;
    int phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    float x;
    float y;
    int tapCount;
    double timestamp;
};

struct SubsystemHooks
{
    // Physics.
    void (*physicsResetInterpolatedTransformPosition)() = nullptr;
    void (*physicsFixedUpdate)() = nullptr;
    void (*physicsDynamicUpdate)() = nullptr;
    void (*physicsAwakeFromLoad)() = nullptr;
    void (*physicsRecreateScene)() = nullptr;
    void (*updateCharacterControllers)() = nullptr;
    // Audio.
    void (*audioFixedUpdate)() = nullptr;
    void (*audioUpdate)() = nullptr;
    void (*audioSetPause)(bool pause) = nullptr;
    // The player quits without tearing the engine down: the audio device is closed all the same.
    void (*audioShutdown)() = nullptr;
    // Animation.
    void (*animationUpdate)() = nullptr;
    // Effects.
    void (*updateAllParticleSystems)() = nullptr;
    void (*textMeshGarbageCollect)() = nullptr;
    void (*textMeshFlush)() = nullptr;
    // Rendering.
    void (*renderBufferGarbageCollect)() = nullptr;
    void (*renderBufferCleanup)() = nullptr;
    void (*didClearAllTempRenderTextures)() = nullptr;
    void (*cleanupGeneratedCubeCookies)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;
    void (*flushCullers)() = nullptr;
    void (*setRender2TextureRequired)(bool required) = nullptr;
    void (*updateAllRenderers)() = nullptr;
    void (*updateAllSkinnedMeshes)() = nullptr;
    void (*renderCameras)() = nullptr;
    void (*clearIntermediateRenderers)() = nullptr;
    void (*updateCaptureScreenshot)() = nullptr;
    void (*clearMaterialProperties)() = nullptr;
    // The graphics device forgets its cached state.
    void (*invalidateDeviceState)() = nullptr;
    // Shaders.
    void (*initShaders)() = nullptr;
    void (*createDefaultShader)() = nullptr;
    void (*cleanupShaders)() = nullptr;
    // GUI.
    void (*guiSendQueuedEvents)() = nullptr;
    void (*guiRepaint)() = nullptr;
    // The GUI manager's list of behaviours with a GUI callback (OnGUI), kept by the GUI subsystem.
    void (*guiAddScript)(Object& behaviour) = nullptr;
    void (*guiRemoveScript)(Object& behaviour) = nullptr;
    // The managed heap: a collection across all generations.
    void (*collectManagedGarbage)() = nullptr;
    // Clean-up that the managed runtime's finalizer thread queued for the main thread.
    void (*runQueuedFinalizerWork)() = nullptr;
    // Touch and accelerometer input.
    void (*inputInit)() = nullptr;
    void (*inputProcess)() = nullptr;
    // The changed touches and every touch of the event.
    void (*touchEvents)(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount) = nullptr;
    void (*didAccelerate)(Vector3f const& acceleration, double timestamp) = nullptr;
    void (*inputShutdown)() = nullptr;
    void (*resetInput)() = nullptr;
    void (*resetInputAfterPause)() = nullptr;
    // Unreferenced shared assets after a level load.
    void (*preloadAndGarbageCollectSharedAssets)() = nullptr;
};

// The installed hooks; entries are set one by one (GetSubsystemHooks().audioUpdate = ...).
SubsystemHooks& GetSubsystemHooks();

// Calls an entry when it is installed.
#define CALL_SUBSYSTEM_HOOK(entry, ...)                         \
    do                                                          \
    {                                                           \
        if (GetSubsystemHooks().entry != nullptr)               \
            GetSubsystemHooks().entry(__VA_ARGS__);             \
    } while (0)

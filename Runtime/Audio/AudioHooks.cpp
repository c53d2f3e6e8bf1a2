// The audio entries of the player loop.

#include "Runtime/Audio/AudioHooks.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/SubsystemHooks.h"

namespace
{
void AudioFixedUpdate()
{
    if (AudioManager* manager = GetAudioManager())
        manager->FixedUpdate();
}

void AudioUpdate()
{
    if (AudioManager* manager = GetAudioManager())
        manager->Update();
    // The music queue's played buffers come back on the main thread, once per frame.
    SoundEngine_Pump();
}

void AudioSetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManager())
        manager->SetPause(pause);
}
} // namespace

void InstallAudioHooks()
{
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.audioFixedUpdate = &AudioFixedUpdate;
    loop.audioUpdate = &AudioUpdate;
    loop.audioSetPause = &AudioSetPause;
    loop.audioShutdown = &AudioManager::CloseDevice;
}

void UninstallAudioHooks()
{
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.audioFixedUpdate = nullptr;
    loop.audioUpdate = nullptr;
    loop.audioSetPause = nullptr;
    loop.audioShutdown = nullptr;
}

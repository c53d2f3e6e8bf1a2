// RegisterAudioClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Audio/AudioClassRegistration.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Misc/MiscClassRegistration.h"

// The flag is set before the first registration, so a nested call would return at once too.
void RegisterAudioClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The misc classes go in ahead of the audio ones, so callers need not register them
    // separately.
    RegisterMiscClasses();
    AudioManager::RegisterClassCallbacks();
    AudioClip::RegisterClassCallbacks();
    AudioSource::RegisterClassCallbacks();
    AudioListener::RegisterClassCallbacks();
}

// The player's class registration: the registration functions of every engine library it drives.

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Misc/Player/Player.h"

void RegisterEngineClasses()
{
    // Fonts and text meshes, and below them rendering, shaders, textures, managers and the object model.
    RegisterFontClasses();
    // Animation clips.
    RegisterAnimationClasses();
    // The audio manager, clips, sources and listeners.
    RegisterAudioClasses();
}

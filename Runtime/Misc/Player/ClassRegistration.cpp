// The player's class registration: the registration functions of every engine library it drives.

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Filters/Particles/EffectsClassRegistration.h"
#include "Runtime/Misc/Player/Player.h"

void RegisterEngineClasses()
{
    // Fonts and text meshes, and below them rendering, shaders, textures, managers and the object model.
    RegisterFontClasses();
    // Animation clips.
    RegisterAnimationClasses();
    // Particle systems.
    RegisterEffectsClasses();
}

// The player's class registration: the registration functions of every engine library it drives.

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Filters/Deformation/DeformationClassRegistration.h"
#include "Runtime/Filters/Effects/EffectsClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "Runtime/Misc/Player/Player.h"

void RegisterEngineClasses()
{
    // Fonts and text meshes, and below them rendering, shaders, textures, managers and the object model.
    RegisterFontClasses();
    // Animation clips.
    RegisterAnimationClasses();
    // Physics: the manager, bodies, colliders, materials and constant force.
    RegisterDynamicsClasses();
    // Skinned meshes, and below them animation (clips, components, the manager).
    RegisterDeformationClasses();
    // Lines, trails, lens flares, halos and particle systems.
    RegisterEffectsClasses();
    // The audio manager, clips, sources and listeners.
    RegisterAudioClasses();
}

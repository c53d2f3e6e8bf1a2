// RegisterEffectsClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Filters/Effects/EffectsClassRegistration.h"

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Camera/RenderClassRegistration.h"
#include "Runtime/Filters/Effects/Flare.h"
#include "Runtime/Filters/Effects/FlareLayer.h"
#include "Runtime/Filters/Effects/Halo.h"
#include "Runtime/Filters/Effects/HaloLayer.h"
#include "Runtime/Filters/Effects/HaloManager.h"
#include "Runtime/Filters/Effects/LensFlare.h"
#include "Runtime/Filters/Effects/LineRenderer.h"
#include "Runtime/Filters/Effects/TrailRenderer.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

// Enters the effect classes in the class registry: the rendering and animation lists run first,
// then each class named here runs its own RegisterClassCallbacks. A static flag lets the body run
// once, so several callers can ask for these classes without entering one twice. The list is
// written by hand, so a new effect class needs its own line here to be entered by this function.
void RegisterEffectsClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the nested calls, so that a call coming back here from one of them returns at
    // once instead of recursing.
    registered = true;
    RegisterRenderClasses();
    RegisterAnimationClasses();
    Flare::RegisterClassCallbacks();
    FlareLayer::RegisterClassCallbacks();
    Halo::RegisterClassCallbacks();
    HaloLayer::RegisterClassCallbacks();
    HaloManager::RegisterClassCallbacks();
    LensFlare::RegisterClassCallbacks();
    LineRenderer::RegisterClassCallbacks();
    TrailRenderer::RegisterClassCallbacks();
    ParticleEmitter::RegisterClassCallbacks();
    EllipsoidParticleEmitter::RegisterClassCallbacks();
    MeshParticleEmitter::RegisterClassCallbacks();
    ParticleAnimator::RegisterClassCallbacks();
    ParticleRenderer::RegisterClassCallbacks();
    WorldParticleCollider::RegisterClassCallbacks();
}

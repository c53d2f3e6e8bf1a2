// RegisterEffectsClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Filters/Particles/EffectsClassRegistration.h"

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Camera/RenderClassRegistration.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

// Registers the classes in a fixed order, once per process. The rendering and animation lists go
// first, then ParticleEmitter ahead of the ellipsoid and mesh emitters derived from it. A new
// effect class needs its own line here, after its base class.
void RegisterEffectsClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls below, so a nested call would return at once instead of registering
    // twice.
    registered = true;
    RegisterRenderClasses();
    RegisterAnimationClasses();
    ParticleEmitter::RegisterClassCallbacks();
    EllipsoidParticleEmitter::RegisterClassCallbacks();
    MeshParticleEmitter::RegisterClassCallbacks();
    ParticleAnimator::RegisterClassCallbacks();
    ParticleRenderer::RegisterClassCallbacks();
    WorldParticleCollider::RegisterClassCallbacks();
}

// The engine classes the tool writes objects of: the registration functions of their libraries, then the
// class registry and the manager slots built from them.

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Filters/Deformation/DeformationClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderLayers/GUIClassRegistration.h"
#include "Runtime/Filters/Effects/EffectsClassRegistration.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{
void EnsureEngineClasses()
{
    static bool const done = [] {
        // Fonts and text meshes, and below them rendering, shaders, textures, managers and the object model.
        RegisterFontClasses();
        RegisterAnimationClasses();
        RegisterDynamicsClasses();
        // Skinned mesh renderers, animation components and clips.
        RegisterDeformationClasses();
        // Lines, trails, lens flares, halos and particle systems.
        RegisterEffectsClasses();
        // The GUI layer and the retained texts and images.
        RegisterGUIClasses();
        RegisterAudioClasses();
        Object::InitializeAllClasses();
        ManagerContext::InitializeClasses();
        return true;
    }();
    (void)done;
}
} // namespace kdata

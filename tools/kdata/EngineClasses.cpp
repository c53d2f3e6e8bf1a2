// The engine classes the tool writes objects of: the registration functions of their libraries, and the
// tool's start of the engine core with them.

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Filters/Deformation/DeformationClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/Camera/RenderLayers/GUIClassRegistration.h"
#include "Runtime/Filters/Effects/EffectsClassRegistration.h"
#include "Runtime/Filters/Misc/FontClassRegistration.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{
void RegisterWrittenClasses()
{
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
}

void EnsureEngineClasses()
{
    static bool const done = [] {
        // The tool writes and reads objects: the registry is all it needs.
        EngineStart start;
        start.classes = {&RegisterWrittenClasses};
        start.stage = kEngineStartRegistry;
        StartEngine(start);
        return true;
    }();
    (void)done;
}
} // namespace kdata

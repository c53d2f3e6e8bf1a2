// RegisterDeformationClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Filters/Deformation/DeformationClassRegistration.h"

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

void RegisterDeformationClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterAnimationClasses();
    SkinnedMeshRenderer::RegisterClassCallbacks();
}

// RegisterAnimationClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Animation/AnimationClassRegistration.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Camera/RenderClassRegistration.h"
#include "Runtime/Serialize/SerializeClassRegistration.h"

void RegisterAnimationClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set ahead of the calls, so a call that came back here while they run would return at once.
    registered = true;
    // The libraries beneath this one enter their classes first, then the three animation classes
    // follow.
    RegisterSerializeClasses();
    RegisterRenderClasses();
    AnimationClip::RegisterClassCallbacks();
    Animation::RegisterClassCallbacks();
    AnimationManager::RegisterClassCallbacks();
}

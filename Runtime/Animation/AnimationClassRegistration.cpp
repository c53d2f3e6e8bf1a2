// RegisterAnimationClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Animation/AnimationClassRegistration.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Serialize/SerializeClassRegistration.h"

void RegisterAnimationClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterSerializeClasses();
    AnimationClip::RegisterClassCallbacks();
}

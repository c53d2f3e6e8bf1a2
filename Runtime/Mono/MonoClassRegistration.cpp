// RegisterMonoClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Mono/MonoClassRegistration.h"

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Misc/MiscClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

void RegisterMonoClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // The flag is set before the registrations run, so a call that came back here from one of them
    // would return at once, and no class enters the callback list twice through this function.
    registered = true;
    RegisterAnimationClasses();
    RegisterMiscClasses();
    MonoManager::RegisterClassCallbacks();
    MonoScript::RegisterClassCallbacks();
    MonoBehaviour::RegisterClassCallbacks();
}

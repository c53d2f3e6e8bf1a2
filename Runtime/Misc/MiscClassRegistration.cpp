// RegisterMiscClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Misc/MiscClassRegistration.h"

#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/Pipeline.h"
#include "Runtime/Misc/PipelineManager.h"
#include "Runtime/Misc/ResourceManager.h"

void RegisterMiscClasses()
{
    // Keeps a repeated call from running the registrations again. The flag is set before the first
    // of them, so even a call made from within one would return at once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterInputClasses();
    DelayedCallManager::RegisterClassCallbacks();
    ResourceManager::RegisterClassCallbacks();
    AssetBundle::RegisterClassCallbacks();
    Pipeline::RegisterClassCallbacks();
    PipelineManager::RegisterClassCallbacks();
}

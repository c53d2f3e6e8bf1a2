// RegisterInputClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Input/InputClassRegistration.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlayerSettings.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeClassRegistration.h"

void RegisterInputClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Raised before the registrations, so a call re-entering from one of them returns at once
    // instead of entering the classes a second time.
    registered = true;
    // Goes first, ahead of this library's own managers.
    RegisterSerializeClasses();
    TimeManager::RegisterClassCallbacks();
    InputManager::RegisterClassCallbacks();
    PlayerSettings::RegisterClassCallbacks();
    QualitySettings::RegisterClassCallbacks();
}

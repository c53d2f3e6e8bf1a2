// RegisterSerializeClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Serialize/SerializeClassRegistration.h"

#include "Runtime/BaseClasses/BaseClassRegistration.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/NamedObject.h"

void RegisterSerializeClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls, so that a nested call made by one of them returns at once instead of
    // entering the classes twice.
    registered = true;
    RegisterBaseClasses();
    NamedObject::RegisterClassCallbacks();
    TextAsset::RegisterClassCallbacks();
    BuildSettings::RegisterClassCallbacks();
}

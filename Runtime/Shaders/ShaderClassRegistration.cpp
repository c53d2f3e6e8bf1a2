// RegisterShaderClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Shaders/ShaderClassRegistration.h"

#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Misc/MiscClassRegistration.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void RegisterShaderClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls below, so a nested call made from one of them would return at once and
    // no class would be entered twice. The flag has no lock, so first calls must not overlap on
    // two threads.
    registered = true;
    RegisterGraphicsClasses();
    RegisterMiscClasses();
    Shader::RegisterClassCallbacks();
    Krelo::Material::RegisterClassCallbacks();
    ScriptMapper::RegisterClassCallbacks();
}

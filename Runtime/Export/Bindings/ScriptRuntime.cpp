// The one call that makes the embedded runtime available to the player: registers the script host's
// classes, then installs the bindings and the host.

#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Mono/MonoClassRegistration.h"
#include "Runtime/Mono/MonoScriptHost.h"

void InstallScriptRuntime()
{
    RegisterMonoClasses();
    InstallScriptBindings();
    InstallMonoScriptHost();
    InstallScriptPassHost();
    InstallPhysicsScriptConverters();
    InstallControllerHitSender();
}

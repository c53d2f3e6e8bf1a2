// The one call that makes the embedded runtime available to the player.

#include "Runtime/Export/Generated/ScriptBindings.h"
#include "Runtime/Mono/MonoScriptHost.h"

void InstallScriptRuntime()
{
    InstallScriptBindings();
    InstallMonoScriptHost();
}

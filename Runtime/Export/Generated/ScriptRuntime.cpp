// The one call that makes the embedded runtime available to the player: keeps the script host's
// classes in the link, then installs the bindings and the host.

#include "Runtime/Export/Generated/ScriptBindings.h"
#include "Runtime/Mono/MonoScriptHost.h"

void ForceInclude_MonoManager();
void ForceInclude_MonoScript();
void ForceInclude_MonoBehaviour();

void InstallScriptRuntime()
{
    ForceInclude_MonoManager();
    ForceInclude_MonoScript();
    ForceInclude_MonoBehaviour();
    InstallScriptBindings();
    InstallMonoScriptHost();
    InstallScriptPassHost();
}

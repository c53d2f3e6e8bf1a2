#include "Runtime/Export/Generated/BindingSupport.h"

#include <string>

void RegisterInternalCallTable(InternalCallEntry const* entries, int count)
{
    for (int i = 0; i < count; i++)
        mono_add_internal_call(entries[i].name, entries[i].function);
}

void RaiseNotImplemented(char const* name)
{
    // Set directly: the generated bodies have no C++ objects to unwind
    PendingScriptException{PendingScriptException::kEngine, std::string("not implemented: ") + name}.SetPending();
}

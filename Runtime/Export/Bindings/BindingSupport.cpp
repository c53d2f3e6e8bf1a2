#include "Runtime/Export/Bindings/BindingSupport.h"

#include <string>

void RegisterInternalCallTable(InternalCallEntry const* entries, int count)
{
    for (int i = 0; i < count; i++)
        mono_add_internal_call(entries[i].name, entries[i].function);
}

void RaiseClassNotCreatable(char const* className)
{
    RaiseMonoException(
        (std::string("Can't create an object of class ") + className + ": the class is not registered in this program")
            .c_str());
}

void RaiseNotImplemented(char const* name)
{
    // Set directly: the generated bodies have no C++ objects to unwind
    PendingScriptException{PendingScriptException::kEngine, std::string("not implemented: ") + name}.SetPending();
}

#include "Runtime/Export/Bindings/BindingSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

bool InternalCallsRegisteredRaw()
{
    // Under preemptive suspension the wrapper's switch to a GC-safe region around each call does nothing
    // but cost (a thread-info lookup each way, every call); a raw call skips it. Any other suspension
    // needs the switch, so a blocking binding does not hold up a collection.
    char const* suspend = std::getenv("MONO_THREADS_SUSPEND");
    return suspend != nullptr && std::strcmp(suspend, "preemptive") == 0;
}

void RegisterInternalCallTable(InternalCallEntry const* entries, int count)
{
    bool const raw = InternalCallsRegisteredRaw();
    for (int i = 0; i < count; i++)
    {
        if (raw)
            mono_dangerous_add_raw_internal_call(entries[i].name, entries[i].function);
        else
            mono_add_internal_call(entries[i].name, entries[i].function);
    }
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

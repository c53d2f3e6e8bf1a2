#pragma once

// What every binding file uses: the internal-call table of a binding group, the resolution of engine
// objects passed from managed code, and the registrar of names whose native side is not built yet.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

// Binding functions have C linkage: the generated tables take their addresses by name.
#define KRELO_BINDING extern "C"

// One entry of a binding group's table.
struct InternalCallEntry
{
    char const* name;
    void const* function;
};
// Registers every entry with the runtime, in table order.
void RegisterInternalCallTable(InternalCallEntry const* entries, int count);

// The object a required managed argument stands for: the cached native pointer, else the object its
// instance ID resolves to; null or dead raises the null-reference exception.
template <class T> T& GetReference(MonoObject* managed)
{
    if (managed == nullptr)
        RaiseNullException(managed);
    Object* cached = GetWrapperCachedPtr(managed);
    if (cached != nullptr && cached->IsDerivedFrom(T::GetClassIDStatic()))
        return *static_cast<T*>(cached);
    T* resolved = PPtr<T>(GetWrapperInstanceID(managed));
    if (resolved == nullptr)
        RaiseNullException(managed);
    return *resolved;
}

// An optional managed argument: null for null or dead.
template <class T> T* GetOptionalReference(MonoObject* managed)
{
    if (managed == nullptr)
        return nullptr;
    Object* cached = GetWrapperCachedPtr(managed);
    if (cached != nullptr)
        return cached->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(cached) : nullptr;
    return PPtr<T>(GetWrapperInstanceID(managed));
}

// The body of every name whose native function is not built yet: raises a managed exception naming it.
void RaiseNotImplemented(char const* name);

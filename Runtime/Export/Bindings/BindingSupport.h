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
// Registers every entry with the runtime, in table order: raw (InternalCallsRegisteredRaw) where the
// runtime's suspension makes the GC-safe switch around a call needless.
bool InternalCallsRegisteredRaw();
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

// A binding's body run on the object self stands for, inside the binding boundary (managed exceptions
// raised after the body's locals are gone).
template <class T, class Result, class Body> Result With(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<T>(self)); });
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

// Raises the managed exception of a class this program can't make objects of (it is not registered).
[[noreturn]] void RaiseClassNotCreatable(char const* className);

// Raises it unless the class registry can make objects of the class; bindings that make an engine object
// through another function check first.
template <class T> void RequireScriptCreatable()
{
    Object::RTTI const* rtti = Object::ClassIDToRTTI(T::GetClassIDStatic());
    if (rtti == nullptr || rtti->factory == nullptr)
        RaiseClassNotCreatable(T::GetClassStringStatic());
}

// A new engine object of the class, made through the class registry; raises when it can't be made.
template <class T> T& ProduceForScript()
{
    Object* made = Object::Produce(T::GetClassIDStatic());
    if (made == nullptr)
        RaiseClassNotCreatable(T::GetClassStringStatic());
    return *static_cast<T*>(made);
}

// The body of every name whose native function is not built yet: raises a managed exception naming it.
void RaiseNotImplemented(char const* name);

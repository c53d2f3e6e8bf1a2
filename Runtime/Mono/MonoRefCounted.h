#pragma once

// Managed handles of reference-counted native objects (the KreloEngine.RefCounted family): the
// handle's one field is the native pointer, and each handle owns one managed reference. The field's
// offset is read from the runtime when the engine assembly loads.

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/RefCounted.h"

// Reads the handle layout from the managed RefCounted class; false when the class or its field is
// missing (no handle is made then).
bool SetupRefCountedLayout(MonoClass* refCountedClass);
// A new handle of klass (no constructor runs) holding object, with one more managed reference; null
// for a null object, or when klass is not of the RefCounted family.
MonoObject* RefCountedToMonoObjectImpl(RefCounted* object, MonoClass* klass);
// The native pointer a handle holds (null for a null or released handle).
RefCounted* GetRefCountedPtr(MonoObject* handle);
// Drops the handle's reference and clears its pointer, so a second release does nothing. Called from
// another thread (the finalizer's), the release is queued to the main thread.
void ReleaseRefCountedHandle(MonoObject* handle);

// The native parameter of a binding that takes a handle: the pointer is read from the handle, with
// no lookup and no raising.
template <class T> struct MonoRefCounted
{
    MonoObject* object;
    T* GetPtr() const { return static_cast<T*>(GetRefCountedPtr(object)); }
};

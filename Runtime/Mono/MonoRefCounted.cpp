// Handles of reference-counted objects and their release from the finalizer thread.

#include "Runtime/Mono/MonoRefCounted.h"

#include "Runtime/Mono/MainThreadQueue.h"

#include <cstring>

namespace
{
MonoClass* gRefCountedClass = nullptr;
int gPointerOffset = -1;

void ReleaseManagedReference(void* object)
{
    static_cast<RefCounted*>(object)->ReleaseManaged();
}
} // namespace

// The managed field must be a native int (IntPtr), because a raw pointer is copied into it. On
// failure both statics are reset, so a failed reload cannot leave a stale offset behind.
bool SetupRefCountedLayout(MonoClass* refCountedClass)
{
    MonoClassField* field = refCountedClass != nullptr ? mono_class_get_field_from_name(refCountedClass, "m_Ptr") : nullptr;
    if (field == nullptr || mono_type_get_type(mono_field_get_type(field)) != MONO_TYPE_I)
    {
        gRefCountedClass = nullptr;
        gPointerOffset = -1;
        return false;
    }
    gRefCountedClass = refCountedClass;
    gPointerOffset = static_cast<int>(mono_field_get_offset(field));
    return true;
}

MonoObject* RefCountedToMonoObjectImpl(RefCounted* object, MonoClass* klass)
{
    if (object == nullptr || klass == nullptr || gPointerOffset < 0 ||
        (klass != gRefCountedClass && !mono_class_is_subclass_of(klass, gRefCountedClass, false)))
        return nullptr;
    // The object is allocated without running a constructor, so its pointer field holds nothing
    // until the copy below.
    MonoObject* handle = mono_object_new(mono_domain_get(), klass);
    if (handle == nullptr)
        return nullptr;
    // The runtime counts a field's offset from the start of the object, header included, so it is
    // added to the handle itself. The matching RetainManaged follows only once a handle exists to
    // own the reference.
    std::memcpy(reinterpret_cast<char*>(handle) + gPointerOffset, &object, sizeof(object));
    object->RetainManaged();
    return handle;
}

RefCounted* GetRefCountedPtr(MonoObject* handle)
{
    if (handle == nullptr || gPointerOffset < 0)
        return nullptr;
    RefCounted* object;
    std::memcpy(&object, reinterpret_cast<char*>(handle) + gPointerOffset, sizeof(object));
    return object;
}

void ReleaseRefCountedHandle(MonoObject* handle)
{
    RefCounted* object = GetRefCountedPtr(handle);
    if (object == nullptr)
        return;
    RefCounted* none = nullptr;
    // The pointer is cleared before the release is posted: a second call then reads null and
    // returns, so one handle gives back exactly one reference.
    std::memcpy(reinterpret_cast<char*>(handle) + gPointerOffset, &none, sizeof(none));
    GetMainThreadQueue().Post(&ReleaseManagedReference, object);
}

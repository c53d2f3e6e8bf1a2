#pragma once

// The base of native objects that engine code and managed handles share: a native reference count
// and a managed one. Dropping the last native reference runs the class's last-release hook; the
// object is deleted once neither count holds it. Main thread only (finalizer-thread releases are
// queued to the main thread by the script host).

#include "Runtime/Utilities/Types.h"

class RefCounted
{
public:
    RefCounted() = default;
    RefCounted(RefCounted const&) = delete;
    RefCounted& operator=(RefCounted const&) = delete;

    // The creator holds the first native reference.
    void Retain() { m_RefCount++; }
    void Release();
    void RetainManaged() { m_ManagedRefCount++; }
    void ReleaseManaged();

    SInt32 GetRefCount() const { return m_RefCount; }
    SInt32 GetManagedRefCount() const { return m_ManagedRefCount; }

protected:
    virtual ~RefCounted() = default;
    // Runs when the native count drops to zero or below (managed handles may still hold the object).
    virtual void LastRelease() {}

private:
    void DeleteWhenUnreferenced();

    SInt32 m_RefCount = 1;
    SInt32 m_ManagedRefCount = 0;
};

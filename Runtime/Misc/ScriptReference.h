#pragma once

// The handle that script bindings receive for an engine object: the managed wrapper as the runtime
// passes it. GetReference yields the native object, or raises the managed null-reference exception in
// the script when there is none (control does not come back to the binding).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace script_reference_detail
{
[[noreturn]] inline void RaiseNull(MonoObject* wrapper)
{
    if (ScriptHost* host = GetScriptHost())
        host->RaiseNullException(wrapper);
    ErrorString("A script reference was used without a script host");
    std::abort();
}
} // namespace script_reference_detail

template<class T>
class Reference
{
public:
    explicit Reference(MonoObject* wrapper = nullptr) : m_Object(wrapper) {}

    // Never null: the wrapper's cached native pointer (trusted: destruction clears it), else the object
    // of its instance ID when it is a T (loaded from its data file when needed).
    T* GetReference() const
    {
        // Without the wrapper's layout no wrapper can be read.
        if (m_Object == nullptr || gManagedWrapperLayout.cachedPtrOffset < 0 || gManagedWrapperLayout.instanceIDOffset < 0)
            script_reference_detail::RaiseNull(m_Object);
        char const* wrapper = reinterpret_cast<char const*>(m_Object);
        void* cached;
        std::memcpy(&cached, wrapper + gManagedWrapperLayout.cachedPtrOffset, sizeof(cached));
        if (cached != nullptr)
            return static_cast<T*>(static_cast<Object*>(cached));
        SInt32 instanceID;
        std::memcpy(&instanceID, wrapper + gManagedWrapperLayout.instanceIDOffset, sizeof(instanceID));
        T* object = PPtr<T>(instanceID);
        if (object == nullptr)
            script_reference_detail::RaiseNull(m_Object);
        return object;
    }

    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

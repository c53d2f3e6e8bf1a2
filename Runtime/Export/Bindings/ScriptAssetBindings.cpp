// Text assets' text and bytes, script objects made with `new` or by class name, and the release of
// reference-counted handles.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRefCounted.h"
#include "Runtime/Mono/MonoScriptableObject.h"
#include "Runtime/Serialize/NamedObject.h"

#include <cstring>

// Gives scripts a text asset's content as a string or as raw bytes, and creates, marks and
// releases script objects. Both text getters read the same stored script data. Script objects are
// MonoBehaviour on the native side, which is why SetDirty looks its object up as one.
KRELO_BINDING MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(GetReference<TextAsset>(self).GetScript()); });
}

KRELO_BINDING MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        std::string const& data = GetReference<TextAsset>(self).GetScript();
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(data.size()));
        // Bytes are copied unchanged, with no text conversion, so zero bytes survive. An empty
        // asset skips the copy and gives an array of length 0.
        if (!data.empty())
            std::memcpy(mono_array_addr_with_size(array, 1, 0), data.data(), data.size());
        return array;
    });
}

KRELO_BINDING void ScriptableObject_CUSTOM_ScriptableObject(MonoObject* self)
{
    CreateEngineScriptableObject(self);
}

KRELO_BINDING MonoObject* ScriptableObject_CUSTOM_CreateInstance(MonoString* className)
{
    MonoBehaviour* made = CreateScriptableObject(MonoStringToCpp(className));
    // A class name that yields no object gives the script null, not an exception.
    return made != nullptr ? made->GetInstance() : nullptr;
}

KRELO_BINDING void ScriptableObject_CUSTOM_SetDirty(MonoObject* self)
{
    InvokeBinding<int>([&] {
        GetReference<MonoBehaviour>(self).SetDirty();
        return 0;
    });
}

KRELO_BINDING void RefCounted_CUSTOM_Internal_ReleaseRefCounted(MonoObject* self)
{
    ReleaseRefCountedHandle(self);
}

// The bindings of script behaviours: the Invoke family, coroutines started by name or from an
// enumerator, stopping them, the managed coroutine handle's release and the GUI-layout switch.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"

// Lets script behaviours schedule delayed calls and run coroutines, both addressed by method name.
// Each binding, apart from this empty constructor and the coroutine release, resolves the
// behaviour inside InvokeBinding, so a destroyed one raises a managed exception before anything is
// scheduled or stopped. Method names are converted to C++ text that has to outlive the native call
// using it. Starting a coroutine gives the script a managed object, while the release binding only
// cuts a handle's link to its native record.
KRELO_BINDING void MonoBehaviour_CUSTOM_MonoBehaviour(MonoObject*)
{
    // Script instances are made and bound by the host
}

namespace
{
// Shared by Invoke and InvokeRepeating. It can raise, so it has to run inside their InvokeBinding
// bodies; the exception leaves only after the name's string is destroyed.
void InvokeChecked(MonoObject* self, MonoString* name, float time, float repeatRate)
{
    MonoBehaviour& behaviour = GetReference<MonoBehaviour>(self);
    // Held in a local so that the pointer from c_str() stays valid for the whole InvokeDelayed
    // call.
    std::string const method = MonoStringToCpp(name);
    // A false result is reported to the script as a bad repeat rate, so the message fits only
    // while that is the sole reason for InvokeDelayed to refuse.
    if (!InvokeDelayed(behaviour, method.c_str(), time, repeatRate))
        RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
}
} // namespace

KRELO_BINDING void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* name, float time)
{
    InvokeBinding<int>([&] {
        // A single call is expressed as a repeat rate of 0, so InvokeDelayed cannot tell it from
        // InvokeRepeating with a rate of 0.
        InvokeChecked(self, name, time, 0.0f);
        return 0;
    });
}

KRELO_BINDING void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* name, float time, float repeatRate)
{
    InvokeBinding<int>([&] {
        InvokeChecked(self, name, time, repeatRate);
        return 0;
    });
}

KRELO_BINDING void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* name)
{
    InvokeBinding<int>([&] {
        MonoBehaviour& behaviour = GetReference<MonoBehaviour>(self);
        // The temporary string lives until the end of the full statement, so its pointer is good
        // for the length of the call but must not be kept beyond it.
        CancelInvoke(behaviour, MonoStringToCpp(name).c_str());
        return 0;
    });
}

KRELO_BINDING void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    InvokeBinding<int>([&] {
        // The overload without a name cancels for the whole behaviour; IsInvoking is paired in the
        // same way.
        CancelInvoke(GetReference<MonoBehaviour>(self));
        return 0;
    });
}

KRELO_BINDING MonoBoolean MonoBehaviour_CUSTOM_IsInvoking(MonoObject* self, MonoString* name)
{
    return InvokeBinding<MonoBoolean>([&] {
        MonoBehaviour& behaviour = GetReference<MonoBehaviour>(self);
        return MonoBoolean(IsInvoking(behaviour, MonoStringToCpp(name).c_str()));
    });
}

KRELO_BINDING MonoBoolean MonoBehaviour_CUSTOM_Internal_IsInvokingAll(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(IsInvoking(GetReference<MonoBehaviour>(self))); });
}

KRELO_BINDING MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* name, MonoObject* value)
{
    return InvokeBinding<MonoObject*>([&] {
        MonoBehaviour& behaviour = GetReference<MonoBehaviour>(self);
        // The value is handed over as a managed object without conversion, and null is not
        // rejected here, so a coroutine without an argument takes the same path.
        return behaviour.StartCoroutineManaged(MonoStringToCpp(name).c_str(), value);
    });
}

KRELO_BINDING MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* enumerator)
{
    // Takes an enumerator the script has already created, so no method name is looked up.
    return InvokeBinding<MonoObject*>([&] { return GetReference<MonoBehaviour>(self).StartCoroutineManaged2(enumerator); });
}

KRELO_BINDING void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* name)
{
    InvokeBinding<int>([&] {
        MonoBehaviour& behaviour = GetReference<MonoBehaviour>(self);
        behaviour.StopCoroutine(MonoStringToCpp(name).c_str());
        return 0;
    });
}

KRELO_BINDING void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    InvokeBinding<int>([&] {
        GetReference<MonoBehaviour>(self).StopAllCoroutines();
        return 0;
    });
}

KRELO_BINDING MonoBoolean MonoBehaviour_Get_Custom_PropUseGUILayout(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<MonoBehaviour>(self).GetUseGUILayout()); });
}

KRELO_BINDING void MonoBehaviour_Set_Custom_PropUseGUILayout(MonoObject* self, MonoBoolean value)
{
    InvokeBinding<int>([&] {
        GetReference<MonoBehaviour>(self).SetUseGUILayout(value != 0);
        return 0;
    });
}

// The handle lets go of its record (the record lives as long as its coroutine and clears the handle's
// pointer when it goes, if the handle is still there).
KRELO_BINDING void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    // A null handle is ignored, not raised: releasing is cleanup, and there is nothing to let go
    // of.
    if (self == nullptr)
        return;
    // The field is found by its managed name, so renaming it on the script side would make the
    // release do nothing, without any error.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
    if (field == nullptr)
        return;
    Coroutine* cleared = nullptr;
    // The runtime copies the field's value from the address given, so a null pointer variable is
    // passed by address. Only the handle changes; the coroutine and its record are not freed.
    mono_field_set_value(self, field, &cleared);
}

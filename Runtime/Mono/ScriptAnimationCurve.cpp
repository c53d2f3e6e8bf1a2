/*
 * Reaches the native curve through a pointer kept in the managed object, finding its field by
 * position instead of by name. The getter and setter share that lookup, and the transfer function
 * first makes sure a script field holds a managed curve, then reads the pointer through the
 * getter.
 */
#include "Runtime/Mono/ScriptAnimationCurve.h"

#include "Runtime/Mono/MonoUtility.h"

namespace
{
// The pointer field: the first instance field of the managed class.
MonoClassField* CurvePointerField(MonoClass* klass)
{
    // The runtime keeps its place in this iterator, which must start null to begin at the first
    // field.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & 0x10) == 0) // not static
            return field;
    }
    return nullptr;
}
} // namespace

AnimationCurve* GetScriptAnimationCurve(MonoObject* managed)
{
    if (managed == nullptr)
        return nullptr;
    MonoClassField* field = CurvePointerField(mono_object_get_class(managed));
    if (field == nullptr)
        return nullptr;
    AnimationCurve* curve = nullptr;
    mono_field_get_value(managed, field, &curve);
    return curve;
}

void SetScriptAnimationCurve(MonoObject* managed, AnimationCurve* curve)
{
    MonoClassField* field = managed != nullptr ? CurvePointerField(mono_object_get_class(managed)) : nullptr;
    if (field != nullptr)
        mono_field_set_value(managed, field, &curve);
}

AnimationCurve* PrepareAnimationCurveTransfer(MonoObject* instance, MonoClassField* field, MonoClass* curveClass)
{
    if (instance == nullptr || field == nullptr || curveClass == nullptr)
        return nullptr;
    MonoObject* managed = nullptr;
    // For a reference field the runtime writes the object reference itself into managed.
    mono_field_get_value(instance, field, &managed);
    if (managed == nullptr)
    {
        // The default constructor makes the native curve
        managed = mono_object_new(mono_domain_get(), curveClass);
        if (managed == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        RuntimeObjectInitException(managed, &exception);
        if (exception != nullptr)
        {
            LogException(reinterpret_cast<MonoException*>(exception));
            return nullptr;
        }
        // Stored only after the constructor succeeded, so a failed one leaves the field null and
        // the next call tries again.
        mono_field_set_value(instance, field, managed);
    }
    return GetScriptAnimationCurve(managed);
}

// The bindings of free-standing float curves: the managed object owns its native curve (first field),
// made by Init and freed by Cleanup from the finalizer. Keys cross as blocks of the native key record.

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptAnimationCurve.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"

#include <cstring>
#include <vector>

namespace
{
typedef KeyframeTpl<float> Key;

// Finds the native curve a managed object owns. The pointer is null before Init and after Cleanup,
// and use in either state raises instead of dereferencing it.
AnimationCurve& CurveOf(MonoObject* self)
{
    AnimationCurve* curve = GetScriptAnimationCurve(self);
    if (curve == nullptr)
        RaiseNullException(self);
    return *curve;
}

// Valid indices run from 0 to the count minus one, so an empty curve accepts none. The bindings
// that take an index call this first, because the native calls after it receive the index as it
// is.
void CheckKeyIndex(AnimationCurve const& curve, int index)
{
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseOutOfRangeException("");
}

// The keys of a managed Keyframe array (none for null), stored as given and then sorted by time.
void SetKeys(AnimationCurve& curve, MonoArray* keys)
{
    std::vector<Key> copied(static_cast<size_t>(mono_array_length_safe(keys)));
    if (!copied.empty())
    {
        int const elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(keys)));
        // The block copy below needs managed and native keys of equal size; with another stride it
        // would misplace fields or read past the array. Only the size is compared, so the field
        // order of the two records must be kept in step by hand.
        if (elementSize != static_cast<int>(sizeof(Key)))
            RaiseMonoException("The key array's elements are not keyframes.");
        std::memcpy(copied.data(), mono_array_addr_with_size(keys, elementSize, 0), copied.size() * sizeof(Key));
    }
    curve.Assign(copied.data(), copied.data() + copied.size());
    // Sorting means that array positions need not match key indices: keys given at times 2, 0, 1
    // end with the key of time 0 at index 0.
    curve.Sort();
}

template <class Result, class Body> Result WithCurve(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(CurveOf(self)); });
}
} // namespace

KRELO_BINDING void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    InvokeBinding<int>([&] {
        if (self == nullptr)
            RaiseNullException(self);
        // Frees a curve left by an earlier Init, so that calling it again does not leak. On a
        // fresh object the field is still null.
        WrapperOwnedNatives::Delete(GetScriptAnimationCurve(self));
        AnimationCurve* curve = WrapperOwnedNatives::Adopt(new AnimationCurve());
        // The curve is stored before its keys are set: should SetKeys raise, the managed object
        // already owns it and Cleanup can free it.
        SetScriptAnimationCurve(self, curve);
        if (keys != nullptr)
            SetKeys(*curve, keys);
        return 0;
    });
}

// Bypasses CurveOf, so an object whose curve is already gone raises nothing here. The field is
// cleared before the curve is freed, leaving no stale pointer for later calls.
KRELO_BINDING void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    AnimationCurve* curve = GetScriptAnimationCurve(self);
    SetScriptAnimationCurve(self, nullptr);
    WrapperOwnedNatives::Delete(curve);
}

KRELO_BINDING float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return WithCurve<float>(self, [&](AnimationCurve& curve) { return curve.Evaluate(time); });
}

KRELO_BINDING int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    // The script gives only time and value, so the helper has to work out the tangents. The
    // internal variant below receives a complete key and adds it as given.
    return WithCurve<int>(self, [&](AnimationCurve& curve) { return AddKeySmoothTangents(curve, time, value); });
}

KRELO_BINDING int AnimationCurve_CUSTOM_AddKey_Internal(MonoObject* self, Key const* key)
{
    return WithCurve<int>(self, [&](AnimationCurve& curve) { return curve.AddKey(*key); });
}

KRELO_BINDING int AnimationCurve_CUSTOM_MoveKey(MonoObject* self, int index, Key const* key)
{
    return WithCurve<int>(self, [&](AnimationCurve& curve) {
        CheckKeyIndex(curve, index);
        // Returns the helper's result, not the index passed in, because a key given a new time may
        // take another place in the order.
        return MoveCurveKey(curve, index, *key);
    });
}

KRELO_BINDING void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    WithCurve<int>(self, [&](AnimationCurve& curve) {
        CheckKeyIndex(curve, index);
        // The end of the range is exclusive: index 3 of four keys gives 3 to 4 and removes just
        // the last one.
        curve.RemoveKeys(index, index + 1);
        return 0;
    });
}

KRELO_BINDING int AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return WithCurve<int>(self, [](AnimationCurve& curve) { return curve.GetKeyCount(); });
}

KRELO_BINDING void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    WithCurve<int>(self, [&](AnimationCurve& curve) {
        SetKeys(curve, keys);
        return 0;
    });
}

KRELO_BINDING void AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index, Key* out)
{
    *out = Key();
    // The output was reset to a default key beforehand, so it holds defined values even if the
    // curve is missing or the index is out of range.
    WithCurve<int>(self, [&](AnimationCurve& curve) {
        CheckKeyIndex(curve, index);
        *out = curve.GetKey(index);
        return 0;
    });
}

KRELO_BINDING MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    return WithCurve<MonoArray*>(self, [](AnimationCurve& curve) {
        // The script receives its own array; edits to it reach the curve only through SetKeys.
        return CreateStructArray(curve.GetKeys().data(), curve.GetKeyCount(), GetMonoManager()->GetCommonClasses().keyframe);
    });
}

KRELO_BINDING void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    WithCurve<int>(self, [&](AnimationCurve& curve) {
        CheckKeyIndex(curve, index);
        RecalculateSplineSlope(curve, index, weight);
        return 0;
    });
}

KRELO_BINDING int AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return WithCurve<int>(self, [](AnimationCurve& curve) { return curve.GetPreInfinity(); });
}

// Wrap modes are stored as the curve's pre and post infinity, which govern times before the first
// and after the last key. The number is not checked here.
KRELO_BINDING void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int mode)
{
    WithCurve<int>(self, [&](AnimationCurve& curve) {
        curve.SetPreInfinity(mode);
        return 0;
    });
}

KRELO_BINDING int AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return WithCurve<int>(self, [](AnimationCurve& curve) { return curve.GetPostInfinity(); });
}

KRELO_BINDING void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int mode)
{
    WithCurve<int>(self, [&](AnimationCurve& curve) {
        curve.SetPostInfinity(mode);
        return 0;
    });
}

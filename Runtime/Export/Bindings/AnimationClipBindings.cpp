// The bindings of animation clips (made empty, curves set by path, type and property, ranges, events
// added as copies) and of GameObject.SampleAnimation.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptAnimationCurve.h"
#include "Runtime/Mono/ScriptAnimationEvent.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Resolves self to its clip inside the guarded call. The constructor does not use it, since its
// wrapper has no native clip yet.
template <class Result, class Body> Result WithClip(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<AnimationClip>(self)); });
}
} // namespace

// The clip is produced and awakened first and tied to the managed object last, so the wrapper is
// not linked to a clip that has yet to be awakened.
KRELO_BINDING void AnimationClip_CUSTOM_AnimationClip(MonoObject* self)
{
    InvokeBinding<int>([&] {
        AnimationClip& clip = ProduceForScript<AnimationClip>();
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        SetWrappedPtr(self, &clip);
        return 0;
    });
}

KRELO_BINDING float AnimationClip_Get_Custom_PropLength(MonoObject* self)
{
    // The length is the end of the clip's range, not end minus start: a range from 0.5 to 2 gives
    // 2.
    return WithClip<float>(self, [](AnimationClip& clip) { return clip.GetRange().second; });
}

KRELO_BINDING float AnimationClip_Get_Custom_PropFrameRate(MonoObject* self)
{
    return WithClip<float>(self, [](AnimationClip& clip) { return clip.GetSampleRate(); });
}

KRELO_BINDING void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath, MonoReflectionType* type,
                                                 MonoString* propertyName, MonoObject* curve)
{
    InvokeBinding<int>([&] {
        if (type == nullptr)
            RaiseNullException("The type is null.");
        MonoClass* klass = GetClassFromReflectionType(type);
        int const classID = GetClassIDFromMonoClass(klass);
        ScriptAssetReference script;
        // Script components share one class ID, so the ID alone cannot tell which script the curve
        // drives; the script asset's instance ID is added for them. For other types the reference
        // stays as constructed.
        if (classID == ClassID(MonoBehaviour))
        {
            MonoManager* manager = GetMonoManagerPtr();
            MonoScript* found = manager != nullptr ? manager->FindRuntimeScript(klass) : nullptr;
            if (found == nullptr)
            {
                // An unknown script class logs an error and returns normally. The clip has not
                // been touched yet, nor has self been resolved.
                ErrorString("The script class couldn't be found");
                return 0;
            }
            script.m_InstanceID = found->GetInstanceID();
        }
        AnimationClip& clip = GetReference<AnimationClip>(self);
        // A null curve is allowed and reaches SetCurve as a null pointer. A managed curve without
        // its native part is a different case and raises, so it is not mistaken for null.
        AnimationCurve const* native = curve != nullptr ? GetScriptAnimationCurve(curve) : nullptr;
        if (curve != nullptr && native == nullptr)
            RaiseNullException(curve);
        clip.SetCurve(MonoStringToCpp(relativePath), classID, script, MonoStringToCpp(propertyName), native);
        return 0;
    });
}

KRELO_BINDING void AnimationClip_CUSTOM_EnsureQuaternionContinuity(MonoObject* self)
{
    WithClip<int>(self, [](AnimationClip& clip) {
        clip.EnsureQuaternionContinuity();
        return 0;
    });
}

KRELO_BINDING void AnimationClip_CUSTOM_ClearCurves(MonoObject* self)
{
    WithClip<int>(self, [](AnimationClip& clip) {
        clip.ClearCurves();
        return 0;
    });
}

KRELO_BINDING void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* animation, float time)
{
    InvokeBinding<int>([&] {
        Krelo::GameObject& gameObject = GetReference<Krelo::GameObject>(self);
        AnimationClip& clip = GetReference<AnimationClip>(animation);
        // The wrap mode is fixed to once, whatever the clip's own setting. Both objects are
        // resolved beforehand, so a missing one raises before anything is sampled.
        SampleAnimation(gameObject, clip, time, kWrapModeOnce);
        return 0;
    });
}

KRELO_BINDING void AnimationClip_CUSTOM_AddEvent(MonoObject* self, MonoObject* event)
{
    WithClip<int>(self, [&](AnimationClip& clip) {
        AnimationEvent* record = GetScriptAnimationEvent(event);
        if (record == nullptr)
            RaiseNullException("Animation Event is out of scope");
        AnimationEvent copy = *record;
        // The copy drops its sender, so the event stored in the clip holds no pointer to a state
        // that may be gone later. The script's own record stays unchanged.
        copy.stateSender = nullptr;
        clip.AddEvent(copy);
        return 0;
    });
}

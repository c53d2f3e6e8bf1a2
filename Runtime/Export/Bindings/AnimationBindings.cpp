// The bindings of animation components (playing, fading, queueing and the clip list by name) and of
// their states, which scripts reach through reference-counted handles: every state a binding returns
// is a new handle holding one more reference.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRefCounted.h"

namespace
{
// The single point where a state becomes a script handle: the lookups by name and by index and the
// queueing bindings end here. The managed class is read from the Mono manager's common classes at
// each call, so the manager must exist before a state can be handed out.
MonoObject* StateToMono(AnimationState* state)
{
    return RefCountedToMonoObjectImpl(state, GetMonoManager()->GetCommonClasses().animationState);
}

// The reverse of StateToMono: finds the native state behind a handle. A handle with no state
// behind it raises a null exception, and that call must not return, because the pointer is
// dereferenced right after the check.
AnimationState& GetState(MonoObject* handle)
{
    // The cast is not checked at run time, so the handle must have been made for an
    // AnimationState; another kind of reference-counted object would be read as if it were a
    // state.
    AnimationState* state = static_cast<AnimationState*>(GetRefCountedPtr(handle));
    if (state == nullptr)
        RaiseNullException(handle);
    return *state;
}

// Runs a body on the component behind self. The body takes a reference, so self is resolved before
// the body converts any of the other script arguments. Bindings that return nothing use int as
// Result and end their body with return 0, a value that is then dropped.
template <class Result, class Body> Result WithAnimation(MonoObject* self, Body&& body)
{
    return With<Animation, Result>(self, std::forward<Body>(body));
}

// The counterpart of WithAnimation for states, which are found through their handle and not
// through a component wrapper. GetState is called inside the lambda, so its null exception is
// raised under InvokeBinding, just like one raised by the body itself.
template <class Result, class Body> Result WithState(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetState(self)); });
}
} // namespace

// Animation: properties.

KRELO_BINDING MonoObject* Animation_Get_Custom_PropClip(MonoObject* self)
{
    return WithAnimation<MonoObject*>(self, [](Animation& animation) { return ObjectToMonoObjectImpl(animation.GetClip()); });
}

// Assigns the default clip by instance ID alone: the wrapper's ID goes into a PPtr and no
// AnimationClip reference is asked for here. This differs from AddClip and RemoveClip, which need
// the clip itself.
KRELO_BINDING void Animation_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        PPtr<AnimationClip> assigned;
        // A null clip from the script becomes instance ID 0, so assigning null goes through the
        // same SetClip call instead of raising.
        assigned.SetInstanceID(clip != nullptr ? GetWrapperInstanceID(clip) : 0);
        animation.SetClip(assigned);
        return 0;
    });
}

KRELO_BINDING bool Animation_Get_Custom_PropPlayAutomatically(MonoObject* self)
{
    return WithAnimation<bool>(self, [](Animation& animation) { return animation.GetPlayAutomatically(); });
}

KRELO_BINDING void Animation_Set_Custom_PropPlayAutomatically(MonoObject* self, bool play)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.SetPlayAutomatically(play);
        return 0;
    });
}

KRELO_BINDING int Animation_Get_Custom_PropWrapMode(MonoObject* self)
{
    return WithAnimation<int>(self, [](Animation& animation) { return animation.GetWrapMode(); });
}

// The mode crosses as a plain int and is not range-checked here, so whatever number the script
// sends reaches the component. The play, queue and blend modes below are passed on in the same
// way.
KRELO_BINDING void Animation_Set_Custom_PropWrapMode(MonoObject* self, int mode)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.SetWrapMode(mode);
        return 0;
    });
}

KRELO_BINDING bool Animation_Get_Custom_PropAnimatePhysics(MonoObject* self)
{
    return WithAnimation<bool>(self, [](Animation& animation) { return animation.GetAnimatePhysics(); });
}

KRELO_BINDING void Animation_Set_Custom_PropAnimatePhysics(MonoObject* self, bool animatePhysics)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.SetAnimatePhysics(animatePhysics);
        return 0;
    });
}

KRELO_BINDING bool Animation_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return WithAnimation<bool>(self, [](Animation& animation) { return animation.IsPlaying(); });
}

// Animation: playing.

KRELO_BINDING void Animation_CUSTOM_Stop(MonoObject* self)
{
    WithAnimation<int>(self, [](Animation& animation) {
        animation.Stop();
        return 0;
    });
}

// The by-name form of Stop. Both forms call overloads of the same native method, so the presence
// of the name argument decides which one runs.
KRELO_BINDING void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.Stop(MonoStringToCpp(name));
        return 0;
    });
}

KRELO_BINDING void Animation_CUSTOM_Rewind(MonoObject* self)
{
    WithAnimation<int>(self, [](Animation& animation) {
        animation.Rewind();
        return 0;
    });
}

KRELO_BINDING void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.Rewind(MonoStringToCpp(name));
        return 0;
    });
}

KRELO_BINDING void Animation_CUSTOM_Sample(MonoObject* self)
{
    WithAnimation<int>(self, [](Animation& animation) {
        animation.Sample();
        return 0;
    });
}

KRELO_BINDING bool Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name)
{
    return WithAnimation<bool>(self, [&](Animation& animation) { return animation.IsPlaying(MonoStringToCpp(name)); });
}

// The returned flag is the component's own answer, passed on unchanged, so a refusal to play
// reaches the script as false and not as an exception from this binding.
KRELO_BINDING bool Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int mode)
{
    return WithAnimation<bool>(self, [&](Animation& animation) { return animation.Play(MonoStringToCpp(name), mode); });
}

// Without a name the choice of clip is left to the component; only the mode is passed.
KRELO_BINDING bool Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int mode)
{
    return WithAnimation<bool>(self, [&](Animation& animation) { return animation.Play(mode); });
}

KRELO_BINDING void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.CrossFade(MonoStringToCpp(name), fadeLength, mode);
        return 0;
    });
}

// Unlike CrossFade, this takes a target weight and no play mode, so the call names just the one
// animation to be faded and the weight to reach.
KRELO_BINDING void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.Blend(MonoStringToCpp(name), targetWeight, fadeLength);
        return 0;
    });
}

KRELO_BINDING MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength,
                                                           int queueMode, int mode)
{
    // The handle is made inside the body, so a failure while wrapping the queued state is raised
    // under the same guard as the queueing itself.
    return WithAnimation<MonoObject*>(self, [&](Animation& animation) {
        return StateToMono(animation.QueueCrossFade(MonoStringToCpp(name), fadeLength, queueMode, mode));
    });
}

// Queued playing is a queued cross-fade with a fade length of zero. It calls the other binding
// directly, without a WithAnimation of its own, because that one already resolves self and guards
// the call. A change to the queueing therefore belongs in CrossFadeQueued and reaches both.
KRELO_BINDING MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, int queueMode, int mode)
{
    return Animation_CUSTOM_CrossFadeQueued(self, name, 0.0f, queueMode, mode);
}

KRELO_BINDING void Animation_CUSTOM_SyncLayer(MonoObject* self, int layer)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.SyncLayer(layer);
        return 0;
    });
}

// Animation: clips and states.

KRELO_BINDING void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame,
                                            int lastFrame, bool addLoopFrame)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        // The clip is taken by reference, so it has to resolve to a live native clip before
        // AddClip runs. The frame range and the loop flag are passed on as given, with no check
        // here that firstFrame lies before lastFrame.
        animation.AddClip(GetReference<AnimationClip>(clip), MonoStringToCpp(newName), firstFrame, lastFrame, addLoopFrame);
        return 0;
    });
}

KRELO_BINDING void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.RemoveClip(GetReference<AnimationClip>(clip));
        return 0;
    });
}

// Removal by name instead of by clip object, for callers that hold no reference to the clip.
KRELO_BINDING void Animation_CUSTOM_RemoveClip2(MonoObject* self, MonoString* name)
{
    WithAnimation<int>(self, [&](Animation& animation) {
        animation.RemoveClip(MonoStringToCpp(name));
        return 0;
    });
}

KRELO_BINDING int Animation_CUSTOM_GetClipCount(MonoObject* self)
{
    return WithAnimation<int>(self, [](Animation& animation) { return animation.GetClipCount(); });
}

// The name is looked up at each call and the result is wrapped anew, so a script that uses one
// state often does better to keep the handle than to ask again.
KRELO_BINDING MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    return WithAnimation<MonoObject*>(self, [&](Animation& animation) { return StateToMono(animation.GetState(MonoStringToCpp(name))); });
}

KRELO_BINDING int Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    return WithAnimation<int>(self, [](Animation& animation) { return animation.GetAnimationStateCount(); });
}

KRELO_BINDING MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index)
{
    return WithAnimation<MonoObject*>(self, [&](Animation& animation) {
        // The bounds are checked against the present count before the list is indexed. With three
        // states, 0 to 2 pass, while 3 and -1 raise. The test for negatives must come before the
        // cast below, which would turn -1 into a huge unsigned index.
        if (index < 0 || index >= animation.GetAnimationStateCount())
            RaiseMonoException("Animation State out of bounds!");
        return StateToMono(animation.GetStates()[static_cast<size_t>(index)]);
    });
}

// AnimationState.

KRELO_BINDING bool AnimationState_Get_Custom_PropEnabled(MonoObject* self)
{
    return WithState<bool>(self, [](AnimationState& state) { return state.GetEnabled(); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropEnabled(MonoObject* self, bool enabled)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetEnabled(enabled);
        return 0;
    });
}

KRELO_BINDING float AnimationState_Get_Custom_PropWeight(MonoObject* self)
{
    return WithState<float>(self, [](AnimationState& state) { return state.GetWeight(); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropWeight(MonoObject* self, float weight)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetWeight(weight);
        return 0;
    });
}

KRELO_BINDING int AnimationState_Get_Custom_PropWrapMode(MonoObject* self)
{
    return WithState<int>(self, [](AnimationState& state) { return state.GetWrapMode(); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropWrapMode(MonoObject* self, int mode)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetWrapMode(mode);
        return 0;
    });
}

// The explicit cast narrows the state's time to the float that scripts receive. At large times
// this costs precision: near 100000 neighbouring floats lie about 0.008 apart, so a value read and
// written back may shift the state slightly.
KRELO_BINDING float AnimationState_Get_Custom_PropTime(MonoObject* self)
{
    return WithState<float>(self, [](AnimationState& state) { return static_cast<float>(state.GetTime()); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropTime(MonoObject* self, float time)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetTime(time);
        return 0;
    });
}

KRELO_BINDING float AnimationState_Get_Custom_PropNormalizedTime(MonoObject* self)
{
    return WithState<float>(self, [](AnimationState& state) { return state.GetNormalizedTime(); });
}

// The normalized value goes to the state as it is. Any conversion to plain time happens there, so
// this binding neither reads the length nor limits the value to the range 0 to 1.
KRELO_BINDING void AnimationState_Set_Custom_PropNormalizedTime(MonoObject* self, float time)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetNormalizedTime(time);
        return 0;
    });
}

KRELO_BINDING float AnimationState_Get_Custom_PropSpeed(MonoObject* self)
{
    return WithState<float>(self, [](AnimationState& state) { return state.GetSpeed(); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropSpeed(MonoObject* self, float speed)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetSpeed(speed);
        return 0;
    });
}

// Normalized speed has its own accessor pair on the state, so no division by the length is done in
// the bindings.
KRELO_BINDING float AnimationState_Get_Custom_PropNormalizedSpeed(MonoObject* self)
{
    return WithState<float>(self, [](AnimationState& state) { return state.GetNormalizedSpeed(); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropNormalizedSpeed(MonoObject* self, float speed)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetNormalizedSpeed(speed);
        return 0;
    });
}

KRELO_BINDING float AnimationState_Get_Custom_PropLength(MonoObject* self)
{
    return WithState<float>(self, [](AnimationState& state) { return state.GetLength(); });
}

KRELO_BINDING int AnimationState_Get_Custom_PropLayer(MonoObject* self)
{
    return WithState<int>(self, [](AnimationState& state) { return state.GetLayer(); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropLayer(MonoObject* self, int layer)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetLayer(layer);
        return 0;
    });
}

// Returns the wrapper of the clip object, not a reference-counted handle: clips go through the
// ordinary object mapping, unlike the states that play them.
KRELO_BINDING MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self)
{
    return WithState<MonoObject*>(self, [](AnimationState& state) { return ObjectToMonoObjectImpl(state.GetClip()); });
}

KRELO_BINDING void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, MonoObject* transform, bool recursive)
{
    WithState<int>(self, [&](AnimationState& state) {
        // The transform must resolve to a live object here, because the state takes a reference
        // and has no way to be told "none".
        state.AddMixingTransform(GetReference<Transform>(transform), recursive);
        return 0;
    });
}

KRELO_BINDING MonoString* AnimationState_Get_Custom_PropName(MonoObject* self)
{
    // Makes a managed string from the native name at each read, so frequent reads from a script
    // produce garbage for the collector.
    return WithState<MonoString*>(self, [](AnimationState& state) { return MonoStringNew(state.GetName()); });
}

KRELO_BINDING void AnimationState_Set_Custom_PropName(MonoObject* self, MonoString* name)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetName(MonoStringToCpp(name));
        return 0;
    });
}

KRELO_BINDING int AnimationState_Get_Custom_PropBlendMode(MonoObject* self)
{
    return WithState<int>(self, [](AnimationState& state) { return state.GetBlendMode(); });
}

// Like the wrap mode, the blend mode is an unchecked int at this border; the state receives the
// number exactly as sent.
KRELO_BINDING void AnimationState_Set_Custom_PropBlendMode(MonoObject* self, int mode)
{
    WithState<int>(self, [&](AnimationState& state) {
        state.SetBlendMode(mode);
        return 0;
    });
}

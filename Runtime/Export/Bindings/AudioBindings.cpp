// The bindings of audio sources, the listener (with the global volume and pause) and clips.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Bindings/BindingSupport.h"

namespace
{
// Resolves the source inside the binding boundary, so a null or destroyed one raises the
// null-reference exception before the body runs. Bodies can therefore use their reference without
// a check. Those with nothing to return use int and give back 0.
template <class Result, class Body> Result WithSource(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<AudioSource>(self)); });
}

// Raises when there is no manager, so it may be called only from within an InvokeBinding body, as
// the listener bindings do.
AudioManager& Manager()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        RaiseMonoException("There is no audio manager.");
    return *manager;
}
} // namespace

// Makes a getter and a setter from one row by pasting Name into the function names, so Volume
// gives AudioSource_GetVolume and AudioSource_SetVolume. These are C symbols that the binding
// tables refer to, so changing a Name changes what must be registered. The getter converts the
// native result to Type, which lets the MonoBoolean rows wrap native flags; Get and Set are the
// AudioSource members to call.
#define KRELO_AUDIO_SOURCE_PROPERTY(Type, Name, Get, Set)                                   \
    KRELO_BINDING Type AudioSource_Get##Name(MonoObject* self)                              \
    {                                                                                       \
        return WithSource<Type>(self, [](AudioSource& s) { return Type(s.Get()); });        \
    }                                                                                       \
    KRELO_BINDING void AudioSource_Set##Name(MonoObject* self, Type value)                  \
    {                                                                                       \
        WithSource<int>(self, [&](AudioSource& s) { s.Set(value); return 0; });             \
    }

// Type is the managed side's type, so on and off values are declared MonoBoolean and not bool to
// match the call's signature.
KRELO_AUDIO_SOURCE_PROPERTY(float, Volume, GetVolume, SetVolume)
KRELO_AUDIO_SOURCE_PROPERTY(float, Pitch, GetPitch, SetPitch)
KRELO_AUDIO_SOURCE_PROPERTY(float, SecPosition, GetSecPosition, SetSecPosition)
KRELO_AUDIO_SOURCE_PROPERTY(MonoBoolean, Loop, GetLoop, SetLoop)
KRELO_AUDIO_SOURCE_PROPERTY(MonoBoolean, IgnoreListenerVolume, GetIgnoreListenerVolume, SetIgnoreListenerVolume)
KRELO_AUDIO_SOURCE_PROPERTY(MonoBoolean, PlayOnAwake, GetPlayOnAwake, SetPlayOnAwake)
KRELO_AUDIO_SOURCE_PROPERTY(float, MinVolume, GetMinVolume, SetMinVolume)
KRELO_AUDIO_SOURCE_PROPERTY(float, MaxVolume, GetMaxVolume, SetMaxVolume)
KRELO_AUDIO_SOURCE_PROPERTY(float, RolloffFactor, GetRolloffFactor, SetRolloffFactor)
KRELO_AUDIO_SOURCE_PROPERTY(int, VelocityUpdateMode, GetVelocityUpdateMode, SetVelocityUpdateMode)
#undef KRELO_AUDIO_SOURCE_PROPERTY

KRELO_BINDING MonoObject* AudioSource_GetAudioClip(MonoObject* self)
{
    // The clip is returned as its managed wrapper, not as a native pointer.
    return WithSource<MonoObject*>(self, [](AudioSource& s) { return ObjectToMonoObjectImpl(s.GetAudioClip()); });
}

KRELO_BINDING void AudioSource_SetAudioClip(MonoObject* self, MonoObject* clip)
{
    // The clip is optional: null, a destroyed clip or an object of another class reaches
    // SetAudioClip as a null pointer instead of raising. Only the source itself is required.
    WithSource<int>(self, [&](AudioSource& s) { s.SetAudioClip(GetOptionalReference<AudioClip>(clip)); return 0; });
}

KRELO_BINDING void AudioSource_Play(MonoObject* self)
{
    WithSource<int>(self, [](AudioSource& s) { s.Play(); return 0; });
}

KRELO_BINDING void AudioSource_Stop(MonoObject* self)
{
    WithSource<int>(self, [](AudioSource& s) { s.Stop(); return 0; });
}

KRELO_BINDING void AudioSource_Pause(MonoObject* self)
{
    WithSource<int>(self, [](AudioSource& s) { s.Pause(); return 0; });
}

KRELO_BINDING MonoBoolean AudioSource_IsPlaying(MonoObject* self)
{
    return WithSource<MonoBoolean>(self, [](AudioSource& s) { return MonoBoolean(s.IsPlaying()); });
}

KRELO_BINDING void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    WithSource<int>(self, [&](AudioSource& s) {
        // Here the clip is required, unlike in SetAudioClip, so null or a destroyed one raises and
        // nothing is played. The source is resolved first, so if both are dead it is the source
        // that raises.
        s.PlayOneShot(GetReference<AudioClip>(clip), volumeScale);
        return 0;
    });
}

KRELO_BINDING float AudioListener_Get_Custom_PropVolume()
{
    // Volume and pause are global: they live in the audio manager and take no listener object, so
    // they work whether or not a listener exists but raise without a manager.
    return InvokeBinding<float>([] { return Manager().GetVolume(); });
}

KRELO_BINDING void AudioListener_Set_Custom_PropVolume(float volume)
{
    InvokeBinding<int>([&] { Manager().SetVolume(volume); return 0; });
}

KRELO_BINDING MonoBoolean AudioListener_Get_Custom_PropPause()
{
    return InvokeBinding<MonoBoolean>([] { return MonoBoolean(Manager().GetPause()); });
}

KRELO_BINDING void AudioListener_Set_Custom_PropPause(MonoBoolean pause)
{
    // Any nonzero managed value counts as true, so the manager sees a plain bool.
    InvokeBinding<int>([&] { Manager().SetPause(pause != 0); return 0; });
}

KRELO_BINDING int AudioListener_Get_Custom_PropVelocityUpdateMode(MonoObject* self)
{
    // The update mode belongs to the single listener, so unlike volume and pause it needs a live
    // self and does not touch the manager.
    return InvokeBinding<int>([&] { return GetReference<AudioListener>(self).GetVelocityUpdateMode(); });
}

KRELO_BINDING void AudioListener_Set_Custom_PropVelocityUpdateMode(MonoObject* self, int mode)
{
    InvokeBinding<int>([&] { GetReference<AudioListener>(self).SetVelocityUpdateMode(mode); return 0; });
}

KRELO_BINDING float AudioClip_Get_Custom_PropLength(MonoObject* self)
{
    // A destroyed clip raises instead of reporting a length of 0, so scripts can tell it from an
    // empty one.
    return InvokeBinding<float>([&] { return GetReference<AudioClip>(self).GetLength(); });
}

KRELO_BINDING MonoBoolean AudioClip_Get_Custom_PropIsReadyToPlay(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<AudioClip>(self).ReadyToPlay()); });
}

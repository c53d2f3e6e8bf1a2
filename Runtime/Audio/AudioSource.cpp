// The audio source component: voices, gains, positions and velocities, one-shots.

#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <AL/al.h>

#include <algorithm>

namespace
{
// A pitch passes through these bounds when it is set, checked or sent to a voice, so OpenAL gets a
// positive multiplier.
float const kMinPitch = 0.1f;
float const kMaxPitch = 10.0f;
// Speeds above 1000 units per second (a teleport) send no velocity.
float const kMaxSqrSourceVelocity = 1000000.0f;

// A pitch of 0 becomes 0.1 and one of 25 becomes 10; 1.5 stays as it is.
float ClampPitch(float pitch)
{
    return std::min(std::max(pitch, kMinPitch), kMaxPitch);
}

// Without a time manager the result is 0, which turns the velocity computed from it into zero.
float InverseDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetInvDeltaTime() : 0.0f;
}

// The name 0 stands for a voice that holds no OpenAL source; there is nothing to set then, and the
// call would only raise an OpenAL error.
void SetVoiceGains(PlayingSource const& voice, float gain, float minGain, float maxGain)
{
    unsigned const name = voice.GetALSource();
    if (name == 0)
        return;
    alSourcef(name, AL_GAIN, gain);
    alSourcef(name, AL_MIN_GAIN, minGain);
    alSourcef(name, AL_MAX_GAIN, maxGain);
}

void SetVoiceFloat(PlayingSource const& voice, ALenum parameter, float value)
{
    if (voice.GetALSource() != 0)
        alSourcef(voice.GetALSource(), parameter, value);
}
} // namespace

// The ignore flag and the velocity update mode are not serialised, so a loaded source keeps the
// values given here until a setter changes them.
AudioSource::AudioSource(ObjectCreationMode mode)
    : Super(mode), m_LastPosition(0.0f, 0.0f, 0.0f), m_Pitch(1.0f), m_Volume(1.0f), m_MinVolume(0.0f),
      m_MaxVolume(1.0f), m_RolloffFactor(0.1f), m_Loop(false), m_IgnoreListenerVolume(false), m_PlayOnAwake(true),
      m_VelocityUpdateMode(0)
{
}

AudioSource::~AudioSource()
{
    // Destroyed while still enabled (the level loader keeps its objects' sources enabled, a data file's
    // objects may go without deactivation): the manager's list keeps no pointer to it.
    if (IsAddedToManager())
        RemoveFromManager();
    // The voices are silenced while the members they live in still exist.
    StopOneShots();
    m_Source.Stop();
}

// With a global volume of 0.4, a value of 0.5 gives 0.2, or 0.5 when the source ignores the global
// volume. Without a manager the factor is 1.
float AudioSource::Gain(float value) const
{
    if (m_IgnoreListenerVolume)
        return value;
    AudioManager* manager = GetAudioManager();
    return value * (manager != nullptr ? manager->GetVolume() : 1.0f);
}

// Transfer reads the pitch unchecked; clamping it here keeps GetPitch equal to what the voices are
// given.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Pitch = ClampPitch(m_Pitch);
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Settings changed by something other than a load from disk are sent again to a main voice
    // that already exists. One-shots are dropped in both cases.
    if ((mode & kDidLoadFromDisk) == 0 && m_Source.GetALSource() != 0)
        SetupState(m_Source, m_Volume, m_Loop);
    StopOneShots();
}

void AudioSource::Activate()
{
    Super::Activate();
}

void AudioSource::Deactivate(Krelo::DeactivateOperation operation)
{
    // Unloading for a level change leaves both the base class state and the sounding voices alone;
    // the destructor does the clean-up if the source is destroyed later.
    if (operation == Krelo::kDeactivateForLevelLoad)
        return;
    Super::Deactivate(operation);
    m_Source.Stop();
    StopOneShots();
}

void AudioSource::AddToManager()
{
    if (AudioManager* manager = GetAudioManager())
        manager->AddAudioSource(this);
    // The clip is not started here but through a delayed call. The callback tests the flags again,
    // because the source may have been switched off or started in between.
    if (m_PlayOnAwake && IsWorldPlaying())
        CallDelayed(&AudioSource::PlayOnAwakeDelayed, this, -10.0f, nullptr, 0.0f, nullptr, 2);
}

void AudioSource::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveAudioSource(this);
}

void AudioSource::PlayOnAwakeDelayed(Object* object, void*)
{
    AudioSource* source = static_cast<AudioSource*>(object);
    if (source == nullptr || !IsWorldPlaying())
        return;
    // A voice that something else has started already is left running rather than started over.
    bool const playing = source->m_Source.GetALSource() != 0 && source->m_Source.IsPlaying();
    if (!playing && source->IsActive() && source->m_PlayOnAwake)
        source->Play();
}

// Gives the voice its clip, then the source's settings, then a placement through Update. That
// placement reaches the main voice and the listed one-shots only; a new one-shot is not in the
// list yet, so PlayOneShot places it itself.
bool AudioSource::Setup(AudioClip* clip, PlayingSource& voice, float volume, bool loop)
{
    if (!voice.Setup(clip, loop))
        return false;
    SetupState(voice, volume, loop);
    Update();
    return true;
}

void AudioSource::SetupState(PlayingSource& voice, float volume, bool loop)
{
    voice.SetVolume(Gain(volume));
    // The limits are scaled like the gain. With a minimum of 0.2 and a global volume of 0, an
    // unscaled limit would keep the source audible.
    SetVoiceGains(voice, Gain(volume), Gain(m_MinVolume), Gain(m_MaxVolume));
    SetVoiceFloat(voice, AL_ROLLOFF_FACTOR, m_RolloffFactor);
    SetVoiceFloat(voice, AL_PITCH, ClampPitch(m_Pitch));
    voice.SetLooping(loop);
}

// Sets the position alone and leaves m_LastPosition untouched, so the next DoUpdate still measures
// its velocity from its own previous step. A source without a transform sits at the origin.
void AudioSource::UpdatePosition(unsigned source)
{
    if (source == 0)
        return;
    Transform* transform = QueryComponent<Transform>();
    Vector3f const p = ToOpenAL(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f));
    alSourcefv(source, AL_POSITION, &p.x);
}

// A main voice that still has its OpenAL source is reused; only a missing one is set up. The
// second test catches a set-up that gave no source.
void AudioSource::Play()
{
    if (m_Source.GetALSource() == 0)
        Setup(m_audioClip, m_Source, m_Volume, m_Loop);
    if (m_Source.GetALSource() == 0)
        return;
    // The position goes out before the start, so that the first samples are not heard from an old
    // place.
    UpdatePosition(m_Source.GetALSource());
    m_Source.Play();
    SetVolume(m_Volume);
}

void AudioSource::Pause()
{
    m_Source.Pause();
}

void AudioSource::Stop()
{
    m_Source.Stop();
}

bool AudioSource::IsPlaying() const
{
    // Without an OpenAL source only a native clip can still be playing, so just that case is
    // passed on to the voice.
    AudioClip* clip = m_Source.GetClip();
    if (m_Source.GetALSource() == 0 && (clip == nullptr || !clip->IsNative()))
        return false;
    return m_Source.IsPlaying();
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    // 1.-3. A record with its own voice; nothing plays when no OpenAL source can be had.
    std::unique_ptr<OneShotSound> shot(new OneShotSound());
    // The record belongs to the local pointer until the end, so each early return below frees it
    // along with its voice.
    shot->clip = &clip;
    shot->volumeScale = volumeScale;
    // A scale of 0.5 on a source volume of 0.8 gives 0.4, before the global volume. Looping is off
    // whatever m_Loop says: a looping one-shot would not stop, and DoUpdate could not release it.
    Setup(&clip, shot->voice, volumeScale * m_Volume, false);
    if (shot->voice.GetALSource() == 0)
        return;
    // A native clip has no OpenAL sound of its own: the one-shot would never end.
    if (clip.IsNative())
    {
        shot->voice.Cleanup();
        return;
    }
    // 4.-5. Placed, started and kept until OpenAL reports it stopped.
    UpdatePosition(shot->voice.GetALSource());
    // The sound is started directly through OpenAL and not by the voice's Play, so the voice has
    // to be told separately.
    shot->voice.MarkPlayed();
    alSourcePlay(shot->voice.GetALSource());
    m_OneShots.push_back(std::move(shot));
}

void AudioSource::StopOneShots()
{
    for (std::unique_ptr<OneShotSound>& shot : m_OneShots)
        if (shot->voice.GetALSource() != 0)
        {
            // The source is stopped before the voice gives it up.
            alSourceStop(shot->voice.GetALSource());
            shot->voice.Cleanup();
        }
    m_OneShots.clear();
}

// Update asks the manager with 2 and FixedUpdate with 1; the answer decides which of the two steps
// moves this source.
void AudioSource::Update()
{
    if (AudioManager::IsUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr(), 2))
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (AudioManager::IsUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr(), 1))
        DoUpdate();
}

void AudioSource::DoUpdate()
{
    // 1. Nothing to place.
    if (m_Source.GetALSource() == 0 && m_OneShots.empty())
        return;
    // 2.-4. Position and velocity in OpenAL coordinates; teleports send no velocity.
    Transform* transform = QueryComponent<Transform>();
    Vector3f const p = ToOpenAL(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f));
    // Distance moved times steps per second: 0.5 units in a step of 0.02 s gives 0.5 * 50 = 25
    // units per second.
    Vector3f v = (p - m_LastPosition) * InverseDeltaTime();
    // Stored for a teleport too, so the step after the jump is measured from the new place.
    m_LastPosition = p;
    // The limit is 1000 squared, which saves a square root. The negated test also catches a
    // velocity that is not a number, since comparing it gives false.
    if (!(SqrMagnitude(v) <= kMaxSqrSourceVelocity))
        v = Vector3f(0.0f, 0.0f, 0.0f);
    // 5. The main voice, unless it has finished.
    if (m_Source.GetALSource() != 0 && !m_Source.CleanupIfStopped())
    {
        alSourcefv(m_Source.GetALSource(), AL_POSITION, &p.x);
        alSourcefv(m_Source.GetALSource(), AL_VELOCITY, &v.x);
    }
    // 6. One-shots: finished ones are released, the last record moving into their slot.
    size_t i = 0;
    while (i < m_OneShots.size())
    {
        PlayingSource& voice = m_OneShots[i]->voice;
        // A finished voice gives up its source here, so the test below sees 0 and drops the
        // record.
        if (voice.GetALSource() != 0)
            voice.CleanupIfStopped();
        if (voice.GetALSource() != 0)
        {
            alSourcefv(voice.GetALSource(), AL_POSITION, &p.x);
            alSourcefv(voice.GetALSource(), AL_VELOCITY, &v.x);
            ++i;
            continue;
        }
        // The index stays put so that the record moved in is examined next: with A, B, C and A
        // finished, C lands in slot 0 and is checked before B. An index into the one-shots
        // therefore holds only until the next update. If the finished record is itself the last,
        // the move changes nothing and pop_back frees it.
        m_OneShots[i] = std::move(m_OneShots.back());
        m_OneShots.pop_back();
    }
}

void AudioSource::SetVolume(float volume)
{
    m_Source.SetVolume(Gain(volume));
    SetVoiceFloat(m_Source, AL_GAIN, Gain(volume));
    // Each one-shot keeps its own scale: a volume of 0.5 and a scale of 0.5 give 0.25 before the
    // global volume.
    for (std::unique_ptr<OneShotSound>& shot : m_OneShots)
        SetVoiceFloat(shot->voice, AL_GAIN, Gain(volume * shot->volumeScale));
    m_Volume = volume;
    SetDirty();
}

void AudioSource::SetPitch(float pitch)
{
    m_Pitch = ClampPitch(pitch);
    SetVoiceFloat(m_Source, AL_PITCH, m_Pitch);
    for (std::unique_ptr<OneShotSound>& shot : m_OneShots)
        SetVoiceFloat(shot->voice, AL_PITCH, m_Pitch);
    SetDirty();
}

void AudioSource::SetMinVolume(float volume)
{
    m_MinVolume = volume;
    // Sends the gain together with both limits to the main voice and the one-shots, so the change
    // is heard at once.
    UpdateListenerVolume();
    SetDirty();
}

void AudioSource::SetMaxVolume(float volume)
{
    m_MaxVolume = volume;
    UpdateListenerVolume();
    SetDirty();
}

void AudioSource::SetRolloffFactor(float factor)
{
    m_RolloffFactor = factor;
    SetVoiceFloat(m_Source, AL_ROLLOFF_FACTOR, factor);
    for (std::unique_ptr<OneShotSound>& shot : m_OneShots)
        SetVoiceFloat(shot->voice, AL_ROLLOFF_FACTOR, factor);
    SetDirty();
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // Only the main voice follows the flag; one-shots stay unlooped so that they end.
    m_Source.SetLooping(loop);
    SetDirty();
}

void AudioSource::SetPlayOnAwake(bool play)
{
    m_PlayOnAwake = play;
    SetDirty();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    // Gain reads the flag, so it has to change before the gains are computed again.
    m_IgnoreListenerVolume = ignore;
    SetVolume(m_Volume);
    // The gain limits follow the flag too: else a source that stops ignoring the global volume keeps the
    // limits scaled for it, and one that starts ignoring it stays clamped to them.
    UpdateListenerVolume();
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_audioClip;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Setting the same clip again lets it play on. Null goes through even when no clip is set, so
    // it also serves to stop the main voice.
    if (clip == static_cast<AudioClip*>(m_audioClip) && clip != nullptr)
        return;
    m_Source.Stop();
    m_audioClip = clip;
    SetDirty();
}

float AudioSource::GetSecPosition() const
{
    if (m_Source.GetALSource() == 0)
        return 0.0f;
    // A stream's position comes from the voice, since OpenAL's offset covers only the buffers
    // queued at the moment.
    if (m_Source.IsStream())
        return m_Source.StreamTimeTell();
    AudioClip* clip = m_Source.GetClip();
    if (clip == nullptr || clip->GetFrequency() <= 0)
        return 0.0f;
    ALint offset = 0;
    alGetSourcei(m_Source.GetALSource(), AL_SAMPLE_OFFSET, &offset);
    // An offset of 22050 samples at 44100 Hz is 0.5 seconds.
    return static_cast<float>(offset) / static_cast<float>(clip->GetFrequency());
}

void AudioSource::SetSecPosition(float seconds)
{
    if (m_Source.GetALSource() == 0)
        return;
    if (m_Source.IsStream())
    {
        m_Source.StreamTimeSeek(seconds);
        return;
    }
    AudioClip* clip = m_Source.GetClip();
    int const frequency = clip != nullptr ? clip->GetFrequency() : 0;
    // Computed in double: 600 s at 44100 Hz is sample 26460000, beyond the 16777216 up to which a
    // float holds every whole number.
    double const offset = static_cast<double>(frequency) * seconds;
    // Offsets outside the int range (or not numbers) start the clip from the beginning.
    ALint const sample = offset >= 0.0 && offset < 2147483647.0 ? static_cast<ALint>(offset) : 0;
    alSourcei(m_Source.GetALSource(), AL_SAMPLE_OFFSET, sample);
}

void AudioSource::UpdateListenerVolume()
{
    m_Source.SetVolume(Gain(m_Volume));
    SetVoiceGains(m_Source, Gain(m_Volume), Gain(m_MinVolume), Gain(m_MaxVolume));
    for (std::unique_ptr<OneShotSound>& shot : m_OneShots)
        SetVoiceGains(shot->voice, Gain(m_Volume * shot->volumeScale), Gain(m_MinVolume), Gain(m_MaxVolume));
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    // The order and the names here are the stored layout, so moving or renaming an entry changes
    // how existing data is read. The looping flag is stored as "Loop", unlike its field.
    Super::Transfer(transfer);
    transfer.Transfer(m_audioClip, "m_audioClip", 2);
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 2048);
    // Pads after the single-byte flag so that the floats start on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume", 2048);
    transfer.Transfer(m_Pitch, "m_Pitch", 2048);
    transfer.Transfer(m_MinVolume, "m_MinVolume");
    transfer.Transfer(m_MaxVolume, "m_MaxVolume");
    transfer.Transfer(m_RolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
}

IMPLEMENT_CLASS(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

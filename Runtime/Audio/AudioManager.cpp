// The global audio manager: the OpenAL device, the stored settings, the source and listener sets, pause.

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

namespace
{
// The device is not kept beside the context: CloseDevice asks the context for it.
ALCcontext* impl_AlutContext = nullptr;
// Set once a context is current and cleared only by a successful close, which keeps a repeated
// InitializeClass from opening a second device.
bool impl_AlutDone = false;
bool s_HaveAudio = false;
std::vector<unsigned> gReusableOpenALSourceIDs;

int const kRigidbodyClassID = 54;
// Reserved capacity, not a limit: the pool still takes more names, but then the vector has to
// grow.
size_t const kKeptSourceRoom = 64;

// The listener node's owner.
typedef ListNode<AudioListener*> ListenerNode;
} // namespace

// Puts OpenAL into the same state as the member defaults; AwakeFromLoad later overwrites speed of
// sound and Doppler factor with the stored values. A Doppler factor of 0 turns the pitch shift
// off.
AudioManager::AudioManager(ObjectCreationMode mode)
    : Super(mode), m_Volume(1.0f), m_CurrentVolume(1.0f), m_SpeedOfSound(343.3f), m_DopplerFactor(0.0f),
      m_IsPaused(false)
{
    AudioClip::InitOpenALFormats();
    float const zero[3] = {0.0f, 0.0f, 0.0f};
    float const orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, zero);
    alListenerfv(AL_VELOCITY, zero);
    alListenerfv(AL_ORIENTATION, orientation);
    alSpeedOfSound(343.3f);
    alDopplerFactor(0.0f);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

AudioManager::~AudioManager()
{
    // The list nodes are members of the listeners, which may outlive the manager, so each is
    // unlinked rather than deleted.
    m_Sources.clear();
    while (!m_Listeners.empty())
        m_Listeners.begin()->RemoveFromList();
    m_PausedSourceIDs.clear();
}

// Each failure branch undoes just what was opened, context before device, and leaves the done flag
// false, so a later call tries again. With output kind none nothing is opened and HaveAudio
// reports false.
void AudioManager::InitializeClass()
{
    if (!impl_AlutDone && GetAudioOutputKind() != AudioOutputKind::kNone)
    {
        impl_AlutContext = nullptr;
        ALCdevice* device = nullptr;
        ALCcontext* context = nullptr;
        OpenAudioOutput(&device, &context);
        if (device == nullptr)
            printf_console("Failed OpenAL device initialization\n");
        else if (context == nullptr)
        {
            printf_console("Failed OpenAL context initialization\n");
            alcCloseDevice(device);
            CloseAudioOutputDevice();
        }
        else if (!alcMakeContextCurrent(context))
        {
            printf_console("Failed openal making context active initialization\n");
            alcDestroyContext(context);
            alcCloseDevice(device);
            CloseAudioOutputDevice();
        }
        else
        {
            alcProcessContext(context);
            impl_AlutContext = context;
            impl_AlutDone = true;
            // Room for the sources released in play, so that a release allocates nothing
            gReusableOpenALSourceIDs.reserve(kKeptSourceRoom);
        }
    }
    s_HaveAudio = impl_AlutDone;
    PlayingSource::SetPauseStreaming(false);
}

void AudioManager::CleanupClass()
{
    CloseDevice();
}

// The order matters: music and pooled source names go while the context is still current, then the
// context is released, destroyed, and its device closed last. After a successful close both flags
// are false, so a second call skips the block and logs no error.
void AudioManager::CloseDevice()
{
    SoundEngine_Teardown();
    for (unsigned source : gReusableOpenALSourceIDs)
        alDeleteSources(1, &source);
    gReusableOpenALSourceIDs.clear();
    PlayingSource::SetPauseStreaming(true);
    if (s_HaveAudio && impl_AlutDone && alcMakeContextCurrent(nullptr))
    {
        // Fetched before the context is destroyed, since afterwards there is nothing left to ask
        // for the device.
        ALCdevice* device = alcGetContextsDevice(impl_AlutContext);
        alcDestroyContext(impl_AlutContext);
        impl_AlutContext = nullptr;
        if (alcGetError(device) == ALC_NO_ERROR)
        {
            alcCloseDevice(device);
            CloseAudioOutputDevice();
            impl_AlutDone = false;
            s_HaveAudio = false;
            return;
        }
    }
    if (s_HaveAudio || impl_AlutDone)
        DebugStringToFile("OpenAL cleanup failed", 0, "Runtime/Audio/AudioManager", __LINE__, kModeError, nullptr);
}

bool AudioManager::HaveAudio()
{
    return s_HaveAudio;
}

// Returns 0 when the pool is empty. ReleaseSource drops 0, so a pooled name can't be mistaken for
// that answer.
unsigned AudioManager::TakeReusableSource()
{
    if (gReusableOpenALSourceIDs.empty())
        return 0;
    unsigned const source = gReusableOpenALSourceIDs.back();
    gReusableOpenALSourceIDs.pop_back();
    return source;
}

void AudioManager::ReleaseSource(unsigned source)
{
    if (source != 0)
        gReusableOpenALSourceIDs.push_back(source);
}

std::vector<unsigned> const& AudioManager::GetReusableSources()
{
    return gReusableOpenALSourceIDs;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading makes the stored volume the one in force, replacing whatever SetVolume had set.
    m_CurrentVolume = m_Volume;
    alSpeedOfSound(m_SpeedOfSound);
    alDopplerFactor(m_DopplerFactor);
    UpdateSourceVolumes();
}

void AudioManager::SetVolume(float volume)
{
    m_CurrentVolume = volume;
    UpdateSourceVolumes();
}

// The global volume reaches the sound through the sources; the OpenAL listener gain is used here
// only as the pause mute, 0 or 1.
void AudioManager::UpdateSourceVolumes()
{
    for (AudioSource* source : m_Sources)
        source->UpdateListenerVolume();
}

namespace
{
// The one ordering for insertion, removal and lookup. The binary searches depend on it, so a
// source's instance ID must not change while it is in the list.
bool ByInstanceID(AudioSource const* a, AudioSource const* b)
{
    return a->GetInstanceID() < b->GetInstanceID();
}
} // namespace

void AudioManager::AddAudioSource(AudioSource* source)
{
    // Finds the sorted place and ignores a source already there: with IDs 3 and 8 listed, 5 goes
    // in before 8, and adding 8 again changes nothing.
    std::vector<AudioSource*>::iterator at = std::lower_bound(m_Sources.begin(), m_Sources.end(), source, ByInstanceID);
    if (at == m_Sources.end() || *at != source)
        m_Sources.insert(at, source);
}

void AudioManager::RemoveAudioSource(AudioSource* source)
{
    std::vector<AudioSource*>::iterator at = std::lower_bound(m_Sources.begin(), m_Sources.end(), source, ByInstanceID);
    if (at != m_Sources.end() && *at == source)
        m_Sources.erase(at);
}

bool AudioManager::HasAudioSource(AudioSource const* source) const
{
    // Matches by instance ID, not by address, and reads the ID from the argument, so the pointer
    // must be to a live source.
    return std::binary_search(m_Sources.begin(), m_Sources.end(), source, ByInstanceID);
}

void AudioManager::AddAudioListener(AudioListener* listener, ListNode_& node)
{
    m_Listeners.push_back(node);
    // Places the listener at once instead of at the next frame. One that follows fixed steps does
    // nothing here and waits for FixedUpdate.
    listener->Update();
}

void AudioManager::RemoveAudioListener(AudioListener*, ListNode_& node)
{
    node.RemoveFromList();
}

AudioListener* AudioManager::FirstListener()
{
    if (m_Listeners.empty())
        return nullptr;
    // The list holds untyped nodes; the cast relies on each being an AudioListener's own node.
    return static_cast<ListenerNode&>(*m_Listeners.begin()).GetData();
}

void AudioManager::Update()
{
    if (AudioListener* listener = FirstListener())
        listener->Update();
    // A source's update may release voices but never leaves the list.
    for (AudioSource* source : m_Sources)
        source->Update();
}

void AudioManager::FixedUpdate()
{
    if (AudioListener* listener = FirstListener())
        listener->FixedUpdate();
    // As in Update, no source may join or leave during this loop, because changing the vector
    // would invalidate its iterator.
    for (AudioSource* source : m_Sources)
        source->FixedUpdate();
}

int AudioManager::GetAutomaticUpdateMode(Krelo::GameObject* gameObject)
{
    if (gameObject == nullptr || Object::ClassIDToRTTI(kRigidbodyClassID) == nullptr)
        return 2;
    // Starts at the object's own transform and climbs to the root: a source on a wheel below a car
    // with a rigidbody gets 1. An object without a transform gets 2.
    for (Transform* t = gameObject->QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
    {
        Krelo::GameObject* owner = t->GetGameObjectPtr();
        if (owner != nullptr && owner->QueryComponentImplementation(kRigidbodyClassID) != nullptr)
            return 1;
    }
    return 2;
}

// The resolved mode is written back, so a rigidbody added later has no effect unless the mode is
// set to 0 again.
bool AudioManager::IsUpdateMode(SInt32& mode, Krelo::GameObject* gameObject, int asked)
{
    if (mode == 0)
        mode = GetAutomaticUpdateMode(gameObject);
    return mode == asked;
}

// Pausing records the names of the voices that were playing, and resuming restarts exactly those;
// a voice already stopped or paused by its source is not started by the resume.
void AudioManager::SetPause(bool pause)
{
    m_IsPaused = pause;
    if (pause)
    {
        m_PausedSourceIDs.clear();
        auto pauseVoice = [this](PlayingSource const& voice) {
            unsigned const name = voice.GetALSource();
            if (name == 0)
                return;
            // Preset so that a failed query, which leaves the value untouched, counts as not
            // playing.
            ALint state = AL_INITIAL;
            alGetSourcei(name, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING)
            {
                m_PausedSourceIDs.insert(name);
                alSourcePause(name);
            }
        };
        for (AudioSource* source : m_Sources)
        {
            pauseVoice(source->GetMainVoice());
            for (size_t i = 0; i < source->GetOneShotCount(); ++i)
                pauseVoice(source->GetOneShotVoice(i));
        }
        alListenerf(AL_GAIN, 0.0f);
        if (impl_AlutContext != nullptr)
            alcSuspendContext(impl_AlutContext);
        PlayingSource::SetPauseStreaming(true);
    }
    else
    {
        // Playing a paused OpenAL source continues from where it stopped instead of from the
        // beginning.
        for (unsigned name : m_PausedSourceIDs)
            alSourcePlay(name);
        m_PausedSourceIDs.clear();
        if (impl_AlutContext != nullptr)
            alcProcessContext(impl_AlutContext);
        alListenerf(AL_GAIN, 1.0f);
        PlayingSource::SetPauseStreaming(false);
    }
}

// The strings are the keys of the stored data, including the space in the last one, so renaming a
// member must not change them. The volume in force and the pause state are not stored.
template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 2048);
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
}

IMPLEMENT_CLASS_HAS_INIT(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
DEFINE_MANAGER_ACCESSOR(GetAudioManager, AudioManager, ManagerContext::kAudioManager)

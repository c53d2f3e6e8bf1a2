// The audio tests' engine (the loopback device, the classes and messages, once for the binary) and the
// fixture's helpers.

#include "tests/Audio/AudioTestSupport.h"

#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Thread.h"

#include <AL/al.h>
#include "tools/kdata/Kdata.h"

#include <cmath>
#include <cstdlib>

namespace
{
// GoogleTest runs SetUp before the first test and TearDown after the last. It also owns the
// environment once it is added, so nothing here deletes it.
class AudioEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartLoopbackAudioEngine(); }
    void TearDown() override { AudioManager::CleanupClass(); }
};

::testing::Environment* const gAudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioEnvironment);
} // namespace

void AudioTest::SetUp()
{
    // Sources made here do not play on awake.
    SetIsWorldPlaying(false);
    ManagerContext& context = GetManagerContext();
    m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
    // The manager goes into the context by hand, and TearDown has to empty the same slot. It stays
    // out of m_Objects because TearDown still calls it after those objects are gone.
    context.m_Managers[ManagerContext::kAudioManager] = m_Manager;
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    context.m_Managers[ManagerContext::kTimeManager] = time;
    m_Objects.push_back(time);
    // The listener's gain belongs to the OpenAL context, which outlives a test, so a value left by
    // an earlier test would scale this one's samples.
    alListenerf(AL_GAIN, 1.0f);
}

void AudioTest::TearDown()
{
    SoundEngine_Teardown();
    // Walking backwards destroys the game objects first, then the time manager, then the clips.
    // With one clip and one source the list is clip, time manager, source, so the source is gone
    // before the clip it plays.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObject(*it);
    m_Objects.clear();
    ManagerContext& context = GetManagerContext();
    context.m_Managers[ManagerContext::kTimeManager] = nullptr;
    context.m_Managers[ManagerContext::kAudioManager] = nullptr;
    if (m_Manager->GetPause())
        m_Manager->SetPause(false);
    DestroyObject(m_Manager);
    // Whatever a test left playing is silent before the next one mixes.
    std::vector<SInt16> drain;
    // 4410 frames are a tenth of a second at 44100 Hz, and the samples are thrown away.
    RenderAudioOutput(4410, drain);
}

AudioClip* AudioTest::MakeClip(int format, int frequency, std::vector<UInt8> const& bytes, float length)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    // Clips go to the front so that TearDown's backward walk reaches them last, even when a clip
    // is made after a source.
    m_Objects.insert(m_Objects.begin(), clip);
    clip->SetName("clip");
    clip->SetData(format, frequency, static_cast<int>(bytes.size()), length, bytes.data());
    return clip;
}

AudioSource* AudioTest::MakeSource(AudioClip* clip, Vector3f const& position)
{
    // The null pointer ends the variable list of component names and can't be left out.
    Krelo::GameObject* go = CreateGameObject("source", "Transform", "AudioSource", nullptr);
    m_Objects.push_back(go);
    go->QueryComponent<Transform>()->SetPosition(position);
    AudioSource* source = go->QueryComponent<AudioSource>();
    source->SetAudioClip(clip);
    // Activation comes last, when the position and the clip are already set.
    go->Activate();
    return source;
}

std::vector<SInt16> AudioTest::Render(double seconds, bool realTime)
{
    return RenderLoopbackMix(seconds, realTime);
}

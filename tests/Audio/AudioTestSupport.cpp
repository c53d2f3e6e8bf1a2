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
class AudioEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartLoopbackAudioEngine(); }
    void TearDown() override { AudioManager::CleanupClass(); }
};

::testing::Environment* const gAudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioEnvironment);
} // namespace

std::vector<SInt16> LeftChannel(std::vector<SInt16> const& stereo)
{
    std::vector<SInt16> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

double Rms(std::vector<SInt16> const& mono, size_t begin, size_t end)
{
    end = std::min(end, mono.size());
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double(mono[i]) * mono[i];
    return std::sqrt(sum / double(end - begin));
}

double ZeroCrossingFrequency(std::vector<SInt16> const& mono, int rate)
{
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0 && mono[i] >= 0)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * double(rate) / double(last - first);
}

void AudioTest::SetUp()
{
    // Sources made here do not play on awake.
    SetIsWorldPlaying(false);
    ManagerContext& context = GetManagerContext();
    m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
    context.m_Managers[ManagerContext::kAudioManager] = m_Manager;
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    context.m_Managers[ManagerContext::kTimeManager] = time;
    m_Objects.push_back(time);
    alListenerf(AL_GAIN, 1.0f);
}

void AudioTest::TearDown()
{
    SoundEngine_Teardown();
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
    RenderAudioOutput(4410, drain);
}

AudioClip* AudioTest::MakeClip(int format, int frequency, std::vector<UInt8> const& bytes, float length)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    m_Objects.insert(m_Objects.begin(), clip);
    clip->SetName("clip");
    clip->SetData(format, frequency, static_cast<int>(bytes.size()), length, bytes.data());
    return clip;
}

AudioSource* AudioTest::MakeSource(AudioClip* clip, Vector3f const& position)
{
    Krelo::GameObject* go = CreateGameObject("source", "Transform", "AudioSource", nullptr);
    m_Objects.push_back(go);
    go->QueryComponent<Transform>()->SetPosition(position);
    AudioSource* source = go->QueryComponent<AudioSource>();
    source->SetAudioClip(clip);
    go->Activate();
    return source;
}

std::vector<SInt16> AudioTest::Render(double seconds, bool realTime)
{
    std::vector<SInt16> samples;
    int const frame = kAudioOutputRate / 60;
    for (int done = 0; done < static_cast<int>(seconds * kAudioOutputRate); done += frame)
    {
        m_Manager->Update();
        SoundEngine_Pump();
        RenderAudioOutput(frame, samples);
        if (realTime)
            Thread::Sleep(1.0 / 60.0);
    }
    return samples;
}

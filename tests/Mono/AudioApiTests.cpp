// The audio API from scripts on the loopback device: what a script sets on a source, the listener and
// clips is heard in the mix (frequency, gain, global volume, pause, clearing the clip), settings read
// back as stored, and a missing source, listener or clip raises a null-reference exception.

#include "tests/Audio/SineSignals.h"
#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <AL/al.h>

namespace
{
class AudioApiTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The script host starts without sound; these tests mix on the loopback device.
        if (!AudioManager::HaveAudio())
        {
            SetAudioOutputKind(AudioOutputKind::kLoopback);
            AudioManager::InitializeClass();
        }
        ASSERT_TRUE(AudioManager::HaveAudio());
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
        GetManagerContext().m_Managers[ManagerContext::kAudioManager] = m_Manager;
        alListenerf(AL_GAIN, 1.0f);
        m_Clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        m_Objects.push_back(m_Clip);
        m_Clip->SetName("tone");
        std::vector<UInt8> const bytes = SineBytes(440.0, 44100, 0.5);
        m_Clip->SetData(AudioClip::kFormatPCM16Mono, 44100, static_cast<int>(bytes.size()), 0.5f, bytes.data());
        Krelo::GameObject* holder = CreateGameObject("Speaker", "Transform", "AudioSource", "AudioListener", nullptr);
        m_Objects.push_back(holder);
        m_Source = holder->QueryComponent<AudioSource>();
        m_Listener = holder->QueryComponent<AudioListener>();
        m_Source->SetAudioClip(m_Clip);
    }

    void TearDown() override
    {
        if (m_Manager == nullptr)
            return;
        if (m_Manager->GetPause())
            m_Manager->SetPause(false);
        ScriptHostTest::TearDown();
        GetManagerContext().m_Managers[ManagerContext::kAudioManager] = nullptr;
        DestroyObject(m_Manager);
        std::vector<SInt16> drain;
        RenderAudioOutput(4410, drain);
    }

    MonoObject* Source() { return ObjectToMonoObjectImpl(m_Source); }
    // Loudness of the left channel over a tenth of a second, after the voice has settled.
    double Level()
    {
        RenderLoopbackMix(0.05);
        return Rms(LeftChannel(RenderLoopbackMix(0.1)));
    }
    std::string Play(float volume, float pitch)
    {
        return Text(RunManaged("AudioProbes", "Play", {Source(), &volume, &pitch}));
    }

    AudioManager* m_Manager = nullptr;
    AudioClip* m_Clip = nullptr;
    AudioSource* m_Source = nullptr;
    AudioListener* m_Listener = nullptr;
};

TEST_F(AudioApiTest, ScriptsSetTheSourcesGainPitchAndTheGlobalVolumeOfWhatIsPlaying)
{
    EXPECT_EQ("True 1 1 True", Play(1.0f, 1.0f));
    RenderLoopbackMix(0.05);
    std::vector<SInt16> const mix = LeftChannel(RenderLoopbackMix(0.2));
    EXPECT_NEAR(440.0, ZeroCrossingFrequency(mix, kAudioOutputRate), 5.0);
    double const full = Level();
    ASSERT_GT(full, 1000.0);

    struct Case
    {
        float volume;
        float pitch;
        float global;
        double level;     // of the full level
        double frequency; // Hz
    };
    Case const cases[] = {
        {0.5f, 1.0f, 1.0f, 0.5, 440.0},
        {1.0f, 2.0f, 1.0f, 1.0, 880.0},
        // The global volume reaches the source that is already playing.
        {1.0f, 1.0f, 0.25f, 0.25, 440.0},
        {0.5f, 1.0f, 0.5f, 0.25, 440.0},
    };
    for (Case const& c : cases)
    {
        Play(c.volume, c.pitch);
        float global = c.global;
        EXPECT_FLOAT_EQ(c.global, As<float>(RunManaged("AudioProbes", "GlobalVolume", {&global})));
        EXPECT_NEAR(c.level, Level() / full, 0.03) << c.volume << " " << c.pitch << " " << c.global;
        EXPECT_NEAR(c.frequency, ZeroCrossingFrequency(LeftChannel(RenderLoopbackMix(0.2)), kAudioOutputRate),
                    c.frequency * 0.01);
    }
}

TEST_F(AudioApiTest, PauseFromAScriptSilencesAndResumeContinuesAndClearingTheClipStopsTheVoice)
{
    Play(1.0f, 1.0f);
    ASSERT_GT(Level(), 1000.0);
    bool pause = true;
    EXPECT_TRUE(As<bool>(RunManaged("AudioProbes", "Pause", {&pause})));
    EXPECT_LT(Level(), 1.0);
    pause = false;
    EXPECT_FALSE(As<bool>(RunManaged("AudioProbes", "Pause", {&pause})));
    EXPECT_GT(Level(), 1000.0);

    EXPECT_EQ("tone 0.5 True", Text(RunManaged("AudioProbes", "Clip", {Source()})));
    EXPECT_EQ("False True", Text(RunManaged("AudioProbes", "ClearClip", {Source()})));
    EXPECT_EQ("null", Text(RunManaged("AudioProbes", "Clip", {Source()})));
    EXPECT_EQ(nullptr, m_Source->GetAudioClip());
    EXPECT_LT(Level(), 1.0);
    // Playing without a clip does nothing.
    RunManaged("AudioProbes", "PlayOn", {Source()});
    EXPECT_FALSE(m_Source->IsPlaying());
}

TEST_F(AudioApiTest, SettingsReadBackAsStoredAndPauseAndStopEndPlaying)
{
    EXPECT_EQ("0.125 0.75 2.5 True False", Text(RunManaged("AudioProbes", "Settings", {Source()})));
    EXPECT_FLOAT_EQ(0.75f, m_Source->GetMaxVolume());
    EXPECT_TRUE(m_Source->GetIgnoreListenerVolume());
    // Any velocity update mode is stored as it is given.
    for (int mode : {0, 1, 7, -3, 123456})
    {
        EXPECT_EQ(std::to_string(mode) + " " + std::to_string(mode),
                  Text(RunManaged("AudioProbes", "VelocityModes", {Source(), ObjectToMonoObjectImpl(m_Listener), &mode})));
        EXPECT_EQ(mode, m_Source->GetVelocityUpdateMode());
        EXPECT_EQ(mode, m_Listener->GetVelocityUpdateMode());
    }
    Play(1.0f, 1.0f);
    RenderLoopbackMix(0.05);
    float time = 0.25f;
    EXPECT_NEAR(0.25f, As<float>(RunManaged("AudioProbes", "Seek", {Source(), &time})), 0.01f);
    EXPECT_EQ("False False", Text(RunManaged("AudioProbes", "PauseAndStop", {Source()})));
    EXPECT_LT(Level(), 1.0);
}

TEST_F(AudioApiTest, AMissingSourceListenerOrClipRaisesANullReference)
{
    MonoObject* clip = ObjectToMonoObjectImpl(m_Clip);
    int mode = 1;
    EXPECT_EQ("NullReferenceException", ThrownBy("AudioProbes", "OneShot", {Source(), nullptr}));
    EXPECT_EQ("NullReferenceException", ThrownBy("AudioProbes", "OneShot", {nullptr, clip}));
    float one = 1.0f;
    EXPECT_EQ("NullReferenceException", ThrownBy("AudioProbes", "Play", {nullptr, &one, &one}));
    EXPECT_EQ("NullReferenceException", ThrownBy("AudioProbes", "VelocityModes", {Source(), nullptr, &mode}));
    EXPECT_EQ("NullReferenceException", ThrownBy("AudioProbes", "LengthOf", {nullptr}));
    // A one-shot of a live clip plays on its own voice.
    EXPECT_EQ("none", ThrownBy("AudioProbes", "OneShot", {Source(), clip}));
    EXPECT_GT(Level(), 500.0);

    // A destroyed clip's wrapper is dead: its length raises, and a source given it holds no clip.
    DestroyObject(m_Clip);
    m_Objects.erase(m_Objects.begin());
    EXPECT_EQ("NullReferenceException", ThrownBy("AudioProbes", "LengthOf", {clip}));
    EXPECT_EQ("null", Text(RunManaged("AudioProbes", "Clip", {Source()})));
}
} // namespace

// What sources play, measured from the samples the loopback device mixed.

#include "tests/Audio/AudioTestSupport.h"

#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/PlayingSource.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
int const kRate = 44100;

class AudioPlaybackTest : public AudioTest
{
protected:
    // The RMS of the left channel while a source plays a long 440 Hz sine; the source is set up first.
    double PlayedRms(Vector3f const& position, float volume, float pitch = 1.0f, double* frequency = nullptr)
    {
        AudioClip* clip = MakeClip(AudioClip::kFormatPCM16Mono, kRate, SineBytes(440.0, kRate, 1.0), 1.0f);
        AudioSource* source = MakeSource(clip, position);
        source->SetVolume(volume);
        source->SetPitch(pitch);
        source->SetLoop(true);
        source->Play();
        Render(0.05);
        std::vector<SInt16> const left = LeftChannel(Render(0.3));
        if (frequency != nullptr)
            *frequency = ZeroCrossingFrequency(left, kAudioOutputRate);
        source->Stop();
        return Rms(left);
    }
};

TEST_F(AudioPlaybackTest, ASineClipPlaysAtItsFrequencyAndTheSetGainAndPitchScalesIt)
{
    double frequency = 0.0;
    double const full = PlayedRms(Vector3f(0, 0, 1), 1.0f, 1.0f, &frequency);
    EXPECT_GT(full, 1000.0);
    EXPECT_NEAR(frequency, 440.0, 3.0);
    EXPECT_NEAR(PlayedRms(Vector3f(0, 0, 1), 0.5f) / full, 0.5, 0.02);
    double doubled = 0.0;
    PlayedRms(Vector3f(0, 0, 1), 1.0f, 2.0f, &doubled);
    EXPECT_NEAR(doubled, 880.0, 6.0);
}

// The loopback device needs no playback backend: the library probed only its null output (the one
// device it lists). The variable that chose it was set before the library's threads started and stays
// (the environment never changes under them); a user's own choice of backends is left as it is.
TEST_F(AudioPlaybackTest, TheLoopbackDeviceOpensWithoutProbingPlaybackBackends)
{
    ASSERT_TRUE(HasAudioOutputLoopback());
    std::vector<std::string> devices;
    for (char const* name = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER); name != nullptr && *name != 0;
         name += std::strlen(name) + 1)
        devices.push_back(name);
    EXPECT_EQ(devices, std::vector<std::string>{"No Output"});
    ASSERT_NE(getenv("ALSOFT_DRIVERS"), nullptr);
    EXPECT_STREQ(getenv("ALSOFT_DRIVERS"), "null");

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("ALSOFT_DRIVERS", "pulse,alsa", 1);
        SetAudioOutputKind(AudioOutputKind::kLoopback);
        _exit(std::strcmp(getenv("ALSOFT_DRIVERS"), "pulse,alsa") == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(AudioPlaybackTest, InverseDistanceRolloffFollowsTheClampedFormula)
{
    // gain = 1 / (1 + rolloff (d - 1)) with the default rolloff 0.1 and reference distance 1.
    double const reference = PlayedRms(Vector3f(0, 0, 1), 1.0f);
    struct Case
    {
        float distance;
        double gain;
    } const cases[] = {{0.5f, 1.0}, {11.0f, 0.5}, {21.0f, 1.0 / 3.0}};
    for (Case const& c : cases)
        EXPECT_NEAR(PlayedRms(Vector3f(0, 0, c.distance), 1.0f) / reference, c.gain, 0.02) << c.distance;
}

TEST_F(AudioPlaybackTest, GlobalVolumeScalesPlayingSourcesUnlessTheyIgnoreIt)
{
    AudioClip* clip = MakeClip(AudioClip::kFormatPCM16Mono, kRate, SineBytes(440.0, kRate, 1.0), 1.0f);
    AudioSource* scaled = MakeSource(clip, Vector3f(0, 0, 1));
    scaled->SetLoop(true);
    scaled->Play();
    Render(0.05);
    double const full = Rms(LeftChannel(Render(0.2)));
    m_Manager->SetVolume(0.25f);
    Render(0.05);
    EXPECT_NEAR(Rms(LeftChannel(Render(0.2))) / full, 0.25, 0.02);
    scaled->SetIgnoreListenerVolume(true);
    Render(0.05);
    EXPECT_NEAR(Rms(LeftChannel(Render(0.2))) / full, 1.0, 0.03);
}

TEST_F(AudioPlaybackTest, PauseSilencesEverythingAndResumeContinues)
{
    AudioClip* clip = MakeClip(AudioClip::kFormatPCM16Mono, kRate, SineBytes(440.0, kRate, 1.0), 1.0f);
    AudioSource* source = MakeSource(clip, Vector3f(0, 0, 1));
    source->SetLoop(true);
    source->Play();
    Render(0.05);
    m_Manager->SetPause(true);
    Render(0.05);
    // Only the output's dither remains.
    EXPECT_LT(Rms(LeftChannel(Render(0.2))), 2.0);
    // A second pause records nothing: its resume would restart nothing.
    m_Manager->SetPause(false);
    Render(0.05);
    EXPECT_GT(Rms(LeftChannel(Render(0.2))), 1000.0);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioPlaybackTest, AOneShotEndsAndGivesItsSourceBackToThePool)
{
    AudioClip* shot = MakeClip(AudioClip::kFormatPCM16Mono, kRate, SineBytes(440.0, kRate, 0.1), 0.1f);
    AudioSource* source = MakeSource(nullptr, Vector3f(0, 0, 1));
    source->PlayOneShot(*shot, 0.5f);
    ASSERT_EQ(source->GetOneShotCount(), 1u);
    unsigned const name = source->GetOneShotVoice(0).GetALSource();
    std::vector<SInt16> const left = LeftChannel(Render(0.3));
    EXPECT_GT(Rms(left, 0, 2205), 500.0);
    EXPECT_LT(Rms(left, 8820), 2.0);
    EXPECT_EQ(source->GetOneShotCount(), 0u);
    ASSERT_FALSE(AudioManager::GetReusableSources().empty());
    EXPECT_EQ(AudioManager::GetReusableSources().back(), name);
}

TEST_F(AudioPlaybackTest, AOneShotsGainFoldsVolumeScaleSourceVolumeAndGlobalVolume)
{
    AudioClip* shot = MakeClip(AudioClip::kFormatPCM16Mono, kRate, SineBytes(440.0, kRate, 1.0), 1.0f);
    AudioSource* source = MakeSource(nullptr, Vector3f(0, 0, 1));
    source->SetVolume(0.8f);
    m_Manager->SetVolume(0.5f);
    source->PlayOneShot(*shot, 0.5f);
    ASSERT_EQ(source->GetOneShotCount(), 1u);
    float gain = 0.0f, minGain = -1.0f, maxGain = 0.0f;
    unsigned const name = source->GetOneShotVoice(0).GetALSource();
    alGetSourcef(name, AL_GAIN, &gain);
    alGetSourcef(name, AL_MIN_GAIN, &minGain);
    alGetSourcef(name, AL_MAX_GAIN, &maxGain);
    EXPECT_FLOAT_EQ(gain, 0.2f);
    EXPECT_FLOAT_EQ(minGain, 0.0f);
    EXPECT_FLOAT_EQ(maxGain, 0.5f);
}

TEST_F(AudioPlaybackTest, AStreamedVorbisClipLongerThanItsBuffersPlaysWithoutGaps)
{
    std::vector<UInt8> const ogg = EncodeVorbisSine(440.0, kRate, 1.5);
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    m_Objects.insert(m_Objects.begin(), clip);
    ASSERT_TRUE(clip->SetOggVorbis(ogg.data(), static_cast<int>(ogg.size())));
    EXPECT_NEAR(clip->GetLength(), 1.5f, 0.01f);
    ASSERT_EQ(clip->GetStreamType(), AudioClip::kStreamDecoded);
    AudioSource* source = MakeSource(clip, Vector3f(0, 0, 1));
    source->Play();
    ASSERT_TRUE(source->GetMainVoice().IsStream());
    EXPECT_TRUE(PlayingSource::IsStreamingThreadRunning());
    // Three 16384-byte buffers hold 0.56 s: the thread must refill in time, in real time.
    std::vector<SInt16> const left = LeftChannel(Render(1.4, true));
    size_t const window = kAudioOutputRate / 100;
    for (size_t begin = window; begin + window < left.size(); begin += window)
        ASSERT_GT(Rms(left, begin, begin + window), 5000.0) << "gap at " << double(begin) / kAudioOutputRate << " s";
    // Measured past the first window, where the start is still within the output's dither.
    std::vector<SInt16> const played(left.begin() + window, left.end());
    EXPECT_NEAR(ZeroCrossingFrequency(played, kAudioOutputRate), 440.0, 3.0);
}

TEST_F(AudioPlaybackTest, AStreamedVorbisClipMixesTheSameWhetherTheRunIsPacedOrAsFastAsItCan)
{
    // The loopback mix follows the virtual clock: a run that mixes far faster than real time gets every
    // sample of the stream in order, as a paced one does, and ends with the clip.
    std::vector<UInt8> const ogg = EncodeVorbisSine(440.0, kRate, 1.5);
    std::vector<SInt16> mixes[2];
    for (int paced = 0; paced < 2; ++paced)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        m_Objects.insert(m_Objects.begin(), clip);
        ASSERT_TRUE(clip->SetOggVorbis(ogg.data(), static_cast<int>(ogg.size())));
        ASSERT_EQ(clip->GetStreamType(), AudioClip::kStreamDecoded);
        AudioSource* source = MakeSource(clip, Vector3f(0, 0, 1));
        source->Play();
        mixes[paced] = LeftChannel(Render(1.4, paced == 1));
        EXPECT_TRUE(source->IsPlaying()) << paced;
        std::vector<SInt16> const tail = LeftChannel(Render(0.4, paced == 1));
        mixes[paced].insert(mixes[paced].end(), tail.begin(), tail.end());
        EXPECT_FALSE(source->IsPlaying()) << paced;
        // The whole clip, once: 1.5 s of sound, then silence.
        size_t const window = kAudioOutputRate / 100;
        size_t const end = size_t(1.5 * kAudioOutputRate);
        for (size_t begin = window; begin + window < end - window; begin += window)
            ASSERT_GT(Rms(mixes[paced], begin, begin + window), 5000.0) << paced << ": gap at " << double(begin) / kAudioOutputRate;
        EXPECT_LT(Rms(mixes[paced], end + window, mixes[paced].size()), 2.0) << paced;
    }
    ASSERT_EQ(mixes[0].size(), mixes[1].size());
    int largest = 0;
    for (size_t i = 0; i < mixes[0].size(); ++i)
        largest = std::max(largest, std::abs(int(mixes[0][i]) - int(mixes[1][i])));
    EXPECT_LE(largest, 2) << "the output's dither only";
}

// The manager's updates walk the enabled sources: one joins and leaves with its switch, stays while the
// level loader keeps its game object, and leaves when destroyed still enabled.
TEST_F(AudioPlaybackTest, TheManagerListsEnabledSourcesAndForgetsOnesDestroyedWhileEnabled)
{
    AudioClip* clip = MakeClip(AudioClip::kFormatPCM16Mono, kRate, SineBytes(440.0, kRate, 0.5), 0.5f);
    AudioSource* switched = MakeSource(clip);
    AudioSource* kept = MakeSource(clip);
    ASSERT_EQ(m_Manager->GetSourceCount(), 2u);
    switched->SetEnabled(false);
    EXPECT_FALSE(m_Manager->HasAudioSource(switched));
    switched->SetEnabled(true);
    EXPECT_TRUE(m_Manager->HasAudioSource(switched));

    kept->Play();
    Krelo::GameObject* go = kept->GetGameObjectPtr();
    go->Deactivate(Krelo::kDeactivateForLevelLoad);
    EXPECT_TRUE(m_Manager->HasAudioSource(kept));
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
    DestroyObject(go);
    EXPECT_EQ(m_Manager->GetSourceCount(), 1u);
    EXPECT_TRUE(m_Manager->HasAudioSource(switched));
    m_Manager->FixedUpdate();
    m_Manager->Update();
}

TEST_F(AudioPlaybackTest, DestroyingAClipOrSourceWhileItStreamsIsSafe)
{
    std::vector<UInt8> const ogg = EncodeVorbisSine(440.0, kRate, 1.0);
    for (bool destroySource : {false, true})
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        ASSERT_TRUE(clip->SetOggVorbis(ogg.data(), static_cast<int>(ogg.size())));
        AudioSource* source = MakeSource(clip, Vector3f(0, 0, 1));
        source->SetLoop(true);
        source->Play();
        Render(0.2, true);
        if (destroySource)
        {
            Krelo::GameObject* go = source->GetGameObjectPtr();
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
            DestroyObject(go);
            DestroyObject(clip);
            Render(0.3, true);
        }
        else
        {
            // The stream keeps reading the bytes it shares with the destroyed clip.
            DestroyObject(clip);
            EXPECT_GT(Rms(LeftChannel(Render(0.3, true))), 1000.0);
            source->Stop();
        }
    }
}
} // namespace

// The data tool's sound readers: WAV into PCM clips, MP3 into native music with one packet per frame.

#include "tests/Audio/AudioTestSupport.h"

#include "Platform/AudioQueue/AudioQueue.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/SoundEngine.h"
#include "tools/kdata/Kdata.h"

#include <cstring>

namespace
{
// The seeds come from the fuzz corpus beside the fixtures, so replacing seed-mp3 there also
// changes the rate, frame count and tone that the tests below expect.
std::vector<UInt8> SeedFile(char const* name)
{
    return kdata::ReadBinaryFile(std::string(KRELO_FIXTURES) + "/../fuzz/corpus/audio/" + name);
}

// Appends the low bytes of value, least significant first: 16 in 4 bytes becomes 10 00 00 00. The
// count must not exceed 4, since a shift of 32 or more on a 32-bit value is undefined.
void PutLE(std::vector<UInt8>& out, UInt32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<UInt8>(value >> (8 * i)));
}

// A WAV file with the given format fields and data bytes; dataSize overrides the data chunk's count.
std::vector<UInt8> Wav(int format, int channels, int rate, int bits, size_t bytes, long dataSize = -1)
{
    // The RIFF size stays 0 in every file built here, so the tests depend on a reader that does
    // not hold that field against the real length.
    std::vector<UInt8> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // 16 is the sum of the six format fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
    PutLE(out, 16, 4);
    PutLE(out, static_cast<UInt32>(format), 2);
    PutLE(out, static_cast<UInt32>(channels), 2);
    PutLE(out, static_cast<UInt32>(rate), 4);
    // Bytes per second, then bytes per frame: 22050 Hz 16-bit stereo gives 88200 and 4.
    PutLE(out, static_cast<UInt32>(rate * channels * bits / 8), 4);
    PutLE(out, static_cast<UInt32>(channels * bits / 8), 2);
    PutLE(out, static_cast<UInt32>(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // A negative dataSize means the true count. Any other value is written as it is, so the header
    // can claim more than the file holds.
    PutLE(out, static_cast<UInt32>(dataSize < 0 ? long(bytes) : dataSize), 4);
    out.resize(out.size() + bytes, 0x40);
    return out;
}

TEST(AudioBuild, WavFilesGiveTheirPcmOrAReasonTheyAreRefused)
{
    // A 16-bit stereo frame takes 4 bytes, so 403 bytes hold 100 whole frames and 3 bytes that
    // must not reach the samples.
    kdata::WavData const wav = kdata::ParseWav(Wav(1, 2, 22050, 16, 403));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frequency, 22050);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.samples.size(), 400u) << "a cut last frame is dropped";

    // Valid as it stands. The last case keeps its first 36 bytes (12 of RIFF header, 8 of chunk
    // header, 16 of format), which end just before the data chunk.
    std::vector<UInt8> const whole = Wav(1, 1, 22050, 16, 8);
    struct Case
    {
        // The reason is searched for inside the error text, so rewording a message in the reader
        // fails its case here.
        std::vector<UInt8> bytes;
        char const* reason;
    } const cases[] = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
        {Wav(3, 1, 22050, 32, 8), "is not PCM"},
        {Wav(1, 6, 22050, 16, 8), "6 channels"},
        {Wav(1, 1, 22050, 24, 8), "24-bit samples"},
        {Wav(1, 1, 0, 16, 8), "sample rate 0"},
        {Wav(1, 1, 22050, 16, 8, 0x7FFFFFF0), "runs past the end"},
        {std::vector<UInt8>(whole.begin(), whole.begin() + 36), "no data chunk"},
    };
    for (Case const& c : cases)
    {
        try
        {
            kdata::ParseWav(c.bytes);
            // Reached only when the parser returned without throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.reason;
        }
        catch (kdata::Error const& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(AudioBuild, Mp3FramesBecomeContiguousPacketsAndCutFilesAreRefused)
{
    std::vector<UInt8> const file = SeedFile("seed-mp3");
    kdata::Mp3Data const mp3 = kdata::ParseMp3(file);
    EXPECT_EQ(mp3.frequency, 22050);
    EXPECT_EQ(mp3.channels, 1);
    EXPECT_EQ(mp3.framesPerPacket, 576);
    ASSERT_GT(mp3.packets.size(), 2u);
    // The offset where the next packet must begin. With the total compared to the data size after
    // the loop, this rules out gaps, overlaps and stray bytes at the end.
    SInt64 next = 0;
    for (auto const& packet : mp3.packets)
    {
        EXPECT_EQ(packet.mStartOffset, next);
        EXPECT_LE(packet.mDataByteSize, mp3.maxPacketSize);
        next += packet.mDataByteSize;
    }
    EXPECT_EQ(static_cast<size_t>(next), mp3.data.size());
    // Three bytes cannot hold even one 4-byte frame header, and the 200 zero bytes of the next
    // check contain no frame sync.
    EXPECT_THROW(kdata::ParseMp3(std::vector<UInt8>(file.begin(), file.begin() + 3)), kdata::Error);
    EXPECT_THROW(kdata::ParseMp3(std::vector<UInt8>(200, 0)), kdata::Error);
    // A file cut inside its last frame keeps the whole frames.
    EXPECT_EQ(kdata::ParseMp3(std::vector<UInt8>(file.begin(), file.end() - 5)).packets.size(), mp3.packets.size() - 1);
}

class AudioMp3Test : public AudioTest
{
protected:
    // The seed MP3 file as native music; its length in seconds.
    AudioClip* MakeMp3Clip(double* length = nullptr)
    {
        kdata::Mp3Data const mp3 = kdata::ParseMp3(SeedFile("seed-mp3"));
        // An empty clip without format or samples, which SetNativeData then fills.
        AudioClip* clip = MakeClip(AudioClip::kFormatNone, 0, {}, 0.0f);
        AudioClip::TransferableAudioStreamBasicDescription d;
        d.mSampleRate = mp3.frequency;
        d.mFormatID = kAudioFormatMPEGLayer3;
        // No bytes per packet are given, because the packet table carries each packet's own size.
        d.mFramesPerPacket = static_cast<UInt32>(mp3.framesPerPacket);
        d.mChannelsPerFrame = static_cast<UInt32>(mp3.channels);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(clip->SetNativeData(d, mp3.packets, mp3.maxPacketSize, mp3.data));
        if (length != nullptr)
            *length = double(mp3.packets.size()) * mp3.framesPerPacket / mp3.frequency;
        return clip;
    }
};

TEST_F(AudioMp3Test, Mp3MusicDecodesThroughTheQueueAtItsPitch)
{
    AudioClip* clip = MakeMp3Clip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    ASSERT_TRUE(SoundEngine_IsBackgroundMusicPlaying());
    // The first tenth of a second is thrown away so that the start of playback does not lower the
    // level or disturb the frequency count.
    Render(0.1);
    std::vector<SInt16> const left = LeftChannel(Render(0.5));
    EXPECT_GT(Rms(left), 1000.0);
    EXPECT_NEAR(ZeroCrossingFrequency(left, kAudioOutputRate), 440.0, 5.0);
}

TEST_F(AudioMp3Test, ANonLoopingMp3TrackPlaysOnceAndEndsAndPlaysAgainFromItsStart)
{
    // The whole clip (1.07 s) fits the queue's first buffers: the read of its end comes before the start.
    double length = 0.0;
    AudioClip* clip = MakeMp3Clip(&length);
    AudioSource* source = MakeSource(clip);
    // The second round shows that reaching the end leaves the track ready to start again.
    for (int play = 0; play < 2; ++play)
    {
        source->Play();
        // Stops 0.1 s short of the end, so the music must still count as playing. The 0.3 s
        // rendered below then passes the end with 0.2 s to spare.
        std::vector<SInt16> const sound = LeftChannel(Render(length - 0.1));
        EXPECT_GT(Rms(sound, kAudioOutputRate / 10, sound.size()), 1000.0) << play;
        EXPECT_TRUE(SoundEngine_IsBackgroundMusicPlaying()) << play;
        Render(0.3);
        EXPECT_FALSE(SoundEngine_IsBackgroundMusicPlaying()) << play;
        EXPECT_FALSE(source->IsPlaying()) << play;
        // Two seconds is longer than the clip, so a track that wrongly restarted would be heard.
        // The limit of 2.0 leaves room for the output's dither.
        EXPECT_LT(Rms(LeftChannel(Render(2.0))), 2.0) << play;
    }
}
} // namespace

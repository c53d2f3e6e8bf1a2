// The audio readers on damaged input: every prefix and byte-flip of stored clips (PCM and native music)
// and of sound files, and the inputs the fuzz target kept, are refused or read without a fault.

#include "tests/Audio/AudioFuzzEntry.h"
#include "tests/Audio/AudioTestSupport.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The readers' refusals of the damaged inputs: a million lines (57 MB) on the console, which only cost the
// run (and ctest, which keeps them) their time; counted instead, with the console (standard output) put
// aside meanwhile. Standard error, where the sanitizers report, stays.
long gRefusalLines = 0;
void CountRefusalLine(std::string const&, int, char const*, int, int, Object const*, int)
{
    ++gRefusalLines;
}

class ConsoleSilenced
{
public:
    ConsoleSilenced()
    {
        std::fflush(stdout);
        m_Out = dup(STDOUT_FILENO);
        int const none = open("/dev/null", O_WRONLY);
        dup2(none, STDOUT_FILENO);
        close(none);
        RegisterLogToConsole(&CountRefusalLine);
    }
    ~ConsoleSilenced()
    {
        RegisterLogToConsole(nullptr);
        std::fflush(stdout);
        dup2(m_Out, STDOUT_FILENO);
        close(m_Out);
    }

private:
    int m_Out;
};

Bytes StoredForm(AudioClip& clip)
{
    Bytes bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0);
    writer.GetCachedWriter().InitWrite(cache, 0);
    clip.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().End();
    return bytes;
}

class AudioFuzzTest : public AudioTest
{
};

TEST_F(AudioFuzzTest, DamagedClipsAndSoundFilesAreReadWithinTheirBytes)
{
    std::vector<Bytes> inputs;
    AudioClip* pcm = MakeClip(AudioClip::kFormatPCM16Stereo, 22050, SineBytes(440.0, 22050, 0.01), 0.01f);
    inputs.push_back(StoredForm(*pcm));
    AudioClip* native = MakeClip(AudioClip::kFormatNone, 0, {}, 0.0f);
    AudioClip::TransferableAudioStreamBasicDescription d;
    d.mSampleRate = 44100;
    d.mFormatID = 0x6c70636d; // linear PCM
    d.mFramesPerPacket = 1;
    d.mBytesPerPacket = 2;
    d.mBytesPerFrame = 2;
    d.mChannelsPerFrame = 1;
    d.mBitsPerChannel = 16;
    std::vector<UInt8> const samples = SineBytes(440.0, 44100, 0.002);
    std::vector<AudioClip::TransferableAudioStreamPacketDescription> packets;
    for (size_t i = 0; i + 2 <= samples.size(); i += 2)
        packets.push_back({static_cast<SInt64>(i), 0, 2});
    ASSERT_TRUE(native->SetNativeData(d, packets, 2, samples));
    inputs.push_back(StoredForm(*native));
    // The undamaged forms read back whole: the damaged ones below start from valid clips.
    for (Bytes& input : inputs)
    {
        AudioClip* read = MakeClip(AudioClip::kFormatNone, 0, {}, 0.0f);
        MemoryCacherRead cache(input.data(), static_cast<int>(input.size()));
        StreamedBinaryRead<false> reader;
        reader.Init(0);
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(input.size()));
        read->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        EXPECT_TRUE(read->Validate()) << read->GetRefusal();
        EXPECT_GT(read->GetFrequency(), 0);
    }
    for (Bytes& input : FuzzReplayInputs("audio"))
        inputs.push_back(std::move(input));
    size_t const whole = inputs.size();
    // Byte flips of the numbers at the start of each input, then every prefix.
    for (size_t i = 0; i < whole; ++i)
        for (size_t at = 0; at < std::min<size_t>(inputs[i].size(), 160); at += 7)
        {
            Bytes flipped = inputs[i];
            flipped[at] ^= 0xA5;
            inputs.push_back(flipped);
        }
    AppendPrefixes(inputs, 13);
    {
        ConsoleSilenced silenced;
        for (Bytes const& input : inputs)
            FuzzAudioReaders(input.data(), input.size());
    }
    std::printf("%zu inputs read, %ld lines logged\n", inputs.size(), gRefusalLines);
}
} // namespace

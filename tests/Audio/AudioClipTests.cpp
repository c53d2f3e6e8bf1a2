// Clips: stored numbers checked against the data, stream types, and the background-music packet reader.

#include "tests/Audio/AudioTestSupport.h"

#include "Runtime/Audio/BackgroundTrackMgr.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/Audio/AudioOutput.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <cstring>

namespace
{
Bytes WriteObjectToBytes(Object& object)
{
    Bytes bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0);
    writer.GetCachedWriter().InitWrite(cache, 0);
    object.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().End();
    return bytes;
}

// The result is true for whatever bytes were read. Whether the clip is usable shows only after
// AwakeFromLoad, through GetRefusal.
bool ReadObjectFromBytes(Object& object, Bytes& bytes)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<false> reader;
    reader.Init(0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    return true;
}

// The first stored int32 of the value: the size field, which the block's own count follows.
size_t SizeFieldOffset(Bytes const& bytes, SInt32 value)
{
    // Moves in 4-byte steps, so the field must lie on a 4-byte boundary, and the first match wins.
    // The bound keeps memcmp inside the buffer.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        if (std::memcmp(bytes.data() + i, &value, 4) == 0)
            return i;
    // The failure does not stop the caller, so the 0 returned next is only an offset that lets it
    // carry on.
    ADD_FAILURE() << "no size field";
    return 0;
}

class AudioClipTest : public AudioTest
{
protected:
    // A native clip of 16-bit mono linear PCM, one packet per frame.
    AudioClip* MakeNativeClip(std::vector<UInt8> const& pcm, UInt32 maxPacket = 2, bool withPackets = true)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        m_Objects.insert(m_Objects.begin(), clip);
        AudioClip::TransferableAudioStreamBasicDescription d;
        d.mSampleRate = 44100;
        d.mFormatID = kAudioFormatLinearPCM;
        d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        // One mono 16-bit frame is 2 bytes and a packet is one frame, so both byte counts are 2.
        // Changing one of these fields means changing the others.
        d.mBytesPerPacket = 2;
        d.mFramesPerPacket = 1;
        d.mBytesPerFrame = 2;
        d.mChannelsPerFrame = 1;
        d.mBitsPerChannel = 16;
        std::vector<AudioClip::TransferableAudioStreamPacketDescription> packets;
        // Five bytes would give packets at 0 and 2 and leave the last byte uncovered. Without
        // withPackets the table stays empty, which the refusal tests need.
        for (size_t i = 0; withPackets && i + 2 <= pcm.size(); i += 2)
            packets.push_back({static_cast<SInt64>(i), 0, 2});
        // The result is not checked here, because some callers build clips meant to be refused and
        // look at GetRefusal themselves.
        clip->SetNativeData(d, packets, maxPacket, pcm);
        return clip;
    }
};

TEST_F(AudioClipTest, StoredNumbersThatDisagreeWithTheDataAreRefusedAndPlayNothing)
{
    // The byte counts are chosen against the frame size: 63 is 31 samples of 2 bytes and one byte
    // over, and 66 is 16 stereo frames of 4 bytes and 2 bytes over.
    struct Case
    {
        char const* name;
        int format;
        int frequency;
        size_t bytes;
    } const cases[] = {
        {"frequency 0", AudioClip::kFormatPCM16Mono, 0, 64},
        {"negative frequency", AudioClip::kFormatPCM8Mono, -8000, 64},
        {"frequency above 192 kHz", AudioClip::kFormatPCM16Stereo, 400000, 64},
        {"half a 16-bit sample", AudioClip::kFormatPCM16Mono, 22050, 63},
        {"half a stereo frame", AudioClip::kFormatPCM16Stereo, 22050, 66},
        {"samples without a format", AudioClip::kFormatNone, 22050, 64},
        {"format out of range", 9, 22050, 64},
    };
    for (Case const& c : cases)
    {
        // Each case starts from a new, valid clip, so one refused call cannot influence the next.
        AudioClip* clip = MakeClip(AudioClip::kFormatPCM16Mono, 22050, SineBytes(440.0, 22050, 0.1), 0.1f);
        std::vector<UInt8> const bytes(c.bytes, 0x11);
        EXPECT_FALSE(clip->SetData(c.format, c.frequency, static_cast<int>(bytes.size()), 0.0f, bytes.data())) << c.name;
        // The refused call changed nothing: the clip still plays its sine.
        EXPECT_EQ(clip->GetFrequency(), 22050) << c.name;
        // SetData reports its refusal through the return value alone. The clip records none,
        // unlike one that fails its checks on loading.
        EXPECT_TRUE(clip->GetRefusal().empty()) << c.name;
    }
}

TEST_F(AudioClipTest, ALoadedClipWhoseSizeDisagreesWithItsBlockIsRefused)
{
    // The stored form: m_Size says 4000 bytes, the block holds 100.
    AudioClip* stored = MakeClip(AudioClip::kFormatPCM16Mono, 22050, SineBytes(440.0, 22050, 0.1), 0.1f);
    Bytes written = WriteObjectToBytes(*stored);
    AudioClip* read = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    m_Objects.insert(m_Objects.begin(), read);
    // The untouched bytes must load first, so that the refusal further down can only come from the
    // changed size. The change to written therefore has to stay after this read.
    ASSERT_TRUE(ReadObjectFromBytes(*read, written));
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(read->GetRefusal().empty());
    EXPECT_NE(read->GetBufferID(), 0u);

    SInt32 const wrongSize = 4000;
    // Only the size field changes, and the block keeps its own count. The 0.1 s sine takes about
    // 4410 bytes (2205 samples of 2), so this also shows that a size smaller than the block is
    // refused.
    std::memcpy(written.data() + SizeFieldOffset(written, stored->GetSize()), &wrongSize, 4);
    AudioClip* bad = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    m_Objects.insert(m_Objects.begin(), bad);
    ASSERT_TRUE(ReadObjectFromBytes(*bad, written));
    bad->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(bad->GetRefusal().empty());
    EXPECT_EQ(bad->GetBufferID(), 0u);
    AudioSource* source = MakeSource(bad);
    // Playing a refused clip must do nothing: no AL source is taken and the position stays at 0.
    source->Play();
    EXPECT_EQ(source->GetMainVoice().GetALSource(), 0u);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetSecPosition(), 0.0f);
}

TEST_F(AudioClipTest, NativePacketTablesOutsideTheDataAreRefused)
{
    // 0.01 s at 44100 Hz is 441 samples, or 882 bytes. The limit on the largest packet is
    // inclusive: 882 is accepted below and 883 refused.
    std::vector<UInt8> const pcm = SineBytes(440.0, 44100, 0.01);
    EXPECT_TRUE(MakeNativeClip(pcm)->GetRefusal().empty());
    EXPECT_FALSE(MakeNativeClip(pcm, 0)->GetRefusal().empty()) << "largest packet 0";
    EXPECT_FALSE(MakeNativeClip(pcm, UInt32(pcm.size()) + 1)->GetRefusal().empty()) << "largest packet beyond the data";
    EXPECT_TRUE(MakeNativeClip(pcm, UInt32(pcm.size()))->GetRefusal().empty()) << "one packet the size of the data";
    EXPECT_FALSE(MakeNativeClip(pcm, 2, false)->GetRefusal().empty()) << "no packets";
    // A refused clip never reaches the queue.
    EXPECT_NE(SoundEngine_LoadBackgroundMusicTrack(MakeNativeClip(pcm, 2, false), false), 0);
    EXPECT_EQ(SoundEngine_GetBackgroundMusicClip(), nullptr);
}

TEST_F(AudioClipTest, ReadingPacketsStaysInsideTheClipAndTheDestination)
{
    std::vector<UInt8> const pcm = SineBytes(440.0, 44100, 0.01);
    AudioClip* clip = MakeNativeClip(pcm);
    // With 441 packets of 2 bytes in the clip, a 7-byte destination takes 3 whole packets, and a
    // start at 439 leaves 2 to read. Starts at 441, at -1 and at 1 << 40 give none. The low 32
    // bits of that last start are 0, so a reader that narrowed it would wrongly return ten
    // packets.
    struct Case
    {
        SInt64 start;
        UInt32 asked;
        UInt32 capacity;
        UInt32 packets;
    } const cases[] = {
        {0, 10, 100, 10}, {0, 10, 7, 3}, {static_cast<SInt64>(pcm.size() / 2) - 2, 10, 100, 2},
        {static_cast<SInt64>(pcm.size() / 2), 10, 100, 0}, {-1, 10, 100, 0}, {1LL << 40, 10, 100, 0},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> destination(c.capacity, 0);
        // bytes starts at 1 so that an expected 0 proves the call wrote it. count goes in as the
        // packets asked for and comes back as the packets read.
        UInt32 bytes = 1, count = c.asked;
        BackgroundTrackMgr::AudioClipReadPackets(*clip, &bytes, nullptr, c.start, &count, destination.data(), c.capacity);
        EXPECT_EQ(count, c.packets) << c.start << " " << c.capacity;
        EXPECT_EQ(bytes, c.packets * 2) << c.start;
    }
}

TEST_F(AudioClipTest, BufferSizingFollowsThePacketFormat)
{
    AudioStreamBasicDescription format = {};
    format.mSampleRate = 44100;
    format.mFramesPerPacket = 16;
    UInt32 size = 0, packets = 0;
    // Half a second is about 1378 packets of 16 frames, or some 2756 bytes, so the expected 16384
    // is a lower bound on the buffer size. At 2 bytes each it holds 8192 packets.
    BackgroundTrackMgr::CalculateBytesForTime(format, 2, 0.5, &size, &packets);
    EXPECT_EQ(size, 16384u);
    EXPECT_EQ(packets, 8192u);
    // With 0 frames per packet, a duration cannot be turned into packets. The buffer must then
    // still hold one packet of the largest size, here 100000 bytes.
    format.mFramesPerPacket = 0;
    BackgroundTrackMgr::CalculateBytesForTime(format, 100000, 0.5, &size, &packets);
    EXPECT_EQ(size, 100000u);
    EXPECT_EQ(packets, 1u);
}

TEST_F(AudioClipTest, MusicLoopsWithoutAGapAndStopsAtTheTrackEndWhenNotLooping)
{
    // 0.3 s of sine as native linear PCM, played through the queue on its own source.
    AudioClip* clip = MakeNativeClip(SineBytes(440.0, 44100, 0.3));
    AudioSource* source = MakeSource(clip);
    source->SetLoop(true);
    source->Play();
    EXPECT_TRUE(SoundEngine_IsBackgroundMusicPlaying());
    std::vector<SInt16> const looped = LeftChannel(Render(1.0));
    // 10 ms windows, each with 4.4 cycles of the sine, so a low level means a gap and not a zero
    // crossing.
    size_t const window = kAudioOutputRate / 100;
    // The 0.3 s clip wraps three times within the rendered second. It holds 132 whole cycles, so
    // the sine continues smoothly across each wrap.
    for (size_t begin = window; begin + window < looped.size(); begin += window)
        ASSERT_GT(Rms(looped, begin, begin + window), 3000.0) << "gap at " << double(begin) / kAudioOutputRate << " s";
    // The listener's pause leaves the music alone.
    m_Manager->SetPause(true);
    EXPECT_GT(Rms(LeftChannel(Render(0.1))), 3000.0);
    m_Manager->SetPause(false);

    // Looping is switched off while the music plays. The second rendered next gives the track time
    // to reach its end.
    source->SetLoop(false);
    Render(1.0);
    EXPECT_FALSE(SoundEngine_IsBackgroundMusicPlaying());
    EXPECT_LT(Rms(LeftChannel(Render(0.2))), 2.0);
}
} // namespace

// IMA4 packets through the queue's packet decoder, against blocks worked out by hand from the format's
// description: a two-byte header (predictor in the top nine bits, step index in the low seven), then 32
// bytes of 4-bit codes, the low nibble first, one such block per channel in each packet.

#include "Platform/AudioQueue/PacketDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
typedef std::vector<UInt8> Block;

// A block of the header and the code bytes given, the rest of its codes 0.
Block MakeBlock(UInt8 high, UInt8 low, std::vector<UInt8> const& codes = {})
{
    Block block(34, 0);
    block[0] = high;
    block[1] = low;
    for (size_t i = 0; i < codes.size(); ++i)
        block[2 + i] = codes[i];
    return block;
}

AudioStreamBasicDescription IMA4Format(UInt32 channels)
{
    AudioStreamBasicDescription format = {};
    format.mSampleRate = 44100;
    format.mFormatID = kAudioFormatAppleIMA4;
    format.mBytesPerPacket = 34 * channels;
    format.mFramesPerPacket = 64;
    format.mChannelsPerFrame = channels;
    return format;
}

std::vector<SInt16> Decode(UInt32 channels, Block const& bytes, OSStatus expected = 0)
{
    PacketDecoder decoder;
    EXPECT_EQ(0, decoder.Init(IMA4Format(channels)));
    std::vector<SInt16> pcm;
    EXPECT_EQ(expected, decoder.Decode(bytes.data(), static_cast<UInt32>(bytes.size()), nullptr, 0, pcm));
    return pcm;
}

TEST(PacketDecoderTest, IMA4BlocksDecodeAsWorkedOutByHand)
{
    struct Case
    {
        char const* name;
        Block block;
        std::vector<SInt16> first; // the first samples of the block's 64
        SInt16 last;
    };
    Case const cases[] = {
        // Predictor 0x1000, index 0 (step 7). Codes 7, 8, F, 4:
        //   7: 7/8 + 7/4 + 7/2 + 7 = 0 + 1 + 3 + 7 = 11 → 4107, index 8 (step 16)
        //   8: sign only, 16/8 = 2 → 4105, index 7 (step 14)
        //   F: 1 + 3 + 7 + 14 = 25, negative → 4080, index 15 (step 31)
        //   4: 3 + 31 = 34 → 4114, index 17 (step 37)
        // then codes 0 add step/8 while the index falls by one: 37/8 = 4 → 4118, 34/8 = 4 → 4122.
        {"codes by hand", MakeBlock(0x10, 0x00, {0x87, 0x4F}), {4107, 4105, 4080, 4114, 4118, 4122}, 0},
        // Codes 0 from index 0 add 7/8 = 0: the predictor holds; the low seven header bits are not sound.
        {"silence at a level", MakeBlock(0x20, 0x00), {8192, 8192}, 8192},
        {"negative predictor", MakeBlock(0xFF, 0x80), {-128, -128}, -128},
        // Index 127 in the header is taken as 88 (step 32767, each code 7 or F moves by 61436): from 32640,
        // code 7 saturates at 32767, F gives -28669, F again saturates at -32768.
        {"clamped index and samples", MakeBlock(0x7F, 0xFF, {0xF7, 0x0F}), {32767, -28669, -32768}, 0},
    };
    for (Case const& c : cases)
    {
        std::vector<SInt16> const pcm = Decode(1, c.block);
        ASSERT_EQ(64u, pcm.size()) << c.name;
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(c.first[i], pcm[i]) << c.name << ", sample " << i;
        if (c.last != 0)
        {
            EXPECT_EQ(c.last, pcm.back()) << c.name;
        }
    }
}

TEST(PacketDecoderTest, IMA4StereoPacketsInterleaveTheirTwoBlocksAndIgnoreAPartialPacket)
{
    Block bytes = MakeBlock(0x10, 0x00, {0x87});        // left: 4107, 4105, then rising slowly
    Block const right = MakeBlock(0xE0, 0x00, {0x07}); // right: 0xE000 = -8192, code 7 → -8181, code 0 → -8179
    bytes.insert(bytes.end(), right.begin(), right.end());
    Block const second = MakeBlock(0x00, 0x00);
    bytes.insert(bytes.end(), second.begin(), second.end()); // a second packet: both channels silent at 0
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), 20, 0x77); // and the start of a third that never completes
    std::vector<SInt16> const pcm = Decode(2, bytes);
    ASSERT_EQ(2u * 64u * 2u, pcm.size());
    EXPECT_EQ(4107, pcm[0]);
    EXPECT_EQ(-8181, pcm[1]);
    EXPECT_EQ(4105, pcm[2]);
    EXPECT_EQ(-8179, pcm[3]);
    for (size_t i = 128; i < pcm.size(); ++i)
        ASSERT_EQ(0, pcm[i]) << "sample " << i;
}

TEST(PacketDecoderTest, IMA4PacketsAreReadOnlyWhereTheirDescriptionsLieInsideTheBytes)
{
    Block const bytes = MakeBlock(0x20, 0x00);
    struct Case
    {
        char const* name;
        AudioStreamPacketDescription packet;
        OSStatus status;
        size_t samples;
    };
    Case const cases[] = {
        {"whole block", {0, 0, 34}, 0, 64},
        {"short packet decodes nothing", {0, 0, 33}, 0, 0},
        {"past the end", {1, 0, 34}, kAudioQueueErr_InvalidBuffer, 0},
        {"negative offset", {-34, 0, 34}, kAudioQueueErr_InvalidBuffer, 0},
        {"size wrapping the offset", {34, 0, 0xFFFFFFF0u}, kAudioQueueErr_InvalidBuffer, 0},
    };
    for (Case const& c : cases)
    {
        PacketDecoder decoder;
        ASSERT_EQ(0, decoder.Init(IMA4Format(1)));
        std::vector<SInt16> pcm;
        EXPECT_EQ(c.status, decoder.Decode(bytes.data(), static_cast<UInt32>(bytes.size()), &c.packet, 1, pcm)) << c.name;
        EXPECT_EQ(c.samples, pcm.size()) << c.name;
    }
}
} // namespace

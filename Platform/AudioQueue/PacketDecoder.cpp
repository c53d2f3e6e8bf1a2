// Packet decoding for the audio queue.

#include "Platform/AudioQueue/PacketDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace
{
// Checks a stream format once, then turns packets into signed 16-bit samples appended to the
// caller's vector. Init must succeed before Decode, because the decode paths use the stored format
// without checking it again. Decode takes the input whole or split by packet descriptions and
// hands each range to the linear, IMA4 or MPEG routine. Only the MPEG path carries state from one
// call to the next, in the libmpg123 handle, which Reset restarts.
UInt32 const kIMA4BlockBytes = 34;
UInt32 const kIMA4FramesPerBlock = 64;

// Step index change per nibble: magnitudes 0 to 3 move to a finer step, 4 to 7 to a coarser one.
// The sign bit has no influence, so both halves are equal.
int const kIMAIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
int const kIMAStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

bool gMPEGInitialised = false;
} // namespace

PacketDecoder::PacketDecoder() : m_Format(), m_MPEG(nullptr) {}

PacketDecoder::~PacketDecoder()
{
    if (m_MPEG != nullptr)
        mpg123_delete(m_MPEG);
}

OSStatus PacketDecoder::Init(AudioStreamBasicDescription const& format)
{
    m_Format = format;
    // Written as a negated range test so that a NaN rate, which fails both comparisons, is refused
    // too.
    if (!(format.mSampleRate >= 1.0 && format.mSampleRate <= 192000.0) || format.mChannelsPerFrame < 1 ||
        format.mChannelsPerFrame > 2)
        return kAudioFormatUnsupportedDataFormatError;
    if (format.mFormatID == kAudioFormatLinearPCM)
    {
        bool const bitsOk = format.mBitsPerChannel == 8 || format.mBitsPerChannel == 16;
        // Frames must be tightly packed, such as 2 * (16 / 8) = 4 bytes for 16-bit stereo. This
        // also keeps mBytesPerFrame above zero, which the division in DecodeLinear relies on.
        bool const frameOk = format.mBytesPerFrame == format.mChannelsPerFrame * (format.mBitsPerChannel / 8);
        if (!bitsOk || !frameOk || (format.mFormatFlags & kAudioFormatFlagIsFloat) != 0)
            return kAudioFormatUnsupportedDataFormatError;
        return 0;
    }
    if (format.mFormatID == kAudioFormatAppleIMA4)
        return 0;
    if (format.mFormatID == kAudioFormatMPEGLayer3)
    {
        if (!gMPEGInitialised)
        {
            mpg123_init();
            gMPEGInitialised = true;
        }
        int error = MPG123_OK;
        m_MPEG = mpg123_new(nullptr, &error);
        if (m_MPEG == nullptr)
            return kAudioFormatUnsupportedDataFormatError;
        mpg123_param(m_MPEG, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Drops the library's default set of output formats, so that the one added next is the
        // sole choice; DecodeMPEG reads the output as 16-bit samples.
        mpg123_format_none(m_MPEG);
        mpg123_format(m_MPEG, static_cast<long>(format.mSampleRate),
                      format.mChannelsPerFrame == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(m_MPEG) != MPG123_OK)
            return kAudioFormatUnsupportedDataFormatError;
        return 0;
    }
    return kAudioFormatUnsupportedDataFormatError;
}

void PacketDecoder::Reset()
{
    if (m_MPEG != nullptr)
    {
        // Closing and reopening the feed discards buffered input but keeps the handle and its
        // output format. The other formats need nothing here, since each IMA4 block carries its
        // own start state.
        mpg123_close(m_MPEG);
        mpg123_open_feed(m_MPEG);
    }
}

OSStatus PacketDecoder::Decode(UInt8 const* bytes, UInt32 size, AudioStreamPacketDescription const* packets,
                               UInt32 packetCount, std::vector<SInt16>& pcm)
{
    if (bytes == nullptr && size > 0)
        return kAudioQueueErr_InvalidBuffer;
    if (packets == nullptr)
    {
        if (m_Format.mFormatID == kAudioFormatLinearPCM)
            return DecodeLinear(bytes, size, pcm);
        if (m_Format.mFormatID == kAudioFormatAppleIMA4)
            return DecodeIMA4(bytes, size, pcm);
        return DecodeMPEG(bytes, size, pcm);
    }
    for (UInt32 i = 0; i < packetCount; ++i)
    {
        AudioStreamPacketDescription const& packet = packets[i];
        // The sign is tested before the cast, and the sum is taken in 64 bits so it cannot wrap.
        // With size 1000, offset 900 and length 101 the end is 1001, so the packet is refused.
        if (packet.mStartOffset < 0 || static_cast<UInt64>(packet.mStartOffset) + packet.mDataByteSize > size)
            return kAudioQueueErr_InvalidBuffer;
        UInt8 const* start = bytes + packet.mStartOffset;
        OSStatus status = 0;
        if (m_Format.mFormatID == kAudioFormatLinearPCM)
            status = DecodeLinear(start, packet.mDataByteSize, pcm);
        else if (m_Format.mFormatID == kAudioFormatAppleIMA4)
            status = DecodeIMA4(start, packet.mDataByteSize, pcm);
        else
            status = DecodeMPEG(start, packet.mDataByteSize, pcm);
        // Samples of the packets before the failing one stay in pcm.
        if (status != 0)
            return status;
    }
    return 0;
}

OSStatus PacketDecoder::DecodeLinear(UInt8 const* bytes, UInt32 size, std::vector<SInt16>& pcm) const
{
    UInt32 const frame = m_Format.mBytesPerFrame;
    // Rounds down, so trailing bytes that do not fill a frame are ignored.
    UInt32 const frames = size / frame;
    bool const big = (m_Format.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0;
    bool const isSigned = (m_Format.mFormatFlags & kAudioFormatFlagIsSignedInteger) != 0;
    UInt32 const samples = frames * m_Format.mChannelsPerFrame;
    pcm.reserve(pcm.size() + samples);
    for (UInt32 i = 0; i < samples; ++i)
    {
        if (m_Format.mBitsPerChannel == 8)
        {
            // Unsigned samples are centred on 128: 128 gives 0, 0 gives -32768 and 255 gives
            // 32512.
            int const value = isSigned ? static_cast<int>(static_cast<SInt8>(bytes[i])) : static_cast<int>(bytes[i]) - 128;
            pcm.push_back(static_cast<SInt16>(value * 256));
        }
        else
        {
            UInt8 const lo = bytes[2 * i + (big ? 1 : 0)];
            UInt8 const hi = bytes[2 * i + (big ? 0 : 1)];
            pcm.push_back(static_cast<SInt16>(static_cast<UInt16>(lo | (hi << 8))));
        }
    }
    return 0;
}

OSStatus PacketDecoder::DecodeIMA4(UInt8 const* bytes, UInt32 size, std::vector<SInt16>& pcm) const
{
    UInt32 const channels = m_Format.mChannelsPerFrame;
    UInt32 const packetBytes = kIMA4BlockBytes * channels;
    for (UInt32 offset = 0; offset + packetBytes <= size; offset += packetBytes)
    {
        size_t const base = pcm.size();
        pcm.resize(base + kIMA4FramesPerBlock * channels);
        for (UInt32 c = 0; c < channels; ++c)
        {
            // A stereo packet is 68 bytes, one whole block per channel in turn; the interleaving
            // happens when the sample is stored.
            UInt8 const* block = bytes + offset + c * kIMA4BlockBytes;
            // The big-endian header holds the start predictor in its upper 9 bits and the step
            // index in its lower 7, which can exceed the table and is therefore capped at 88.
            int const header = (block[0] << 8) | block[1];
            int predictor = static_cast<SInt16>(header & 0xFF80);
            int index = std::min(header & 0x7F, 88);
            for (UInt32 n = 0; n < kIMA4FramesPerBlock; ++n)
            {
                // The low nibble of a byte comes first.
                int const nibble = (block[2 + n / 2] >> ((n & 1) * 4)) & 0xF;
                int const step = kIMAStepTable[index];
                // Adds step/8 plus the fractions the nibble selects. With index 0 (step 7), nibble
                // 7 gives 0 + 1 + 3 + 7 = 11, and the index then rises to 8 (step 16).
                int diff = step >> 3;
                if (nibble & 1)
                    diff += step >> 2;
                if (nibble & 2)
                    diff += step >> 1;
                if (nibble & 4)
                    diff += step;
                if (nibble & 8)
                    diff = -diff;
                predictor = std::min(32767, std::max(-32768, predictor + diff));
                index = std::min(88, std::max(0, index + kIMAIndexTable[nibble]));
                pcm[base + n * channels + c] = static_cast<SInt16>(predictor);
            }
        }
    }
    return 0;
}

OSStatus PacketDecoder::DecodeMPEG(UInt8 const* bytes, UInt32 size, std::vector<SInt16>& pcm)
{
    if (m_MPEG == nullptr)
        return kAudioFormatUnsupportedDataFormatError;
    alignas(SInt16) unsigned char out[16384];
    size_t done = 0;
    int result = mpg123_decode(m_MPEG, bytes, size, out, sizeof out, &done);
    for (;;)
    {
        // Stored before the result is examined, because the call that asks for more input can also
        // deliver samples. done counts bytes, hence the halving.
        pcm.insert(pcm.end(), reinterpret_cast<SInt16 const*>(out), reinterpret_cast<SInt16 const*>(out) + done / 2);
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return 0;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            return kAudioFormatUnsupportedDataFormatError;
        // Passing no input drains what the first call buffered; feeding the bytes again would
        // decode them twice.
        result = mpg123_decode(m_MPEG, nullptr, 0, out, sizeof out, &done);
    }
}

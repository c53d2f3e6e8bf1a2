#pragma once

// Turns packets of a queue's stream format into 16-bit interleaved PCM: linear PCM (8 or 16 bits, either
// byte order), IMA4 (34-byte blocks of 64 frames per channel) and MPEG audio through libmpg123. Every
// packet is checked against the bytes it is read from.

#include "Platform/AudioQueue/AudioQueue.h"

#include <vector>

struct mpg123_handle_struct;

class PacketDecoder
{
public:
    PacketDecoder();
    ~PacketDecoder();
    PacketDecoder(PacketDecoder const&) = delete;
    PacketDecoder& operator=(PacketDecoder const&) = delete;

    // False (with a status) for a format this decoder does not take.
    OSStatus Init(AudioStreamBasicDescription const& format);
    // Appends the PCM of the bytes (packets, when given, locate each packet inside them).
    OSStatus Decode(UInt8 const* bytes, UInt32 size, AudioStreamPacketDescription const* packets, UInt32 packetCount,
                    std::vector<SInt16>& pcm);
    // Forgets decoder state between the packets of one stream and the next (after a flush).
    void Reset();
    int GetChannels() const { return static_cast<int>(m_Format.mChannelsPerFrame); }
    int GetRate() const { return static_cast<int>(m_Format.mSampleRate); }

private:
    OSStatus DecodeLinear(UInt8 const* bytes, UInt32 size, std::vector<SInt16>& pcm) const;
    OSStatus DecodeIMA4(UInt8 const* bytes, UInt32 size, std::vector<SInt16>& pcm) const;
    OSStatus DecodeMPEG(UInt8 const* bytes, UInt32 size, std::vector<SInt16>& pcm);

    AudioStreamBasicDescription m_Format;
    mpg123_handle_struct* m_MPEG;
};

#pragma once

// An Ogg Vorbis decoder over compressed bytes held in memory (libvorbisfile). A stream reads 16-bit
// little-endian PCM in the OpenAL format of its channel count (mono or stereo; other counts are
// refused). The stream shares ownership of its bytes, so the clip that gave them may go away while the
// streaming thread still reads.

#include "Runtime/Utilities/Types.h"

#include <memory>
#include <vector>

typedef std::shared_ptr<std::vector<UInt8> const> SharedAudioBytes;

class VorbisStream
{
public:
    VorbisStream();
    ~VorbisStream();
    VorbisStream(VorbisStream const&) = delete;
    VorbisStream& operator=(VorbisStream const&) = delete;

    // Opens a stream over the bytes; false (and closed) when they are no Vorbis stream of 1 or 2 channels.
    bool Init(SharedAudioBytes const& bytes);
    // Decodes up to byteLimit bytes: > 0 bytes read, 0 at the end of the stream, < 0 on a decode error
    // or a closed stream.
    int Read(void* destination, int byteLimit, int* section);
    // Back to the start.
    void Rewind();
    // Playback position in seconds; 0 for a closed stream.
    double GetTimePosition() const;
    void SetTimePosition(double seconds);
    void Cleanup();
    bool IsOpen() const { return m_Open; }

    // OpenAL format (AL_FORMAT_MONO16 or AL_FORMAT_STEREO16) and rate of the open stream.
    int GetALFormat() const { return m_ALFormat; }
    int GetFrequency() const { return m_Frequency; }

    // Decodes a whole clip into PCM; false when the bytes are refused.
    static bool Decompress(UInt8 const* data, int size, std::vector<UInt8>& pcm, int& alFormat, int& frequency);
    // Length in seconds and rate of compressed bytes; false when they are refused.
    static bool CalculateLengthAndFrequency(UInt8 const* data, int size, float& seconds, int& frequency);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    bool m_Open;
    int m_ALFormat;
    int m_Frequency;
};

#pragma once

// The background-music player behind the SoundEngine functions: one track list of native clips, read
// packet by packet from the clip's memory into the buffers of our audio queue, looping or stopping at
// the track end. The queue's callbacks run on the main thread, so the player needs no lock.

#include "Platform/AudioQueue/AudioQueue.h"

#include <memory>
#include <vector>

class AudioClip;

class BackgroundTrackMgr
{
public:
    struct BG_FileInfo
    {
        AudioClip const* clip = nullptr;
        AudioStreamBasicDescription format = {};
        UInt64 dataSize = 0;
    };

    BackgroundTrackMgr();
    // Disposes the queue at once.
    ~BackgroundTrackMgr();

    OSStatus LoadTrack(AudioClip const* clip, bool addToQueue);
    OSStatus Start();
    OSStatus Stop(bool stopAtEnd);

    bool IsPlaying() const { return m_Playing; }
    void SetStopAtTrackEnd(bool stop) { m_StopAtTrackEnd = stop; }
    AudioClip const* GetCurrentClip() const;
    bool HoldsClip(AudioClip const* clip) const;
    AudioQueueRef GetQueue() const { return m_Queue; }
    UInt32 GetBufferSize() const { return m_BufferSize; }
    UInt32 GetPacketsPerBuffer() const { return m_PacketsPerBuffer; }
    bool UsesPacketDescriptions() const { return !m_PacketDescriptions.empty(); }
    void SetQueueVolume(float masterGain);

    // Buffer size for a number of seconds of the format (at least 16384 bytes, at most 64 KiB unless a
    // packet is larger) and the packets it holds.
    static void CalculateBytesForTime(AudioStreamBasicDescription const& format, UInt32 maxPacketSize, double seconds,
                                      UInt32* bufferSize, UInt32* packetCount);
    static bool FormatIsEqual(AudioStreamBasicDescription const& a, AudioStreamBasicDescription const& b);
    // Reads up to *packetCount packets from start into destination (capacity bytes); never reads or
    // writes outside the clip's data or the destination.
    static OSStatus AudioClipReadPackets(AudioClip const& clip, UInt32* bytes, AudioStreamPacketDescription* packets,
                                         SInt64 start, UInt32* packetCount, void* destination, UInt32 capacity);

private:
    static void QueueCallback(void* player, AudioQueueRef queue, AudioQueueBufferRef buffer);
    static void QueueStoppedProc(void* player, AudioQueueRef queue, UInt32 property);
    OSStatus Prepare(BG_FileInfo* track);
    OSStatus SetupQueue(BG_FileInfo* track);
    OSStatus SetupBuffers(BG_FileInfo* track);
    void FillBuffer(AudioQueueBufferRef buffer);

    AudioQueueRef m_Queue;
    AudioQueueBufferRef m_QueueBuffers[3];
    UInt32 m_BufferSize;
    SInt64 m_ReadPacket;
    UInt32 m_PacketsPerBuffer;
    float m_Gain;
    std::vector<AudioStreamPacketDescription> m_PacketDescriptions;
    std::vector<std::unique_ptr<BG_FileInfo>> m_Tracks;
    BG_FileInfo* m_PreparedTrack;
    UInt32 m_TrackIndex;
    bool m_RestartWhenStopped;
    bool m_StopAtTrackEnd;
    bool m_Playing;
    bool m_StopRequested;
    // The last track's end was read without looping: the queue plays out what it holds.
    bool m_TrackEnded = false;
};

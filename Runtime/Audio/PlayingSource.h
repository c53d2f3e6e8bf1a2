#pragma once

// A voice: one clip playing on one OpenAL source taken from the audio manager's pool. One-buffer clips
// attach their buffer; streamed Vorbis clips queue three buffers that the streaming thread refills every
// 4096/44100 s under the streaming mutex; native music is routed to the background-music player.

#include "Runtime/Audio/VorbisStream.h"
#include "Runtime/BaseClasses/PPtr.h"

class AudioClip;
class Mutex;

class PlayingSource
{
public:
    PlayingSource();
    // The stream's clean-up; the owner releases the OpenAL source first (Stop or Cleanup).
    ~PlayingSource();
    PlayingSource(PlayingSource const&) = delete;
    PlayingSource& operator=(PlayingSource const&) = delete;

    bool Setup(AudioClip* clip, bool loop);
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const;
    // The background music's volume, when this voice plays the current native clip.
    void SetVolume(float gain);
    void SetLooping(bool loop);
    // Releases the OpenAL source (back to the pool), the stream and its buffers.
    void Cleanup();
    // Releases a started voice that stopped for good; true when it did.
    bool CleanupIfStopped();
    bool IsStream() const { return m_StreamType != 0; }
    void StreamTimeSeek(float seconds);
    float StreamTimeTell() const;
    // Refills the processed buffers of a streamed voice (the streaming thread, under the mutex).
    void UpdateStream();

    unsigned GetALSource() const { return m_ALSource; }
    AudioClip* GetClip() const;
    bool HasPlayed() const { return m_HasPlayed; }
    void MarkPlayed() { m_HasPlayed = true; }
    bool IsEndOfData() const { return m_EndOfData; }

    // Refills the processed buffers of every streamed voice now, under the mutex: the streaming thread's
    // pass, which the loopback mix (on the virtual clock) also makes before each piece it mixes.
    static void RefillStreams();
    // Stops (true) or restarts the streaming thread; the thread exists only once a streamed voice does.
    static void SetPauseStreaming(bool pause);
    static bool IsStreamingThreadRunning();
    // The mutex that guards the streamed voices, their streams and buffer queues.
    static Mutex& GetStreamingMutex();

private:
    bool IsNativeClip() const;
    bool StreamIntoBuffer(unsigned buffer);
    static void* UpdateStreams(void*);

    unsigned m_ALSource;
    PPtr<AudioClip> m_Clip;
    unsigned m_Buffers[3];
    VorbisStream m_Stream;
    int m_StreamType;
    bool m_Loop;
    bool m_EndOfData;
    bool m_HasPlayed;
};

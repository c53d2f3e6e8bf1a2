// Voices and the streaming thread.

#include "Runtime/Audio/PlayingSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Thread.h"

#include <AL/al.h>

#include <atomic>
#include <set>

namespace
{
// One block holds 4096 frames of 16-bit stereo (16384 / 4 bytes), about 93 ms at 44100 Hz, which
// is also the pause between two refill passes. With three buffers queued, such a voice has about
// 279 ms in hand; mono data lasts twice as long.
int const kStreamBlockBytes = 16384;
double const kStreamingInterval = 4096.0 / 44100.0;

// Raw pointers, read by the streaming thread under gStreamingMutex. A voice must leave the set
// under that mutex before it dies, or the next pass would use a dead object.
std::set<PlayingSource*> gPlayingStreams;
Mutex gStreamingMutex;
Thread gStreamingThread;
// Set by the first streamed voice and not reset here; until then SetPauseStreaming only records
// the wanted state.
bool gNeedsStreamingThread = false;
// Atomic because the streaming thread polls it without holding the mutex. It starts as true, so no
// thread runs before SetPauseStreaming(false) has been called.
std::atomic<bool> gShouldPause(true);
} // namespace

PlayingSource::PlayingSource()
    : m_ALSource(0), m_Buffers{0, 0, 0}, m_StreamType(0), m_Loop(false), m_EndOfData(false), m_HasPlayed(false)
{
}

PlayingSource::~PlayingSource()
{
    // A voice that still holds its source (an owner that forgot Cleanup) must not stay in the thread's set.
    Mutex::AutoLock lock(gStreamingMutex);
    gPlayingStreams.erase(this);
    m_Stream.Cleanup();
}

Mutex& PlayingSource::GetStreamingMutex()
{
    return gStreamingMutex;
}

AudioClip* PlayingSource::GetClip() const
{
    return m_Clip;
}

bool PlayingSource::IsNativeClip() const
{
    AudioClip* clip = m_Clip;
    return clip != nullptr && clip->IsNative();
}

// Returns true when the voice is ready for Play. A native clip succeeds even without an OpenAL
// source, while the other clips need one. The failures after the stream type is known go through
// Cleanup, so the source returns to the pool.
bool PlayingSource::Setup(AudioClip* clip, bool loop)
{
    // 1.-2. The clip and loop flag; a new set-up has not played.
    m_Loop = loop;
    if (clip == nullptr)
        return false;
    m_Clip = clip;
    m_HasPlayed = false;
    // 3. A pooled source name, else a new one.
    if (m_ALSource == 0)
    {
        m_ALSource = AudioManager::TakeReusableSource();
        if (m_ALSource == 0)
        {
            // Drops an older error, so that the check below sees only the result of alGenSources.
            alGetError();
            alGenSources(1, &m_ALSource);
            if (alGetError() != AL_NO_ERROR)
                m_ALSource = 0;
        }
    }
    // 4. Native music sounds through the background-music player; the voice keeps its source until Stop.
    if (clip->IsNative())
        return true;
    // 5.-6. The way the samples reach OpenAL.
    if (m_ALSource == 0)
        return false;
    m_StreamType = clip->GetStreamType();
    // 7. One buffer.
    if (m_StreamType == AudioClip::kStreamBuffer)
    {
        // The single buffer holds the whole sound, so a stopped source means the voice is finished
        // and CleanupIfStopped may release it.
        m_EndOfData = true;
        unsigned const buffer = clip->GetBufferID();
        if (buffer == 0)
        {
            Cleanup();
            return false;
        }
        alSourcei(m_ALSource, AL_BUFFER, static_cast<ALint>(buffer));
        return true;
    }
    // 8. Streamed: the thread starts with the first streamed voice, unless audio is paused.
    if (m_StreamType == AudioClip::kStreamDecoded)
    {
        if (!gNeedsStreamingThread)
        {
            gNeedsStreamingThread = true;
            // Called before the mutex is taken, since SetPauseStreaming can wait for a thread that
            // needs that mutex. Passing the stored flag starts the thread only when audio is not
            // paused.
            SetPauseStreaming(gShouldPause);
        }
        // Held until the buffers are queued, so the thread cannot refill a half-built voice. The
        // Cleanup calls below lock the same mutex again, which relies on one thread being able to
        // lock it twice.
        Mutex::AutoLock lock(gStreamingMutex);
        gPlayingStreams.insert(this);
        m_EndOfData = false;
        if (clip->IsRefused() || !m_Stream.Init(clip->GetAudioData()))
        {
            Cleanup();
            return false;
        }
        alGenBuffers(3, m_Buffers);
        if (alGetError() != AL_NO_ERROR)
        {
            // No names were generated, so zeros keep Cleanup from deleting any.
            m_Buffers[0] = m_Buffers[1] = m_Buffers[2] = 0;
            Cleanup();
            return false;
        }
        int filled = 0;
        // A short clip may fill fewer than three buffers. With 20000 bytes of PCM and no loop, the
        // first takes 16384 and the second 3616; the third finds no data, sets m_EndOfData and is
        // deleted below.
        while (filled < 3 && StreamIntoBuffer(m_Buffers[filled]))
            ++filled;
        for (int i = filled; i < 3; ++i)
        {
            alDeleteBuffers(1, &m_Buffers[i]);
            m_Buffers[i] = 0;
        }
        if (filled > 0)
            alSourceQueueBuffers(m_ALSource, filled, m_Buffers);
        return true;
    }
    // 9. A download voice: no buffer is attached, so it is silent.
    m_EndOfData = false;
    return true;
}

void PlayingSource::Play()
{
    if (IsNativeClip())
    {
        AudioClip* clip = m_Clip;
        // Loading is skipped when the clip is already the current track, so Play after Pause does
        // not load it again.
        if (SoundEngine_GetBackgroundMusicClip() != clip)
            SoundEngine_LoadBackgroundMusicTrack(clip, false);
        SoundEngine_SetBackgroundMusicLooping(m_Loop);
        SoundEngine_StartBackgroundMusic();
        return;
    }
    if (m_ALSource != 0)
    {
        // Lets CleanupIfStopped consider this voice; a source that was set up but not yet started
        // must not be reclaimed.
        m_HasPlayed = true;
        alSourcePlay(m_ALSource);
    }
}

void PlayingSource::Pause()
{
    if (IsNativeClip())
        SoundEngine_PauseBackgroundMusic();
    if (m_ALSource != 0)
        alSourcePause(m_ALSource);
}

void PlayingSource::Stop()
{
    if (IsNativeClip())
        SoundEngine_StopBackgroundMusic(false);
    if (m_ALSource != 0)
        Cleanup();
}

// A paused voice counts as not playing. A stream whose last data was decoded still counts as
// playing while OpenAL plays the buffers left in the queue, because the source state is tested
// before m_EndOfData.
bool PlayingSource::IsPlaying() const
{
    if (IsNativeClip())
        return SoundEngine_IsBackgroundMusicPlaying();
    if (m_ALSource == 0)
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(m_ALSource, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return true;
    // A starved stream counts as playing.
    return state == AL_STOPPED && !m_EndOfData;
}

void PlayingSource::SetVolume(float gain)
{
    AudioClip* clip = m_Clip;
    // The player has one volume, so a voice whose clip is not the current track must not change
    // it.
    if (clip != nullptr && clip->IsNative() && SoundEngine_GetBackgroundMusicClip() == clip)
        SoundEngine_SetMasterVolume(gain);
}

// A streamed voice loops through m_Loop, which StreamIntoBuffer reads at the end of the data.
// AL_LOOPING is kept to one-buffer clips: on a queue it would repeat the queued blocks, and they
// would not become processed for refilling.
void PlayingSource::SetLooping(bool loop)
{
    AudioClip* clip = m_Clip;
    if (clip != nullptr && SoundEngine_GetBackgroundMusicClip() == clip)
        SoundEngine_SetBackgroundMusicLooping(loop);
    m_Loop = loop;
    if (m_ALSource != 0 && m_StreamType == AudioClip::kStreamBuffer)
        alSourcei(m_ALSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// The mutex keeps the streaming thread out of this voice during the teardown. A second call finds
// m_ALSource at 0 and returns.
void PlayingSource::Cleanup()
{
    Mutex::AutoLock lock(gStreamingMutex);
    if (m_ALSource == 0)
        return;
    // 1. Stop; a download voice unqueues what it queued.
    alSourceStop(m_ALSource);
    // Download buffers are not recorded in m_Buffers, so their names are taken from the queue
    // here, before detaching the queue would lose them. Stopping the source has marked the queued
    // buffers as processed, which is what allows unqueuing.
    unsigned unqueued[3] = {0, 0, 0};
    int unqueuedCount = 0;
    if (m_StreamType == AudioClip::kStreamDownload)
    {
        ALint queued = 0;
        alGetSourcei(m_ALSource, AL_BUFFERS_QUEUED, &queued);
        for (; unqueuedCount < queued && unqueuedCount < 3; ++unqueuedCount)
            alSourceUnqueueBuffers(m_ALSource, 1, &unqueued[unqueuedCount]);
    }
    alSourceRewind(m_ALSource);
    // The source forgets its buffers before they are deleted or the name is reused.
    alSourcei(m_ALSource, AL_BUFFER, 0);
    // A pooled source keeps its settings, so the loop flag must not reach the next voice that
    // takes the name.
    alSourcei(m_ALSource, AL_LOOPING, AL_FALSE);
    // 2. The name goes back to the pool.
    AudioManager::ReleaseSource(m_ALSource);
    m_ALSource = 0;
    // 3. A streamed voice leaves the thread's set and frees its stream and buffers.
    if (m_StreamType == AudioClip::kStreamDecoded)
    {
        gPlayingStreams.erase(this);
        m_Stream.Cleanup();
        for (unsigned& buffer : m_Buffers)
            if (buffer != 0)
            {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
    }
    else if (m_StreamType == AudioClip::kStreamDownload)
        for (int i = 0; i < unqueuedCount; ++i)
            if (unqueued[i] != 0)
                alDeleteBuffers(1, &unqueued[i]);
}

bool PlayingSource::CleanupIfStopped()
{
    if (!m_HasPlayed || m_ALSource == 0)
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(m_ALSource, AL_SOURCE_STATE, &state);
    AudioClip* clip = m_Clip;
    // A source in its initial state counts as stopped when the clip's stream type has changed
    // since Setup, because what was attached then no longer matches the clip.
    if (state == AL_INITIAL && clip != nullptr && clip->GetStreamType() != m_StreamType)
        state = AL_STOPPED;
    if (state != AL_STOPPED)
        return false;
    if (m_EndOfData)
    {
        Cleanup();
        return true;
    }
    // The source stopped with data still to come: it ran dry before a refill, so it is started
    // again and the voice is kept.
    if (m_StreamType == AudioClip::kStreamDecoded)
    {
        printf_console("Relaunching Vorbis sound\n");
        alSourcePlay(m_ALSource);
    }
    return false;
}

// Moves only the decoder. Blocks already queued still play first, up to about 279 ms for 44100 Hz
// stereo.
void PlayingSource::StreamTimeSeek(float seconds)
{
    Mutex::AutoLock lock(gStreamingMutex);
    m_Stream.SetTimePosition(seconds);
}

// The decoder's position, which runs ahead of what is heard by the blocks still queued.
float PlayingSource::StreamTimeTell() const
{
    Mutex::AutoLock lock(gStreamingMutex);
    return static_cast<float>(m_Stream.GetTimePosition());
}

// Fills one block from repeated short reads and uploads it; false means nothing was uploaded and
// m_EndOfData is set. A decode error also discards what the block had gathered. A looping clip is
// joined inside the block: 10000 bytes of PCM are followed by 6384 from its start.
bool PlayingSource::StreamIntoBuffer(unsigned buffer)
{
    char block[kStreamBlockBytes];
    int total = 0;
    bool rewound = false;
    while (total < kStreamBlockBytes)
    {
        int const n = m_Stream.Read(block + total, kStreamBlockBytes - total, nullptr);
        if (n > 0)
            total += n;
        else if (n < 0)
        {
            m_EndOfData = true;
            return false;
        }
        else if (m_Loop)
        {
            // One rewind per block, so a stream that yields nothing cannot spin here forever. A
            // looping clip of 5000 bytes gives a block of 10000.
            if (rewound)
                break;
            m_Stream.Rewind();
            rewound = true;
        }
        else
        {
            // A short tail is uploaded first; the next call reads nothing and marks the end.
            if (total > 0)
                break;
            m_EndOfData = true;
            return false;
        }
    }
    alBufferData(buffer, m_Stream.GetALFormat(), block, total, m_Stream.GetFrequency());
    return true;
}

void PlayingSource::UpdateStream()
{
    if (m_ALSource == 0)
        return;
    ALint processed = 0;
    alGetSourcei(m_ALSource, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_ALSource, 1, &buffer);
        if (buffer == 0)
            break;
        // A buffer that got no data stays out of the queue, but its name remains in m_Buffers for
        // Cleanup. The queue then drains, the source stops and CleanupIfStopped can release the
        // voice.
        if (StreamIntoBuffer(buffer))
            alSourceQueueBuffers(m_ALSource, 1, &buffer);
    }
}

void* PlayingSource::UpdateStreams(void*)
{
    // The sleep is outside the mutex, so other threads can change voices between passes. A pause
    // is noticed only after the current sleep, up to about 93 ms later.
    while (!gShouldPause)
    {
        RefillStreams();
        Thread::Sleep(kStreamingInterval);
    }
    return nullptr;
}

void PlayingSource::RefillStreams()
{
    Mutex::AutoLock lock(gStreamingMutex);
    for (PlayingSource* voice : gPlayingStreams)
        voice->UpdateStream();
}

void PlayingSource::SetPauseStreaming(bool pause)
{
    // The flag must change first: a running thread leaves its loop only when it reads true, and a
    // new thread would return at once if it still did.
    gShouldPause = pause;
    if (!gNeedsStreamingThread)
        return;
    // After a pause returns, no refill by the thread is in progress. The caller must not hold the
    // streaming mutex, as the thread may need it to finish its pass.
    if (pause && gStreamingThread.IsRunning())
        gStreamingThread.WaitForExit();
    else if (!pause && !gStreamingThread.IsRunning())
        gStreamingThread.Run(&PlayingSource::UpdateStreams, nullptr);
}

bool PlayingSource::IsStreamingThreadRunning()
{
    return gStreamingThread.IsRunning();
}

// The background-music player and its SoundEngine entry points.

#include "Runtime/Audio/BackgroundTrackMgr.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// The one player, made by the first load and dropped by teardown or when a clip it holds is
// forgotten. The entry points below have to cope with its absence.
std::unique_ptr<BackgroundTrackMgr> sBackgroundTrackMgr;
// Kept outside the player so that a volume set before the first load, or between two players,
// still reaches the next queue.
float gMasterVolumeGain = 1.0f;
UInt32 const kLinearPCM = kAudioFormatLinearPCM;

// Hands the status back unchanged, so a caller can log and return it in one statement; 0 prints
// nothing.
OSStatus Report(char const* message, OSStatus status)
{
    if (status != 0)
        printf_console("%s: %d\n", message, static_cast<int>(status));
    return status;
}

AudioStreamBasicDescription ToQueueFormat(AudioClip::TransferableAudioStreamBasicDescription const& d)
{
    AudioStreamBasicDescription f;
    f.mSampleRate = d.mSampleRate;
    f.mFormatID = d.mFormatID;
    f.mFormatFlags = d.mFormatFlags;
    f.mBytesPerPacket = d.mBytesPerPacket;
    f.mFramesPerPacket = d.mFramesPerPacket;
    f.mBytesPerFrame = d.mBytesPerFrame;
    f.mChannelsPerFrame = d.mChannelsPerFrame;
    f.mBitsPerChannel = d.mBitsPerChannel;
    f.mReserved = d.mReserved;
    return f;
}

// Zero means unspecified and matches whatever stands on the other side: 0 and 2 match, 1 and 2 do
// not.
bool Matches(UInt64 a, UInt64 b)
{
    return a == 0 || b == 0 || a == b;
}

// Linear PCM flag words normalised for comparison.
void NormaliseFlags(AudioStreamBasicDescription const& a, AudioStreamBasicDescription const& b, UInt32& fa, UInt32& fb)
{
    fa &= ~0x80000000u;
    fb &= ~0x80000000u;
    // Bit 0x10 is ignored once both sides have 0x8, so 0xC and 0x1C compare as equal. The same
    // holds below for 0x4 when both sides have 0x1.
    if ((fa & 0x8) && (fb & 0x8))
    {
        fa &= ~0x10u;
        fb &= ~0x10u;
    }
    if ((fa & 0x1) && (fb & 0x1))
    {
        fa &= ~0x4u;
        fb &= ~0x4u;
    }
    // Decided for each side by itself, unlike the pairs above: with at most 8 bits per channel and
    // 0x8 set, bit 0x2 makes no difference.
    if (a.mBitsPerChannel <= 8 && (fa & 0x8))
        fa &= ~0x2u;
    if (b.mBitsPerChannel <= 8 && (fb & 0x8))
        fb &= ~0x2u;
    // Bit 0x20 is dropped only if both sides have at most one channel; a channel count of 0
    // qualifies too.
    if (a.mChannelsPerFrame <= 1 && b.mChannelsPerFrame <= 1)
    {
        fa &= ~0x20u;
        fb &= ~0x20u;
    }
}
} // namespace

// No queue exists until a track is prepared. Music stops after its last track unless looping is
// asked for.
BackgroundTrackMgr::BackgroundTrackMgr()
    : m_Queue(nullptr), m_QueueBuffers{nullptr, nullptr, nullptr}, m_BufferSize(0), m_ReadPacket(0),
      m_PacketsPerBuffer(0), m_Gain(1.0f), m_PreparedTrack(nullptr), m_TrackIndex(0), m_RestartWhenStopped(false),
      m_StopAtTrackEnd(true), m_Playing(false), m_StopRequested(false)
{
}

BackgroundTrackMgr::~BackgroundTrackMgr()
{
    // The queue's callbacks hold a pointer to this object, so the queue must be gone before the
    // members are.
    if (m_Queue != nullptr)
        AudioQueueDispose(m_Queue, true);
}

AudioClip const* BackgroundTrackMgr::GetCurrentClip() const
{
    // An empty list gives null, since index 0 is not below a size of 0.
    return m_TrackIndex < m_Tracks.size() ? m_Tracks[m_TrackIndex]->clip : nullptr;
}

// The player's own gain and the master gain multiply: 0.5 and 0.5 give 0.25. The master gain is
// not stored here; the caller keeps it.
void BackgroundTrackMgr::SetQueueVolume(float masterGain)
{
    if (m_Queue != nullptr)
        AudioQueueSetParameter(m_Queue, kAudioQueueParam_Volume, m_Gain * masterGain);
}

OSStatus BackgroundTrackMgr::LoadTrack(AudioClip const* clip, bool addToQueue)
{
    // A clip that is not native music, or whose packet table was refused, is never read.
    if (clip == nullptr || !clip->IsNative() || clip->IsRefused())
        return Report("Error preparing track", kAudioQueueErr_InvalidParameter);
    // 1. The track record.
    std::unique_ptr<BG_FileInfo> track(new BG_FileInfo());
    track->clip = clip;
    track->format = ToQueueFormat(clip->GetStreamDescription());
    track->dataSize = clip->GetCompressedData().size();
    // 2. Replacing the list stops what plays.
    if (!addToQueue)
    {
        // A failed stop returns before the old list is touched.
        if (m_Playing)
            if (OSStatus status = Stop(false))
                return Report("Error stopping already playing track", status);
        m_Tracks.clear();
        m_TrackIndex = 0;
        // The records are freed by now. A new record could get the address of an old one, and
        // Prepare would then take it for the prepared track and skip making its queue.
        m_PreparedTrack = nullptr;
        m_ReadPacket = 0;
    }
    // 3. Append and prepare.
    m_Tracks.push_back(std::move(track));
    // The record joins the list before it is prepared, because filling the buffers reads the track
    // from m_Tracks.
    if (OSStatus status = Prepare(m_Tracks.back().get()))
    {
        Report("Error preparing track", status);
        // The pointer is cleared before pop_back frees the record it refers to.
        if (m_PreparedTrack == m_Tracks.back().get())
            m_PreparedTrack = nullptr;
        m_Tracks.pop_back();
        return status;
    }
    return 0;
}

OSStatus BackgroundTrackMgr::Prepare(BG_FileInfo* track)
{
    // Start relies on this: a track prepared when it was loaded keeps its queue and its filled
    // buffers.
    if (track == m_PreparedTrack)
        return 0;
    if (m_Queue != nullptr)
    {
        OSStatus status = AudioQueueDispose(m_Queue, true);
        // Cleared before the status is looked at, so that a disposed queue is not used again after
        // an error.
        m_Queue = nullptr;
        if (status != 0)
            return Report("Error disposing queue", status);
    }
    if (OSStatus status = SetupQueue(track))
        return Report("Error setting up queue", status);
    // Prepared before the buffers are filled: a track whose end they reach is prepared no more, and the
    // next start makes a new queue from its beginning.
    m_PreparedTrack = track;
    // Has to be reset before SetupBuffers; with the flag still set from the last track, FillBuffer
    // would return without reading.
    m_TrackEnded = false;
    if (OSStatus status = SetupBuffers(track))
    {
        m_PreparedTrack = nullptr;
        return Report("Error setting up queue buffers", status);
    }
    return 0;
}

OSStatus BackgroundTrackMgr::SetupQueue(BG_FileInfo* track)
{
    AudioClip const& clip = *track->clip;
    // The queue gets this object as its user data, and both static callbacks turn that pointer
    // back into the player.
    if (OSStatus status = AudioQueueNewOutput(&track->format, &QueueCallback, this, &m_Queue))
        return Report("Error creating queue", status);
    // The cookie holds what a decoder needs to know about some compressed formats, so it is set
    // before the first buffer is queued. A clip without one, or without a channel layout, skips
    // the step.
    if (!clip.GetMagicCookie().empty())
        if (OSStatus status = AudioQueueSetProperty(m_Queue, kAudioQueueProperty_MagicCookie, clip.GetMagicCookie().data(),
                                                    static_cast<UInt32>(clip.GetMagicCookie().size())))
            return Report("Error setting magic cookie", status);
    if (!clip.GetChannelLayout().empty())
        if (OSStatus status = AudioQueueSetProperty(m_Queue, kAudioQueueProperty_ChannelLayout,
                                                    clip.GetChannelLayout().data(),
                                                    static_cast<UInt32>(clip.GetChannelLayout().size())))
            return Report("Error setting channel layout on queue", status);
    if (OSStatus status = AudioQueueAddPropertyListener(m_Queue, kAudioQueueProperty_IsRunning, &QueueStoppedProc, this))
        return Report("Error adding isRunning property listener to queue", status);
    // A restart still pending belonged to the previous queue.
    m_RestartWhenStopped = false;
    // Volume is a parameter of each queue, so a new queue needs it again.
    return AudioQueueSetParameter(m_Queue, kAudioQueueParam_Volume, m_Gain * gMasterVolumeGain);
}

OSStatus BackgroundTrackMgr::SetupBuffers(BG_FileInfo* track)
{
    // 1.-3. Sizes; variable packets need descriptions.
    UInt32 const largest = track->clip->GetMaxPacketSize();
    // A zero in either field means that packets differ in size or length, and the queue must then
    // be told about each one.
    bool const variable = track->format.mBytesPerPacket == 0 || track->format.mFramesPerPacket == 0;
    CalculateBytesForTime(track->format, largest, 0.5, &m_BufferSize, &m_PacketsPerBuffer);
    // One description for each packet a buffer can hold. For constant packets the table stays
    // empty, which FillBuffer turns into a null pointer.
    m_PacketDescriptions.assign(variable ? m_PacketsPerBuffer : 0, AudioStreamPacketDescription());
    // 4. Three buffers, each filled and enqueued.
    for (AudioQueueBufferRef& buffer : m_QueueBuffers)
    {
        if (OSStatus status = AudioQueueAllocateBuffer(m_Queue, m_BufferSize, &buffer))
            return Report("Error allocating buffer for queue", status);
        // Calling the callback directly fills the buffers before playback: each call reads on from
        // where the previous one stopped, and the queue calls it again as buffers are used up.
        QueueCallback(this, m_Queue, buffer);
    }
    return 0;
}

// Sizes a buffer for the given time, within 16384 to 65536 bytes in the usual case. At 44100 Hz
// with 1024 frames per packet and packets up to 768 bytes, 0.5 s needs 16537 bytes, which is 21
// whole packets. PCM with 4-byte packets of one frame needs 88200, is cut to 65536 and holds 16384
// packets. A packet size of 0 gives a count of 0 instead of a division by zero.
void BackgroundTrackMgr::CalculateBytesForTime(AudioStreamBasicDescription const& format, UInt32 maxPacketSize,
                                               double seconds, UInt32* bufferSize, UInt32* packetCount)
{
    UInt32 size = 0;
    if (format.mFramesPerPacket != 0)
    {
        double const bytes = format.mSampleRate / format.mFramesPerPacket * seconds * maxPacketSize;
        // Converting a double outside the UInt32 range is undefined, so both ends are tested
        // first.
        size = bytes >= 4294967295.0 ? 0xFFFFFFFFu : bytes > 0.0 ? static_cast<UInt32>(bytes) : 0;
    }
    else
        size = std::max<UInt32>(65536, maxPacketSize);
    if (size > 65536 && size > maxPacketSize)
        size = 65536;
    if (size < 16384)
        size = 16384;
    *bufferSize = size;
    *packetCount = maxPacketSize != 0 ? size / maxPacketSize : 0;
}

OSStatus BackgroundTrackMgr::Start()
{
    if (m_Queue == nullptr || m_Tracks.empty())
        return 1;
    // Returns at once if the first track is still prepared. After a stop or a played-out list it
    // is not, and a fresh queue is built.
    if (OSStatus status = Prepare(m_Tracks.front().get()))
        return Report("Error preparing track", status);
    AudioQueueSetParameter(m_Queue, kAudioQueueParam_Volume, m_Gain * gMasterVolumeGain);
    if (OSStatus status = AudioQueuePrime(m_Queue, 1, nullptr))
        return Report("Error priming queue", status);
    // Set before the start, so that a stop reported from then on can clear it again.
    m_Playing = true;
    return AudioQueueStart(m_Queue, nullptr);
}

OSStatus BackgroundTrackMgr::Stop(bool)
{
    if (m_Queue == nullptr)
        return 1;
    // Cleared before the queue is told to stop, so the player already counts as silent while
    // callbacks still arrive.
    m_Playing = false;
    // Stopping may hand buffers back through the callback; with this set, FillBuffer does not
    // queue them again.
    m_StopRequested = true;
    if (OSStatus status = AudioQueueStop(m_Queue, true))
        return Report("Error stopping queue", status);
    if (OSStatus status = AudioQueueFlush(m_Queue))
        return Report("Error flushing queue", status);
    m_StopRequested = false;
    m_ReadPacket = 0;
    // The stopped queue has lost its filled buffers. Forgetting the track makes the next start
    // build a new queue, and the packet position of 0 makes it read from the beginning.
    m_PreparedTrack = nullptr;
    return 0;
}

void BackgroundTrackMgr::QueueCallback(void* player, AudioQueueRef, AudioQueueBufferRef buffer)
{
    static_cast<BackgroundTrackMgr*>(player)->FillBuffer(buffer);
}

void BackgroundTrackMgr::FillBuffer(AudioQueueBufferRef buffer)
{
    // After the last track's end nothing more is read until the queue is prepared again (priming may
    // reach the end of a short track before its third buffer).
    if (m_Tracks.empty() || m_Queue == nullptr || m_TrackEnded)
        return;
    AudioStreamPacketDescription* descriptions = m_PacketDescriptions.empty() ? nullptr : m_PacketDescriptions.data();
    UInt32 packets = 0;
    // 1. Read; at a track end move on, loop or stop. A second empty read in a row ends the track for good
    // (a clip with no packets would otherwise loop here forever).
    for (int attempt = 0; packets == 0; ++attempt)
    {
        // The count goes in as the number wanted and comes out as the number read, so it is set
        // anew for each attempt.
        packets = m_PacketsPerBuffer;
        UInt32 bytes = 0;
        AudioClipReadPackets(*m_Tracks[m_TrackIndex]->clip, &bytes, descriptions, m_ReadPacket, &packets,
                             buffer->mAudioData, buffer->mAudioDataBytesCapacity);
        buffer->mAudioDataByteSize = bytes;
        // Packets were read, so the buffer is ready; an empty read is how the end of a track
        // shows.
        if (packets != 0)
            break;
        m_ReadPacket = 0;
        // Of three tracks, 0 leads to 1, 1 to 2 and 2 back to 0. A single track leads to itself,
        // and the next attempt reads it again from packet 0.
        UInt32 const next = m_TrackIndex + 1 < m_Tracks.size() ? m_TrackIndex + 1 : 0;
        if ((next == 0 && m_StopAtTrackEnd) || attempt > 0)
        {
            m_TrackEnded = true;
            m_Playing = false;
            m_PreparedTrack = nullptr;
            // Not an immediate stop: the buffers already queued are still heard, and
            // QueueStoppedProc is told once the queue falls silent.
            Report("Error stopping queue", AudioQueueStop(m_Queue, false));
            return;
        }
        // Compared before the index moves on, while both tracks are still at hand.
        bool const sameFormat = FormatIsEqual(m_Tracks[m_TrackIndex]->format, m_Tracks[next]->format);
        if (next != m_TrackIndex)
        {
            m_TrackIndex = next;
            BG_FileInfo& track = *m_Tracks[m_TrackIndex];
            track.format = ToQueueFormat(track.clip->GetStreamDescription());
            track.dataSize = track.clip->GetCompressedData().size();
            if (!sameFormat)
            {
                // A queue plays the one format it was made with. The rest is left to play out, and
                // QueueStoppedProc then starts again with a new queue.
                m_RestartWhenStopped = true;
                Report("Error stopping queue", AudioQueueStop(m_Queue, false));
                return;
            }
        }
    }
    // 2. Enqueue, unless an immediate stop is in progress.
    if (m_StopRequested)
        return;
    // Constant packets need no descriptions, as the byte size set on the buffer says enough.
    if (Report("Error enqueuing new buffer",
               AudioQueueEnqueueBuffer(m_Queue, buffer, descriptions != nullptr ? packets : 0, descriptions)) != 0)
        return;
    // Moves on only after the buffer was accepted. With 21 packets per buffer the reads begin at
    // 0, 21, 42 and so on.
    m_ReadPacket += packets;
}

void BackgroundTrackMgr::QueueStoppedProc(void* player, AudioQueueRef queue, UInt32)
{
    BackgroundTrackMgr& self = *static_cast<BackgroundTrackMgr*>(player);
    UInt32 running = 0;
    UInt32 size = sizeof running;
    // The listener hears of starts as well as stops, so the current state is read before acting.
    AudioQueueGetProperty(queue, kAudioQueueProperty_IsRunning, &running, &size);
    if (running == 0 && self.m_RestartWhenStopped)
    {
        // Forces Start to build a new queue; SetupQueue then clears the restart flag, so the next
        // stop is not taken for another format change.
        self.m_PreparedTrack = nullptr;
        Report("Error starting queue", self.Start());
    }
    else if (running == 0)
        self.m_Playing = false; // played out after the last track's end (whose read may have come before the start)
}

OSStatus BackgroundTrackMgr::AudioClipReadPackets(AudioClip const& clip, UInt32* bytes,
                                                  AudioStreamPacketDescription* packets, SInt64 start,
                                                  UInt32* packetCount, void* destination, UInt32 capacity)
{
    std::vector<AudioClip::TransferableAudioStreamPacketDescription> const& table = clip.GetPacketTable();
    std::vector<UInt8> const& data = clip.GetCompressedData();
    SInt64 const count = static_cast<SInt64>(table.size());
    *bytes = 0;
    // 1.-2. The packets from start, at most the number asked for.
    if (start < 0 || start >= count)
    {
        *packetCount = 0;
        // A start past the end is no error: it gives zero packets and status 0, and FillBuffer
        // takes that as the end of the track.
        return 0;
    }
    // Packet offsets in the table count from the start of the clip's data, whereas a buffer's
    // descriptions count from the buffer's start.
    SInt64 const base = table[static_cast<size_t>(start)].mStartOffset;
    SInt64 n = std::min<SInt64>(count - start, *packetCount);
    // 3. Each packet relative to the first; packets past the clip's data or the destination are left out.
    UInt64 end = 0;
    SInt64 taken = 0;
    for (; taken < n; ++taken)
    {
        AudioClip::TransferableAudioStreamPacketDescription const& entry = table[static_cast<size_t>(start + taken)];
        if (entry.mStartOffset < base)
            break;
        UInt64 const relativeEnd = static_cast<UInt64>(entry.mStartOffset - base) + entry.mDataByteSize;
        // Only whole packets are taken. With sizes 300, 200 and 500 laid end to end and a capacity
        // of 600, the ends are 300, 500 and 1000, so two packets and 500 bytes are read.
        if (static_cast<UInt64>(base) + relativeEnd > data.size() || relativeEnd > capacity)
            break;
        if (packets != nullptr)
        {
            packets[taken].mStartOffset = entry.mStartOffset - base;
            packets[taken].mVariableFramesInPacket = entry.mVariableFramesInPacket;
            packets[taken].mDataByteSize = entry.mDataByteSize;
        }
        // The furthest end so far, since a later packet in the table need not end later in the
        // data.
        end = std::max(end, relativeEnd);
    }
    // 4. The bytes.
    *packetCount = static_cast<UInt32>(taken);
    *bytes = static_cast<UInt32>(end);
    // One copy covers the packets taken, together with any gaps between them, which keeps the
    // relative offsets right.
    if (end > 0)
        std::memcpy(destination, data.data() + base, end);
    return 0;
}

// Decides whether the running queue can go on with the next track. Unspecified fields match, so
// two formats that both equal a third may still differ from each other.
bool BackgroundTrackMgr::FormatIsEqual(AudioStreamBasicDescription const& a, AudioStreamBasicDescription const& b)
{
    if (!(a.mSampleRate == 0.0 || b.mSampleRate == 0.0 || a.mSampleRate == b.mSampleRate))
        return false;
    if (!Matches(a.mFormatID, b.mFormatID))
        return false;
    // Flags count only when both sides give a format and flags. They are compared as copies, so
    // normalising leaves the tracks' formats unchanged.
    if (a.mFormatID != 0 && b.mFormatID != 0 && a.mFormatFlags != 0 && b.mFormatFlags != 0)
    {
        UInt32 fa = a.mFormatFlags, fb = b.mFormatFlags;
        if (a.mFormatID == kLinearPCM)
            NormaliseFlags(a, b, fa, fb);
        if (fa != fb)
            return false;
    }
    return Matches(a.mBytesPerPacket, b.mBytesPerPacket) && Matches(a.mFramesPerPacket, b.mFramesPerPacket) &&
           Matches(a.mBytesPerFrame, b.mBytesPerFrame) && Matches(a.mChannelsPerFrame, b.mChannelsPerFrame) &&
           Matches(a.mBitsPerChannel, b.mBitsPerChannel);
}

int SoundEngine_LoadBackgroundMusicTrack(AudioClip const* clip, unsigned char addToQueue)
{
    // The first load makes the player, so looping can be set only after it.
    if (sBackgroundTrackMgr == nullptr)
        sBackgroundTrackMgr.reset(new BackgroundTrackMgr());
    return sBackgroundTrackMgr->LoadTrack(clip, addToQueue != 0);
}

int SoundEngine_StartBackgroundMusic()
{
    if (sBackgroundTrackMgr == nullptr)
        return 1;
    // Music that is already playing is left alone, and the call still reports success.
    if (sBackgroundTrackMgr->IsPlaying())
        return 0;
    return sBackgroundTrackMgr->Start();
}

int SoundEngine_StopBackgroundMusic(unsigned char stopAtEnd)
{
    if (sBackgroundTrackMgr == nullptr)
        return 1;
    // Stopping when nothing plays counts as success; only a missing player gives 1.
    if (!sBackgroundTrackMgr->IsPlaying())
        return 0;
    return sBackgroundTrackMgr->Stop(stopAtEnd != 0);
}

int SoundEngine_PauseBackgroundMusic()
{
    if (sBackgroundTrackMgr == nullptr)
        return 1;
    if (!sBackgroundTrackMgr->IsPlaying())
        return 0;
    if (sBackgroundTrackMgr->GetQueue() == nullptr)
        return 1;
    return Report("Error pausing queue", AudioQueuePause(sBackgroundTrackMgr->GetQueue()));
}

bool SoundEngine_IsBackgroundMusicPlaying()
{
    return sBackgroundTrackMgr != nullptr && sBackgroundTrackMgr->IsPlaying();
}

void SoundEngine_SetBackgroundMusicLooping(unsigned char loop)
{
    // The player stores the opposite sense: looping on means not stopping at the end of the list.
    // FillBuffer reads the flag at each track end, so a change takes effect during playback.
    if (sBackgroundTrackMgr != nullptr)
        sBackgroundTrackMgr->SetStopAtTrackEnd(loop == 0);
}

AudioClip const* SoundEngine_GetBackgroundMusicClip()
{
    return sBackgroundTrackMgr != nullptr ? sBackgroundTrackMgr->GetCurrentClip() : nullptr;
}

void SoundEngine_SetMasterVolume(float gain)
{
    // Stored even without a player; SetupQueue and Start read it later.
    gMasterVolumeGain = gain;
    if (sBackgroundTrackMgr != nullptr)
        sBackgroundTrackMgr->SetQueueVolume(gain);
}

void SoundEngine_Teardown()
{
    // The destructor disposes of the queue, which ends playback at once.
    sBackgroundTrackMgr.reset();
}

void SoundEngine_Pump()
{
    AudioQueuePumpAll();
}

void SoundEngine_ForgetClip(AudioClip const* clip)
{
    // Tracks hold plain pointers to clips, and the queue's callback reads the clip's data through
    // them, so this call has to come before the clip is freed. The whole player goes, including
    // other tracks in its list; the next load makes a new one with default settings.
    if (sBackgroundTrackMgr != nullptr && sBackgroundTrackMgr->HoldsClip(clip))
        sBackgroundTrackMgr.reset();
}

// Looks through the whole list and not just the current track, since a queued clip would be read
// later.
bool BackgroundTrackMgr::HoldsClip(AudioClip const* clip) const
{
    for (std::unique_ptr<BG_FileInfo> const& track : m_Tracks)
        if (track->clip == clip)
            return true;
    return false;
}

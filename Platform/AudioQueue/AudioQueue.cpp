// The audio queue on OpenAL: each queue has a context of its own on the current device (made current
// for the calling thread only while the queue works) and one source; each enqueued buffer becomes one
// OpenAL buffer of decoded PCM.

#include "Platform/AudioQueue/AudioQueue.h"

#include "Platform/AudioQueue/PacketDecoder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace
{
// A buffer with its storage.
struct OwnedBuffer
{
    // storage is declared before buffer and so is built first, which makes storage.data() valid
    // here. The vector must not be resized afterwards, or the buffer's data pointer would dangle.
    OwnedBuffer(UInt32 capacity) : storage(capacity), buffer{capacity, storage.data(), 0} {}
    std::vector<UInt8> storage;
    AudioQueueBuffer buffer;
};

// Makes the queue's context current for this thread and puts back the previous one.
class ContextScope
{
public:
    explicit ContextScope(ALCcontext* context);
    ~ContextScope();

private:
    // May be null when the thread had no context of its own; setting null again returns the thread
    // to the process-wide context.
    ALCcontext* m_Previous;
    bool m_Switched;
};

PFNALCSETTHREADCONTEXTPROC gSetThreadContext = nullptr;
PFNALCGETTHREADCONTEXTPROC gGetThreadContext = nullptr;

bool LoadThreadContext()
{
    // The function pointers are kept after the first successful load, so the extension is not
    // queried on each ContextScope.
    if (gSetThreadContext != nullptr)
        return true;
    if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context"))
        return false;
    gSetThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    gGetThreadContext = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    return gSetThreadContext != nullptr && gGetThreadContext != nullptr;
}

ContextScope::ContextScope(ALCcontext* context) : m_Previous(nullptr), m_Switched(false)
{
    // Without a context or the extension the scope switches nothing, and m_Switched makes the
    // destructor leave the thread alone.
    if (context == nullptr || !LoadThreadContext())
        return;
    m_Previous = gGetThreadContext();
    m_Switched = gSetThreadContext(context) == ALC_TRUE;
}

ContextScope::~ContextScope()
{
    if (m_Switched)
        gSetThreadContext(m_Previous);
}
} // namespace

// State of one queue. Enqueue decodes a buffer and appends it both to the source and to pending;
// Pump takes played ones off the front and hands them to the callback. Because pending mirrors the
// source's own queue, the two must change together and in the same order. running stays true
// through a pause, and stopping marks a queue that is to end once pending is empty.
struct AudioQueueImpl
{
    AudioStreamBasicDescription format;
    AudioQueueOutputCallback callback = nullptr;
    void* userData = nullptr;
    AudioQueuePropertyListenerProc runningListener = nullptr;
    void* runningUserData = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    PacketDecoder decoder;
    std::vector<std::unique_ptr<OwnedBuffer>> buffers;
    // Queue buffers in the order their sound was queued, with the OpenAL buffer holding it.
    std::deque<std::pair<AudioQueueBufferRef, ALuint>> pending;
    float volume = 1.0f;
    bool running = false;
    bool paused = false;
    bool stopping = false;
    // The value of running last reported, so the listener hears of changes only.
    bool reportedRunning = false;
    // A running total of frames enqueued; playing, flushing and stopping do not lower it.
    UInt64 queuedFrames = 0;
};

namespace
{
// The live queues. Never destroyed: a queue disposed while static objects are destroyed at exit (a
// player torn down then) still finds the list.
std::vector<AudioQueueImpl*>& Queues()
{
    static std::vector<AudioQueueImpl*>* queues = new std::vector<AudioQueueImpl*>();
    return *queues;
}

bool IsQueue(AudioQueueRef queue)
{
    // Compares addresses without dereferencing the handle, so a handle already disposed of can be
    // tested.
    return queue != nullptr && std::find(Queues().begin(), Queues().end(), queue) != Queues().end();
}

bool OwnsBuffer(AudioQueueImpl& queue, AudioQueueBufferRef buffer)
{
    for (std::unique_ptr<OwnedBuffer> const& owned : queue.buffers)
        if (&owned->buffer == buffer)
            return true;
    return false;
}

// Drops every queued OpenAL buffer without returning the queue buffers.
void DropPending(AudioQueueImpl& queue)
{
    // The order matters: OpenAL refuses to delete a buffer still attached to a source, and setting
    // AL_BUFFER to 0 detaches them all only when the source is not playing. The queue's context
    // must be current.
    alSourceStop(queue.source);
    alSourcei(queue.source, AL_BUFFER, 0);
    for (auto const& entry : queue.pending)
    {
        ALuint name = entry.second;
        alDeleteBuffers(1, &name);
    }
    queue.pending.clear();
}

void ReportRunning(AudioQueueImpl& queue)
{
    if (queue.reportedRunning == queue.running)
        return;
    // Recorded before the call, so a listener that starts or stops the queue gets compared with
    // the right value. The listener may also dispose of the queue, so nothing here touches it
    // afterwards.
    queue.reportedRunning = queue.running;
    if (queue.runningListener != nullptr)
        queue.runningListener(queue.runningUserData, &queue, kAudioQueueProperty_IsRunning);
}

// Returns played buffers to the callback; a queue that was asked to stop after its sound stops.
void Pump(AudioQueueImpl& queue)
{
    {
        ContextScope scope(queue.context);
        ALint processed = 0;
        alGetSourcei(queue.source, AL_BUFFERS_PROCESSED, &processed);
        std::vector<AudioQueueBufferRef> played;
        // Both queues are first in, first out, so the front of pending is the buffer OpenAL
        // unqueues. With three pending and two processed, two are collected and the third stays.
        for (ALint i = 0; i < processed && !queue.pending.empty(); ++i)
        {
            ALuint name = 0;
            alSourceUnqueueBuffers(queue.source, 1, &name);
            played.push_back(queue.pending.front().first);
            alDeleteBuffers(1, &queue.pending.front().second);
            queue.pending.pop_front();
        }
        // The callbacks may enqueue, stop or dispose: the queue is looked up again after each.
        for (AudioQueueBufferRef buffer : played)
        {
            if (!IsQueue(&queue))
                return;
            // A stopping queue does not hand buffers back, so the client is not prompted to refill
            // it and pending can drain.
            if (queue.callback != nullptr && !queue.stopping)
                queue.callback(queue.userData, &queue, buffer);
        }
        if (!IsQueue(&queue))
            return;
        // A running queue whose source ran dry restarts once there is sound again.
        ALint state = AL_STOPPED;
        // Read after the callbacks, since they may have enqueued sound and started the source
        // already.
        alGetSourcei(queue.source, AL_SOURCE_STATE, &state);
        if (queue.running && !queue.paused && state != AL_PLAYING && !queue.pending.empty())
            alSourcePlay(queue.source);
        // Requires running, so a stop requested before the start is held until the queue has been
        // started.
        if (queue.stopping && queue.running && queue.pending.empty())
        {
            queue.stopping = false;
            queue.running = false;
        }
    }
    // Outside the block, so the listener runs with the caller's context back in place.
    ReportRunning(queue);
}
} // namespace

OSStatus AudioQueueNewOutput(AudioStreamBasicDescription const* format, AudioQueueOutputCallback callback,
                             void* userData, AudioQueueRef* queue)
{
    if (format == nullptr || queue == nullptr)
        return kAudioQueueErr_InvalidParameter;
    *queue = nullptr;
    // Frees the half-made queue on the early returns below. It does not cover the OpenAL context,
    // which has no owner object.
    std::unique_ptr<AudioQueueImpl> made(new AudioQueueImpl());
    made->format = *format;
    if (OSStatus status = made->decoder.Init(*format))
        return status;
    // The queue's context lives on the device of the current context.
    ALCcontext* current = LoadThreadContext() && gGetThreadContext() != nullptr ? gGetThreadContext() : alcGetCurrentContext();
    // The device is borrowed from the current context, so the application must have one current
    // before it creates a queue.
    ALCdevice* device = current != nullptr ? alcGetContextsDevice(current) : nullptr;
    if (device == nullptr || !LoadThreadContext())
        return kAudioQueueErr_NoDevice;
    // The device's own attributes: a loopback device takes a context only with its mix format.
    ALCint count = 0;
    alcGetIntegerv(device, ALC_ATTRIBUTES_SIZE, 1, &count);
    // One element more than the device reports, filled with zero: the list is terminated even when
    // the count is 0.
    std::vector<ALCint> attributes(static_cast<size_t>(std::max(count, 0)) + 1, 0);
    if (count > 0)
        alcGetIntegerv(device, ALC_ALL_ATTRIBUTES, count, attributes.data());
    made->context = alcCreateContext(device, attributes.data());
    if (made->context == nullptr)
        return kAudioQueueErr_NoDevice;
    {
        ContextScope scope(made->context);
        // Clears an older error, so the check below sees only the result of alGenSources.
        alGetError();
        alGenSources(1, &made->source);
        if (alGetError() != AL_NO_ERROR)
        {
            alcDestroyContext(made->context);
            return kAudioQueueErr_NoDevice;
        }
        // Relative to the listener at distance zero, so the listener's movement does not alter the
        // sound.
        alSourcei(made->source, AL_SOURCE_RELATIVE, AL_TRUE);
        float const zero[3] = {0.0f, 0.0f, 0.0f};
        alSourcefv(made->source, AL_POSITION, zero);
    }
    made->callback = callback;
    made->userData = userData;
    *queue = made.release();
    // Registered last, so a failed creation leaves no entry in the list.
    Queues().push_back(*queue);
    return 0;
}

OSStatus AudioQueueAllocateBuffer(AudioQueueRef queue, UInt32 byteSize, AudioQueueBufferRef* buffer)
{
    if (!IsQueue(queue) || buffer == nullptr)
        return kAudioQueueErr_InvalidQueue;
    // The upper limit is 64 * 1048576 = 67108864 bytes.
    if (byteSize == 0 || byteSize > (64u << 20))
        return kAudioQueueErr_InvalidParameter;
    // Held through a pointer, so the address handed out stays valid when the vector grows. The
    // buffer lives until the queue is disposed of.
    queue->buffers.emplace_back(new OwnedBuffer(byteSize));
    *buffer = &queue->buffers.back()->buffer;
    return 0;
}

OSStatus AudioQueueEnqueueBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer, UInt32 packetCount,
                                 AudioStreamPacketDescription const* packets)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    // Ownership is tested before the size fields are read, so a foreign pointer is not
    // dereferenced.
    if (buffer == nullptr || !OwnsBuffer(*queue, buffer) || buffer->mAudioDataByteSize > buffer->mAudioDataBytesCapacity)
        return kAudioQueueErr_InvalidBuffer;
    if (buffer->mAudioDataByteSize == 0)
        return kAudioQueueErr_BufferEmpty;
    std::vector<SInt16> pcm;
    // Decoding comes before any OpenAL work: when it fails, nothing has been queued and the caller
    // keeps the buffer. Descriptions are passed on only with a nonzero count.
    OSStatus status = queue->decoder.Decode(static_cast<UInt8 const*>(buffer->mAudioData), buffer->mAudioDataByteSize,
                                            packetCount > 0 ? packets : nullptr, packetCount, pcm);
    if (status != 0)
        return status;
    int const channels = queue->decoder.GetChannels();
    // A buffer that decodes to nothing yet (an MPEG frame split across buffers) still comes back.
    if (pcm.empty())
        pcm.assign(static_cast<size_t>(channels), 0);
    ContextScope scope(queue->context);
    ALuint name = 0;
    alGetError();
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR)
        return kAudioQueueErr_InvalidBuffer;
    // OpenAL copies the samples, so pcm may go out of scope while the buffer waits to play.
    alBufferData(name, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(SInt16)), queue->decoder.GetRate());
    alSourceQueueBuffers(queue->source, 1, &name);
    queue->pending.emplace_back(buffer, name);
    // pcm counts single samples: 2048 of them in stereo are 1024 frames.
    queue->queuedFrames += pcm.size() / static_cast<size_t>(channels);
    if (queue->running && !queue->paused)
    {
        ALint state = AL_STOPPED;
        alGetSourcei(queue->source, AL_SOURCE_STATE, &state);
        // Playing a source that already plays would restart it from its first buffer, hence the
        // check.
        if (state != AL_PLAYING)
            alSourcePlay(queue->source);
    }
    return 0;
}

OSStatus AudioQueuePrime(AudioQueueRef queue, UInt32, UInt32* framesPrepared)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    // Enqueueing has already decoded the sound, so there is nothing to prepare. The 64-bit total
    // is capped to fit the 32-bit result.
    if (framesPrepared != nullptr)
        *framesPrepared = static_cast<UInt32>(std::min<UInt64>(queue->queuedFrames, 0xFFFFFFFFu));
    return 0;
}

OSStatus AudioQueueStart(AudioQueueRef queue, void const*)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    ContextScope scope(queue->context);
    // A stop at the end asked for before the start stays: the queue plays out what it holds and stops.
    queue->running = true;
    queue->paused = false;
    alSourcef(queue->source, AL_GAIN, queue->volume);
    // With nothing pending the queue still counts as running, and the next enqueue starts the
    // source.
    if (!queue->pending.empty())
        alSourcePlay(queue->source);
    ReportRunning(*queue);
    return 0;
}

OSStatus AudioQueuePause(AudioQueueRef queue)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    ContextScope scope(queue->context);
    // Keeps Pump and Enqueue from starting the source again. running is untouched, so the listener
    // is not called; AudioQueueStart resumes.
    queue->paused = true;
    alSourcePause(queue->source);
    return 0;
}

OSStatus AudioQueueStop(AudioQueueRef queue, bool immediate)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    if (!immediate)
    {
        // Only a mark: Pump ends the queue and reports it once the pending sound has played, so
        // pumping must go on.
        queue->stopping = true;
        return 0;
    }
    {
        ContextScope scope(queue->context);
        DropPending(*queue);
    }
    queue->running = false;
    queue->paused = false;
    queue->stopping = false;
    // Called after the flags are settled and the scope is closed, because the listener may call
    // back into the queue or dispose of it.
    ReportRunning(*queue);
    return 0;
}

OSStatus AudioQueueFlush(AudioQueueRef queue)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    ContextScope scope(queue->context);
    DropPending(*queue);
    // Drops what the decoder carried over, so a partial frame from before the flush is not joined
    // to later data. The queue's running state is kept.
    queue->decoder.Reset();
    return 0;
}

OSStatus AudioQueueDispose(AudioQueueRef queue, bool)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    // Unlisted first, so IsQueue rejects the handle from here on.
    Queues().erase(std::find(Queues().begin(), Queues().end(), queue));
    {
        ContextScope scope(queue->context);
        DropPending(*queue);
        // The source belongs to the queue's context and has to be deleted while that is current,
        // before the context goes.
        alDeleteSources(1, &queue->source);
    }
    alcDestroyContext(queue->context);
    // Also frees the queue's buffers, so buffer references held by the client end here.
    delete queue;
    return 0;
}

OSStatus AudioQueueSetParameter(AudioQueueRef queue, UInt32 parameter, float value)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (parameter != kAudioQueueParam_Volume || !(value >= 0.0f))
        return kAudioQueueErr_InvalidParameter;
    // Louder values are capped rather than refused: 1.5 is stored, and later read back, as 1.
    queue->volume = std::min(value, 1.0f);
    ContextScope scope(queue->context);
    alSourcef(queue->source, AL_GAIN, queue->volume);
    return 0;
}

OSStatus AudioQueueGetParameter(AudioQueueRef queue, UInt32 parameter, float* value)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    if (parameter != kAudioQueueParam_Volume || value == nullptr)
        return kAudioQueueErr_InvalidParameter;
    *value = queue->volume;
    return 0;
}

// The data is not read; a null pointer with a nonzero size is refused.
OSStatus AudioQueueSetProperty(AudioQueueRef queue, UInt32 property, void const* data, UInt32 size)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    // The codecs here need neither a magic cookie nor a channel layout: both are accepted and kept out.
    if (property == kAudioQueueProperty_MagicCookie || property == kAudioQueueProperty_ChannelLayout)
        return data != nullptr || size == 0 ? 0 : kAudioQueueErr_InvalidPropertySize;
    return kAudioQueueErr_InvalidProperty;
}

OSStatus AudioQueueGetProperty(AudioQueueRef queue, UInt32 property, void* data, UInt32* size)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    if (property != kAudioQueueProperty_IsRunning)
        return kAudioQueueErr_InvalidProperty;
    // size is the room available on entry and the bytes written on return. The value stays 1 while
    // the queue is paused or playing out.
    if (data == nullptr || size == nullptr || *size < sizeof(UInt32))
        return kAudioQueueErr_InvalidPropertySize;
    UInt32 const running = queue->running ? 1 : 0;
    *static_cast<UInt32*>(data) = running;
    *size = sizeof(UInt32);
    return 0;
}

OSStatus AudioQueueAddPropertyListener(AudioQueueRef queue, UInt32 property, AudioQueuePropertyListenerProc proc,
                                       void* userData)
{
    if (!IsQueue(queue))
        return kAudioQueueErr_InvalidQueue;
    if (property != kAudioQueueProperty_IsRunning)
        return kAudioQueueErr_InvalidProperty;
    // There is one listener per queue: a second registration replaces the first, and null removes
    // it. Registering does not itself call the listener.
    queue->runningListener = proc;
    queue->runningUserData = userData;
    return 0;
}

void AudioQueuePumpAll()
{
    // Walks a copy, because callbacks may create or dispose of queues and so change the list.
    // IsQueue skips those gone meanwhile; new ones wait for the next call. Played buffers return
    // to their callbacks only through this function, so it must be called regularly.
    std::vector<AudioQueueImpl*> const queues = Queues();
    for (AudioQueueImpl* queue : queues)
        if (IsQueue(queue))
            Pump(*queue);
}

UInt64 AudioQueueGetQueuedFrames(AudioQueueRef queue)
{
    return IsQueue(queue) ? queue->queuedFrames : 0;
}

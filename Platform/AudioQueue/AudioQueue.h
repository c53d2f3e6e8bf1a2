#pragma once

// Our output audio queue for background music: the caller allocates buffers, fills them with packets
// of a stream format and enqueues them; the queue decodes each buffer to PCM (linear PCM, IMA4 or MPEG
// audio) and plays it on an OpenAL source of its own, in an OpenAL context of its own on the current
// device, so the engine listener's gain and pause do not reach it. Played buffers come back through the
// output callback, and a change of the running state through the property listener, both run by
// AudioQueuePumpAll on the main thread. Statuses are 0 on success, else one of the errors below.

#include "Runtime/Utilities/Types.h"

#include <cstddef>

typedef SInt32 OSStatus;

enum : OSStatus
{
    kAudioQueueErr_InvalidBuffer = -66687,
    kAudioQueueErr_InvalidQueue = -66671,
    kAudioQueueErr_InvalidParameter = -66673,
    kAudioQueueErr_InvalidProperty = -66669,
    kAudioQueueErr_InvalidPropertySize = -66670,
    kAudioQueueErr_BufferEmpty = -66686,
    kAudioQueueErr_CannotStart = -66681,
    kAudioFormatUnsupportedDataFormatError = 0x666d743f, // 'fmt?'
    kAudioQueueErr_NoDevice = -66680
};

// Four-character codes.
constexpr UInt32 FourCC(char a, char b, char c, char d)
{
    return (UInt32(UInt8(a)) << 24) | (UInt32(UInt8(b)) << 16) | (UInt32(UInt8(c)) << 8) | UInt32(UInt8(d));
}
UInt32 const kAudioFormatLinearPCM = FourCC('l', 'p', 'c', 'm');
UInt32 const kAudioFormatAppleIMA4 = FourCC('i', 'm', 'a', '4');
UInt32 const kAudioFormatMPEGLayer3 = FourCC('.', 'm', 'p', '3');
UInt32 const kAudioQueueProperty_IsRunning = FourCC('a', 'q', 'r', 'n');
UInt32 const kAudioQueueProperty_MagicCookie = FourCC('a', 'q', 'm', 'c');
UInt32 const kAudioQueueProperty_ChannelLayout = FourCC('a', 'q', 'c', 'l');
UInt32 const kAudioQueueParam_Volume = 1;
// Linear PCM flags.
UInt32 const kAudioFormatFlagIsFloat = 0x1;
UInt32 const kAudioFormatFlagIsBigEndian = 0x2;
UInt32 const kAudioFormatFlagIsSignedInteger = 0x4;
UInt32 const kAudioFormatFlagIsPacked = 0x8;

struct AudioStreamBasicDescription
{
    double mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

struct AudioStreamPacketDescription
{
    SInt64 mStartOffset;
    UInt32 mVariableFramesInPacket;
    UInt32 mDataByteSize;
};

struct AudioQueueBuffer
{
    UInt32 const mAudioDataBytesCapacity;
    void* const mAudioData;
    UInt32 mAudioDataByteSize;
};
typedef AudioQueueBuffer* AudioQueueBufferRef;
typedef struct AudioQueueImpl* AudioQueueRef;

typedef void (*AudioQueueOutputCallback)(void* userData, AudioQueueRef queue, AudioQueueBufferRef buffer);
typedef void (*AudioQueuePropertyListenerProc)(void* userData, AudioQueueRef queue, UInt32 property);

// A queue for the format; the format must be linear PCM (8 or 16 bits), IMA4 or MPEG audio of 1 or 2
// channels at a rate up to 192 kHz.
OSStatus AudioQueueNewOutput(AudioStreamBasicDescription const* format, AudioQueueOutputCallback callback,
                             void* userData, AudioQueueRef* queue);
OSStatus AudioQueueAllocateBuffer(AudioQueueRef queue, UInt32 byteSize, AudioQueueBufferRef* buffer);
// Decodes the buffer's bytes (with the packet descriptions for variable packets, which must lie inside
// the buffer) and queues the sound.
OSStatus AudioQueueEnqueueBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer, UInt32 packetCount,
                                 AudioStreamPacketDescription const* packets);
OSStatus AudioQueuePrime(AudioQueueRef queue, UInt32 framesToPrepare, UInt32* framesPrepared);
OSStatus AudioQueueStart(AudioQueueRef queue, void const* startTime);
OSStatus AudioQueuePause(AudioQueueRef queue);
// Immediate: stops now and drops what is queued. Else: plays out what is queued, then stops (a queue not
// started yet does so once it is started).
OSStatus AudioQueueStop(AudioQueueRef queue, bool immediate);
// Drops queued sound without returning its buffers.
OSStatus AudioQueueFlush(AudioQueueRef queue);
OSStatus AudioQueueDispose(AudioQueueRef queue, bool immediate);
OSStatus AudioQueueSetParameter(AudioQueueRef queue, UInt32 parameter, float value);
OSStatus AudioQueueGetParameter(AudioQueueRef queue, UInt32 parameter, float* value);
OSStatus AudioQueueSetProperty(AudioQueueRef queue, UInt32 property, void const* data, UInt32 size);
OSStatus AudioQueueGetProperty(AudioQueueRef queue, UInt32 property, void* data, UInt32* size);
OSStatus AudioQueueAddPropertyListener(AudioQueueRef queue, UInt32 property, AudioQueuePropertyListenerProc proc,
                                       void* userData);

// Main thread, once per frame: returns played buffers through the callbacks and reports stops.
void AudioQueuePumpAll();
// Frames decoded and queued on the queue's source so far (for tests).
UInt64 AudioQueueGetQueuedFrames(AudioQueueRef queue);

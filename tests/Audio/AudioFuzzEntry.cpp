// The audio readers' fuzz entry.

#include "tests/Audio/AudioFuzzEntry.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/BackgroundTrackMgr.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tools/kdata/Kdata.h"

#include <vector>

void FuzzAudioReaders(uint8_t const* data, size_t size)
{
    kdata::EnsureEngineClasses();
    // 1. A stored clip.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    std::vector<UInt8> copy(data, data + size);
    MemoryCacherRead cache(copy.data(), static_cast<int>(size));
    StreamedBinaryRead<false> reader;
    reader.Init(0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(size));
    clip->VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    clip->CheckConsistency();
    if (clip->Validate() && clip->IsNative())
    {
        // Every packet, a buffer's worth at a time, into a buffer of the player's size.
        UInt32 bufferSize = 0, perBuffer = 0;
        AudioStreamBasicDescription format = {};
        format.mSampleRate = clip->GetStreamDescription().mSampleRate;
        format.mFramesPerPacket = clip->GetStreamDescription().mFramesPerPacket;
        BackgroundTrackMgr::CalculateBytesForTime(format, clip->GetMaxPacketSize(), 0.5, &bufferSize, &perBuffer);
        std::vector<UInt8> buffer(bufferSize);
        std::vector<AudioStreamPacketDescription> packets(perBuffer);
        SInt64 start = 0;
        for (int round = 0; round < 64; ++round)
        {
            UInt32 bytes = 0, count = perBuffer;
            BackgroundTrackMgr::AudioClipReadPackets(*clip, &bytes, packets.data(), start, &count, buffer.data(),
                                                     bufferSize);
            if (count == 0)
                break;
            start += count;
        }
    }
    DestroyObject(clip);
    // 2. The same bytes as sound files.
    try
    {
        kdata::ParseWav(copy);
    }
    catch (kdata::Error const&)
    {
    }
    try
    {
        kdata::ParseMp3(copy);
    }
    catch (kdata::Error const&)
    {
    }
}

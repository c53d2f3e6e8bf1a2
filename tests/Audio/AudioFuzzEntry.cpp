// The audio readers' fuzz entry.

#include "tests/Audio/AudioFuzzEntry.h"

#include "Platform/AudioQueue/PacketDecoder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/BackgroundTrackMgr.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tools/kdata/Kdata.h"

#include <vector>

namespace
{
// Every packet, a buffer's worth at a time, into a buffer of the player's size, then decoded to PCM.
void ReadEveryPacket(AudioClip& clip)
{
    // bufferSize and perBuffer come from the clip's own stored numbers, and the two vectors below
    // are sized from them. The reader gets the same two values as its limits.
    UInt32 bufferSize = 0, perBuffer = 0;
    AudioStreamBasicDescription format = {};
    format.mSampleRate = clip.GetStreamDescription().mSampleRate;
    format.mFramesPerPacket = clip.GetStreamDescription().mFramesPerPacket;
    BackgroundTrackMgr::CalculateBytesForTime(format, clip.GetMaxPacketSize(), 0.5, &bufferSize, &perBuffer);
    std::vector<UInt8> buffer(bufferSize);
    std::vector<AudioStreamPacketDescription> packets(perBuffer);
    AudioClip::TransferableAudioStreamBasicDescription const& stored = clip.GetStreamDescription();
    // Filled by position, so the order must match the fields of AudioStreamBasicDescription.
    AudioStreamBasicDescription const queueFormat = {stored.mSampleRate,     stored.mFormatID,       stored.mFormatFlags,
                                                     stored.mBytesPerPacket, stored.mFramesPerPacket, stored.mBytesPerFrame,
                                                     stored.mChannelsPerFrame, stored.mBitsPerChannel, stored.mReserved};
    PacketDecoder decoder;
    // A format the decoder does not take is no reason to stop: the packets are still read, just
    // not decoded.
    bool const decodes = decoder.Init(queueFormat) == 0;
    std::vector<SInt16> pcm;
    SInt64 start = 0;
    // At most 64 buffers, so a long packet table cannot make one input run on. A round that
    // returns no packets ends the loop earlier.
    for (int round = 0; round < 64; ++round)
    {
        UInt32 bytes = 0, count = perBuffer;
        BackgroundTrackMgr::AudioClipReadPackets(clip, &bytes, packets.data(), start, &count, buffer.data(), bufferSize);
        if (count == 0)
            break;
        // Decoding stops once 1 << 20 samples have been gathered, while reading goes on. The size
        // is checked before the call, so the last decode may pass that mark.
        if (decodes && pcm.size() < (1u << 20))
            decoder.Decode(buffer.data(), bytes, packets.data(), count, pcm);
        // The position counts packets, not bytes.
        start += count;
    }
}

// A Vorbis clip's data through the stream reader and the whole-clip decoder.
void ReadVorbis(AudioClip& clip)
{
    // This handle keeps the bytes alive to the end of the function, where SetOggVorbis is given a
    // pointer into the clip's own data.
    SharedAudioBytes bytes = clip.GetAudioData();
    if (bytes == nullptr || bytes->empty())
        return;
    VorbisStream stream;
    if (stream.Init(bytes))
    {
        std::vector<UInt8> block(4096);
        int section = 0;
        // Ends at the first result that is not positive, whether end or error, and after 64 blocks
        // (262144 bytes) at the latest.
        for (int round = 0; round < 64 && stream.Read(block.data(), static_cast<int>(block.size()), &section) > 0; ++round)
        {
        }
    }
    std::vector<UInt8> pcm;
    int alFormat = 0, frequency = 0;
    // Runs even when the stream reader refused the data, so both decoders meet the same damaged
    // headers. The result does not matter here.
    VorbisStream::Decompress(bytes->data(), static_cast<int>(bytes->size()), pcm, alFormat, frequency);
    clip.SetOggVorbis(bytes->data(), static_cast<int>(bytes->size()));
}

// The stored clip through one reader, then what the player does with a loaded clip.
template <class Reader> void ReadClip(Reader& reader, std::vector<UInt8>& bytes)
{
    // A new clip for each reader, so nothing one of them stored carries over to the next.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    clip->VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    clip->CheckConsistency();
    clip->AwakeFromLoad(kDidLoadFromDisk);
    // Only a clip that passes its checks goes on to the packet or Vorbis readers, which rely on
    // the sizes and offsets checked here.
    if (clip->Validate())
    {
        if (clip->IsNative())
            ReadEveryPacket(*clip);
        else if (clip->GetFormat() == AudioClip::kFormatOggVorbis)
            ReadVorbis(*clip);
    }
    // Destroyed whether or not it was valid, since a fuzz run comes through here for a great many
    // inputs.
    DestroyObject(clip);
}
} // namespace

void FuzzAudioReaders(uint8_t const* data, size_t size)
{
    // Comes before the first Produce, which needs the engine's classes to be registered.
    kdata::EnsureEngineClasses();
    std::vector<UInt8> copy(data, data + size);
    // An empty vector may have a null data pointer, so an empty input is read as a single zero
    // byte.
    if (copy.empty())
        copy.push_back(0);
    // 1. A stored clip, through the streamed, the byte-swapped and the tolerant reader.
    {
        StreamedBinaryRead<false> reader;
        reader.Init(0);
        ReadClip(reader, copy);
    }
    {
        StreamedBinaryRead<true> reader;
        reader.Init(0);
        ReadClip(reader, copy);
    }
    {
        // A throwaway clip, passed through the proxy only to record the layout of its fields in
        // tree. The tolerant reader then reads the input by that layout, so tree has to outlive
        // it.
        AudioClip* model = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, model, static_cast<int>(sizeof(AudioClip)));
        model->VirtualRedirectTransfer(proxy);
        DestroyObject(model);
        SafeBinaryRead reader;
        reader.Init(tree, 0, static_cast<int>(copy.size()), nullptr, 0);
        ReadClip(reader, copy);
    }
    // 2. The same bytes as sound files.
    try
    {
        // Only kdata::Error counts as a refusal. Any other exception leaves this function and ends
        // the run as a fault.
        kdata::ParseWav(copy);
    }
    catch (kdata::Error const&)
    {
    }
    try
    {
        // In a try block of its own, because nearly every input is refused as a WAV file and must
        // still reach the MP3 reader.
        kdata::ParseMp3(copy);
    }
    catch (kdata::Error const&)
    {
    }
}

// The sound asset: its stored form, the checks of the stored numbers, the OpenAL buffer and the stream
// type a voice plays it with.

#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/SoundEngine.h"

#include "Runtime/Export/WWW.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/EndianHelper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <AL/al.h>

#include <cstring>

namespace
{
// The OpenAL format of each clip format; entry 5 is filled by InitOpenALFormats.
int gFormat[6] = {0, AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, 0};

// Upper limit in Hz, applied to the PCM frequency and to the native stream's sample rate alike.
int const kMaxFrequency = 192000;
int const kStoredMetaFlags = 16;
int const kBlockMetaFlags = 1;

// Bytes of one sample frame of a PCM format; 0 for other formats.
int FrameBytes(int format)
{
    switch (format)
    {
    case AudioClip::kFormatPCM8Mono: return 1;
    case AudioClip::kFormatPCM16Mono: return 2;
    case AudioClip::kFormatPCM8Stereo: return 2;
    // Two channels of two bytes each.
    case AudioClip::kFormatPCM16Stereo: return 4;
    // Vorbis and formatless clips end here; the 0 makes Validate skip the frequency and
    // whole-frame checks.
    default: return 0;
    }
}
} // namespace

// With a download attached, the expected length of -1 keeps ReadyToPlay false until a positive one
// is set. The clip takes its own reference to the download, which the destructor gives back.
AudioClip::AudioClip(ObjectCreationMode mode, WWW* download)
    : Super(mode), m_Format(kFormatNone), m_Size(0), m_Frequency(0), m_Length(0.0f), m_BufferID(0),
      m_DecompressOnLoad(false), m_IsDownloading(download != nullptr), m_WWW(download), m_ExpectedLength(-1),
      m_AppleNative(0), m_MaxPacketsize(0), m_Refused(false)
{
    if (m_WWW != nullptr)
        m_WWW->Retain();
}

AudioClip::~AudioClip()
{
    // The engine is told while the packet table and compressed bytes still exist, since members
    // are destroyed after this body.
    if (m_AppleNative != 0)
        SoundEngine_ForgetClip(this);
    if (m_BufferID != 0)
        alDeleteBuffers(1, &m_BufferID);
    if (m_WWW != nullptr)
        m_WWW->Release();
}

// Needs a current OpenAL context, as it queries the extensions. While the Vorbis entry is 0,
// GetStreamType sends Vorbis clips that are not decompressed on load to the decoding stream.
void AudioClip::InitOpenALFormats()
{
    gFormat[kFormatOggVorbis] = alIsExtensionPresent("AL_EXT_vorbis") ? alGetEnumValue("AL_FORMAT_VORBIS_EXT") : 0;
}

int AudioClip::GetALFormat(int format)
{
    // 0 doubles as the answer for an index outside the table and for a format OpenAL cannot take
    // directly.
    return format >= 0 && format <= kFormatOggVorbis ? gFormat[format] : 0;
}

void AudioClip::CheckConsistency()
{
    Super::CheckConsistency();
    // The unsigned cast catches negative values as well: -1 becomes 4294967295 and is reset to no
    // format.
    if (static_cast<UInt32>(m_Format) > kFormatOggVorbis)
        m_Format = kFormatNone;
}

// Besides logging, this sets the flag that keeps GetBufferID from creating a buffer. The flag
// holds until the next Validate.
void AudioClip::Refuse(std::string const& reason)
{
    m_Refused = true;
    m_Refusal = reason;
    ErrorStringObject(std::string("Audio clip '") + GetName() + "' is refused: " + reason, this);
}

// Starts by clearing the previous verdict, so it can be run again whenever the contents change,
// and stops at the first failed check. Native clips are judged by their packet table and stream
// description, PCM clips by frequency and whole frames. Vorbis data gets the size check alone;
// whether it decodes shows up later.
bool AudioClip::Validate()
{
    m_Refused = false;
    m_Refusal.clear();
    // Missing data counts as 0 bytes, so an empty clip with size 0 passes.
    size_t const bytes = m_AudioData != nullptr ? m_AudioData->size() : 0;
    if (m_Size < 0 || static_cast<size_t>(m_Size) != bytes)
    {
        Refuse("its size " + std::to_string(m_Size) + " differs from its " + std::to_string(bytes) + " data bytes");
        return false;
    }
    if (m_AppleNative != 0)
    {
        // The packet table must lie inside the compressed bytes, and a packet may not exceed the largest.
        if (m_PacketDesc.empty())
        {
            Refuse("its native data has no packets");
            return false;
        }
        if (m_MaxPacketsize == 0)
        {
            Refuse("its largest packet size is 0");
            return false;
        }
        // The player sizes its music buffers from the largest packet: one larger than the data is no packet.
        if (m_MaxPacketsize > m_CompressedData.size())
        {
            Refuse("its largest packet size is larger than its data");
            return false;
        }
        for (size_t i = 0; i < m_PacketDesc.size(); ++i)
        {
            TransferableAudioStreamPacketDescription const& packet = m_PacketDesc[i];
            // The negative test must precede the unsigned cast, and the 64-bit sum keeps offset
            // plus size from wrapping. With 100 compressed bytes, a packet at 90 of size 20 ends
            // at 110 and is refused. Offsets may repeat but not go backwards.
            if (packet.mStartOffset < 0 || packet.mDataByteSize > m_MaxPacketsize ||
                static_cast<UInt64>(packet.mStartOffset) + packet.mDataByteSize > m_CompressedData.size() ||
                (i > 0 && packet.mStartOffset < m_PacketDesc[i - 1].mStartOffset))
            {
                Refuse("packet " + std::to_string(i) + " lies outside its compressed data");
                return false;
            }
        }
        // Written as a negated range test so that a NaN rate fails as well.
        if (!(m_AudioStreamDescription.mSampleRate > 0.0 && m_AudioStreamDescription.mSampleRate <= kMaxFrequency) ||
            m_AudioStreamDescription.mChannelsPerFrame == 0 || m_AudioStreamDescription.mChannelsPerFrame > 2)
        {
            Refuse("its native stream description has no usable rate or channel count");
            return false;
        }
        return true;
    }
    int const frame = FrameBytes(m_Format);
    if (frame != 0)
    {
        if (m_Frequency <= 0 || m_Frequency > kMaxFrequency)
        {
            Refuse("its frequency " + std::to_string(m_Frequency) + " is outside 1.." + std::to_string(kMaxFrequency));
            return false;
        }
        // A 16-bit stereo clip of 10 bytes leaves 2 after two 4-byte frames and is refused.
        if (m_Size % frame != 0)
        {
            Refuse("its " + std::to_string(m_Size) + " bytes are no whole number of " + std::to_string(frame) +
                   "-byte sample frames");
            return false;
        }
    }
    else if (m_Format == kFormatNone && m_Size != 0)
    {
        Refuse("it holds samples without a format");
        return false;
    }
    return true;
}

// The order matters: a running download wins over the format, and Vorbis is decoded while
// streaming only if it is neither decompressed on load nor taken by OpenAL itself. Native clips
// also report the buffer type, though GetBufferID creates no buffer for them.
int AudioClip::GetStreamType() const
{
    if (m_IsDownloading)
        return kStreamDownload;
    if (m_Format == kFormatOggVorbis && !m_DecompressOnLoad && gFormat[kFormatOggVorbis] == 0)
        return kStreamDecoded;
    return kStreamBuffer;
}

// Creates and fills the buffer on first use and returns the same name afterwards. Callers must
// expect 0: for a native or refused clip without a buffer, a format OpenAL lacks, or a failed
// creation or decode.
unsigned AudioClip::GetBufferID()
{
    if (m_BufferID != 0 || m_AppleNative != 0 || m_Refused)
        return m_BufferID;
    // Vorbis that is decompressed on load may pass without a format of its own, because the
    // decoder reports the format of the PCM it produces.
    if (GetALFormat(m_Format) == 0 && !(m_Format == kFormatOggVorbis && m_DecompressOnLoad))
        return 0;
    alGenBuffers(1, &m_BufferID);
    if (alGetError() != AL_NO_ERROR)
    {
        m_BufferID = 0;
        return 0;
    }
    if (!SetAudioBufferData())
    {
        // A clip whose Vorbis data does not decode plays nothing rather than an empty buffer.
        alDeleteBuffers(1, &m_BufferID);
        m_BufferID = 0;
    }
    return m_BufferID;
}

// Returns false only when Vorbis data to be decompressed is missing or does not decode. True does
// not prove an upload: without a buffer or data the PCM path simply does nothing.
bool AudioClip::SetAudioBufferData()
{
    if (m_Format == kFormatOggVorbis && m_DecompressOnLoad)
    {
        std::vector<UInt8> pcm;
        int alFormat = 0, frequency = 0;
        if (m_AudioData == nullptr ||
            !VorbisStream::Decompress(m_AudioData->data(), static_cast<int>(m_AudioData->size()), pcm, alFormat,
                                      frequency))
            return false;
        if (m_BufferID != 0)
            alBufferData(m_BufferID, alFormat, pcm.data(), static_cast<ALsizei>(pcm.size()), frequency);
        return true;
    }
    if (m_AppleNative != 0)
    {
        m_BufferID = 0;
        return true;
    }
    if (m_BufferID != 0 && m_AudioData != nullptr && !m_Refused)
        alBufferData(m_BufferID, GetALFormat(m_Format), m_AudioData->data(), static_cast<ALsizei>(m_AudioData->size()),
                     m_Frequency);
    return true;
}

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Validate runs first because GetBufferID relies on the refusal flag it sets. Downloading and
    // stream-decoded clips need no buffer here.
    if (Validate() && GetStreamType() == kStreamBuffer)
        GetBufferID();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The threaded half has already run for such a load; otherwise it is run here, so validation
    // happens on either route.
    if ((mode & kDidLoadThreaded) != 0)
        return;
    AwakeFromLoadThreaded();
}

bool AudioClip::SetData(int format, int frequency, int size, float length, UInt8 const* data)
{
    if (size < 0 || (size > 0 && data == nullptr))
        return false;
    // Checked on a copy of the numbers: a refused call changes nothing.
    AudioClip::Format const previousFormat = static_cast<Format>(m_Format);
    SInt32 const previousFrequency = m_Frequency, previousSize = m_Size;
    // Holding the shared pointer keeps the old samples alive, so a refusal can put them back
    // without copying.
    std::shared_ptr<std::vector<UInt8>> previousData = m_AudioData;
    m_Format = format;
    m_Frequency = frequency;
    m_Size = size;
    m_AudioData = std::make_shared<std::vector<UInt8>>(data, data + size);
    if (static_cast<UInt32>(format) > kFormatOggVorbis || !Validate())
    {
        m_Format = previousFormat;
        m_Frequency = previousFrequency;
        m_Size = previousSize;
        m_AudioData = previousData;
        // The failed check left the clip marked as refused; checking the restored contents gives
        // them back their own verdict.
        Validate();
        return false;
    }
    m_Length = length;
    m_IsDownloading = false;
    // Refills an existing buffer under the same name. PCM data without a buffer is uploaded later
    // by GetBufferID.
    SetAudioBufferData();
    SetDirty();
    return true;
}

// Rate and length are read from the stream itself, so data whose header cannot be parsed is
// rejected before the clip is touched.
bool AudioClip::SetOggVorbis(UInt8 const* data, int size)
{
    float length = 0.0f;
    int frequency = 0;
    if (data == nullptr || !VorbisStream::CalculateLengthAndFrequency(data, size, length, frequency))
        return false;
    return SetData(kFormatOggVorbis, frequency, size, length, data);
}

// Unlike SetData, this replaces the contents before checking them: on false the clip keeps the new
// data and is marked as refused. Size and sample data are cleared together, since Validate
// compares them before it looks at the packets.
bool AudioClip::SetNativeData(TransferableAudioStreamBasicDescription const& description,
                              std::vector<TransferableAudioStreamPacketDescription> const& packets,
                              UInt32 maxPacketSize, std::vector<UInt8> const& compressed)
{
    m_AppleNative = 1;
    m_Format = kFormatNone;
    m_Size = 0;
    m_AudioData.reset();
    m_AudioStreamDescription = description;
    m_PacketDesc = packets;
    m_MaxPacketsize = maxPacketSize;
    m_CompressedData = compressed;
    m_Frequency = static_cast<SInt32>(description.mSampleRate);
    UInt64 frames = 0;
    // A packet without its own frame count uses the stream's fixed one. Three such packets of 1024
    // frames at 44100 Hz give 3072 / 44100, about 0.07 seconds.
    for (TransferableAudioStreamPacketDescription const& packet : packets)
        frames += packet.mVariableFramesInPacket != 0 ? packet.mVariableFramesInPacket : description.mFramesPerPacket;
    // A rate of 0 would divide by zero; the length becomes 0 and Validate then refuses the clip.
    m_Length = description.mSampleRate > 0.0 ? static_cast<float>(frames / description.mSampleRate) : 0.0f;
    SetDirty();
    return Validate();
}

// The first download stays for the clip's lifetime; later calls are ignored, which keeps the
// reference count balanced with the single release in the destructor.
void AudioClip::AttachDownload(WWW* download)
{
    if (download == nullptr || m_WWW != nullptr)
        return;
    m_WWW = download;
    m_WWW->Retain();
    m_IsDownloading = true;
}

bool AudioClip::ReadyToPlay() const
{
    if (m_WWW == nullptr)
        return true;
    // Playback may begin before the download ends, provided the remaining time is below 1.1 times
    // the expected length: for a length of 20 the estimate must be under 22.
    return m_ExpectedLength > 0 && m_WWW->GetETA() < 1.1 * m_ExpectedLength;
}

template <class TransferFunction>
void AudioClip::TransferBlock(TransferFunction& transfer, std::vector<UInt8>& block, char const* name)
{
    int size = static_cast<int>(block.size());
    int position = 0;
    // When writing, size goes out as the block's length; when reading, it comes back as the stored
    // length, so the block must be resized before its bytes are fetched. The position links the
    // two calls.
    transfer.TransferTypeless(&size, &position, name, kBlockMetaFlags);
    if constexpr (TransferFunction::ReadsData())
    {
        block.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
        transfer.TransferTypelessData(position, 0, size, block.data());
    }
    else
        transfer.TransferTypelessData(position, 0, size, block.data());
}

// The order and names of the fields are the stored form, so reordering or renaming them breaks
// existing assets. The format has to come before the samples, because the byte swap below depends
// on it.
template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32", kStoredMetaFlags);
    transfer.Transfer(m_Length, "m_Length", kStoredMetaFlags);
    transfer.Transfer(m_Frequency, "m_Frequency", kStoredMetaFlags);
    transfer.Transfer(m_Size, "m_Size", kStoredMetaFlags);
    transfer.Transfer(m_DecompressOnLoad, "m_DecompressOnLoad", kStoredMetaFlags);
    transfer.Align();

    // The samples: the block's own byte count is what was stored; Validate compares it with m_Size.
    std::vector<UInt8> samples;
    // Writing works on a local copy, leaving the shared sample data untouched.
    if constexpr (!TransferFunction::ReadsData())
        if (m_AudioData != nullptr)
            samples = *m_AudioData;
    TransferBlock(transfer, samples, "audio data");
    if constexpr (TransferFunction::ReadsData())
    {
        // Only 16-bit samples have a byte order: the bytes 01 02 become 02 01. 8-bit and Vorbis
        // data stay as read, and an odd last byte is left alone.
        if (transfer.IsSwapping() && (m_Format == kFormatPCM16Mono || m_Format == kFormatPCM16Stereo))
            for (size_t i = 0; i + 1 < samples.size(); i += 2)
                std::swap(samples[i], samples[i + 1]);
        m_AudioData = std::make_shared<std::vector<UInt8>>(std::move(samples));
    }

    transfer.Transfer(m_AppleNative, "m_AppleNative", kStoredMetaFlags);
    transfer.Transfer(m_AudioStreamDescription, "m_AudioStreamDescription", 17);
    TransferBlock(transfer, m_MagicCookie, "magic cookie data");
    TransferBlock(transfer, m_ChannelLayout, "channel layout data");
    // The leading space here and below, like the spelling of the compressed block's name, belongs
    // to the stored field name and must stay.
    transfer.Transfer(m_PacketDesc, " m_PacketDesc", 17);
    transfer.TransferWithTypeString(m_MaxPacketsize, " m_MaxPacketsize", "UInt32", 17);
    TransferBlock(transfer, m_CompressedData, "comressed audio data");
    if constexpr (TransferFunction::ReadsData())
        if (transfer.IsSwapping() && m_AppleNative != 0)
            DebugStringToFile("Endianess conversion is not supported for compressed audio files on iPhone!", 0,
                              "Runtime/Audio/AudioClip", __LINE__, kModeError, this);
}

IMPLEMENT_CLASS_INIT_ONLY(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::InitializeClass()
{
    // Lets data stored with the frequency under the name m_Freq still load into m_Frequency.
    SafeBinaryRead::RegisterAllowNameConversion("AudioClip", "m_Freq", "m_Frequency");
}

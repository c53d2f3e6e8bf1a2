#pragma once

// The sound asset: PCM samples or an Ogg Vorbis stream handed to OpenAL as one buffer (or streamed), or
// platform-native compressed music (stream description, packet table, magic cookie, channel layout and
// packet bytes) that only the background-music player plays. A clip made from a download stays tied to
// it. Stored sizes and formats are checked on load: a clip whose numbers disagree with its data is
// refused with a message and plays nothing.

#include "Runtime/Audio/VorbisStream.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <string>
#include <vector>

class WWW;

class AudioClip : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    enum Format
    {
        kFormatNone = 0,
        kFormatPCM8Mono = 1,
        kFormatPCM16Mono = 2,
        kFormatPCM8Stereo = 3,
        kFormatPCM16Stereo = 4,
        kFormatOggVorbis = 5
    };
    enum StreamType
    {
        kStreamBuffer = 0,
        kStreamDecoded = 1,
        kStreamDownload = 2
    };

    struct TransferableAudioStreamBasicDescription
    {
        DECLARE_SERIALIZE(AudioClip_AudioStreamBasicDescription)
        DECLARE_SERIALIZE_NO_PPTR
        double mSampleRate = 0.0;
        UInt32 mFormatID = 0;
        UInt32 mFormatFlags = 0;
        UInt32 mBytesPerPacket = 0;
        UInt32 mFramesPerPacket = 0;
        UInt32 mBytesPerFrame = 0;
        UInt32 mChannelsPerFrame = 0;
        UInt32 mBitsPerChannel = 0;
        UInt32 mReserved = 0;
    };
    struct TransferableAudioStreamPacketDescription
    {
        DECLARE_SERIALIZE(AudioClip_AudioStreamPacketDescription)
        DECLARE_SERIALIZE_NO_PPTR
        SInt64 mStartOffset = 0;
        UInt32 mVariableFramesInPacket = 0;
        UInt32 mDataByteSize = 0;
    };

    explicit AudioClip(ObjectCreationMode mode, WWW* download = nullptr);
    virtual ~AudioClip() override;

    // Registers the older field name of the frequency.
    static void InitializeClass();
    // Fills the Vorbis entry of the OpenAL format table (the extension, when the library has it).
    static void InitOpenALFormats();
    // The OpenAL buffer format of a clip format; 0 for none.
    static int GetALFormat(int format);

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void AwakeFromLoadThreaded() override;
    virtual void CheckConsistency() override;

    int GetStreamType() const;
    // The clip's one OpenAL buffer, made on demand; 0 for a refused clip or one OpenAL cannot take.
    unsigned GetBufferID();
    // Fills an existing buffer; false only when decoding Ogg Vorbis failed.
    bool SetAudioBufferData();
    // Replaces the samples; false (nothing changed) when the numbers disagree with the data.
    bool SetData(int format, int frequency, int size, float length, UInt8 const* data);
    // Fills the clip from an Ogg Vorbis file image; false when the decoder refuses it.
    bool SetOggVorbis(UInt8 const* data, int size);
    bool ReadyToPlay() const;
    // Ties a clip made through the class registry to a download, as the download constructor does.
    void AttachDownload(WWW* download);

    float GetLength() const { return m_Length; }
    int GetFrequency() const { return m_Frequency; }
    int GetFormat() const { return m_Format; }
    int GetSize() const { return m_Size; }
    bool IsNative() const { return m_AppleNative != 0; }
    bool IsRefused() const { return m_Refused; }
    bool GetDecompressOnLoad() const { return m_DecompressOnLoad; }
    void SetDecompressOnLoad(bool decompress) { m_DecompressOnLoad = decompress; }
    // The sample or Vorbis bytes, shared with streams that read them.
    SharedAudioBytes GetAudioData() const { return m_AudioData; }

    // Native music.
    TransferableAudioStreamBasicDescription const& GetStreamDescription() const { return m_AudioStreamDescription; }
    std::vector<TransferableAudioStreamPacketDescription> const& GetPacketTable() const { return m_PacketDesc; }
    std::vector<UInt8> const& GetCompressedData() const { return m_CompressedData; }
    std::vector<UInt8> const& GetMagicCookie() const { return m_MagicCookie; }
    std::vector<UInt8> const& GetChannelLayout() const { return m_ChannelLayout; }
    UInt32 GetMaxPacketSize() const { return m_MaxPacketsize; }
    // Makes this a native clip (used by tools and tests); false when the packet table is refused.
    bool SetNativeData(TransferableAudioStreamBasicDescription const& description,
                       std::vector<TransferableAudioStreamPacketDescription> const& packets, UInt32 maxPacketSize,
                       std::vector<UInt8> const& compressed);

    // Why the clip was refused, empty when it was not; exposed for tests and the data tool.
    std::string const& GetRefusal() const { return m_Refusal; }
    // Checks the stored numbers against the data; on failure stores and logs the reason.
    bool Validate();

private:
    void Refuse(std::string const& reason);
    template <class TransferFunction> static void TransferBlock(TransferFunction& transfer, std::vector<UInt8>& block,
                                                               char const* name);

    SInt32 m_Format;
    SInt32 m_Size;
    SInt32 m_Frequency;
    float m_Length;
    unsigned m_BufferID;
    std::shared_ptr<std::vector<UInt8>> m_AudioData;
    bool m_DecompressOnLoad;
    bool m_IsDownloading;
    WWW* m_WWW;
    SInt32 m_ExpectedLength;
    SInt32 m_AppleNative;
    TransferableAudioStreamBasicDescription m_AudioStreamDescription;
    std::vector<UInt8> m_MagicCookie;
    std::vector<UInt8> m_ChannelLayout;
    std::vector<TransferableAudioStreamPacketDescription> m_PacketDesc;
    UInt32 m_MaxPacketsize;
    std::vector<UInt8> m_CompressedData;
    bool m_Refused;
    std::string m_Refusal;
};

template <class TransferFunction>
void AudioClip::TransferableAudioStreamBasicDescription::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mSampleRate, "mSampleRate");
    transfer.Transfer(mFormatID, "mFormatID");
    transfer.Transfer(mFormatFlags, "mFormatFlags");
    transfer.Transfer(mBytesPerPacket, "mBytesPerPacket");
    transfer.Transfer(mFramesPerPacket, "mFramesPerPacket");
    transfer.Transfer(mBytesPerFrame, "mBytesPerFrame");
    transfer.Transfer(mChannelsPerFrame, "mChannelsPerFrame");
    transfer.Transfer(mBitsPerChannel, "mBitsPerChannel");
    transfer.Transfer(mReserved, "mReserved");
}

template <class TransferFunction>
void AudioClip::TransferableAudioStreamPacketDescription::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mStartOffset, "mStartOffset");
    transfer.Transfer(mVariableFramesInPacket, "mVariableFramesInPacket");
    transfer.Transfer(mDataByteSize, "mDataByteSize");
}

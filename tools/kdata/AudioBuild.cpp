// AudioClip objects in data-file descriptions, from sound files (relative to the description): WAV (8- or
// 16-bit PCM, mono or stereo) becomes PCM samples, Ogg Vorbis stays compressed (decoded when played),
// MP3 becomes native music with one packet per MPEG frame for the background-music player. Every header
// is read within the file's bytes: a truncated or inconsistent file is an error naming what is wrong.

#include "Platform/AudioQueue/AudioQueue.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

#include <cstring>
#include <memory>

namespace kdata
{
namespace
{
// Starts at the highest byte, so 44 AC 00 00 gives 0xAC44, which is 44100. At most 4 bytes fit the
// result, and the caller must have checked that they lie within the file.
UInt32 ReadLE(UInt8 const* p, int bytes)
{
    UInt32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Engine objects go through DestroyObject, not delete; held this way, the clip is also destroyed
// when an error is thrown.
struct ClipDeleter
{
    void operator()(AudioClip* clip) const { DestroyObject(clip); }
};
typedef std::unique_ptr<AudioClip, ClipDeleter> ClipPtr;

// Only the text is lowered, so the suffix must be given in lower case: "Ball.WAV" ends with
// ".wav". The cast matters because tolower is undefined for negative char values.
bool EndsWith(std::string const& text, char const* suffix)
{
    size_t const n = strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}
} // namespace

// Walks the chunks until both the format and the data are found, skipping others. Either may come
// first, since the samples are trimmed to the format only after the loop.
WavData ParseWav(std::vector<UInt8> const& bytes)
{
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw Error("not a RIFF WAVE file");
    WavData wav;
    bool haveFormat = false, haveData = false;
    size_t position = 12;
    while (position + 8 <= bytes.size() && !(haveFormat && haveData))
    {
        UInt8 const* chunk = bytes.data() + position;
        UInt64 const size = ReadLE(chunk + 4, 4);
        // The loop condition guarantees 8 bytes from position on, so this subtraction can't wrap.
        if (size > bytes.size() - position - 8)
            throw Error("chunk '" + std::string(reinterpret_cast<char const*>(chunk), 4) + "' of " +
                        std::to_string(size) + " bytes runs past the end of the file");
        UInt8 const* body = chunk + 8;
        if (memcmp(chunk, "fmt ", 4) == 0)
        {
            if (size < 16)
                throw Error("format chunk of " + std::to_string(size) + " bytes (16 needed)");
            UInt32 const tag = ReadLE(body, 2);
            wav.channels = static_cast<int>(ReadLE(body + 2, 2));
            wav.frequency = static_cast<int>(ReadLE(body + 4, 4));
            wav.bits = static_cast<int>(ReadLE(body + 14, 2));
            if (tag != 1)
                throw Error("format " + std::to_string(tag) + " is not PCM");
            if (wav.channels != 1 && wav.channels != 2)
                throw Error(std::to_string(wav.channels) + " channels (1 or 2 are played)");
            if (wav.bits != 8 && wav.bits != 16)
                throw Error(std::to_string(wav.bits) + "-bit samples (8 or 16 are played)");
            // A stored rate above 0x7FFFFFFF became negative in the cast to int and is caught here
            // too.
            if (wav.frequency <= 0 || wav.frequency > 192000)
                throw Error("sample rate " + std::to_string(wav.frequency) + " outside 1..192000");
            haveFormat = true;
        }
        else if (memcmp(chunk, "data", 4) == 0)
        {
            wav.samples.assign(body, body + size);
            haveData = true;
        }
        // Chunks are padded to even length: a 5-byte body advances by 8 + 5 + 1 = 14. If the last
        // pad byte is absent, position ends one past the file and the loop stops.
        position += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        throw Error(haveFormat ? "no data chunk" : "no format chunk");
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes, so 10 bytes of samples are cut to 8. The format
    // checks above keep this from being 0.
    size_t const frame = static_cast<size_t>(wav.channels * wav.bits / 8);
    wav.samples.resize(wav.samples.size() / frame * frame);
    // WAV stores 8-bit samples unsigned, as OpenAL takes them; 16-bit ones little-endian.
    return wav;
}

// Steps from frame to frame by the length computed from each header, noting one packet per frame.
// The result holds the frames alone, with offsets counted from the first of them.
Mp3Data ParseMp3(std::vector<UInt8> const& bytes)
{
    // Kilobits per second for MPEG-1, then for the two later versions. The entries at index 0 and
    // 15 are not used, as such frames are refused before the lookup.
    static int const kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}};
    static int const kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    Mp3Data mp3;
    size_t position = 0;
    // An ID3v2 tag: its size is four 7-bit bytes.
    if (bytes.size() >= 10 && memcmp(bytes.data(), "ID3", 3) == 0)
    {
        // The top bit of each byte carries no size: 00 00 02 01 means 2 * 128 + 1 = 257. The tag's
        // own 10-byte header is not counted, so frames would start at byte 267.
        UInt64 const tag = (UInt64(bytes[6] & 0x7F) << 21) | (UInt64(bytes[7] & 0x7F) << 14) |
                           (UInt64(bytes[8] & 0x7F) << 7) | UInt64(bytes[9] & 0x7F);
        // A tag claiming more than the file holds leaves position at the end, which is reported as
        // having no frames.
        position = static_cast<size_t>(std::min<UInt64>(bytes.size(), 10 + tag));
    }
    while (position + 4 <= bytes.size())
    {
        UInt8 const* h = bytes.data() + position;
        // A frame begins with 11 set bits.
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        {
            // A trailing tag or padding ends the frames.
            if (mp3.packets.empty())
                throw Error("no MPEG audio frame at byte " + std::to_string(position));
            break;
        }
        int const version = (h[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        int const layer = (h[1] >> 1) & 3;   // 1 Layer III
        int const bitrateIndex = h[2] >> 4;
        int const rateIndex = (h[2] >> 2) & 3;
        int const padding = (h[2] >> 1) & 1;
        // Mode 3 is mono; the other modes, joint stereo among them, carry two channels, so a file
        // may switch between those.
        int const channels = (h[3] >> 6) == 3 ? 1 : 2;
        // Must come before the table lookups, since rate index 3 would read past a row of kRates.
        // A header that has the sync bits but fails here is an error even after good frames.
        if (version == 1 || layer != 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15)
            throw Error("MPEG frame at byte " + std::to_string(position) + " is not a Layer III frame of a known rate");
        int const bitrate = kBitrates[version == 3 ? 0 : 1][bitrateIndex] * 1000;
        int const rate = kRates[version == 3 ? 0 : version == 2 ? 1 : 2][rateIndex];
        int const samples = version == 3 ? 1152 : 576;
        // At 128 kbit/s and 44100 Hz, 1152 / 8 * 128000 / 44100 rounds down to 417 bytes, or 418
        // with padding.
        UInt32 const length = static_cast<UInt32>(samples / 8 * bitrate / rate + padding);
        // The first frame sets the format; the bit rate may vary afterwards. No sample rate
        // appears twice in kRates, so an equal rate also means an equal version and
        // framesPerPacket holds for the whole file.
        if (mp3.packets.empty())
        {
            mp3.frequency = rate;
            mp3.channels = channels;
            mp3.framesPerPacket = samples;
        }
        else if (rate != mp3.frequency || channels != mp3.channels)
            throw Error("MPEG frame at byte " + std::to_string(position) + " changes the rate or channel count");
        if (length < 4 || length > bytes.size() - position)
        {
            // A cut last frame is dropped; a cut file before any frame is no MP3.
            if (mp3.packets.empty())
                throw Error("the first MPEG frame runs past the end of the file");
            break;
        }
        mp3.packets.push_back({static_cast<SInt64>(position), 0, length});
        mp3.maxPacketSize = std::max(mp3.maxPacketSize, length);
        position += length;
    }
    if (mp3.packets.empty())
        throw Error("no MPEG audio frames");
    // Position now stands after the last whole frame, which leaves out a trailing tag or cut
    // frame. Packets found at 267 and 684 move to 0 and 417.
    size_t const first = static_cast<size_t>(mp3.packets.front().mStartOffset);
    mp3.data.assign(bytes.begin() + first, bytes.begin() + position);
    for (auto& packet : mp3.packets)
        packet.mStartOffset -= static_cast<SInt64>(first);
    return mp3;
}

// Replaces "audioFile" with ordinary fields by filling a temporary clip and reading its fields
// back. The entry's fields are written only at the end, so a refused sound leaves them as they
// were.
void PrepareAudioClip(Json& object, std::string const& sourceFolder, std::string const& where)
{
    std::string const at = where + ".audioFile";
    if (!object["audioFile"].is_string())
        throw Error(at + ": expected a path");
    if (!object.contains("class") || object["class"] != "AudioClip")
        throw Error(at + ": only an AudioClip object reads a sound file");
    std::string const path = object["audioFile"].get<std::string>();
    // An absolute path, or one without a source folder, is used as given; "a.wav" in folder "snd"
    // becomes "snd/a.wav".
    std::string const full = path.empty() || path[0] == '/' || sourceFolder.empty() ? path : sourceFolder + "/" + path;
    std::vector<UInt8> const bytes = ReadBinaryFile(full, at);
    EnsureEngineClasses();
    ClipPtr clip(static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kObjectCreationDefault)));
    // A default name, "ball" for "snd/ball.wav", which the entry's own fields may replace below.
    clip->SetName(GetLastPathNameComponent(DeletePathNameExtension(path)));
    try
    {
        if (EndsWith(path, ".wav"))
        {
            WavData const wav = ParseWav(bytes);
            int const format = wav.bits == 8 ? (wav.channels == 1 ? AudioClip::kFormatPCM8Mono : AudioClip::kFormatPCM8Stereo)
                                             : (wav.channels == 1 ? AudioClip::kFormatPCM16Mono : AudioClip::kFormatPCM16Stereo);
            // Length is frames over rate: 88200 bytes of 16-bit stereo are 22050 frames, or 0.5
            // seconds at 44100 Hz.
            size_t const frames = wav.samples.size() / static_cast<size_t>(wav.channels * wav.bits / 8);
            if (!clip->SetData(format, wav.frequency, static_cast<int>(wav.samples.size()),
                               static_cast<float>(double(frames) / wav.frequency), wav.samples.data()))
                throw Error(clip->GetRefusal());
        }
        else if (EndsWith(path, ".ogg"))
        {
            // The size is tested first because the cast to int would not hold a larger one.
            if (bytes.size() > 0x7FFFFFFF || !clip->SetOggVorbis(bytes.data(), static_cast<int>(bytes.size())))
                throw Error("not an Ogg Vorbis stream of 1 or 2 channels");
        }
        else if (EndsWith(path, ".mp3"))
        {
            Mp3Data const mp3 = ParseMp3(bytes);
            AudioClip::TransferableAudioStreamBasicDescription d;
            d.mSampleRate = mp3.frequency;
            d.mFormatID = kAudioFormatMPEGLayer3;
            d.mFramesPerPacket = static_cast<UInt32>(mp3.framesPerPacket);
            d.mChannelsPerFrame = static_cast<UInt32>(mp3.channels);
            if (!clip->SetNativeData(d, mp3.packets, mp3.maxPacketSize, mp3.data))
                throw Error(clip->GetRefusal());
        }
        else
            throw Error("expected a .wav, .ogg or .mp3 file");
    }
    catch (Error const& error)
    {
        // The parsers know neither the entry nor the path, so both are put in front of their
        // message here.
        throw Error(at + ": " + path + ": " + error.what());
    }
    Json fields = ObjectFields(*clip);
    // Fields given in the description win over those from the sound. In a merge patch a null
    // removes a field and an array replaces the whole array.
    if (object.contains("fields"))
        fields.merge_patch(object["fields"]);
    object["fields"] = fields;
    // The build refuses entry keys it does not know, and this one is not on its list.
    object.erase("audioFile");
}
} // namespace kdata

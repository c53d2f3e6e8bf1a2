// Ogg Vorbis decoding over memory through libvorbisfile's callbacks; every read stays within the bytes.

#include "Runtime/Audio/VorbisStream.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace
{
// A read position over bytes it does not own. Position never exceeds size: ReadMemory and
// SeekMemory both keep to this, and the subtraction in ReadMemory would wrap around without it.
struct MemoryCursor
{
    UInt8 const* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Follows fread: whole items only, and the count of items is returned. With 10 bytes left and
// items of 4 bytes, it copies 8 and returns 2. A size of 0 is answered early because it would
// divide by zero.
size_t ReadMemory(void* destination, size_t size, size_t count, void* source)
{
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(source);
    if (size == 0)
        return 0;
    size_t const left = cursor.size - cursor.position;
    size_t const items = std::min(count, left / size);
    std::memcpy(destination, cursor.data + cursor.position, items * size);
    cursor.position += items * size;
    return items;
}

// Follows fseek, with SEEK_SET as the base of 0. A target equal to the size is valid, since the
// library seeks to the end to learn the length; a refused target leaves the position unchanged.
int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(cursor.position);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(cursor.size);
    ogg_int64_t const target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(cursor.size))
        return -1;
    cursor.position = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryCursor*>(source)->position);
}

// There is no close callback, so ov_clear leaves the bytes alone; their owner frees them.
ov_callbacks const kMemoryCallbacks = {&ReadMemory, &SeekMemory, nullptr, &TellMemory};

// Opens the file over the cursor; the channel count must map to an OpenAL format.
bool OpenFile(OggVorbis_File& file, MemoryCursor& cursor, int& alFormat, int& frequency)
{
    if (cursor.data == nullptr || cursor.size == 0)
        return false;
    // When the open fails, libvorbisfile has already cleared the file, so only the refusal below
    // has to call ov_clear.
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, kMemoryCallbacks) != 0)
        return false;
    vorbis_info const* info = ov_info(&file, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || info->rate > 192000)
    {
        ov_clear(&file);
        return false;
    }
    alFormat = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    frequency = static_cast<int>(info->rate);
    return true;
}
// Opens a file over bytes that the caller keeps for the file's life.
bool OpenBytes(UInt8 const* data, int size, OggVorbis_File& file, MemoryCursor& cursor, int& alFormat, int& frequency)
{
    // A negative size must be refused before the cast, which would turn it into a huge length.
    if (data == nullptr || size <= 0)
        return false;
    cursor.data = data;
    cursor.size = static_cast<size_t>(size);
    cursor.position = 0;
    return OpenFile(file, cursor, alFormat, frequency);
}
} // namespace

// The library keeps a pointer to the cursor, so both live in one heap object whose address stays
// fixed while the file is open. The shared bytes keep the cursor's data alive.
struct VorbisStream::Impl
{
    SharedAudioBytes bytes;
    MemoryCursor cursor;
    OggVorbis_File file;
};

VorbisStream::VorbisStream() : m_Impl(new Impl()), m_Open(false), m_ALFormat(0), m_Frequency(0) {}

VorbisStream::~VorbisStream()
{
    Cleanup();
}

bool VorbisStream::Init(SharedAudioBytes const& bytes)
{
    // Closes an earlier stream first, so one object can be opened again and again.
    Cleanup();
    if (bytes == nullptr)
        return false;
    m_Impl->bytes = bytes;
    m_Impl->cursor.data = bytes->data();
    m_Impl->cursor.size = bytes->size();
    m_Impl->cursor.position = 0;
    m_Open = OpenFile(m_Impl->file, m_Impl->cursor, m_ALFormat, m_Frequency);
    if (!m_Open)
        m_Impl->bytes.reset();
    return m_Open;
}

int VorbisStream::Read(void* destination, int byteLimit, int* section)
{
    // A closed stream gives an error, while an open one asked for no bytes gives 0, the same value
    // as the end of the data.
    if (!m_Open || byteLimit <= 0)
        return m_Open ? 0 : -1;
    int ignored = 0;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. One call may return far
    // less than byteLimit, so callers that want a full block must loop.
    long const n = ov_read(&m_Impl->file, static_cast<char*>(destination), byteLimit, 0, 2, 1,
                           section != nullptr ? section : &ignored);
    // A hole is a gap in the data that decoding can continue past, so it is not reported as an
    // error.
    if (n == OV_HOLE)
        return Read(destination, byteLimit, section);
    return static_cast<int>(n);
}

void VorbisStream::Rewind()
{
    if (m_Open)
        ov_raw_seek(&m_Impl->file, 0);
}

double VorbisStream::GetTimePosition() const
{
    return m_Open ? ov_time_tell(&m_Impl->file) : 0.0;
}

void VorbisStream::SetTimePosition(double seconds)
{
    // Negative times are clamped to the start: -2.5 seeks to 0.
    if (m_Open)
        ov_time_seek(&m_Impl->file, std::max(0.0, seconds));
}

void VorbisStream::Cleanup()
{
    // The file is cleared before the bytes and cursor it refers to. The m_Open test keeps a
    // repeated call from clearing it twice.
    if (m_Open)
        ov_clear(&m_Impl->file);
    m_Open = false;
    m_Impl->bytes.reset();
    m_Impl->cursor = MemoryCursor();
}

// The bytes need to stay valid only during the call. A decode error part-way empties pcm, so the
// caller never gets a truncated clip.
bool VorbisStream::Decompress(UInt8 const* data, int size, std::vector<UInt8>& pcm, int& alFormat, int& frequency)
{
    pcm.clear();
    MemoryCursor cursor;
    OggVorbis_File file;
    if (!OpenBytes(data, size, file, cursor, alFormat, frequency))
        return false;
    char block[16384];
    int section = 0;
    bool ok = true;
    for (;;)
    {
        long const n = ov_read(&file, block, sizeof block, 0, 2, 1, &section);
        if (n == OV_HOLE)
            continue;
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        pcm.insert(pcm.end(), block, block + n);
    }
    ov_clear(&file);
    if (!ok)
        pcm.clear();
    return ok;
}

bool VorbisStream::CalculateLengthAndFrequency(UInt8 const* data, int size, float& seconds, int& frequency)
{
    MemoryCursor cursor;
    OggVorbis_File file;
    int alFormat = 0;
    if (!OpenBytes(data, size, file, cursor, alFormat, frequency))
        return false;
    // The -1 asks for the length of the whole file. The library reports failure as a negative
    // value, and seconds is then left untouched.
    double const length = ov_time_total(&file, -1);
    ov_clear(&file);
    if (length < 0.0)
        return false;
    seconds = static_cast<float>(length);
    return true;
}

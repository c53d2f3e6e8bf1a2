/*
 * Unpacks a web stream while it is still downloading. UpdateProgress is handed all bytes received
 * so far: it parses the header from the start until it is complete, then feeds the LZMA body to
 * one DecompressedLZMAFile, which decodes into a single buffer and reads the file table at its
 * front. The file entries point into that buffer and live as long as the stream. Progress,
 * readiness and the error are published through atomics, and once an error is set, later updates
 * do nothing. The size limits are shared by all streams.
 */
#include "Runtime/Export/KreloWebStream.h"

#include "Runtime/Utilities/EndianHelper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

char const* const kInvalidKreloWebFile = "Invalid Krelo Web File.";
char const* const kWebStreamOutOfMemory = "Failed to decompress web stream because of insufficent memory.";

namespace
{
char const kSignature[] = "KreloWeb";

std::atomic<UInt32> gMaxUncompressedSize{WebStreamLimits().maxUncompressedSize};
std::atomic<UInt32> gMaxDictionarySize{WebStreamLimits().maxDictionarySize};

// The bytes are widened before shifting, so a top byte of 128 or more does not shift into a sign
// bit. Bytes 00 01 00 00 give 256.
UInt32 ReadLittleEndian32(UInt8 const* p)
{
    return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24);
}
} // namespace

// Init reads the limits when a body starts, so a change does not affect a body already being
// decoded.
void SetWebStreamLimits(WebStreamLimits const& limits)
{
    gMaxUncompressedSize.store(limits.maxUncompressedSize);
    gMaxDictionarySize.store(limits.maxDictionarySize);
}

WebStreamLimits GetWebStreamLimits()
{
    WebStreamLimits limits;
    limits.maxUncompressedSize = gMaxUncompressedSize.load();
    limits.maxDictionarySize = gMaxDictionarySize.load();
    return limits;
}

// Moves the cursor only on success, so a caller can retry the same position once more bytes are
// there. 00 00 01 02 gives 258, and FF FF FF FE gives -2, so callers must reject negative values
// themselves.
bool ReadBigEndian(UInt8 const*& cursor, UInt8 const* end, SInt32& out)
{
    if (cursor > end || end - cursor < 4)
        return false;
    UInt32 value = (UInt32(cursor[0]) << 24) | (UInt32(cursor[1]) << 16) | (UInt32(cursor[2]) << 8) | UInt32(cursor[3]);
    out = static_cast<SInt32>(value);
    cursor += 4;
    return true;
}

bool ReadString(UInt8 const*& cursor, UInt8 const* end, std::string& out)
{
    return ReadNullTerminatedString(cursor, end, out);
}

// Keeps no position between calls: each one parses from the first byte again. An incomplete result
// may leave some header fields already filled, so they count only once m_Complete is set.
int ParseStreamHeader(KreloWebStreamHeader& header, UInt8 const* begin, UInt8 const* end)
{
    if (begin == nullptr || end < begin)
        return kStreamHeaderNeedsMoreData;

    // Decide on the signature as soon as its bytes differ, so that a download that is not a web
    // stream is not rescanned for a terminator with every block.
    size_t available = size_t(end - begin);
    // sizeof includes the terminating zero, so a longer word that merely starts with the signature
    // fails too. With only 3 bytes received, just those 3 are compared.
    if (std::memcmp(begin, kSignature, std::min(available, sizeof(kSignature))) != 0)
        return kStreamHeaderInvalid;

    // Reading stops at the cap: a header that has not completed within it is invalid.
    bool capped = available > size_t(kMaxWebStreamHeaderSize);
    UInt8 const* limit = capped ? begin + kMaxWebStreamHeaderSize : end;
    int const incomplete = capped ? kStreamHeaderInvalid : kStreamHeaderNeedsMoreData;

    UInt8 const* cursor = begin;
    std::string signature;
    if (!ReadString(cursor, limit, signature))
        return incomplete;
    if (signature != kSignature)
        return kStreamHeaderInvalid;

    SInt32 levelCount = 0;
    if (!ReadBigEndian(cursor, limit, header.m_StoredValue1) || !ReadString(cursor, limit, header.m_StoredText1) ||
        !ReadString(cursor, limit, header.m_StoredText2) || !ReadBigEndian(cursor, limit, header.m_StoredValue2) ||
        !ReadBigEndian(cursor, limit, header.m_HeaderSize) || !ReadBigEndian(cursor, limit, header.m_LevelsNeeded) ||
        !ReadBigEndian(cursor, limit, levelCount))
        return incomplete;

    // This also rejects a negative level count, because m_LevelsNeeded is at least 0 and would
    // exceed it. The conversion to size_t below depends on that.
    if (header.m_LevelsNeeded < 0 || header.m_LevelsNeeded > levelCount)
        return kStreamHeaderInvalid;
    // The level table lies before the body.
    SInt64 tableEnd = SInt64(cursor - begin) + SInt64(levelCount) * 8;
    // Each level takes two 4-byte numbers. With the cursor at 60 and 3 levels the table ends at
    // 84, so m_HeaderSize must be at least 84. The sum is 64-bit, so a huge count cannot wrap
    // around.
    if (tableEnd > SInt64(header.m_HeaderSize))
        return kStreamHeaderInvalid;

    std::vector<std::pair<SInt32, SInt32>> levels;
    // Reserves no more than the bytes at hand can hold: a declared count of 1000000 with 80 bytes
    // left reserves 10 entries.
    levels.reserve(std::min<size_t>(size_t(levelCount), size_t(limit - cursor) / 8));
    for (SInt32 i = 0; i < levelCount; ++i)
    {
        std::pair<SInt32, SInt32> level;
        if (!ReadBigEndian(cursor, limit, level.first) || !ReadBigEndian(cursor, limit, level.second))
            return incomplete;
        if (level.first < 0 || level.second < 0)
            return kStreamHeaderInvalid;
        levels.push_back(level);
    }
    // Swapped in only when every level has been read, so the header never holds a partial table.
    header.m_Levels.swap(levels);
    header.m_Complete = true;
    return kStreamHeaderComplete;
}

// A table count of -1 means the count has not been read yet; 0 is a valid count for an empty
// table.
DecompressedLZMAFile::DecompressedLZMAFile()
    : m_InputPosition(0)
    , m_DecodedSize(0)
    , m_Decoder(LZMA_STREAM_INIT)
    , m_DecoderActive(false)
    , m_DecoderEnded(false)
    , m_Output(nullptr)
    , m_UncompressedSize(0)
    , m_TableCount(-1)
    , m_TableEntriesRead(0)
    , m_TablePosition(0)
    , m_NameSearched(0)
    , m_TableInvalid(false)
{
}

// The entries in m_Files point into m_Output and become invalid here.
DecompressedLZMAFile::~DecompressedLZMAFile()
{
    if (m_DecoderActive)
        lzma_end(&m_Decoder);
    std::free(m_Output);
}

int DecompressedLZMAFile::Init(UInt8 const* body, size_t size)
{
    if (body == nullptr || size < size_t(kBodyHeaderSize))
        return kLZMAInitNeedsMoreData;

    lzma_filter propertiesFilter = {LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&propertiesFilter, nullptr, body, kPropertiesSize) != LZMA_OK)
        return kLZMAInitInvalid;
    // The options are copied out because liblzma allocated them, with malloc as no allocator was
    // given, and they must be freed on our side.
    lzma_options_lzma options = *static_cast<lzma_options_lzma*>(propertiesFilter.options);
    std::free(propertiesFilter.options);

    // Only the low 32 bits of the stored size are used; all ones means "unknown", which this
    // container does not allow.
    UInt32 uncompressedSize = ReadLittleEndian32(body + kPropertiesSize);
    if (uncompressedSize == 0xFFFFFFFFu)
        return kLZMAInitInvalid;

    // The decoder never looks further back than the decoded size, so a larger dictionary is not
    // allocated; a declared size of 0 means the output itself serves as the dictionary.
    UInt64 dictionarySize = options.dict_size;
    // A body of 1000 bytes that declares an 8 MiB dictionary is cut to 1000 and then raised to the
    // liblzma minimum of 4096. The limit is checked after this, so it applies to what would really
    // be allocated.
    if (dictionarySize == 0 || dictionarySize > uncompressedSize)
        dictionarySize = uncompressedSize;
    dictionarySize = std::max<UInt64>(dictionarySize, LZMA_DICT_SIZE_MIN);
    if (dictionarySize > gMaxDictionarySize.load())
        return kLZMAInitInvalid;
    options.dict_size = UInt32(dictionarySize);
    options.preset_dict = nullptr;
    options.preset_dict_size = 0;
    // The decoder is told the exact output size, yet an end marker in the data is accepted as
    // well.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options.ext_size_low = uncompressedSize;
    options.ext_size_high = 0;

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_decoder(&m_Decoder, filters) != LZMA_OK)
        return kLZMAInitInvalid;
    // Set before the output is allocated, so the destructor also releases the decoder when that
    // allocation fails.
    m_DecoderActive = true;
    m_DecoderEnded = false;
    m_InputPosition = kBodyHeaderSize;
    m_DecodedSize = 0;

    // Sizes are kept as SInt32, hence the upper bound. A size over the limit skips the allocation
    // and is reported as out of memory. An empty body still allocates 1 byte, so that a null
    // buffer can only mean failure.
    if (uncompressedSize <= gMaxUncompressedSize.load() && uncompressedSize <= 0x7FFFFFFFu)
        m_Output = static_cast<UInt8*>(std::malloc(std::max<size_t>(uncompressedSize, 1)));
    if (m_Output == nullptr)
    {
        printf_console("Could not allocate decompress buffer (size %d)\n", static_cast<int>(uncompressedSize));
        return kLZMAInitOutOfMemory;
    }
    m_UncompressedSize = static_cast<SInt32>(uncompressedSize);
    return kLZMAInitStarted;
}

// Takes the body from its first byte each time, not just the new part; m_InputPosition remembers
// how much was consumed. Returns 0 on failure and 1 otherwise, including when there is nothing
// left to do.
int DecompressedLZMAFile::Feed(UInt8 const* body, size_t size, bool finished)
{
    if (m_Output == nullptr)
    {
        printf_console("Decompress buffer is null!\n");
        return 0;
    }
    if (m_DecoderEnded || m_DecodedSize == m_UncompressedSize)
        return 1;

    size_t available = size > m_InputPosition ? size - m_InputPosition : 0;
    // Without new input the decoder cannot make progress, and liblzma counts a call without
    // progress towards a buffer error.
    if (available == 0 && !finished)
        return 1;

    m_Decoder.next_in = body + m_InputPosition;
    m_Decoder.avail_in = available;
    m_Decoder.next_out = m_Output + m_DecodedSize;
    m_Decoder.avail_out = size_t(m_UncompressedSize - m_DecodedSize);
    lzma_ret ret = lzma_code(&m_Decoder, finished ? LZMA_FINISH : LZMA_RUN);
    // With position 1000 and size 1500 the decoder is offered 500 bytes; if it leaves 20 unread,
    // the next call starts at 1480.
    m_InputPosition += available - m_Decoder.avail_in;
    m_DecodedSize = static_cast<SInt32>(m_Decoder.next_out - m_Output);
    // The caller's buffer may have moved by the next call, so no pointer into it is kept; the next
    // call sets both again.
    m_Decoder.next_in = nullptr;
    m_Decoder.next_out = nullptr;

    if (ret == LZMA_STREAM_END)
    {
        m_DecoderEnded = true;
        return 1;
    }
    if (ret != LZMA_OK)
        return 0;
    // The whole body has arrived but does not hold the promised bytes.
    if (finished && m_DecodedSize < m_UncompressedSize && m_Decoder.avail_in == 0)
        return 0;
    return 1;
}

void DecompressedLZMAFile::AddFile(SInt32 index, std::string const& name, SInt32 offset, SInt32 size)
{
    // When a name occurs twice, the later table entry wins, whatever order the files finish
    // decoding in. If index 2 is already stored and index 0 completes afterwards, index 0 is
    // ignored.
    std::pair<std::map<std::string, SInt32>::iterator, bool> slot = m_FileIndex.insert(std::make_pair(name, index));
    if (!slot.second)
    {
        if (slot.first->second > index)
            return;
        slot.first->second = index;
    }
    m_Files[name] = Data{size, m_Output + offset};
}

// Resumable: each call goes on from the last whole entry, then adds the pending files whose bytes
// have been decoded since.
int DecompressedLZMAFile::LoadFiles()
{
    if (m_Output == nullptr)
        return kFileTableIncomplete;
    if (m_TableInvalid)
        return kFileTableInvalid;
    UInt8 const* decoded = m_Output;
    UInt8 const* end = m_Output + m_DecodedSize;

    if (m_TableCount < 0)
    {
        UInt8 const* cursor = decoded;
        SInt32 count = 0;
        if (!ReadBigEndian(cursor, end, count))
            return kFileTableIncomplete;
        // An entry takes at least 9 bytes (an empty name, offset and size).
        if (count < 0 || SInt64(count) * 9 > SInt64(m_UncompressedSize) - 4)
        {
            // Remembered, so later calls fail at once without reading the count again.
            m_TableInvalid = true;
            return kFileTableInvalid;
        }
        m_TableCount = count;
        m_TablePosition = 4;
        m_NameSearched = 4;
    }

    // Entries on from the last one read; a name cut by the decoded end is searched on from where the
    // last search stopped.
    while (m_TableEntriesRead < m_TableCount)
    {
        UInt8 const* name = decoded + m_TablePosition;
        UInt8 const* searchFrom = decoded + std::max(m_TablePosition, m_NameSearched);
        UInt8 const* terminator = static_cast<UInt8 const*>(std::memchr(searchFrom, 0, size_t(end - searchFrom)));
        if (terminator == nullptr)
        {
            m_NameSearched = m_DecodedSize;
            break;
        }
        // If the offset or size is still cut off, the entry is read again next time and the search
        // finds this terminator immediately.
        m_NameSearched = SInt32(terminator - decoded);
        UInt8 const* cursor = terminator + 1;
        SInt32 offset = 0, size = 0;
        if (!ReadBigEndian(cursor, end, offset) || !ReadBigEndian(cursor, end, size))
            break;
        // Counted even for entries left out below, so that the index stays the table position and
        // the total can still reach m_TableCount.
        SInt32 index = m_TableEntriesRead++;
        m_TablePosition = SInt32(cursor - decoded);
        // Entries that point outside the body are left out; the others once their bytes are decoded.
        SInt64 fileEnd = SInt64(offset) + SInt64(size);
        if (offset < 0 || size < 0 || fileEnd > SInt64(m_UncompressedSize))
            continue;
        SInt32 nameOffset = SInt32(name - decoded), nameLength = SInt32(terminator - name);
        if (fileEnd <= SInt64(m_DecodedSize))
            AddFile(index, std::string(reinterpret_cast<char const*>(name), size_t(nameLength)), offset, size);
        else
            m_Pending.push(PendingFile{fileEnd, index, nameOffset, nameLength, offset, size});
    }

    // Stopping at the first unfinished file relies on the queue yielding the smallest end first.
    while (!m_Pending.empty() && m_Pending.top().end <= SInt64(m_DecodedSize))
    {
        PendingFile const& file = m_Pending.top();
        AddFile(file.index, std::string(reinterpret_cast<char const*>(decoded + file.nameOffset), size_t(file.nameLength)),
                file.offset, file.size);
        // Popped only after AddFile, because file refers to the queue's top element.
        m_Pending.pop();
    }
    // Complete means that the whole table has been read; files may still be pending on their
    // bytes.
    return m_TableEntriesRead == m_TableCount ? kFileTableComplete : kFileTableIncomplete;
}

KreloWebStream::KreloWebStream()
    : m_File(nullptr)
    , m_LevelsLoaded(0)
    , m_Ready(false)
    , m_Error(nullptr)
    , m_AssetBundleInstanceID(0)
    , m_RefCount(0)
{
}

KreloWebStream::~KreloWebStream()
{
    delete m_File;
}

void KreloWebStream::Retain()
{
    m_Mutex.Lock();
    ++m_RefCount;
    m_Mutex.Unlock();
}

// The count starts at 0, so an owner must call Retain first. The mutex is a member, so it is
// unlocked before the object deletes itself.
void KreloWebStream::Release()
{
    m_Mutex.Lock();
    bool last = --m_RefCount <= 0;
    m_Mutex.Unlock();
    if (last)
        delete this;
}

bool KreloWebStream::IsComplete() const
{
    return m_Header.m_Complete && size_t(GetLevelsLoaded()) == m_Header.m_Levels.size();
}

// Only the pointer is stored, so the message must outlive the stream, as the constants above do.
void KreloWebStream::SetError(char const* message)
{
    m_Error.store(message, std::memory_order_release);
}

void KreloWebStream::UpdateProgress(UInt8 const* data, size_t size, bool finished)
{
    if (data == nullptr || size == 0 || GetError() != nullptr)
        return;

    // Once the download has finished, whatever still waits for bytes can never complete: an error, so
    // that nobody waits for the stream forever.
    if (!m_Header.m_Complete)
    {
        int result = ParseStreamHeader(m_Header, data, data + size);
        if (result == kStreamHeaderInvalid || (result != kStreamHeaderComplete && finished))
        {
            SetError(kInvalidKreloWebFile);
            return;
        }
        if (result != kStreamHeaderComplete)
            return;
    }

    size_t headerSize = size_t(m_Header.m_HeaderSize);
    size_t bodySize = size > headerSize ? size - headerSize : 0;
    // While the download is still inside the header, as with 80 bytes of a 100-byte header, the
    // body size is 0 and the pointer stops at the end of the data.
    UInt8 const* body = data + std::min(headerSize, size);
    while (size_t(m_LevelsLoaded.load()) < m_Header.m_Levels.size())
    {
        if (m_File == nullptr)
        {
            DecompressedLZMAFile* file = new DecompressedLZMAFile();
            int result = file->Init(body, bodySize);
            if (result != kLZMAInitStarted)
            {
                // If more data is needed, no error is set and the next update starts over with a
                // new object. m_File is therefore set only after Init has succeeded.
                delete file;
                if (result == kLZMAInitInvalid || (result == kLZMAInitNeedsMoreData && finished))
                    SetError(kInvalidKreloWebFile);
                else if (result == kLZMAInitOutOfMemory)
                    SetError(kWebStreamOutOfMemory);
                return;
            }
            m_File = file;
        }

        if (m_File->Feed(body, bodySize, finished) == 0)
            SetError(kInvalidKreloWebFile);

        SInt32 loaded = m_LevelsLoaded.load();
        // The second number of a level is the decoded size it needs. With levels at 1000 and 5000
        // and 3000 bytes decoded, the first is counted and the second returns here.
        if (m_File->GetDecodedSize() < m_Header.m_Levels[size_t(loaded)].second)
        {
            if (finished)
                SetError(kInvalidKreloWebFile);
            return;
        }
        int table = m_File->LoadFiles();
        if (table != DecompressedLZMAFile::kFileTableComplete)
        {
            if (table == DecompressedLZMAFile::kFileTableInvalid || finished)
                SetError(kInvalidKreloWebFile);
            return;
        }
        ++loaded;
        // Stored after LoadFiles has added the files, so a reader that acquires the new count also
        // sees them. With 2 levels needed, m_Ready stays false after the first and turns true with
        // the second.
        m_LevelsLoaded.store(loaded, std::memory_order_release);
        m_Ready.store(loaded >= m_Header.m_LevelsNeeded, std::memory_order_release);
    }
}

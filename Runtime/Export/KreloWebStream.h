#pragma once

// The web stream container: a small uncompressed header ("KreloWeb" signature, level table), then one
// LZMA body holding a file table and the member files. It is fed the growing download buffer on the
// download thread and makes the member files of each level available as soon as they are decoded.

#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Types.h"

#include <lzma.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

// Reads one big-endian int32 / one 0-terminated string at cursor. Fails, leaving the cursor where it
// was, when the bytes before end do not hold the whole item.
bool ReadBigEndian(UInt8 const*& cursor, UInt8 const* end, SInt32& out);
bool ReadString(UInt8 const*& cursor, UInt8 const* end, std::string& out);

struct KreloWebStreamHeader
{
    SInt32 m_StoredValue1 = 0;   // stored, not interpreted
    std::string m_StoredText1;   // stored, not interpreted
    std::string m_StoredText2;   // stored, not interpreted
    SInt32 m_StoredValue2 = 0;   // stored, not interpreted
    SInt32 m_HeaderSize = 0;     // offset of the LZMA body from the start of the container
    SInt32 m_LevelsNeeded = 0;   // levels that must be complete before the stream is ready
    // Per level: a stored value, then the decoded size at which the level is complete.
    std::vector<std::pair<SInt32, SInt32>> m_Levels;
    bool m_Complete = false;
};

enum ParseStreamHeaderResult
{
    kStreamHeaderComplete = 0,
    kStreamHeaderNeedsMoreData = 1,
    kStreamHeaderInvalid = 2
};

// Largest header (through the level table) the parser waits for; a longer one is invalid.
enum { kMaxWebStreamHeaderSize = 1 << 20 };

// Parses the header from begin; returns a ParseStreamHeaderResult. Always restarts at begin.
int ParseStreamHeader(KreloWebStreamHeader& header, UInt8 const* begin, UInt8 const* end);

// Caps on what a downloaded body may make us allocate. Read on download threads.
struct WebStreamLimits
{
    UInt32 maxUncompressedSize = 256u << 20;
    UInt32 maxDictionarySize = 64u << 20;
};
void SetWebStreamLimits(WebStreamLimits const& limits);
WebStreamLimits GetWebStreamLimits();

// An archive of named files held in memory.
class DecompressedDataFile
{
public:
    struct Data
    {
        SInt32 size;
        UInt8 const* data;
    };
    typedef std::map<std::string, Data> FileMap;

    virtual ~DecompressedDataFile() {}

    FileMap const& GetFiles() const { return m_Files; }

protected:
    FileMap m_Files;
};

enum LZMAInitResult
{
    kLZMAInitStarted = 0,
    kLZMAInitNeedsMoreData = -1,
    kLZMAInitInvalid = 1,
    kLZMAInitOutOfMemory = 2
};

// The decoded LZMA body. Positions are offsets, so the caller may pass a buffer that has moved
// since the last call (the download buffer does when it grows).
class DecompressedLZMAFile : public DecompressedDataFile
{
public:
    enum { kPropertiesSize = 5, kBodyHeaderSize = 13 };

    DecompressedLZMAFile();
    ~DecompressedLZMAFile() override;
    DecompressedLZMAFile(DecompressedLZMAFile const&) = delete;
    DecompressedLZMAFile& operator=(DecompressedLZMAFile const&) = delete;

    enum LoadFilesResult
    {
        kFileTableInvalid = -1,  // the table cannot fit in the body: it will never be read
        kFileTableIncomplete = 0,
        kFileTableComplete = 1
    };

    // Returns an LZMAInitResult.
    int Init(UInt8 const* body, size_t size);
    // Decodes what has arrived; 1 when the decoder reported no error, 0 otherwise.
    int Feed(UInt8 const* body, size_t size, bool finished);
    // Reads the file table on from where the last call stopped and adds the files whose bytes are now
    // decoded; returns a LoadFilesResult. Each entry is read once and each file added once, so the
    // calls of a whole download cost time linear in the body.
    int LoadFiles();

    SInt32 GetDecodedSize() const { return m_DecodedSize; }
    SInt32 GetUncompressedSize() const { return m_UncompressedSize; }
    UInt8 const* GetDecodedData() const { return m_Output; }

private:
    // A table entry whose bytes are not decoded yet; the name lies in the decoded bytes.
    struct PendingFile
    {
        SInt64 end;
        SInt32 index;
        SInt32 nameOffset;
        SInt32 nameLength;
        SInt32 offset;
        SInt32 size;
        bool operator>(PendingFile const& other) const
        {
            return end != other.end ? end > other.end : index > other.index;
        }
    };
    // Adds entry number index unless the map holds a later entry of the same name.
    void AddFile(SInt32 index, std::string const& name, SInt32 offset, SInt32 size);

    size_t m_InputPosition;
    SInt32 m_DecodedSize;
    lzma_stream m_Decoder;
    bool m_DecoderActive;
    bool m_DecoderEnded;
    UInt8* m_Output;
    SInt32 m_UncompressedSize;

    // File table progress: the count (-1 until read), the entries read, where the next entry starts
    // and how far its name was searched for its end.
    SInt32 m_TableCount;
    SInt32 m_TableEntriesRead;
    SInt32 m_TablePosition;
    SInt32 m_NameSearched;
    bool m_TableInvalid;
    std::priority_queue<PendingFile, std::vector<PendingFile>, std::greater<PendingFile>> m_Pending;
    std::map<std::string, SInt32> m_FileIndex; // table index of each file in the map
};

class KreloWebStream
{
public:
    KreloWebStream();
    KreloWebStream(KreloWebStream const&) = delete;
    KreloWebStream& operator=(KreloWebStream const&) = delete;

    // data and size are the whole download buffer so far; finished is true on the last call, after
    // the download ended without error. Runs on the download thread under its partial-data lock.
    void UpdateProgress(UInt8 const* data, size_t size, bool finished);

    void Retain();
    // The last Release destroys the stream and its container file.
    void Release();

    // Null until the body starts. Read the file map under the download's partial-data lock.
    DecompressedLZMAFile* GetCompressedFile() { return m_File; }
    KreloWebStreamHeader const& GetHeader() const { return m_Header; }

    // Ready and error are written once each by the download thread and read without a lock.
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    char const* GetError() const { return m_Error.load(std::memory_order_acquire); }
    // Every level decoded and its files made available.
    bool IsComplete() const;
    SInt32 GetLevelsLoaded() const { return m_LevelsLoaded.load(std::memory_order_acquire); }

    // Instance ID of the asset bundle made from this stream, 0 until one is made.
    SInt32 GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void SetAssetBundleInstanceID(SInt32 instanceID) { m_AssetBundleInstanceID = instanceID; }

private:
    ~KreloWebStream();
    void SetError(char const* message);

    KreloWebStreamHeader m_Header;
    DecompressedLZMAFile* m_File;
    std::atomic<SInt32> m_LevelsLoaded;
    std::atomic<bool> m_Ready;
    std::atomic<char const*> m_Error;
    SInt32 m_AssetBundleInstanceID;
    SInt32 m_RefCount;
    Mutex m_Mutex;
};

extern char const* const kInvalidKreloWebFile;
extern char const* const kWebStreamOutOfMemory;

/*
 * Reads a data file's tables up front and builds its objects later, on request. Either initialiser
 * replaces the cache and ends in ReadHeader, which checks the fixed header, loads the whole
 * metadata block and has ReadHeaderImpl parse it in the byte order named by its first byte. The
 * resulting type and object tables drive ReadObject, which produces an object, compares the stored
 * type with the current one and picks a reader over the same cache. Initialisation must therefore
 * succeed before objects are requested.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/CacheWrap.h"
#include "Runtime/Utilities/EndianHelper.h"
#include "Runtime/Utilities/FileCacherRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// A memory cache that names its data file in the cursor's messages.
class NamedMemoryCacherRead : public MemoryCacherRead
{
public:
    NamedMemoryCacherRead(std::string const& path, UInt8* data, int length)
        : MemoryCacherRead(data, length), m_Path(path)
    {
    }
    std::string GetPathName() const override { return m_Path; }

private:
    std::string m_Path;
};

SInt32 ReadBigEndianInt32(UInt8 const* bytes)
{
    // Built by value, so the result is the same on any host: 00 00 01 02 gives 258. The bytes are
    // widened to unsigned first because a top byte of 128 or more would otherwise be shifted into
    // the sign bit.
    return static_cast<SInt32>((static_cast<UInt32>(bytes[0]) << 24) | (static_cast<UInt32>(bytes[1]) << 16) |
                               (static_cast<UInt32>(bytes[2]) << 8) | static_cast<UInt32>(bytes[3]));
}

// Walks the metadata block; every read is checked against its end.
template<bool kSwap>
class MetadataReader
{
public:
    MetadataReader(UInt8 const* begin, UInt8 const* end) : m_Cursor(begin), m_End(end) {}

    template<class T>
    bool Read(T& value)
    {
        // Compares sizes instead of advancing the pointer past the end. On failure neither the
        // value nor the cursor changes.
        if (static_cast<size_t>(m_End - m_Cursor) < sizeof(T))
            return false;
        // Copied, not cast, because strings of any length come before later fields and leave them
        // unaligned.
        std::memcpy(&value, m_Cursor, sizeof(T));
        if (kSwap)
            SwapEndianBytes(value);
        m_Cursor += sizeof(T);
        return true;
    }

    bool ReadString(std::string& out) { return ReadNullTerminatedString(m_Cursor, m_End, out); }

    // A count of items of at least minItemSize bytes each that fit in what is left.
    bool ReadCount(SInt32& count, int minItemSize)
    {
        if (!Read(count) || count < 0)
            return false;
        // Bounds a stored count before anyone loops or allocates by it: 1000 items of 20 bytes
        // need 20000 bytes and fail if 500 are left. The product is taken in 64 bits so that it
        // cannot wrap.
        return static_cast<long long>(count) * minItemSize <= static_cast<long long>(m_End - m_Cursor);
    }

    // Handed out by reference so that ReadTypeTree can move it past the nodes it consumes and the
    // next Read continues from there.
    UInt8 const*& Cursor() { return m_Cursor; }
    UInt8 const* End() const { return m_End; }

private:
    UInt8 const* m_Cursor;
    UInt8 const* m_End;
};
} // namespace

SerializedFile::SerializedFile()
    : m_Cache(nullptr), m_Version(0), m_MetadataOffset(0), m_MetadataSize(0), m_SwapEndian(false)
{
}

SerializedFile::~SerializedFile()
{
    // The cache is owned through a raw pointer, which is why the class forbids copying.
    delete m_Cache;
}

bool SerializedFile::Initialize(std::string const& path, int cacheSize, int cacheBlockCount, bool read, int options)
{
    // Refused before any member changes, so a file opened earlier stays as it was.
    if (!read)
    {
        ErrorString("Write serialize not supported");
        return false;
    }
    delete m_Cache;
    m_PathName = path;
    m_Cache = new FileCacherRead(path, cacheSize, cacheBlockCount);
    return FinalizeInit(options);
}

bool SerializedFile::InitializeMemory(std::string const& path, UInt8* data, size_t size, int options)
{
    // Cache lengths and positions are int, so a larger buffer is turned away before the cast below
    // could truncate it.
    if (size > static_cast<size_t>(INT_MAX))
        return false;
    delete m_Cache;
    m_PathName = path;
    m_Cache = new NamedMemoryCacherRead(path, data, static_cast<int>(size));
    return FinalizeInit(options);
}

bool SerializedFile::FinalizeInit(int)
{
    if (m_Cache == nullptr)
        return false;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    long long length = m_Cache->GetFileLength();
    // A shorter file could not fill the header buffer.
    if (length < kHeaderSize)
        return false;

    UInt8 header[kHeaderSize];
    ReadFileCache(*m_Cache, header, 0, kHeaderSize);
    SInt32 metadataSize = ReadBigEndianInt32(header);
    SInt32 fileSize = ReadBigEndianInt32(header + 4);
    m_Version = ReadBigEndianInt32(header + 8);

    // The stored file size must match the real length exactly, so truncated or extended files are
    // refused. As it is a 32-bit value, this also keeps every later offset within int.
    if (metadataSize == -1 || length != fileSize)
        return false;
    // The metadata is the last metadataSize bytes and leaves the header alone.
    if (metadataSize < 1 || metadataSize > length - kHeaderSize)
        return false;
    if (m_Version == 1 || m_Version > kNewestVersion)
        return false;
    m_MetadataSize = metadataSize;
    // A 1000-byte file with 300 bytes of metadata gives 700, so object data lies in bytes 12 to
    // 699.
    m_MetadataOffset = static_cast<int>(length - metadataSize);

    std::vector<UInt8> metadata(static_cast<size_t>(metadataSize));
    ReadFileCache(*m_Cache, metadata.data(), m_MetadataOffset, metadataSize);

    // ReadHeaderImpl adds to these tables, so entries of a previously read file must go first.
    m_Types.clear();
    m_Objects.clear();
    m_Externals.clear();
    m_TrailingString.clear();
    // The block has at least one byte, as checked above. Any nonzero value takes the swapping
    // reader here; values above 1 are rejected inside it.
    if (metadata[0] == 0)
        return ReadHeaderImpl<false>(metadata);
    return ReadHeaderImpl<true>(metadata);
}

bool SerializedFile::IsObjectRangeValid(SInt32 start, SInt32 size) const
{
    if (start < kHeaderSize || size < 0)
        return false;
    // Summed in 64 bits, since two large 32-bit values could wrap to a small one and pass. An
    // empty object may start right at the metadata.
    return static_cast<long long>(start) + size <= m_MetadataOffset;
}

template<bool kSwap>
bool SerializedFile::ReadHeaderImpl(std::vector<UInt8> const& metadata)
{
    MetadataReader<kSwap> reader(metadata.data(), metadata.data() + metadata.size());

    UInt8 byteOrder = 0;
    // Needs no check because the block is not empty, and a single byte reads the same in either
    // order.
    reader.Read(byteOrder);
    if (byteOrder > 1)
        return false;
    m_SwapEndian = byteOrder != 0;

    // Each type takes at least its key and a node's fixed fields.
    SInt32 typeCount;
    if (!reader.ReadCount(typeCount, 4))
        return false;
    for (SInt32 i = 0; i < typeCount; i++)
    {
        SInt32 key;
        if (!reader.Read(key))
            return false;
        TypeTree* tree = new TypeTree;
        if (!ReadTypeTree(*tree, reader.Cursor(), reader.End(), m_Version, kSwap))
        {
            // No Type holds the tree yet, so it has to be freed here.
            delete tree;
            return false;
        }
        // The tree passes to the Type here; this class does not delete it afterwards.
        m_Types[key].SetOldType(tree);
    }

    SInt32 objectCount;
    // This check covers the whole table, which is why the field reads in the loop ignore their
    // results. The fields add up to the entry size: four of 4 bytes and two of 2 make 20, and a
    // change to either must keep them equal.
    if (!reader.ReadCount(objectCount, kObjectEntrySize))
        return false;
    for (SInt32 i = 0; i < objectCount; i++)
    {
        SInt32 fileID;
        ObjectInfo info;
        reader.Read(fileID);
        reader.Read(info.byteStart);
        reader.Read(info.byteSize);
        reader.Read(info.typeID);
        reader.Read(info.classID);
        reader.Read(info.flag);
        if (!IsObjectRangeValid(info.byteStart, info.byteSize))
        {
            ErrorString("Object " + std::to_string(fileID) + " of '" + m_PathName +
                        "' lies outside the object data (start " + std::to_string(info.byteStart) + ", size " +
                        std::to_string(info.byteSize) + "); it is skipped");
            // The entry has been read in full, so the cursor already stands at the next one and
            // the rest of the table stays usable.
            continue;
        }
        if (m_Types.count(info.typeID) == 0)
        {
            ErrorString("Object " + std::to_string(fileID) + " of '" + m_PathName + "' names type " +
                        std::to_string(info.typeID) + ", which the file does not describe; it is skipped");
            continue;
        }
        // If a file ID occurs twice, the later entry replaces the earlier one.
        m_Objects[fileID] = info;
    }

    // An external is at least its path's terminator, plus GUID and type from version 5 and the asset
    // path's terminator from version 6.
    int minExternalSize = 1 + (m_Version >= 5 ? 20 : 0) + (m_Version >= 6 ? 1 : 0);
    // The minimum is 22 bytes for version 6, 21 for version 5 and 1 before that; the 20 is four
    // GUID words and the type.
    SInt32 externalCount;
    if (!reader.ReadCount(externalCount, minExternalSize))
        return false;
    m_Externals.resize(static_cast<size_t>(externalCount));
    for (FileIdentifier& external : m_Externals)
    {
        // The order of these reads is the stored order: asset path, GUID, type, path name. A field
        // absent from an older version keeps its default.
        if (m_Version >= 6 && !reader.ReadString(external.assetPath))
            return false;
        if (m_Version >= 5)
        {
            for (UInt32& word : external.guid)
            {
                if (!reader.Read(word))
                    return false;
            }
            if (!reader.Read(external.type))
                return false;
        }
        if (!reader.ReadString(external.pathName))
            return false;
    }

    if (m_Version >= 5 && !reader.ReadString(m_TrailingString))
        return false;
    return true;
}

// Failures before the object exists return null. Size mismatches found after reading are only
// logged, and the object is still returned.
Object* SerializedFile::ReadObject(SInt32 fileID, SInt32 instanceID, ObjectCreationMode mode,
                                   TypeTree const** outTree, bool* outChanged)
{
    // Cleared first, so that an early return leaves the caller with defined values.
    if (outTree != nullptr)
        *outTree = nullptr;
    if (outChanged != nullptr)
        *outChanged = false;

    ObjectMap::const_iterator found = m_Objects.find(fileID);
    if (found == m_Objects.end() || found->second.flag != 0 || m_Cache == nullptr)
        return nullptr;
    ObjectInfo const& info = found->second;
    TypeMap::iterator typeEntry = m_Types.find(info.typeID);
    if (typeEntry == m_Types.end() || typeEntry->second.GetOldType() == nullptr)
        return nullptr;
    Type& type = typeEntry->second;

    Object* object = Object::Produce(info.classID, instanceID, mode);
    if (object == nullptr)
    {
        ErrorString("Could not produce class with ID " + std::to_string(info.classID));
        return nullptr;
    }

    bool perObjectTree = object->GetNeedsPerObjectTypeTree();
    // The current layout is generated from the first object produced for this type and kept for
    // later ones. Classes that need a tree per object are left out, since one object's tree would
    // not hold for the next.
    if (!perObjectTree && type.GetNewType() == nullptr)
    {
        TypeTree* current = new TypeTree;
        GenerateTypeTree(*object, current, kNoTransferFlags);
        type.SetNewType(current);
    }

    int options = kReadWriteFromSerializedFile | (m_SwapEndian ? kSwapEndianess : 0);
    // The streamed reader walks the bytes without consulting the stored tree, so it may only be
    // used when the two layouts agree.
    if (type.IsStreamedCompatible())
    {
        int position;
        // Swapping is a template argument, so the byte order is decided once per object and not
        // per field.
        if (m_SwapEndian)
        {
            StreamedBinaryRead<true> reader;
            reader.Init(options);
            reader.GetCachedReader().InitRead(*m_Cache, info.byteStart, info.byteSize);
            object->VirtualRedirectTransfer(reader);
            position = reader.GetCachedReader().End();
        }
        else
        {
            StreamedBinaryRead<false> reader;
            reader.Init(options);
            reader.GetCachedReader().InitRead(*m_Cache, info.byteStart, info.byteSize);
            object->VirtualRedirectTransfer(reader);
            position = reader.GetCachedReader().End();
        }
        // The layouts match, so the read must end exactly at the stored size: from 100 with 40
        // bytes, at 140.
        if (static_cast<long long>(position) - info.byteStart != info.byteSize)
            ErrorString("position - info.byteStart != info.byteSize");
    }
    else
    {
        SafeBinaryRead reader;
        reader.Init(*type.GetOldType(), info.byteStart, info.byteSize, nullptr, options);
        reader.GetCachedReader().InitRead(*m_Cache, info.byteStart, info.byteSize);
        // Runs before the transfer, so fields the stored layout lacks keep what Reset gave them.
        object->Reset();
        object->VirtualRedirectTransfer(reader);
        // The cursor stops at the object's end: a short object shows in the reads it refused.
        long long position = std::max<long long>(reader.GetCachedReader().End(), reader.GetReadEnd());
        // Only an overrun is reported, since a tolerant read may leave stored bytes unread. With
        // start 100 and size 40, 141 is logged and 140 is not.
        if (position - info.byteStart > info.byteSize)
            ErrorString("position - info.byteStart > info.byteSize");
        if (outChanged != nullptr)
            *outChanged = !perObjectTree;
    }

    if (outTree != nullptr)
        *outTree = type.GetOldType();
    return object;
}

bool SerializedFile::IsAvailable(SInt32 fileID) const
{
    ObjectMap::const_iterator found = m_Objects.find(fileID);
    return found != m_Objects.end() && found->second.flag == 0;
}

int SerializedFile::GetClassID(SInt32 fileID) const
{
    ObjectMap::const_iterator found = m_Objects.find(fileID);
    // The destroyed flag is not looked at, so a destroyed entry still reports its stored class, or
    // 0 if DestroyObject created it.
    return found != m_Objects.end() ? found->second.classID : -1;
}

int SerializedFile::GetHighestID() const
{
    // The map is ordered by file ID, so its last key is the highest. Destroyed entries count too.
    return m_Objects.empty() ? 0 : m_Objects.rbegin()->first;
}

void SerializedFile::GetAllFileIDs(std::vector<SInt32>* out) const
{
    for (ObjectMap::const_iterator it = m_Objects.begin(); it != m_Objects.end(); ++it)
    {
        if (it->second.flag != 0)
            continue;
        Object::RTTI const* rtti = Object::ClassIDToRTTI(it->second.classID);
        if (rtti != nullptr && rtti->factory != nullptr)
            out->push_back(it->first);
    }
}

bool SerializedFile::DestroyObject(SInt32 fileID)
{
    ObjectMap::iterator found = m_Objects.find(fileID);
    if (found != m_Objects.end())
    {
        // The entry stays in the table; the flag alone hides it from ReadObject, IsAvailable and
        // GetAllFileIDs.
        found->second.flag = 1;
        return true;
    }
    // The last field is the flag, so an ID unknown until now is recorded as destroyed from the
    // start.
    m_Objects[fileID] = ObjectInfo{0, 0, 0, 0, 1};
    return false;
}

void SerializedFile::AddExternalRef(FileIdentifier const& identifier)
{
    // With two references present, the new one gets external index 3.
    m_Externals.push_back(identifier);
}

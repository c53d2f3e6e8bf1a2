#pragma once

// The reader of the engine's data files: a 12-byte big-endian header (metadata size, file size, format
// version), object data, and the metadata block at the end of the file (byte order, type trees, object
// table, external references). Objects are produced one at a time on request and filled with the
// streamed reader when their stored layout equals the running program's, else with the tolerant reader.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/Types.h"

#include <map>
#include <string>
#include <vector>

class CacheBase;

// Another data file named by a data file; external index i (from 1) is element i - 1.
struct FileIdentifier
{
    std::string pathName;
    SInt32 type = 0;
    UInt32 guid[4] = {0, 0, 0, 0};
    std::string assetPath;
};

class SerializedFile
{
public:
    enum { kHeaderSize = 12, kObjectEntrySize = 20, kNewestVersion = 6 };

    struct ObjectInfo
    {
        SInt32 byteStart;
        SInt32 byteSize;
        SInt32 typeID;
        SInt16 classID;
        UInt16 flag; // 0: available; anything else: destroyed
    };
    typedef std::map<SInt32, ObjectInfo> ObjectMap;
    typedef std::map<SInt32, Type> TypeMap;

    SerializedFile();
    ~SerializedFile();

    // Reads the file at path through a block cache of cacheBlockCount blocks of cacheSize bytes. Only
    // reading is supported.
    bool Initialize(std::string const& path, int cacheSize, int cacheBlockCount, bool read, int options);
    // Reads size bytes at data, which are not copied and must outlive this object. path names the file
    // in messages.
    bool InitializeMemory(std::string const& path, UInt8* data, size_t size, int options);
    bool FinalizeInit(int options);
    // Checks the header and parses the metadata; false leaves the file unusable.
    bool ReadHeader();

    // Produces and fills the object stored under fileID (not awoken). outTree receives the stored type
    // tree and outChanged whether the object was read tolerantly. Null when the file ID is not in the
    // table, is destroyed, or its class cannot be produced.
    Object* ReadObject(SInt32 fileID, SInt32 instanceID, ObjectCreationMode mode, TypeTree const** outTree,
                       bool* outChanged);

    bool IsAvailable(SInt32 fileID) const;
    // The stored class ID; -1 when the file ID is not in the table.
    int GetClassID(SInt32 fileID) const;
    int GetHighestID() const;
    // Appends, ascending, the available file IDs whose class is registered with a factory.
    void GetAllFileIDs(std::vector<SInt32>* out) const;
    // Marks the entry destroyed (true); an absent file ID gets a destroyed entry (false).
    bool DestroyObject(SInt32 fileID);
    void AddExternalRef(FileIdentifier const& identifier);

    std::vector<FileIdentifier> const& GetExternalRefs() const { return m_Externals; }
    ObjectMap const& GetObjects() const { return m_Objects; }
    TypeMap const& GetTypes() const { return m_Types; }
    int GetVersion() const { return m_Version; }
    int GetMetadataOffset() const { return m_MetadataOffset; }
    int GetMetadataSize() const { return m_MetadataSize; }
    bool IsSwapped() const { return m_SwapEndian; }
    std::string const& GetTrailingString() const { return m_TrailingString; }
    std::string const& GetPathName() const { return m_PathName; }
    // The cache the objects are read through; null before a successful initialisation.
    CacheBase* GetCache() const { return m_Cache; }

private:
    SerializedFile(SerializedFile const&) = delete;
    SerializedFile& operator=(SerializedFile const&) = delete;

    template<bool kSwap>
    bool ReadHeaderImpl(std::vector<UInt8> const& metadata);
    // Whether [start, start + size) lies between the header and the metadata.
    bool IsObjectRangeValid(SInt32 start, SInt32 size) const;

    CacheBase* m_Cache;
    std::string m_PathName;
    int m_Version;
    int m_MetadataOffset;
    int m_MetadataSize;
    bool m_SwapEndian;
    std::string m_TrailingString;
    TypeMap m_Types;
    ObjectMap m_Objects;
    std::vector<FileIdentifier> m_Externals;
};

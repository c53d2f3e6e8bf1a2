#pragma once

// The persistent manager ties engine objects to data files: it numbers data-file paths (path IDs),
// opens each file on first use, gives every stored object an instance ID, loads single objects on
// demand and whole files at once, maps the file references inside object data to instance IDs and
// back while objects are read or written, and registers in-memory data files. One instance exists,
// reached through GetPersistentManager; it installs itself as the object registry's store.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct StreamNameSpace
{
    SerializedFile* stream = nullptr;
    // The largest file ID handed out or found in the file.
    SInt32 highestID = 0;
    // What keeps an in-memory file's bytes alive; released with the file.
    std::shared_ptr<void const> keepAlive;
};

enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
    kDestroyFromFileAndRememberInstanceID = 2
};

// Extras of an in-memory data file.
struct MemoryStreamOptions
{
    // Whether one of the file's external references may be followed; a refused one reads as a null
    // reference. Empty: every reference may.
    std::function<bool(FileIdentifier const&)> allowReference;
    // Held while the file is registered, so that the bytes it reads stay alive.
    std::shared_ptr<void const> keepAlive;
};

class PersistentManager
{
public:
    enum { kCacheBlockSize = 16384, kCheckConsistencyOption = 0x800 };

    // Stores the options and the cache block count, makes this instance the global one and installs it
    // as the registry's persistent object store.
    PersistentManager(int options, int cacheBlockCount);
    // Deletes every data file and the remapper and clears the global; objects in memory stay.
    virtual ~PersistentManager();

    virtual int InsertFileIdentifier(FileIdentifier const& identifier, bool create) = 0;
    // The path's ID; a new path is appended when create is set, else -1.
    virtual int InsertPathName(std::string const& path, bool create) = 0;
    virtual std::string PathIDToPathName(int pathID) = 0;
    virtual FileIdentifier PathIDToFileIdentifier(int pathID) = 0;

    void SetPathRemap(std::string const& source, std::string const& target);
    // Whether an external reference of a file read from disk may be followed (a refused one reads as a
    // null reference), like MemoryStreamOptions::allowReference for in-memory files. Empty (the
    // default): every reference may. Set before the files are opened.
    void SetDiskReferenceCheck(std::function<bool(FileIdentifier const&)> allowReference);
    std::string RemapToAbsolutePath(std::string const& path) const;
    // The path of the object's data file; empty when it has none.
    std::string GetPathName(SInt32 instanceID);

    // The entry of a path ID, its file opened on first use (and looked for again while it is missing).
    StreamNameSpace& GetStreamNameSpace(int pathID);
    SerializedFile* GetSerializedFileInternal(std::string const& path);
    // Reads the objects of fileIDs (count of them; -1: every available object) that are not in memory
    // yet. 0 on success, 1 when the file is not available.
    int LoadFileCompletely(std::string const& path, SInt32 const* fileIDs, int count);
    // Registers size bytes at data as the data file of path; they are not copied and must stay alive
    // while the file is registered (options.keepAlive may hold them). An open file of the path is
    // unloaded first. False when the bytes are not a valid data file.
    bool LoadMemoryStream(std::string const& path, UInt8 const* data, size_t size,
                          MemoryStreamOptions const& options = MemoryStreamOptions());
    // Closes and forgets the path's file; its objects keep their instance IDs and stay in memory.
    void UnloadStream(std::string const& path);

    Object* ReadObject(SInt32 instanceID);
    bool IsObjectAvailable(SInt32 instanceID);
    int GetSerializedClassID(SInt32 instanceID);
    SInt32 GetInstanceIDFromPathAndFileID(std::string const& path, SInt32 fileID);
    void GetAllFileIDs(std::string const& path, std::vector<SInt32>* out);
    void GetObjectIDsAtPath(std::string const& path, std::set<SInt32>* out);
    int CountObjectIDsAtPath(std::string const& path);
    void GetLoadedObjectIDsAtPath(std::string const& path, std::set<SInt32>* out);

    // fileIDs holds the requested file IDs (0: the next free one) and receives the ones assigned.
    void MakeObjectsPersistent(SInt32 const* instanceIDs, SInt32* fileIDs, int count, std::string const& path);
    void MakeObjectPersistentAtFileID(SInt32 instanceID, SInt32 fileID, std::string const& path);
    void MakeObjectUnpersistent(SInt32 instanceID, UnpersistMode mode);
    void DestroyFromFile(SInt32 instanceID);

    // Stored reference words to an instance ID, against the file being read (top of the name-space
    // stack). Outside a read (empty stack) every reference is none.
    bool FileIDToMemoryID(SInt32 externalIndex, SInt32 fileID, SInt32& instanceID);
    // An instance ID to stored reference words for the file being written; an object of a file that
    // this one does not refer to yet adds an external reference to it.
    bool MemoryIDToFileID(SInt32 instanceID, SInt32& externalIndex, SInt32& fileID);

    Remapper& GetRemapper() { return *m_Remapper; }
    int GetOptions() const { return m_Options; }
    int GetCacheBlockCount() const { return m_CacheBlockCount; }
    // The path ID whose objects are being read; -1 outside a read.
    int GetActiveNameSpace() const { return m_ActiveNameSpace.empty() ? -1 : m_ActiveNameSpace.back(); }

protected:
    // A new empty entry with empty reference maps, for a new path ID.
    void AddStream();

private:
    PersistentManager(PersistentManager const&) = delete;
    PersistentManager& operator=(PersistentManager const&) = delete;

    class ObjectStore;

    void PostLoadStreamNameSpace(StreamNameSpace& entry, int pathID,
                                 std::function<bool(FileIdentifier const&)> const& allowReference);
    // Reads, marks persistent and awakes one object of the active file.
    Object* ReadAndAwake(SerializedFile& file, SInt32 fileID, SInt32 instanceID);
    void AwakeObject(Object& object, AwakeFromLoadMode mode);
    void DeleteStream(StreamNameSpace& entry, int pathID);

    std::vector<StreamNameSpace> m_Streams;
    std::vector<std::map<int, int>> m_GlobalToLocal;
    std::vector<std::map<int, int>> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::string m_RemapSource;
    std::string m_RemapTarget;
    std::function<bool(FileIdentifier const&)> m_DiskReferenceCheck;
    int m_CacheBlockCount;
    std::deque<int> m_ActiveNameSpace;
    int m_Options;
    std::unique_ptr<ObjectStore> m_Store;
};

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(int options, int cacheBlockCount);
    ~PathNamePersistentManager() override;

    int InsertFileIdentifier(FileIdentifier const& identifier, bool create) override;
    int InsertPathName(std::string const& path, bool create) override;
    std::string PathIDToPathName(int pathID) override;
    FileIdentifier PathIDToFileIdentifier(int pathID) override;

private:
    std::map<std::string, int> m_PathToID; // lower-cased path
    std::vector<std::string> m_PathNames;  // as first given
};

// Null while no persistent manager exists.
PersistentManager* GetPersistentManager();

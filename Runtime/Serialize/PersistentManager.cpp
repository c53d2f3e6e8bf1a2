/*
 * Turns instance IDs into loaded objects and places in data files into instance IDs. A path is
 * inserted first and gets a path ID, which indexes three tables that grow together: the streams
 * and the two reference maps. GetStreamNameSpace opens the file on demand and
 * PostLoadStreamNameSpace fills its maps; a read then pushes the path ID on the name-space stack,
 * which tells FileIDToMemoryID and MemoryIDToFileID whose references they translate. The remapper
 * holds the pairing of instance ID with path ID and file ID that loading, persisting and
 * unpersisting share.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformTime.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <utility>

namespace
{
PersistentManager* gPersistentManager = nullptr;

// Installed as a plain function, so it reaches the manager through the global; a path ID of -1
// means the object has no data file.
bool HasPersistentPath(SInt32 instanceID)
{
    return gPersistentManager != nullptr && gPersistentManager->GetRemapper().GetPathID(instanceID) != -1;
}

void InitializeStdConvertersOnce()
{
    // A function-local static is initialized on the first call and not again, so creating another
    // manager does not repeat the registration.
    static bool const done = [] {
        InitializeStdConverters();
        return true;
    }();
    (void)done;
}
} // namespace

// What the object registry reaches the persistent manager through.
class PersistentManager::ObjectStore : public PersistentObjectStore
{
public:
    explicit ObjectStore(PersistentManager& manager) : m_Manager(manager) {}

    void MakeObjectUnpersistent(SInt32 instanceID, int mode) override
    {
        // The number must be one of the UnpersistMode values, as the cast does not check it.
        m_Manager.MakeObjectUnpersistent(instanceID, static_cast<UnpersistMode>(mode));
    }
    Object* ReadObject(SInt32 instanceID) override { return m_Manager.ReadObject(instanceID); }
    bool IsObjectAvailable(SInt32 instanceID) override { return m_Manager.IsObjectAvailable(instanceID); }
    // The parameter names differ from the manager's: the first word returned is the external index
    // and the second the file ID inside that file. FileIDToMemoryID below takes them in the same
    // order.
    bool MemoryIDToFileID(SInt32 instanceID, SInt32& fileID, SInt32& pathID) override
    {
        return m_Manager.MemoryIDToFileID(instanceID, fileID, pathID);
    }
    bool FileIDToMemoryID(SInt32 fileID, SInt32 pathID, SInt32& instanceID) override
    {
        return m_Manager.FileIDToMemoryID(fileID, pathID, instanceID);
    }
    std::string DescribeStoredPlace(SInt32 instanceID) override
    {
        Remapper::PathIDAndFileID place;
        if (!m_Manager.GetRemapper().InstanceIDToSerializedObjectIdentifier(instanceID, place))
            return std::string();
        // For file ID 12 in level0 this gives "file 'level0', object 12".
        return "file '" + m_Manager.PathIDToPathName(place.pathID) + "', object " + std::to_string(place.fileID);
    }

private:
    PersistentManager& m_Manager;
};

PersistentManager* GetPersistentManager()
{
    return gPersistentManager;
}

PersistentManager::PersistentManager(int options, int cacheBlockCount)
    : m_Remapper(new Remapper), m_CacheBlockCount(cacheBlockCount), m_Options(options),
      m_Store(new ObjectStore(*this))
{
    gPersistentManager = this;
    SetPersistentObjectStore(m_Store.get());
    SetHasPersistentPathFunction(&HasPersistentPath);
    InitializeStdConvertersOnce();
}

PersistentManager::~PersistentManager()
{
    for (StreamNameSpace& entry : m_Streams)
    {
        // The bytes of an in-memory file outlive it here, since keepAlive is released with
        // m_Streams after this body has run.
        delete entry.stream;
        entry.stream = nullptr;
    }
    delete m_Remapper;
    m_Remapper = nullptr;
    // A manager created later has taken over the global and the hooks, and those must then stay in
    // place.
    if (gPersistentManager == this)
    {
        gPersistentManager = nullptr;
        // m_Store is destroyed after this body, so the registry has to let go of it now.
        SetPersistentObjectStore(nullptr);
        SetHasPersistentPathFunction(nullptr);
    }
}

// Grows the three tables by one each, so that one path ID indexes them all. It must be called
// exactly once per new path ID, and it invalidates references to their elements.
void PersistentManager::AddStream()
{
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

// Holds a single pair: a second call replaces the first, and an empty source turns the remapping
// off.
void PersistentManager::SetPathRemap(std::string const& source, std::string const& target)
{
    m_RemapSource = source;
    m_RemapTarget = target;
}

void PersistentManager::SetDiskReferenceCheck(std::function<bool(FileIdentifier const&)> allowReference)
{
    m_DiskReferenceCheck = std::move(allowReference);
}

std::string PersistentManager::RemapToAbsolutePath(std::string const& path) const
{
    // The whole path has to match, ignoring case; a path that merely starts with the source is not
    // remapped.
    if (!m_RemapSource.empty() && stricmp(path.c_str(), m_RemapSource.c_str()) == 0)
        return m_RemapTarget;
    return PathToAbsolutePath(path);
}

std::string PersistentManager::GetPathName(SInt32 instanceID)
{
    int pathID = m_Remapper->GetPathID(instanceID);
    return pathID == -1 ? std::string() : PathIDToPathName(pathID);
}

StreamNameSpace& PersistentManager::GetStreamNameSpace(int pathID)
{
    static StreamNameSpace invalid;
    if (pathID < 0 || pathID >= static_cast<int>(m_Streams.size()))
    {
        // Reset on each call, so that nothing a caller wrote into the shared entry reaches the
        // next one.
        invalid = StreamNameSpace();
        return invalid;
    }
    if (m_Streams[pathID].stream != nullptr)
        return m_Streams[pathID];

    std::string path = PathIDToPathName(pathID);
    if (path.empty())
        return m_Streams[pathID];
    std::string absolute = RemapToAbsolutePath(path);
    // A missing file leaves the stream null in a valid entry, so callers have to test the stream.
    if (!IsFileCreated(absolute))
        return m_Streams[pathID];

    SerializedFile* file = new SerializedFile;
    if (!file->Initialize(absolute, kCacheBlockSize, m_CacheBlockCount, true, 0))
    {
        delete file;
        return m_Streams[pathID];
    }
    m_Streams[pathID].stream = file;
    // The stream is set first because the post-load step reads it. That step may reallocate
    // m_Streams, hence the fresh lookup for the return value.
    PostLoadStreamNameSpace(m_Streams[pathID], pathID, m_DiskReferenceCheck);
    return m_Streams[pathID];
}

void PersistentManager::PostLoadStreamNameSpace(StreamNameSpace& entry, int pathID,
                                                std::function<bool(FileIdentifier const&)> const& allowReference)
{
    // Inserting paths below grows the tables: entries are reached by index from here on.
    SerializedFile& file = *entry.stream;
    // Keeps the larger value, as file IDs may have been handed out for this path before its file
    // was opened.
    m_Streams[pathID].highestID = std::max(m_Streams[pathID].highestID, static_cast<SInt32>(file.GetHighestID()));
    m_GlobalToLocal[pathID].clear();
    m_LocalToGlobal[pathID].clear();

    std::vector<FileIdentifier> externals = file.GetExternalRefs();
    for (size_t i = 0; i < externals.size(); i++)
    {
        // A refused reference gets no map entry but still uses up its index. With three externals
        // and the first refused, the other two remain 2 and 3, as the object data expects.
        if (allowReference && !allowReference(externals[i]))
            continue;
        // Stored indices start at 1 because 0 means the file itself.
        int index = static_cast<int>(i) + 1;
        // Done before the maps are indexed, since a new path makes them grow.
        int otherPathID = InsertFileIdentifier(externals[i], true);
        m_GlobalToLocal[pathID][otherPathID] = index;
        m_LocalToGlobal[pathID][index] = otherPathID;
    }
    // Set after the loop, so that a file listing itself among its externals still maps to 0 when
    // written.
    m_GlobalToLocal[pathID][pathID] = 0;
    m_LocalToGlobal[pathID][0] = pathID;
}

SerializedFile* PersistentManager::GetSerializedFileInternal(std::string const& path)
{
    // Gives the path an ID even when no file can be opened, in which case the result is null.
    return GetStreamNameSpace(InsertPathName(path, true)).stream;
}

void PersistentManager::AwakeObject(Object& object, AwakeFromLoadMode mode)
{
    if (m_Options & kCheckConsistencyOption)
        object.CheckConsistency();
    object.AwakeFromLoad(mode);
}

Object* PersistentManager::ReadAndAwake(SerializedFile& file, SInt32 fileID, SInt32 instanceID)
{
    Object* object = file.ReadObject(fileID, instanceID, kObjectCreationDefault, nullptr, nullptr);
    if (object == nullptr)
        return nullptr;
    // Marked before awakening, so that AwakeFromLoad already sees a persistent object.
    object->SetIsPersistent(true);
    AwakeObject(*object, kDidLoadFromDisk);
    return object;
}

int PersistentManager::LoadFileCompletely(std::string const& path, SInt32 const* fileIDs, int count)
{
    double start = GetTimeSinceStartup();
    int pathID = InsertPathName(path, true);
    SerializedFile* file = GetStreamNameSpace(pathID).stream;
    if (file == nullptr)
        return 1;

    std::vector<SInt32> all;
    if (count == -1)
    {
        file->GetAllFileIDs(&all);
        // The pointer now refers to the local vector, which has to live until the loop ends.
        fileIDs = all.data();
        count = static_cast<int>(all.size());
    }
    else if (count < 0 || fileIDs == nullptr)
        count = 0;

    m_Remapper->Reserve(pathID, static_cast<size_t>(count));
    // References in the objects read below resolve against this file. The entry also stays on the
    // stack while they awake, unlike in ReadObject, and each push needs its pop.
    m_ActiveNameSpace.push_back(pathID);
    for (int i = 0; i < count; i++)
    {
        SInt32 instanceID = m_Remapper->GetOrGenerateMemoryID(pathID, fileIDs[i]);
        // Awakening an earlier object may have loaded this one already, so the test is made per
        // object and not once up front.
        if (Object::IDToPointer(instanceID) != nullptr)
            continue;
        // An awakening may have unloaded the file.
        SerializedFile* current = m_Streams[pathID].stream;
        // Stops early without an error: the function still returns 0 after the pop.
        if (current == nullptr)
            break;
        ReadAndAwake(*current, fileIDs[i], instanceID);
    }
    m_ActiveNameSpace.pop_back();

    printf_console("\n\nEnd Load File completely %f\n\n", (GetTimeSinceStartup() - start) * 1000.0);
    return 0;
}

bool PersistentManager::LoadMemoryStream(std::string const& path, UInt8 const* data, size_t size,
                                         MemoryStreamOptions const& options)
{
    int pathID = InsertPathName(path, true);
    // The old file goes before the new bytes are tried, so a failed load leaves the path without
    // an open stream.
    if (m_Streams[pathID].stream != nullptr)
        DeleteStream(m_Streams[pathID], pathID);

    SerializedFile* file = new SerializedFile;
    // The memory cache only reads.
    if (!file->InitializeMemory(RemapToAbsolutePath(path), const_cast<UInt8*>(data), size, 0))
    {
        delete file;
        return false;
    }
    m_Streams[pathID].stream = file;
    // Stored only after success; on failure the caller's own copy decides how long the bytes live.
    m_Streams[pathID].keepAlive = options.keepAlive;
    PostLoadStreamNameSpace(m_Streams[pathID], pathID, options.allowReference);
    return true;
}

void PersistentManager::DeleteStream(StreamNameSpace& entry, int pathID)
{
    // The file may still use its bytes while it is being deleted, so keepAlive is released
    // afterwards. highestID is kept, so file IDs handed out earlier are not given out again.
    delete entry.stream;
    entry.stream = nullptr;
    entry.keepAlive.reset();
    m_GlobalToLocal[pathID].clear();
    m_LocalToGlobal[pathID].clear();
}

void PersistentManager::UnloadStream(std::string const& path)
{
    // Passes false so that unloading an unknown path does not create an entry for it.
    int pathID = InsertPathName(path, false);
    if (pathID < 0 || m_Streams[pathID].stream == nullptr)
        return;
    DeleteStream(m_Streams[pathID], pathID);
}

Object* PersistentManager::ReadObject(SInt32 instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Never produce a second object under a live ID.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    Remapper::PathIDAndFileID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetStreamNameSpace(identifier.pathID).stream;
    if (file == nullptr)
        return nullptr;

    // The stack entry covers the read alone. It is popped before the object awakes, so awakening
    // runs with whatever name space was active in the caller.
    m_ActiveNameSpace.push_back(identifier.pathID);
    Object* object = file->ReadObject(identifier.fileID, instanceID, kObjectCreationDefault, nullptr, nullptr);
    m_ActiveNameSpace.pop_back();
    if (object == nullptr)
        return nullptr;
    object->SetIsPersistent(true);
    AwakeObject(*object, kDidLoadFromDisk);
    return object;
}

bool PersistentManager::IsObjectAvailable(SInt32 instanceID)
{
    Remapper::PathIDAndFileID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    // May open the file, but does not create the object.
    SerializedFile* file = GetStreamNameSpace(identifier.pathID).stream;
    if (file == nullptr || !file->IsAvailable(identifier.fileID))
        return false;
    Object::RTTI const* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.fileID));
    // An object whose class is unknown or abstract cannot be created, so it does not count as
    // available.
    return rtti != nullptr && !rtti->isAbstract;
}

int PersistentManager::GetSerializedClassID(SInt32 instanceID)
{
    Remapper::PathIDAndFileID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = GetStreamNameSpace(identifier.pathID).stream;
    if (file == nullptr || !file->IsAvailable(identifier.fileID))
        return -1;
    return file->GetClassID(identifier.fileID);
}

SInt32 PersistentManager::GetInstanceIDFromPathAndFileID(std::string const& path, SInt32 fileID)
{
    return m_Remapper->GetOrGenerateMemoryID(InsertPathName(path, true), fileID);
}

void PersistentManager::GetAllFileIDs(std::string const& path, std::vector<SInt32>* out)
{
    // Cleared first, so a file that cannot be opened gives an empty list.
    out->clear();
    if (SerializedFile* file = GetSerializedFileInternal(path))
        file->GetAllFileIDs(out);
}

void PersistentManager::GetObjectIDsAtPath(std::string const& path, std::set<SInt32>* out)
{
    int pathID = InsertPathName(path, true);
    if (SerializedFile* file = GetStreamNameSpace(pathID).stream)
    {
        std::vector<SInt32> fileIDs;
        file->GetAllFileIDs(&fileIDs);
        for (SInt32 fileID : fileIDs)
        {
            // Listing has a side effect: stored objects without an instance ID get one, though
            // they are not loaded.
            SInt32 instanceID = m_Remapper->GetOrGenerateMemoryID(pathID, fileID);
            if (instanceID != 0)
                out->insert(instanceID);
        }
    }
    // Adds what the remapper knows for this path, even if the file is missing; the set keeps an ID
    // found both ways once.
    m_Remapper->GetAllLoadedObjectsAtPath(pathID, out);
}

int PersistentManager::CountObjectIDsAtPath(std::string const& path)
{
    std::set<SInt32> ids;
    // Counting therefore opens the file and assigns instance IDs just as listing does.
    GetObjectIDsAtPath(path, &ids);
    return static_cast<int>(ids.size());
}

void PersistentManager::GetLoadedObjectIDsAtPath(std::string const& path, std::set<SInt32>* out)
{
    m_Remapper->GetAllLoadedObjectsAtPath(InsertPathName(path, true), out);
}

void PersistentManager::MakeObjectsPersistent(SInt32 const* instanceIDs, SInt32* fileIDs, int count,
                                              std::string const& path)
{
    int pathID = InsertPathName(path, true);
    bool entryOpened = false;
    for (int i = 0; i < count; i++)
    {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        if (object == nullptr)
        {
            ErrorString("Can't make object " + std::to_string(instanceIDs[i]) + " persistent: it is not in memory");
            continue;
        }
        if (object->IsPersistent())
        {
            Remapper::PathIDAndFileID identifier;
            // An object stored at file ID 4 of this path stays there if 4 or 0 is requested. A
            // request for 9, or another path, detaches it first and then maps it anew.
            if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceIDs[i], identifier) &&
                identifier.pathID == pathID && (identifier.fileID == fileIDs[i] || fileIDs[i] == 0))
            {
                fileIDs[i] = identifier.fileID;
                continue;
            }
            MakeObjectUnpersistent(instanceIDs[i], kDestroyFromFile);
        }
        if (!entryOpened)
        {
            // Opening the file brings highestID up to date before a free ID is chosen. It is
            // skipped when no object needs a new place.
            GetStreamNameSpace(pathID);
            entryOpened = true;
        }
        // Looked up again for each object, because detaching one may open another file and make
        // m_Streams grow.
        StreamNameSpace& entry = m_Streams[pathID];
        SInt32 fileID = fileIDs[i];
        if (fileID == 0)
        {
            SInt32 highest = entry.highestID;
            if (entry.stream != nullptr)
                highest = std::max(highest, static_cast<SInt32>(entry.stream->GetHighestID()));
            // If the entry has handed out 7 and the file holds 9, the object gets 10; line by line
            // the next free request then gets 11, as highestID is raised below.
            fileID = highest + 1;
        }
        entry.highestID = std::max(entry.highestID, fileID);
        m_Remapper->SetupRemapping(instanceIDs[i], pathID, fileID);
        fileIDs[i] = fileID;
        object->SetIsPersistent(true);
    }
}

void PersistentManager::MakeObjectPersistentAtFileID(SInt32 instanceID, SInt32 fileID, std::string const& path)
{
    MakeObjectsPersistent(&instanceID, &fileID, 1, path);
}

void PersistentManager::MakeObjectUnpersistent(SInt32 instanceID, UnpersistMode mode)
{
    Object* object = Object::IDToPointer(instanceID);
    // An object that is not in memory passes this test, so its mapping can be removed too.
    if (object != nullptr && !object->IsPersistent())
        return;
    // Must come before the remapper forgets the ID, since DestroyFromFile looks the stored place
    // up there.
    if (mode == kDestroyFromFile || mode == kDestroyFromFileAndRememberInstanceID)
        DestroyFromFile(instanceID);
    m_Remapper->Remove(instanceID, mode == kDestroyFromFileAndRememberInstanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFile(SInt32 instanceID)
{
    Remapper::PathIDAndFileID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    if (SerializedFile* file = GetStreamNameSpace(identifier.pathID).stream)
        file->DestroyObject(identifier.fileID);
}

bool PersistentManager::FileIDToMemoryID(SInt32 externalIndex, SInt32 fileID, SInt32& instanceID)
{
    instanceID = 0;
    // File ID 0 is the null reference: success with instance ID 0, whichever external index came
    // with it.
    if (fileID == 0)
        return true;
    if (m_ActiveNameSpace.empty())
        return false;
    int activePathID = m_ActiveNameSpace.back();
    int pathID = activePathID;
    if (externalIndex != 0)
    {
        std::map<int, int> const& localToGlobal = m_LocalToGlobal[activePathID];
        std::map<int, int>::const_iterator found = localToGlobal.find(externalIndex);
        // Reached for an index the file does not have and for a refused reference; instanceID is
        // then still 0.
        if (found == localToGlobal.end())
            return false;
        pathID = found->second;
    }
    // With the map {0: 5, 1: 3, 2: 8}, external index 2 and file ID 40 mean object 40 of path 8.
    // The object gets an ID here without being loaded.
    instanceID = m_Remapper->GetOrGenerateMemoryID(pathID, fileID);
    return true;
}

bool PersistentManager::MemoryIDToFileID(SInt32 instanceID, SInt32& externalIndex, SInt32& fileID)
{
    // Cleared first, so a failure leaves the words of a null reference.
    externalIndex = 0;
    fileID = 0;
    if (instanceID == 0)
        return true;
    Remapper::PathIDAndFileID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || m_ActiveNameSpace.empty())
        return false;

    int activePathID = m_ActiveNameSpace.back();
    // An object of the same file keeps external index 0 and needs no map entry.
    if (identifier.pathID == activePathID)
    {
        fileID = identifier.fileID;
        return true;
    }
    std::map<int, int>::const_iterator found = m_GlobalToLocal[activePathID].find(identifier.pathID);
    if (found != m_GlobalToLocal[activePathID].end())
    {
        externalIndex = found->second;
        fileID = identifier.fileID;
        return true;
    }
    SerializedFile* file = m_Streams[activePathID].stream;
    if (file == nullptr)
        return false;
    file->AddExternalRef(PathIDToFileIdentifier(identifier.pathID));
    // The reference was just appended, so the new count is its index starting from 1: after two
    // existing externals it is 3.
    int index = static_cast<int>(file->GetExternalRefs().size());
    // Both directions are recorded, so later references to that file reuse the index instead of
    // adding another external.
    m_GlobalToLocal[activePathID][identifier.pathID] = index;
    m_LocalToGlobal[activePathID][index] = identifier.pathID;
    externalIndex = index;
    fileID = identifier.fileID;
    return true;
}

PathNamePersistentManager::PathNamePersistentManager(int options, int cacheBlockCount)
    : PersistentManager(options, cacheBlockCount)
{
}

PathNamePersistentManager::~PathNamePersistentManager() {}

int PathNamePersistentManager::InsertFileIdentifier(FileIdentifier const& identifier, bool create)
{
    // Identifiers count as the same file when their path names match; their other fields play no
    // part.
    return InsertPathName(identifier.pathName, create);
}

int PathNamePersistentManager::InsertPathName(std::string const& path, bool create)
{
    // Lower-casing makes "Level0" and "level0" one path ID.
    std::string key = ToLower(path);
    std::map<std::string, int>::const_iterator found = m_PathToID.find(key);
    if (found != m_PathToID.end())
        return found->second;
    if (!create)
        return -1;
    // IDs are positions in m_PathNames and are not reused: after three paths the next is 3.
    // AddStream below keeps the manager's tables at the same length.
    int pathID = static_cast<int>(m_PathNames.size());
    m_PathNames.push_back(path);
    m_PathToID[key] = pathID;
    AddStream();
    return pathID;
}

std::string PathNamePersistentManager::PathIDToPathName(int pathID)
{
    // Covers -1, the result of a lookup that found nothing.
    if (pathID < 0 || pathID >= static_cast<int>(m_PathNames.size()))
        return std::string();
    return m_PathNames[pathID];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifier(int pathID)
{
    // Fields other than the path name keep their defaults.
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathName(pathID);
    return identifier;
}

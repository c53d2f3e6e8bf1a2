#pragma once

// What the object registry needs from the layers above it: the managed runtime (wrapper handles) and the
// persistent manager (objects in data files). Each layer installs its implementation at start-up; until
// then the registry works without them (no wrappers, no data files).

#include "Runtime/Utilities/Types.h"

#include <string>

class Object;
typedef struct _MonoObject MonoObject;

// Installed by the script host.
class ManagedWrapperHost
{
public:
    virtual ~ManagedWrapperHost() {}
    // A new pinned garbage-collector handle of the wrapper; 0 when none could be made.
    virtual UInt32 NewPinnedHandle(MonoObject* wrapper) = 0;
    virtual void FreeHandle(UInt32 handle) = 0;
    // Sets the wrapper's cached native pointer (its second field) to null.
    virtual void ClearCachedNativePointer(MonoObject* wrapper) = 0;
};

// Installed by the persistent manager.
class PersistentObjectStore
{
public:
    virtual ~PersistentObjectStore() {}
    // Forgets the object's place in its data file; mode 1 also marks it destroyed there.
    virtual void MakeObjectUnpersistent(SInt32 instanceID, int mode) = 0;
    // Loads the object from its data file; null when it has none.
    virtual Object* ReadObject(SInt32 instanceID) = 0;
    virtual bool IsObjectAvailable(SInt32 instanceID) = 0;
    // Instance ID to the stored reference words (m_FileID: external index, m_PathID: file ID) and back.
    virtual bool MemoryIDToFileID(SInt32 instanceID, SInt32& fileID, SInt32& pathID) = 0;
    virtual bool FileIDToMemoryID(SInt32 fileID, SInt32 pathID, SInt32& instanceID) = 0;
    // "file 'PATH', object FILEID" for an object of a data file; empty for any other.
    virtual std::string DescribeStoredPlace(SInt32) { return std::string(); }
};

// Null uninstalls. The registry does not own the installed object.
void SetManagedWrapperHost(ManagedWrapperHost* host);
ManagedWrapperHost* GetManagedWrapperHost();
void SetPersistentObjectStore(PersistentObjectStore* store);
PersistentObjectStore* GetPersistentObjectStore();

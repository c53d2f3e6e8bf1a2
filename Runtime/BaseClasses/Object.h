#pragma once

// Object, the root of every engine class, with the object registry (instance ID -> object) and the class
// registry (class ID -> RTTI record, derivation bitmap, factories).

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectServices.h"
#include "Runtime/Utilities/Types.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class ProxyTransfer;
class SafeBinaryRead;
class RemapPPtrTransfer;
template <bool kSwap> class StreamedBinaryRead;
template <bool kSwap> class StreamedBinaryWrite;

enum ObjectCreationMode
{
    // The object takes an instance ID and enters the object registry.
    kObjectCreationDefault = 0,
    // Made outside the main thread: no ID, not registered; Object::Produce writes the ID into it.
    kObjectCreationFromLoadingThread = 1
};

enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0, // after reset, creation from code and cloning
    kDidLoadFromDisk = 1,
    kDidLoadThreaded = 2
};

// Bits of the object flag byte.
enum
{
    kObjectDirtyMark = 0x03,  // set by SetDirty and by setters of stored fields
    kObjectIsPersistent = 0x08,
    kObjectHideFlagsShift = 4
};

// Hide-flag bit 4 of the flag byte (0x40): the object survives level loads and the engine's clean-up.
enum { kDontDestroyOnLoadHideFlag = 4 };

class Object
{
public:
    typedef Object* FactoryFunction(ObjectCreationMode mode);

    struct RTTI
    {
        RTTI* base;                // null for Object
        FactoryFunction* factory;  // null for Object
        int classID;
        std::string className;
        char const* typeKey;       // typeid(Class*).name()
        int size;
        bool isAbstract;
    };

    // Hash of an instance ID: the ID divided by 2 (IDs are even).
    struct InstanceIDHash
    {
        std::size_t operator()(SInt32 id) const { return static_cast<UInt32>(id / 2); }
    };
    typedef std::unordered_map<SInt32, Object*, InstanceIDHash> IDToPointerMap;

    explicit Object(ObjectCreationMode mode);

    // Virtual table in this order; the destructor removes the object from the registry and detaches its
    // managed wrapper.
    virtual ~Object();
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual std::string const& GetName() const;
    virtual void SetName(std::string const&) {}
    virtual void ClearPropertiesForCloning() { SetHideFlagsBits(0); }
    virtual int GetClassID() const { return ClassID(Object); }
    virtual void SetHideFlags(int flags) { SetHideFlagsBits(flags); }
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    virtual void VirtualRedirectTransfer(ProxyTransfer&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}

    static int GetClassIDStatic() { return ClassID(Object); }
    static char const* GetClassStringStatic() { return "Object"; }
    static char const* GetTypeString() { return "Object"; }
    static bool IsAbstract() { return true; }

    // Object has no serialized fields; derived classes' Transfer templates run this first.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    SInt32 GetInstanceID() const { return m_InstanceID; }

    UInt8 GetObjectFlags() const { return m_ObjectFlags; }
    void SetDirty() { m_ObjectFlags |= kObjectDirtyMark; }
    bool IsPersistent() const { return (m_ObjectFlags & kObjectIsPersistent) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_ObjectFlags = persistent ? (m_ObjectFlags | kObjectIsPersistent) : (m_ObjectFlags & ~kObjectIsPersistent);
    }
    int GetHideFlags() const { return m_ObjectFlags >> kObjectHideFlagsShift; }

    UInt8 GetTemporaryFlags() const { return m_TemporaryFlags; }
    void SetTemporaryFlags(UInt8 flags) { m_TemporaryFlags = flags; }

    // Managed wrapper. A non-null wrapper is attached with a new pinned handle (a different wrapper attached
    // before is detached first); null detaches: the wrapper's native pointer is cleared and the handle freed.
    void SetCachedMonoObject(MonoObject* wrapper);
    MonoObject* GetCachedMonoObject() const { return m_CachedMonoObject; }
    UInt32 GetMonoObjectHandle() const { return m_MonoObjectHandle; }

    std::string const& GetClassName() const { return ClassIDToString(GetClassID()); }
    bool IsDerivedFrom(int classID) const { return IsDerivedFromClassID(GetClassID(), classID); }

    // Object registry.
    static Object* IDToPointer(int instanceID);
    // Creates an object of the class through its factory; null when the class is not registered or makes
    // no instances. With mode 0 the object takes instanceID (a fresh run-time ID for 0).
    static Object* Produce(int classID, int instanceID = 0, ObjectCreationMode mode = kObjectCreationDefault);
    static int FindObjectsOfType(int classID, std::vector<Object*>* out);
    static int FindAllDerivedObjects(int classID, std::vector<int>* out);

    // Class registry.
    static void RegisterClass();
    static void RegisterClass(int classID, int baseClassID, std::string const& name, char const* typeKey, int size,
                              FactoryFunction* factory, bool isAbstract);
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CleanupAllClasses();

    static RTTI* ClassIDToRTTI(int classID);
    static std::string const& ClassIDToString(int classID);
    static int StringToClassID(std::string const& name);
    static int StringToClassID(char const* name);
    static int TypeIDToClassID(char const* typeKey);
    // The base class's ID; 0 for Object and for unregistered IDs.
    static int GetSuperCassID(int classID);
    static void FindAllDerivedClasses(int classID, std::vector<int>* out, bool onlyNonAbstract);

    // One bit test: derived is baseClass or derives from it. False for IDs outside the class table.
    static bool IsDerivedFromClassID(int derived, int baseClass)
    {
        UInt32 count = static_cast<UInt32>(ms_ClassIDCount);
        if (static_cast<UInt32>(derived) >= count || static_cast<UInt32>(baseClass) >= count)
            return false;
        UInt32 bit = static_cast<UInt32>(derived) * count + static_cast<UInt32>(baseClass);
        return (ms_IsDerivedFromBitMap[bit >> 5] >> (bit & 31)) & 1u;
    }

    static IDToPointerMap* ms_IDToPointer;
    static UInt32 const* ms_IsDerivedFromBitMap;
    static int ms_ClassIDCount;

protected:
    void SetHideFlagsBits(int flags)
    {
        m_ObjectFlags = static_cast<UInt8>((m_ObjectFlags & 0x0F) | ((flags & 15) << kObjectHideFlagsShift));
    }

private:
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;

    SInt32 m_InstanceID;
    // Bits 0-2 the dirty mark, bit 3 persistent, bits 4-7 the hide flags.
    UInt8 m_ObjectFlags;
    UInt8 m_TemporaryFlags;
    UInt32 m_MonoObjectHandle;
    MonoObject* m_CachedMonoObject;
};

typedef void RegisterClassCallback();

struct RegisterClassCallbackStruct
{
    RegisterClassCallback* registerClass;
    RegisterClassCallback* initClass;
    RegisterClassCallback* cleanupClass;
};

// Records a class's callbacks under its class ID; called by the class's RegisterClassCallbacks from its
// library's registration function, before Object::InitializeAllClasses.
void RegisterInitializeClassCallback(int classID, RegisterClassCallback* registerClass,
                                     RegisterClassCallback* initClass, RegisterClassCallback* cleanupClass);

// Destroys an object completely: its data file forgets it, then it is deleted. Null is ignored.
void DestroyObject(Object* object);
// Loads an object from its data file; null for ID 0 or when there is none.
Object* ReadObjectFromPersistentManager(int instanceID);
// In the registry, or loadable from a data file.
bool IsObjectAvailable(int instanceID);
// Instance ID to the stored reference words (m_FileID, m_PathID) and back, through the persistent manager.
void MemoryIDToFileIDWrapper(SInt32 memoryID, SInt32& fileID, SInt32& pathID);
void FileIDToMemoryIDWrapper(SInt32 fileID, SInt32 pathID, SInt32& memoryID);
// "file 'PATH', object FILEID" for an object of a data file, else "instance ID N".
std::string DescribeStoredPlace(SInt32 instanceID);
// One error for a stored reference that cannot be followed (field names the owner's field, what says what
// it names and why not); the caller makes it read as none.
void ErrorStoredReference(Object const& owner, char const* field, std::string const& what);

void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Mark where a lock would go if objects were made on several threads; they do nothing.
inline void LockObjectCreation() {}
inline void UnlockObjectCreation() {}

/*
 * Keeps the process-wide registries of classes and of live objects. Class set-up has a fixed
 * order: RegisterInitializeClassCallback collects callbacks by class ID, InitializeAllClasses runs
 * the register callbacks and builds the derivation table, and CallInitializeClass then runs the
 * init callbacks; CleanupAllClasses ends the cycle. Objects made in the default mode enter the ID
 * map in their constructor and leave it in their destructor, and IDToPointer looks in a small
 * cache before that map. Managed wrappers and stored objects are reached through two installable
 * interfaces, without which the functions here return empty results.
 */
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_bitset.h"

#include <cstring>
#include <map>

namespace
{
// Orders keys by their text, so any copy of a name finds its entry. The maps store only the
// pointer, and the key's characters must outlive the entry.
struct CStringLess
{
    bool operator()(char const* a, char const* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<int, Object::RTTI> RTTIMap;
typedef std::map<char const*, int, CStringLess> StringToClassIDMap;
typedef std::vector<RegisterClassCallbackStruct> RegisterClassCallbacks;

// Process-wide registry state. The containers are made on first use and never destroyed, so static
// initialisers and destructors of other files may use the registry in any order.
struct ClassRegistry
{
    RTTIMap rtti;
    // The keys point into the className strings held in rtti. Nodes of a std::map don't move, so
    // the keys stay valid while more classes are registered.
    StringToClassIDMap stringToClassID;
    StringToClassIDMap typeIDToClassID;
    dynamic_bitset registeredClassIDs;
    dynamic_bitset isDerivedFromBitMap;
};

ClassRegistry& GetClassRegistry()
{
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

// Constant-initialised: valid before any static initialiser runs.
RegisterClassCallbacks* gRegisterClassCallbacks = nullptr;
// Last generated ID; generated IDs count down from here.
int gLowestInstanceID = 0;
// The ID that Produce hands to the next default-mode constructor; 0 means none is waiting.
int gPregeneratedInstanceID = 0;
bool gDisableImmediateDestruction = false;
ManagedWrapperHost* gManagedWrapperHost = nullptr;
PersistentObjectStore* gPersistentObjectStore = nullptr;

// PersistentManager::MakeObjectUnpersistent mode: also mark the object destroyed in its file.
const int kDestroyFromFile = 1;

Object::IDToPointerMap& GetIDToPointerMap()
{
    if (Object::ms_IDToPointer == nullptr)
        Object::ms_IDToPointer = new Object::IDToPointerMap(100);
    return *Object::ms_IDToPointer;
}

std::string const& EmptyString()
{
    static std::string const* empty = new std::string;
    return *empty;
}

// Calls one of the three callbacks of every class ID, in ascending order. The vector may grow meanwhile.
void CallClassCallbacks(RegisterClassCallback* RegisterClassCallbackStruct::*which)
{
    // Goes by index and reads the size anew each time, because a callback that registers a class
    // may reallocate the vector and invalidate iterators.
    for (size_t i = 0; gRegisterClassCallbacks != nullptr && i < gRegisterClassCallbacks->size(); ++i)
    {
        RegisterClassCallback* callback = (*gRegisterClassCallbacks)[i].*which;
        if (callback != nullptr)
            callback();
    }
}

int LookUpClassID(StringToClassIDMap const& map, char const* key)
{
    if (key == nullptr)
        return -1;
    StringToClassIDMap::const_iterator it = map.find(key);
    return it != map.end() ? it->second : -1;
}
} // namespace

Object::IDToPointerMap* Object::ms_IDToPointer = nullptr;

namespace
{
// Recent lookups in front of the registry's map, one slot per hash of the ID: a frame resolves the same
// objects as the last one, and a slot costs one read where the map costs a division and a node walk.
// A slot holds only what the map held when it was filled; an object's destruction clears its slot.
struct InstanceIDCacheSlot
{
    SInt32 instanceID;
    Object* object;
};
// Has to be a power of two: size - 1 is then the mask 4095, which keeps the low 12 bits of the
// hash. IDs that agree in these bits displace each other.
constexpr UInt32 kInstanceIDCacheSize = 4096;
// Starts zeroed, so each slot has a null object and misses, even when ID 0 is looked up.
InstanceIDCacheSlot gInstanceIDCache[kInstanceIDCacheSize];

InstanceIDCacheSlot& InstanceIDCacheSlotOf(SInt32 instanceID)
{
    return gInstanceIDCache[Object::InstanceIDHash()(instanceID) & (kInstanceIDCacheSize - 1)];
}
} // namespace
UInt32 const* Object::ms_IsDerivedFromBitMap = nullptr;
int Object::ms_ClassIDCount = 0;

// Only the default mode assigns an ID and registers the object. In other modes the ID stays 0 and
// the object is absent from the ID map, so lookups and searches by type don't find it.
Object::Object(ObjectCreationMode mode)
    : m_InstanceID(0), m_ObjectFlags(0), m_TemporaryFlags(0), m_MonoObjectHandle(0), m_CachedMonoObject(nullptr)
{
    if (mode != kObjectCreationDefault)
        return;
    if (gPregeneratedInstanceID != 0)
    {
        m_InstanceID = gPregeneratedInstanceID;
        gPregeneratedInstanceID = 0;
    }
    else
    {
        // Generated IDs are negative and even: the first is -2, the next -4.
        gLowestInstanceID -= 2;
        m_InstanceID = gLowestInstanceID;
    }
    GetIDToPointerMap().insert(std::make_pair(m_InstanceID, this));
}

Object::~Object()
{
    IDToPointerMap& map = GetIDToPointerMap();
    IDToPointerMap::iterator it = map.find(m_InstanceID);
    // An object made in another mode may carry an ID that is unregistered or belongs to a
    // different object, so the entry goes only if it is this one.
    if (it != map.end() && it->second == this)
        map.erase(it);
    // The slot has to be cleared before the memory is released, since IDToPointer reads the ID
    // through the slot's pointer. Another object with the same hash bits may occupy it, hence the
    // test.
    InstanceIDCacheSlot& slot = InstanceIDCacheSlotOf(m_InstanceID);
    if (slot.object == this)
        slot = InstanceIDCacheSlot{0, nullptr};
    if (m_MonoObjectHandle != 0)
        SetCachedMonoObject(nullptr);
    // Comes last, as the map and cache look-ups above still need the ID.
    m_InstanceID = 0;
}

std::string const& Object::GetName() const
{
    return EmptyString();
}

// Attaches a wrapper, or detaches the current one when given null. Handle and pointer are set and
// cleared together, so a nonzero handle means that a wrapper is attached. Attaching the wrapper
// already held does nothing, and attaching another first detaches the old one by calling this
// method with null.
void Object::SetCachedMonoObject(MonoObject* wrapper)
{
    if (wrapper != nullptr)
    {
        if (wrapper == m_CachedMonoObject && m_MonoObjectHandle != 0)
            return;
        // A wrapper attached before would keep pointing at this object after its destruction.
        if (m_MonoObjectHandle != 0)
            SetCachedMonoObject(nullptr);
        // Without a host the handle is 0, which takes the same error path as a host that fails.
        // The previous wrapper is already detached by then, so the object is left with none.
        UInt32 handle = gManagedWrapperHost != nullptr ? gManagedWrapperHost->NewPinnedHandle(wrapper) : 0;
        if (handle == 0)
        {
            ErrorStringObject("Could not attach a managed wrapper: no handle for it", this);
            return;
        }
        m_MonoObjectHandle = handle;
        m_CachedMonoObject = wrapper;
        return;
    }

    if (m_MonoObjectHandle == 0)
        return;
    if (gManagedWrapperHost != nullptr)
    {
        // The wrapper's pointer is cleared while the handle still holds the wrapper; once the
        // handle is freed, the collector may move or reclaim it.
        gManagedWrapperHost->ClearCachedNativePointer(m_CachedMonoObject);
        gManagedWrapperHost->FreeHandle(m_MonoObjectHandle);
    }
    m_MonoObjectHandle = 0;
    m_CachedMonoObject = nullptr;
}

Object* Object::IDToPointer(int instanceID)
{
    InstanceIDCacheSlot& slot = InstanceIDCacheSlotOf(instanceID);
    // The object itself confirms the slot (a slot written by two threads at once may pair one's ID with the
    // other's object).
    if (slot.instanceID == instanceID && slot.object != nullptr && slot.object->m_InstanceID == instanceID)
        return slot.object;
    if (ms_IDToPointer == nullptr)
        return nullptr;
    IDToPointerMap::const_iterator it = ms_IDToPointer->find(instanceID);
    if (it == ms_IDToPointer->end())
        return nullptr;
    // Only hits are cached. A miss leaves the slot alone, so an object created later under this ID
    // is found at once.
    slot = InstanceIDCacheSlot{instanceID, it->second};
    return it->second;
}

Object* Object::Produce(int classID, int instanceID, ObjectCreationMode mode)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;

    // The ID is written after construction, and the object isn't entered in the ID map. The check
    // for an ID in use is skipped too, because nothing is registered.
    if (mode != kObjectCreationDefault)
    {
        Object* object = rtti->factory(mode);
        if (object != nullptr)
            object->m_InstanceID = instanceID;
        return object;
    }

    // Two live objects under one ID would corrupt the registry.
    if (instanceID != 0 && IDToPointer(instanceID) != nullptr)
    {
        ErrorString("Can't produce an object of class ID " + std::to_string(classID) + ": instance ID " +
                    std::to_string(instanceID) + " is already in use");
        return nullptr;
    }
    // With an instanceID of 0 the constructor finds nothing waiting and generates a negative ID
    // itself.
    gPregeneratedInstanceID = instanceID;
    Object* object = rtti->factory(mode);
    // The constructor consumed the ID; an abstract factory did not, and no later object may take it.
    gPregeneratedInstanceID = 0;
    return object;
}

namespace
{
// One pass over the ID map: the objects whose class is classID or derives from it.
template <class T, class Take>
int CollectDerivedObjects(int classID, std::vector<T>* out, Take take)
{
    if (Object::ms_IDToPointer == nullptr)
        return 0;
    // Counts matches even when out is null, so a caller can ask for the number alone. Results are
    // appended in the map's iteration order, which says nothing about the order of creation.
    int count = 0;
    for (Object::IDToPointerMap::const_iterator it = Object::ms_IDToPointer->begin();
         it != Object::ms_IDToPointer->end(); ++it)
    {
        if (!Object::IsDerivedFromClassID(it->second->GetClassID(), classID))
            continue;
        ++count;
        if (out != nullptr)
            out->push_back(take(*it));
    }
    return count;
}
} // namespace

int Object::FindObjectsOfType(int classID, std::vector<Object*>* out)
{
    return CollectDerivedObjects(classID, out, [](IDToPointerMap::value_type const& entry) { return entry.second; });
}

int Object::FindAllDerivedObjects(int classID, std::vector<int>* out)
{
    return CollectDerivedObjects(classID, out, [](IDToPointerMap::value_type const& entry) { return entry.first; });
}

void RegisterInitializeClassCallback(int classID, RegisterClassCallback* registerClass,
                                     RegisterClassCallback* initClass, RegisterClassCallback* cleanupClass)
{
    if (classID < 0)
    {
        DebugStringToFile("ClassID: " + std::to_string(classID) + " is out of range. ClassID's can't be negative",
                          0, __FILE__, __LINE__, kModeError);
        return;
    }
    if (gRegisterClassCallbacks == nullptr)
        gRegisterClassCallbacks = new RegisterClassCallbacks;
    RegisterClassCallbacks& callbacks = *gRegisterClassCallbacks;
    // The index is the class ID. Registering ID 5 first makes six entries, of which 0 to 4 hold
    // nulls that CallClassCallbacks skips.
    if (static_cast<size_t>(classID) >= callbacks.size())
        callbacks.resize(static_cast<size_t>(classID) + 1, RegisterClassCallbackStruct{nullptr, nullptr, nullptr});

    RegisterClassCallbackStruct& entry = callbacks[classID];
    // A second registration of an ID is reported, yet its callbacks still replace the earlier ones
    // below.
    if (entry.registerClass != nullptr || entry.initClass != nullptr || entry.cleanupClass != nullptr)
    {
        DebugStringToFile("ClassID: " + std::to_string(classID) +
                              " is already registered. ClassID's have to be unique",
                          0, __FILE__, __LINE__, 0x8011);
    }
    entry.registerClass = registerClass;
    entry.initClass = initClass;
    entry.cleanupClass = cleanupClass;
}

void Object::RegisterClass()
{
    // The root of the hierarchy: no class is registered under -1, so its base is null. It has no
    // factory either, so Produce returns null for it.
    RegisterClass(ClassID(Object), -1, "Object", typeid(Object*).name(), static_cast<int>(sizeof(Object)), nullptr,
                  true);
}

void Object::RegisterClass(int classID, int baseClassID, std::string const& name, char const* typeKey, int size,
                           FactoryFunction* factory, bool isAbstract)
{
    if (classID < 0)
    {
        ErrorString("Can't register class " + name + ": class ID " + std::to_string(classID) + " is negative");
        return;
    }
    ClassRegistry& registry = GetClassRegistry();
    // Register functions call their base's first, so a shared base arrives here once per derived
    // class; the first call counts and the rest return.
    if (registry.rtti.count(classID) != 0)
        return;

    RTTI& rtti = registry.rtti[classID];
    // The base must be registered by now. Otherwise this stays null, and the class counts as
    // derived from nothing but itself.
    rtti.base = ClassIDToRTTI(baseClassID);
    rtti.factory = factory;
    rtti.classID = classID;
    rtti.className = name;
    rtti.typeKey = typeKey;
    rtti.size = size;
    rtti.isAbstract = isAbstract;

    // The key is taken from the stored className, as the name argument may be gone after the call.
    // If two classes share a name, the first keeps it.
    registry.stringToClassID.insert(std::make_pair(rtti.className.c_str(), classID));
    registry.typeIDToClassID.insert(std::make_pair(rtti.typeKey, classID));
}

void Object::InitializeAllClasses()
{
    if (gRegisterClassCallbacks == nullptr)
        return;

    // Each register function registers its base first.
    CallClassCallbacks(&RegisterClassCallbackStruct::registerClass);

    ClassRegistry& registry = GetClassRegistry();
    // The map is ordered by ID, so its last key is the highest. A highest ID of 4 gives a count of
    // 5 and a table of 25 bits.
    int count = registry.rtti.empty() ? 0 : registry.rtti.rbegin()->first + 1;

    // Shrinking to 0 first discards old bits; growing alone would fill only the added ones.
    registry.isDerivedFromBitMap.resize(0);
    registry.isDerivedFromBitMap.resize(static_cast<UInt32>(count) * static_cast<UInt32>(count), false);
    registry.registeredClassIDs.resize(0);
    registry.registeredClassIDs.resize(static_cast<UInt32>(count), false);

    for (RTTIMap::const_iterator derived = registry.rtti.begin(); derived != registry.rtti.end(); ++derived)
    {
        int i = derived->first;
        registry.registeredClassIDs.set(static_cast<UInt32>(i));
        // The walk starts at the class itself, so each class counts as derived from itself. With a
        // count of 5, class 4 with base 2, whose base is 0, sets bits 24, 22 and 20.
        for (RTTI const* walk = &derived->second; walk != nullptr; walk = walk->base)
            registry.isDerivedFromBitMap.set(static_cast<UInt32>(i) * count + static_cast<UInt32>(walk->classID));
    }

    ms_ClassIDCount = count;
    // Published after the table is filled, because a resize may move the blocks and leave an
    // earlier pointer dangling.
    ms_IsDerivedFromBitMap = registry.isDerivedFromBitMap.blocks();
}

void Object::CallInitializeClass()
{
    CallClassCallbacks(&RegisterClassCallbackStruct::initClass);
}

// Cleanup callbacks run while the list still exists. The RTTI entries stay, so look-ups by class
// ID or name keep working afterwards.
void Object::CleanupAllClasses()
{
    CallClassCallbacks(&RegisterClassCallbackStruct::cleanupClass);
    delete gRegisterClassCallbacks;
    gRegisterClassCallbacks = nullptr;
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    RTTIMap& rtti = GetClassRegistry().rtti;
    RTTIMap::iterator it = rtti.find(classID);
    return it != rtti.end() ? &it->second : nullptr;
}

std::string const& Object::ClassIDToString(int classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr ? rtti->className : EmptyString();
}

int Object::StringToClassID(std::string const& name)
{
    return StringToClassID(name.c_str());
}

int Object::StringToClassID(char const* name)
{
    return LookUpClassID(GetClassRegistry().stringToClassID, name);
}

int Object::TypeIDToClassID(char const* typeKey)
{
    return LookUpClassID(GetClassRegistry().typeIDToClassID, typeKey);
}

// Gives 0 both for an unregistered class and for one without a base, unlike the name look-ups,
// which give -1 when they find nothing.
int Object::GetSuperCassID(int classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->base != nullptr ? rtti->base->classID : 0;
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>* out, bool onlyNonAbstract)
{
    if (out == nullptr)
        return;
    // Appends in ascending class ID order without clearing out first. The class itself is among
    // the results unless it is abstract and only concrete classes are wanted.
    RTTIMap const& rtti = GetClassRegistry().rtti;
    for (RTTIMap::const_iterator it = rtti.begin(); it != rtti.end(); ++it)
    {
        if (!IsDerivedFromClassID(it->first, classID))
            continue;
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        out->push_back(it->first);
    }
}

void DestroyObject(Object* object)
{
    if (object == nullptr)
        return;
    // Has to precede the delete, as the store is told the object's instance ID.
    if (gPersistentObjectStore != nullptr)
        gPersistentObjectStore->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    delete object;
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    if (instanceID == 0 || gPersistentObjectStore == nullptr)
        return nullptr;
    return gPersistentObjectStore->ReadObject(instanceID);
}

bool IsObjectAvailable(int instanceID)
{
    // An object in memory is available even when no store is installed.
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    return gPersistentObjectStore != nullptr && gPersistentObjectStore->IsObjectAvailable(instanceID);
}

void MemoryIDToFileIDWrapper(SInt32 memoryID, SInt32& fileID, SInt32& pathID)
{
    // Zeroed first, so both outputs are defined when no store is installed.
    fileID = 0;
    pathID = 0;
    if (gPersistentObjectStore != nullptr)
        gPersistentObjectStore->MemoryIDToFileID(memoryID, fileID, pathID);
}

std::string DescribeStoredPlace(SInt32 instanceID)
{
    std::string place;
    if (gPersistentObjectStore != nullptr)
        place = gPersistentObjectStore->DescribeStoredPlace(instanceID);
    // Falls back to the bare ID, such as "instance ID 42", when there is no store or it has no
    // description.
    return place.empty() ? "instance ID " + std::to_string(instanceID) : place;
}

void ErrorStoredReference(Object const& owner, char const* field, std::string const& what)
{
    // For a Renderer with ID 42 and no store, field "m_Mesh" and what "a missing object", this
    // logs "Renderer (instance ID 42): m_Mesh names a missing object; it reads as none".
    ErrorStringObject(owner.GetClassName() + " (" + DescribeStoredPlace(owner.GetInstanceID()) + "): " + field +
                          " names " + what + "; it reads as none",
                      &owner);
}

void FileIDToMemoryIDWrapper(SInt32 fileID, SInt32 pathID, SInt32& memoryID)
{
    // The ID stays 0 without a store, and ReadObjectFromPersistentManager answers 0 with null.
    memoryID = 0;
    if (gPersistentObjectStore != nullptr)
        gPersistentObjectStore->FileIDToMemoryID(fileID, pathID, memoryID);
}

void SetDisableImmediateDestruction(bool disable)
{
    // DestroyObject doesn't consult this flag; callers that honour it ask
    // GetDisableImmediateDestruction themselves.
    gDisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gDisableImmediateDestruction;
}

void SetManagedWrapperHost(ManagedWrapperHost* host)
{
    // The host is borrowed and never deleted here. Handles go back to whichever host is installed
    // when a wrapper is detached, so it should stay the same while wrappers are attached.
    gManagedWrapperHost = host;
}

ManagedWrapperHost* GetManagedWrapperHost()
{
    return gManagedWrapperHost;
}

void SetPersistentObjectStore(PersistentObjectStore* store)
{
    // Borrowed like the host, so it must outlive its use here; passing null uninstalls it.
    gPersistentObjectStore = store;
}

PersistentObjectStore* GetPersistentObjectStore()
{
    return gPersistentObjectStore;
}

#include "Runtime/Misc/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Delayed calls of this mode run once a level has been released into play.
int const kAfterLoadDelayedCalls = 16;

Object* LoadObjectAt(char const* path, int fileID)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return nullptr;
    return PPtr<Object>(manager->GetInstanceIDFromPathAndFileID(path, fileID));
}

// A level's data may declare a parent on one side only (a child naming a father that does not list it,
// or a father listing a child that names another): each loaded transform puts its links right, so no
// child outlives its parent with a pointer to it.
template<class IDs>
void CheckLoadedTransforms(IDs const& ids)
{
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->IsDerivedFrom(ClassID(Transform)))
            static_cast<Transform*>(object)->CheckHierarchyConsistency();
    }
}

// Every live (or loadable) object derived from classID.
std::vector<Object*> FindDerived(int classID)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids);
    std::vector<Object*> objects;
    objects.reserve(ids.size());
    for (int id : ids)
        if (Object* object = PPtr<Object>(id))
            objects.push_back(object);
    return objects;
}

// Scene objects: neither persistent nor kept nor a manager.
std::vector<int> CollectSceneObjects()
{
    std::vector<int> scene;
    for (Object* object : FindDerived(ClassID(EditorExtension)))
        if (!object->IsPersistent() && !IsKeptObject(*object) && !object->IsDerivedFrom(ClassID(GameManager)))
            scene.push_back(object->GetInstanceID());
    return scene;
}

void RunDelayedCalls(int mode)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(mode);
}

// Deletes every live object that passes the filter (an object deleted by an earlier one is skipped).
template<class Filter>
void DeleteObjects(Filter filter)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Object), &ids);
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && filter(*object))
            DestroyObject(object);
    }
}
} // namespace

bool IsKeptObject(Object const& object)
{
    return (object.GetHideFlags() & kDontDestroyOnLoadHideFlag) != 0;
}

void SetKeptObject(Object& object, bool kept)
{
    int flags = object.GetHideFlags();
    flags = kept ? (flags | kDontDestroyOnLoadHideFlag) : (flags & ~kDontDestroyOnLoadHideFlag);
    // The object's own flag only: a game object would hand its flags to its components.
    object.Object::SetHideFlags(flags);
}

bool InitializeEngineNoGraphics()
{
    static bool done = false;
    if (done)
        return true;
    done = true;
    // The registry, unless the program's start built it from every class it registered.
    StartEngine(EngineStart{{}, {}, kEngineStartWorld});
    return true;
}

bool InitializeEngineGraphics(bool)
{
    static bool done = false;
    if (done)
        return true;
    done = true;
    CALL_SUBSYSTEM_HOOK(initShaders);
    InitializeEngineClasses();
    GetBuiltinResourceManager().InitializeResources();
    CALL_SUBSYSTEM_HOOK(createDefaultShader);
    return true;
}

namespace
{
// A global manager that the file does not give names the file: one damaged anywhere ends here.
void ReportManagerFileFailure(char const* path, int slot)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr || persistent->GetSerializedFileInternal(path) == nullptr)
        ReportDataFileFailure(path, "is not a data file the player can read");
    else
        ReportDataFileFailure(path, Format("holds no %s at file ID %i",
                                           Object::ClassIDToString(GetManagerContext().m_ManagerClassIDs[slot]).c_str(),
                                           slot + 1));
}
} // namespace

std::string PlayerLoadSettingsAndInput(char const* path)
{
    static int const slots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                                ManagerContext::kBuildSettings, ManagerContext::kRenderManager,
                                ManagerContext::kQualitySettings};
    ManagerContext& context = GetManagerContext();
    for (int slot : slots)
    {
        Object* object = LoadObjectAt(path, slot + 1);
        int classID = context.m_ManagerClassIDs[slot];
        // Only an object of the slot's class goes into the slot.
        if (object == nullptr || classID == -1 || !object->IsDerivedFrom(classID))
        {
            ReportManagerFileFailure(path, slot);
            return Format("Could not preload global game manager #%i", slot);
        }
        context.m_Managers[slot] = object;
    }
    return std::string();
}

Object* CreateManager(int classID)
{
    Object* manager = Object::Produce(classID);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->SetName(Object::ClassIDToString(classID));
    return manager;
}

std::string PlayerLoadGlobalManagers(char const* path)
{
    ManagerContext& context = GetManagerContext();
    PersistentManager* persistent = GetPersistentManager();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
        {
            context.m_Managers[slot] = nullptr;
            continue;
        }
        int storedClassID = -1;
        if (persistent != nullptr)
            storedClassID = persistent->GetSerializedClassID(persistent->GetInstanceIDFromPathAndFileID(path, slot + 1));
        if (storedClassID != -1 && Object::IsDerivedFromClassID(storedClassID, ClassID(GlobalGameManager)))
        {
            Object* object = LoadObjectAt(path, slot + 1);
            if (object == nullptr || !object->IsDerivedFrom(classID))
            {
                ReportManagerFileFailure(path, slot);
                return Format("Could not load global game manager #%i\n", slot);
            }
            context.m_Managers[slot] = object;
        }
        else
            context.m_Managers[slot] = CreateManager(classID);
    }
    std::string problems = ResetManagerContextFromLoaded();
    if (!problems.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    return std::string();
}

std::string ResetManagerContextFromLoaded()
{
    ManagerContext& context = GetManagerContext();
    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        context.m_Managers[slot] = nullptr;
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        std::vector<int> objects;
        Object::FindAllDerivedObjects(classID, &objects);
        if (objects.size() == 1)
            context.m_Managers[slot] = PPtr<Object>(objects[0]);
        else if (slot < ManagerContext::kGlobalManagerCount)
            problems += (objects.empty() ? " Missing " : " Too many instances of ") + Object::ClassIDToString(classID);
    }
    return problems;
}

int LoadSceneCompletely(std::string const& path)
{
    ManagerContext& context = GetManagerContext();
    PersistentManager* persistent = GetPersistentManager();
    // Clear the render-to-texture requirement and every slot.
    CALL_SUBSYSTEM_HOOK(setRender2TextureRequired, false);
    std::fill(context.m_Managers, context.m_Managers + ManagerContext::kManagerCount, nullptr);
    // The file's leading managers, by exact class.
    std::map<int, std::set<int>> managers;
    if (persistent != nullptr)
    {
        std::vector<SInt32> fileIDs;
        persistent->GetAllFileIDs(path, &fileIDs);
        for (SInt32 fileID : fileIDs)
        {
            SInt32 id = persistent->GetInstanceIDFromPathAndFileID(path, fileID);
            int classID = persistent->GetSerializedClassID(id);
            if (Object::ClassIDToRTTI(classID) == nullptr)
                continue;
            if (!Object::IsDerivedFromClassID(classID, ClassID(GameManager)))
                break;
            managers[classID].insert(id);
        }
    }
    // The managers already in memory.
    for (Object* object : FindDerived(ClassID(GameManager)))
        managers[object->GetClassID()].insert(object->GetInstanceID());
    // One per slot: the only one, the lowest instance ID of several, or a new one.
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        auto found = managers.find(classID);
        if (found == managers.end() || found->second.empty())
            context.m_Managers[slot] = CreateManager(classID);
        else
            context.m_Managers[slot] = PPtr<Object>(*found->second.begin());
    }
    if (persistent == nullptr)
        return 1;
    return persistent->LoadFileCompletely(path, nullptr, -1);
}

void GameReleaseLoadLevel(std::string const& path, std::set<int>* loadedIDs, bool collectUnused)
{
    PersistentManager* persistent = GetPersistentManager();
    // Load; a failure is logged and what loaded is released.
    if (LoadSceneCompletely(path) != 0)
    {
        ErrorString("couldn't load scene: " + path);
        ReportDataFileFailure(path, OutsideFileKindProblem(path, kDataFileLimit, "cannot be read"));
    }
    if (persistent != nullptr)
    {
        // Scene objects become run-time objects; global managers stay tied to the file.
        persistent->GetObjectIDsAtPath(path, loadedIDs);
        CheckLoadedTransforms(*loadedIDs);
        for (int id : *loadedIDs)
        {
            Object* object = Object::IDToPointer(id);
            if (object == nullptr || !object->IsDerivedFrom(ClassID(GlobalGameManager)))
                persistent->MakeObjectUnpersistent(id, kDontDestroyFromFile);
        }
    }
    CALL_SUBSYSTEM_HOOK(resetInput);
    if (collectUnused)
    {
        CALL_SUBSYSTEM_HOOK(preloadAndGarbageCollectSharedAssets);
        CleanupAfterLoad();
    }
    else
    {
        CALL_SUBSYSTEM_HOOK(physicsAwakeFromLoad);
        RunDelayedCalls(kAfterLoadDelayedCalls);
    }
    if (QualitySettings* quality = GetQualitySettings())
        quality->Apply(-1);
}

void GameReleaseLoadLevelAdditive(std::string const& path)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    std::vector<SInt32> fileIDs;
    persistent->GetAllFileIDs(path, &fileIDs);
    // The leading managers are not loaded: the current ones stay.
    size_t managerCount = 0;
    for (size_t i = 0; i < fileIDs.size(); i++)
    {
        int classID = persistent->GetSerializedClassID(persistent->GetInstanceIDFromPathAndFileID(path, fileIDs[i]));
        if (Object::ClassIDToRTTI(classID) == nullptr)
            continue;
        if (!Object::IsDerivedFromClassID(classID, ClassID(GameManager)))
            break;
        managerCount = i + 1;
    }
    std::vector<SInt32> rest(fileIDs.begin() + static_cast<std::ptrdiff_t>(managerCount), fileIDs.end());
    if (!rest.empty() && persistent->LoadFileCompletely(path, rest.data(), static_cast<int>(rest.size())) != 0)
        ErrorString("couldn't load scene: " + path);
    std::set<SInt32> ids;
    persistent->GetObjectIDsAtPath(path, &ids);
    CheckLoadedTransforms(ids);
    for (SInt32 id : ids)
        persistent->MakeObjectUnpersistent(id, kDontDestroyFromFile);
}

void CleanupAfterLoad()
{
    CALL_SUBSYSTEM_HOOK(textMeshFlush);
    CALL_SUBSYSTEM_HOOK(releaseAllRenderTextures);
    CALL_SUBSYSTEM_HOOK(invalidateDeviceState);
    CALL_SUBSYSTEM_HOOK(collectManagedGarbage);
    CALL_SUBSYSTEM_HOOK(updateAllParticleSystems);
    CALL_SUBSYSTEM_HOOK(updateAllRenderers);
    CALL_SUBSYSTEM_HOOK(physicsAwakeFromLoad);
    RunDelayedCalls(kAfterLoadDelayedCalls);
}

void DestroyWorld()
{
    CALL_SUBSYSTEM_HOOK(flushCullers);
    // Scene objects: game objects first (their components go with them), then what remains.
    std::vector<int> scene = CollectSceneObjects();
    for (int id : scene)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->IsDerivedFrom(ClassID(GameObject)))
            DestroyObject(object);
    }
    for (int id : scene)
        DestroyObject(Object::IDToPointer(id));
    // The per-scene managers.
    ManagerContext& context = GetManagerContext();
    std::vector<Object*> levelManagers;
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        Object* manager = context.m_Managers[slot];
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)) &&
            std::find(levelManagers.begin(), levelManagers.end(), manager) == levelManagers.end())
            levelManagers.push_back(manager);
    }
    for (Object* manager : levelManagers)
        DestroyObject(manager);
    CALL_SUBSYSTEM_HOOK(physicsRecreateScene);
    // What is left is reported, not destroyed again.
    if (!CollectSceneObjects().empty())
        ErrorString("!objects.empty ()");
    if (Object::FindAllDerivedObjects(ClassID(LevelGameManager), nullptr) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID (LevelGameManager), NULL)");
}

void CleanupAllObjects(bool keepKept)
{
    auto kept = [keepKept](Object const& object) { return keepKept && IsKeptObject(object); };
    // Game objects: the ones not kept, then the rest.
    DeleteObjects([](Object& object) { return object.IsDerivedFrom(ClassID(GameObject)) && !IsKeptObject(object); });
    DeleteObjects([](Object& object) { return object.IsDerivedFrom(ClassID(GameObject)); });
    // Other objects that are not managers: the ones not kept, then the rest.
    DeleteObjects([](Object& object) { return !object.IsDerivedFrom(ClassID(GameManager)) && !IsKeptObject(object); });
    DeleteObjects([&](Object& object) { return !object.IsDerivedFrom(ClassID(GameManager)) && !kept(object); });
    // Temporary render textures, grab passes, generated cube cookies.
    CALL_SUBSYSTEM_HOOK(renderBufferCleanup);
    CALL_SUBSYSTEM_HOOK(didClearAllTempRenderTextures);
    CALL_SUBSYSTEM_HOOK(cleanupGeneratedCubeCookies);
    // Managers of slots 25 down to 1.
    ManagerContext& context = GetManagerContext();
    PersistentManager* persistent = GetPersistentManager();
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; slot--)
    {
        Object* manager = context.m_Managers[slot];
        if (manager == nullptr)
            continue;
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        DestroyObject(manager);
        context.m_Managers[slot] = nullptr;
    }
    // Whatever remains, then the materials' property sheets.
    DeleteObjects([&](Object& object) { return !kept(object); });
    CALL_SUBSYSTEM_HOOK(clearMaterialProperties);
}

void CleanupEngine()
{
    CleanupAllObjects(false);
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();
    CALL_SUBSYSTEM_HOOK(cleanupShaders);
}

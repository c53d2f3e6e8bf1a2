/*
 * Deletes textures, materials and meshes that no live object refers to, and takes down asset
 * bundles together with their files. A collection picks its roots, lets an AssetCollector follow
 * references from them, then deletes the unmarked candidates that a data file can restore. The
 * collector walks by instance ID: CollectWithRoots takes IDs from m_Pending, and the transfer of
 * each object calls back into GenerateInstanceID, which refills that set until no new ID turns up.
 */
#include "Runtime/Misc/AssetCollector.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace
{
int const kMonoBehaviourClassID = 114;
char const* const kCandidateClasses[] = {"Texture", "Material", "Mesh"};

bool IsKept(Object const& object)
{
    return (object.GetHideFlags() & kDontDestroyOnLoadHideFlag) != 0;
}
} // namespace

void AssetCollector::CollectWithRoots(std::set<Object*> const& roots, std::set<Object*>* reachable)
{
    for (Object* root : roots)
        if (root != nullptr)
            m_Pending.insert(root->GetInstanceID());
    while (!m_Pending.empty())
    {
        // The smallest pending ID, loaded from its file when needed.
        SInt32 id = *m_Pending.begin();
        // Erased before the visit: the transfer below inserts IDs, and a smaller one would take
        // this entry's place at begin().
        m_Pending.erase(m_Pending.begin());
        Object* object = PPtr<Object>(id);
        if (object == nullptr)
            continue;
        // Marked before its references are walked, so cycles end: if A and B refer to each other,
        // A queues B, and B's reference back finds A in m_Marked and queues nothing.
        if (!m_Marked.insert(id).second)
            continue;
        // Every persistent pointer the object holds queues its target.
        RemapPPtrTransfer transfer(0);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
        reachable->insert(object);
    }
}

SInt32 AssetCollector::GenerateInstanceID(SInt32 instanceID, int)
{
    // ID 0 is the null reference and has no target to visit.
    if (instanceID != 0 && m_Marked.count(instanceID) == 0)
        m_Pending.insert(instanceID);
    return instanceID;
}

void PreloadAndGarbageCollectSharedAssets()
{
    // 1. Roots: run-time and kept objects but the script mapper, and every behaviour script.
    Object* scriptMapper = GetManagerFromContext(ManagerContext::kScriptMapper);
    std::vector<Object*> live;
    Object::FindObjectsOfType(0, &live);
    std::set<Object*> roots;
    // A run-time object has no file to come back from, so it counts as a root even when nothing
    // refers to it.
    for (Object* object : live)
        if (object != scriptMapper && (!object->IsPersistent() || IsKept(*object)))
            roots.insert(object);
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(kMonoBehaviourClassID, &behaviours);
    roots.insert(behaviours.begin(), behaviours.end());
    // 2. Mark.
    std::set<Object*> reachable;
    AssetCollector collector;
    // Following a reference can load its target, so the candidates are listed only after this
    // step; an object loaded for a visit is itself in reachable.
    collector.CollectWithRoots(roots, &reachable);
    // 3. Candidates: the large shared assets.
    std::vector<Object*> candidates;
    for (char const* name : kCandidateClasses)
    {
        int classID = Object::StringToClassID(name);
        if (classID != -1)
            Object::FindObjectsOfType(classID, &candidates);
    }
    // 4. Delete what nothing reaches and a data file holds.
    for (Object* candidate : candidates)
        if (reachable.count(candidate) == 0 && candidate->IsPersistent() && !IsKept(*candidate))
            delete candidate;
}

void GarbageCollectSharedAssets(bool, bool)
{
    PreloadAndGarbageCollectSharedAssets();
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    PersistentManager* persistent = GetPersistentManager();
    // 1. Only once.
    if (!bundle.HasStream())
    {
        DebugStringToFile("Resource file has already been unloaded.", 0, "Runtime/Misc/SaveAndLoadHelper", __LINE__,
                          kModeError);
        return;
    }
    // 2. The bundle's data files.
    std::vector<std::string> paths = bundle.GetMemberPaths();
    // 3. Every object loaded from them, game objects first.
    if (unloadAllLoadedObjects && persistent != nullptr)
    {
        std::set<SInt32> loaded;
        for (std::string const& path : paths)
        {
            persistent->GetLoadedObjectIDsAtPath(path, &loaded);
            for (SInt32 id : loaded)
            {
                Object* object = Object::IDToPointer(id);
                if (object != nullptr && object->IsDerivedFrom(ClassID(GameObject)))
                    DestroyObject(object);
            }
            // The IDs are looked up afresh, because the first pass has destroyed objects and
            // pointers kept from before it could dangle.
            for (SInt32 id : loaded)
                DestroyObject(Object::IDToPointer(id));
        }
    }
    // 4. The bundle, 5. its files (objects still loaded from them stay, without their file).
    DestroyObject(&bundle);
    // The paths were copied out of the bundle earlier, so they can still be used now that it is
    // destroyed.
    if (persistent != nullptr)
        for (std::string const& path : paths)
            persistent->UnloadStream(path);
}

void InstallAssetCollection()
{
    GetSubsystemHooks().preloadAndGarbageCollectSharedAssets = &PreloadAndGarbageCollectSharedAssets;
}

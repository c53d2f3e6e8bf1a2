#pragma once

// The mark phase of the collection of unreferenced assets: every object reachable from a set of roots
// through persistent pointers, found by running each object's remapping transfer with this collector
// as the ID functor. One collector serves one collection.

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <set>

class Object;

class AssetCollector : public GenerateIDFunctor
{
public:
    // Fills reachable with every object reachable from roots, roots included; objects that fail to
    // load are skipped.
    void CollectWithRoots(std::set<Object*> const& roots, std::set<Object*>* reachable);
    // Queues a referenced object for a visit and keeps the reference as it is.
    SInt32 GenerateInstanceID(SInt32 instanceID, int metaFlags) override;

private:
    std::set<SInt32> m_Marked;
    std::set<SInt32> m_Pending;
};

// One collection: roots are the live objects that are run-time or kept (the script mapper aside) and
// every behaviour script; textures, materials and meshes loaded from a data file that nothing reaches
// are deleted (their files keep them, so they load again on demand).
void PreloadAndGarbageCollectSharedAssets();
// The same; the flags are not used.
void GarbageCollectSharedAssets(bool, bool);

class AssetBundle;
// Destroys the bundle and closes its data files; with unloadAllLoadedObjects, every object loaded from
// them is destroyed first (game objects before the rest). A bundle without its files any more logs
// "Resource file has already been unloaded." and changes nothing.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);

// Installs the collection into the player's subsystem hooks.
void InstallAssetCollection();

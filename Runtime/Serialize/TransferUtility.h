#pragma once

// Whole-object jobs run through one transfer kind: the type tree of an object, streaming an object
// into a byte vector and back, copying serialized state, and the reference-remapping passes of
// cloning and dependency collection.

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/Types.h"

#include <map>
#include <set>
#include <vector>

class Object;

void GenerateTypeTree(Object& object, TypeTree* tree, int flags = 0);
void WriteObjectToVector(Object& object, std::vector<UInt8>* buffer, int flags = 0);
void ReadObjectFromVector(Object* object, std::vector<UInt8>& buffer, int flags = 0);
// The destination takes the source's serialized state and is awoken.
void CopySerialized(Object& source, Object& destination);

// Remap flags tested by RemapFunctor.
enum
{
    kRemapKeepOnlyPersistentTargets = 1 << 0, // an unmapped reference without a data file becomes 0
    kRemapClearFlaggedReferences = 1 << 2     // references with meta flag kClearWhenRemappingMask become 0
};

void RemapPPtrs(Object& object, std::map<long, long> const& remap, int remapFlags);
// Adds the object's ID and those of everything reachable through references flagged
// kCollectReferencedObjectsMask.
void CollectPPtrs(Object& object, std::set<long>* collected);
// Produces an empty twin of every collected object that has no entry yet and maps old to new IDs.
void CollectAndProduceIsland(Object& object, std::map<long, long>* remap);

// Whether the persistent manager knows a data-file path for an instance ID; installed by the
// persistent manager at start-up (without it, no ID has one).
typedef bool (*HasPersistentPathFunction)(SInt32 instanceID);
void SetHasPersistentPathFunction(HasPersistentPathFunction function);

class RemapFunctor : public GenerateIDFunctor
{
public:
    RemapFunctor(std::map<long, long> const& remap, int remapFlags) : m_Remap(&remap), m_RemapFlags(remapFlags) {}
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, int metaFlags) override;

private:
    std::map<long, long> const* m_Remap;
    int m_RemapFlags;
};

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<long>* collected) : m_Collected(collected) {}
    virtual ~IDCollectorFunctor() {}
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, int metaFlags) override;

private:
    std::set<long>* m_Collected;
};

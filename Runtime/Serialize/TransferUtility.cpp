/*
 * Each job here hands a transfer object to VirtualRedirectTransfer, which walks the object's
 * fields; the kind of transfer decides what happens to them. CopySerialized chains a write into a
 * byte vector with a read from the same vector, so both sides must use the same flags. The
 * reference passes plug a functor into RemapPPtrTransfer, and its return value stands for the
 * reference visited. For cloning, CollectAndProduceIsland fills the ID map first and RemapPPtrs
 * then applies such a map to one object.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
HasPersistentPathFunction gHasPersistentPath = nullptr;
}

void SetHasPersistentPathFunction(HasPersistentPathFunction function)
{
    gHasPersistentPath = function;
}

void GenerateTypeTree(Object& object, TypeTree* tree, int flags)
{
    *tree = TypeTree();
    // A class without RTTI is passed on with size 0 instead of being dereferenced.
    Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    ProxyTransfer proxy(*tree, flags, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}

void WriteObjectToVector(Object& object, std::vector<UInt8>* buffer, int flags)
{
    // The vector is emptied first because writing starts at offset 0 and the end position is
    // compared with the whole size below.
    buffer->clear();
    MemoryCacher cache(*buffer);
    StreamedBinaryWrite<false> writer;
    writer.Init(flags);
    writer.GetCachedWriter().InitWrite(cache, 0);
    object.VirtualRedirectTransfer(writer);
    int end = writer.GetCachedWriter().End();
    if (end != static_cast<int>(buffer->size()))
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, std::vector<UInt8>& buffer, int flags)
{
    MemoryCacher cache(buffer);
    StreamedBinaryRead<false> reader;
    reader.Init(flags);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(buffer.size()));
    object->VirtualRedirectTransfer(reader);
    // The cursor stops at the buffer's end, so a read past it shows as the cursor's error.
    bool pastEnd = reader.GetCachedReader().HasError();
    int end = reader.GetCachedReader().End();
    if (pastEnd || end > static_cast<int>(buffer.size()))
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    std::vector<UInt8> buffer;
    WriteObjectToVector(source, &buffer, 0);
    ReadObjectFromVector(&destination, buffer, 0);
    // Runs after the read, which fills the destination's fields, and before the awake call, which
    // then sees the cleaned state.
    destination.ClearPropertiesForCloning();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

SInt32 RemapFunctor::GenerateInstanceID(SInt32 oldInstanceID, int metaFlags)
{
    // The order of these tests is the rule: clearing beats everything, a strong reference skips
    // the map, and only then does a mapping count. With kRemapClearFlaggedReferences set, a
    // flagged reference becomes 0 even if the map holds an entry for it.
    if ((metaFlags & kClearWhenRemappingMask) && (m_RemapFlags & kRemapClearFlaggedReferences))
        return 0;
    if (metaFlags & kStrongPPtrMask)
        return oldInstanceID;
    auto found = m_Remap->find(oldInstanceID);
    if (found != m_Remap->end())
        return static_cast<SInt32>(found->second);
    if (metaFlags & kClearWhenNotInCloneSetMask)
        return 0;
    if ((m_RemapFlags & kRemapKeepOnlyPersistentTargets) == 0)
        return oldInstanceID;
    return gHasPersistentPath != nullptr && gHasPersistentPath(oldInstanceID) ? oldInstanceID : 0;
}

void RemapPPtrs(Object& object, std::map<long, long> const& remap, int remapFlags)
{
    RemapFunctor functor(remap, remapFlags);
    RemapPPtrTransfer transfer(0);
    transfer.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(transfer);
}

SInt32 IDCollectorFunctor::GenerateInstanceID(SInt32 oldInstanceID, int metaFlags)
{
    // Every path returns the old ID, so collecting leaves the visited references as they were.
    if ((metaFlags & kCollectReferencedObjectsMask) == 0)
        return oldInstanceID;
    Object* object = PPtr<Object>(oldInstanceID);
    if (object == nullptr)
        return oldInstanceID;
    // Inserting before descending ends cycles: with A referring to B and B to A, the second visit
    // to A finds its ID present and stops.
    if (!m_Collected->insert(oldInstanceID).second)
        return oldInstanceID;
    RemapPPtrTransfer transfer(0);
    transfer.SetGenerateIDFunctor(this);
    object->VirtualRedirectTransfer(transfer);
    return oldInstanceID;
}

void CollectPPtrs(Object& object, std::set<long>* collected)
{
    IDCollectorFunctor functor(collected);
    // Passing the mask makes the root pass the functor's flag test, so its own ID is collected
    // too.
    functor.GenerateInstanceID(object.GetInstanceID(), kCollectReferencedObjectsMask);
}

void CollectAndProduceIsland(Object& object, std::map<long, long>* remap)
{
    std::set<long> collected;
    CollectPPtrs(object, &collected);
    for (long id : collected)
    {
        // Entries put in by the caller win, so an object can be mapped to an existing twin
        // beforehand.
        if (remap->count(id) != 0)
            continue;
        Object* original = Object::IDToPointer(static_cast<int>(id));
        if (original == nullptr)
            original = ReadObjectFromPersistentManager(static_cast<int>(id));
        // An ID that resolves neither in memory nor through the persistent manager gets no entry.
        if (original == nullptr)
            continue;
        Object* clone = Object::Produce(original->GetClassID(), 0, kObjectCreationDefault);
        if (clone != nullptr)
            remap->insert(std::make_pair(id, static_cast<long>(clone->GetInstanceID())));
    }
}

// The remapper: hashed look-ups in both directions, and the instance IDs it hands out.

#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/Object.h"

// Returns the pair's existing ID, else revives the one remembered for it, else draws a new one
// from m_IDCounter. A new pair is entered in both maps before the ID is returned.
SInt32 Remapper::GetOrGenerateMemoryID(SInt32 pathID, SInt32 fileID)
{
    // One look-up finds the pair or the slot a new ID goes to.
    FileToInstanceMap& path = m_SerializedToInstance[pathID];
    // The 0 only fills the slot until the ID is known. An existing pair keeps its value, because
    // emplace does not overwrite.
    std::pair<FileToInstanceMap::iterator, bool> slot = path.emplace(fileID, 0);
    if (!slot.second)
        return slot.first->second;

    PathIDAndFileID key(pathID, fileID);
    SInt32 instanceID;
    RememberedMap::iterator remembered = m_RememberedIDs.empty() ? m_RememberedIDs.end() : m_RememberedIDs.find(key);
    if (remembered != m_RememberedIDs.end())
    {
        instanceID = remembered->second;
        // The ID is live again, so it must leave the remembered map.
        m_RememberedIDs.erase(remembered);
    }
    else
    {
        // The first ID is 2, then 4, so 0 is not handed out here.
        m_IDCounter += 2;
        instanceID = m_IDCounter;
    }
    slot.first->second = instanceID;
    m_InstanceToSerialized[instanceID] = key;
    return instanceID;
}

SInt32 Remapper::GetPathID(SInt32 instanceID) const
{
    InstanceToSerializedMap::const_iterator found = m_InstanceToSerialized.find(instanceID);
    return found != m_InstanceToSerialized.end() ? found->second.pathID : -1;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, PathIDAndFileID& out) const
{
    InstanceToSerializedMap::const_iterator found = m_InstanceToSerialized.find(instanceID);
    if (found == m_InstanceToSerialized.end())
        return false;
    out = found->second;
    return true;
}

void Remapper::Enter(SInt32 instanceID, PathIDAndFileID const& key)
{
    // Overwrites whatever either key held, so SetupRemapping clears old partners first to keep the
    // two maps mirror images.
    m_SerializedToInstance[key.pathID][key.fileID] = instanceID;
    m_InstanceToSerialized[instanceID] = key;
}

void Remapper::Erase(SInt32 instanceID)
{
    InstanceToSerializedMap::iterator found = m_InstanceToSerialized.find(instanceID);
    if (found == m_InstanceToSerialized.end())
        return;
    // The pair is read through found, so the forward entry has to go before the reverse one.
    SerializedToInstanceMap::iterator path = m_SerializedToInstance.find(found->second.pathID);
    if (path != m_SerializedToInstance.end())
        path->second.erase(found->second.fileID);
    m_InstanceToSerialized.erase(found);
}

void Remapper::SetupRemapping(SInt32 instanceID, SInt32 pathID, SInt32 fileID)
{
    PathIDAndFileID key(pathID, fileID);
    // Both old links must go. With 10 at (1, 5) and 12 at (1, 7), moving 10 to (1, 7) drops (1, 5)
    // and unmaps 12.
    Erase(instanceID);
    SerializedToInstanceMap::iterator path = m_SerializedToInstance.find(pathID);
    if (path != m_SerializedToInstance.end())
    {
        FileToInstanceMap::iterator previous = path->second.find(fileID);
        if (previous != path->second.end())
            Erase(previous->second);
    }
    Enter(instanceID, key);
    // Otherwise a later removal and look-up of this pair could revive an outdated ID.
    m_RememberedIDs.erase(key);
}

void Remapper::Remove(SInt32 instanceID, bool remember)
{
    InstanceToSerializedMap::iterator found = m_InstanceToSerialized.find(instanceID);
    if (found == m_InstanceToSerialized.end())
        return;
    // The pair is copied here, before Erase destroys the node found points to.
    if (remember)
        m_RememberedIDs[found->second] = instanceID;
    Erase(instanceID);
}

void Remapper::GetAllLoadedObjectsAtPath(SInt32 pathID, std::set<SInt32>* out) const
{
    SerializedToInstanceMap::const_iterator path = m_SerializedToInstance.find(pathID);
    if (path == m_SerializedToInstance.end())
        return;
    for (FileToInstanceMap::value_type const& entry : path->second)
    {
        if (Object::IDToPointer(entry.second) != nullptr)
            out->insert(entry.second);
    }
}

void Remapper::Reserve(SInt32 pathID, size_t count)
{
    // Objects already mapped at the path are taken to be among the count.
    FileToInstanceMap& path = m_SerializedToInstance[pathID];
    // With 30 objects mapped and a count of 100, fresh is 70, so the path gets room for 100 and
    // the reverse map for 70 more.
    size_t fresh = count > path.size() ? count - path.size() : 0;
    path.reserve(path.size() + fresh);
    m_InstanceToSerialized.reserve(m_InstanceToSerialized.size() + fresh);
}

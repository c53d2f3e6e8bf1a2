#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/Object.h"

#include <climits>

SInt32 Remapper::GetOrGenerateMemoryID(SInt32 pathID, SInt32 fileID)
{
    PathIDAndFileID key(pathID, fileID);
    SerializedToInstanceMap::const_iterator found = m_SerializedToInstance.find(key);
    if (found != m_SerializedToInstance.end())
        return found->second;

    SInt32 instanceID;
    SerializedToInstanceMap::iterator remembered = m_RememberedIDs.find(key);
    if (remembered != m_RememberedIDs.end())
    {
        instanceID = remembered->second;
        m_RememberedIDs.erase(remembered);
    }
    else
    {
        m_IDCounter += 2;
        instanceID = m_IDCounter;
    }
    m_SerializedToInstance[key] = instanceID;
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

void Remapper::Erase(SInt32 instanceID)
{
    InstanceToSerializedMap::iterator found = m_InstanceToSerialized.find(instanceID);
    if (found == m_InstanceToSerialized.end())
        return;
    m_SerializedToInstance.erase(found->second);
    m_InstanceToSerialized.erase(found);
}

void Remapper::SetupRemapping(SInt32 instanceID, SInt32 pathID, SInt32 fileID)
{
    PathIDAndFileID key(pathID, fileID);
    Erase(instanceID);
    SerializedToInstanceMap::iterator previous = m_SerializedToInstance.find(key);
    if (previous != m_SerializedToInstance.end())
        Erase(previous->second);
    m_SerializedToInstance[key] = instanceID;
    m_InstanceToSerialized[instanceID] = key;
    m_RememberedIDs.erase(key);
}

void Remapper::Remove(SInt32 instanceID, bool remember)
{
    InstanceToSerializedMap::iterator found = m_InstanceToSerialized.find(instanceID);
    if (found == m_InstanceToSerialized.end())
        return;
    if (remember)
        m_RememberedIDs[found->second] = instanceID;
    Erase(instanceID);
}

void Remapper::GetAllLoadedObjectsAtPath(SInt32 pathID, std::set<SInt32>* out) const
{
    SerializedToInstanceMap::const_iterator it = m_SerializedToInstance.lower_bound(PathIDAndFileID(pathID, INT_MIN));
    for (; it != m_SerializedToInstance.end() && it->first.pathID == pathID; ++it)
    {
        if (Object::IDToPointer(it->second) != nullptr)
            out->insert(it->second);
    }
}

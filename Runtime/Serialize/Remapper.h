#pragma once

// The two-way map between objects of data files, named by (path ID, file ID), and their instance IDs.
// Instance IDs handed out here are 2, 4, 6, ... and never go to another pair.

#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

#include <functional>
#include <map>
#include <set>

class Remapper
{
public:
    struct PathIDAndFileID
    {
        SInt32 fileID;
        SInt32 pathID;

        PathIDAndFileID() : fileID(0), pathID(0) {}
        PathIDAndFileID(SInt32 path, SInt32 file) : fileID(file), pathID(path) {}

        // Path ID first, then file ID.
        friend bool operator<(PathIDAndFileID const& a, PathIDAndFileID const& b)
        {
            if (a.pathID != b.pathID)
                return a.pathID < b.pathID;
            return a.fileID < b.fileID;
        }
    };

    // The nodes of all three maps come from one shared block pool.
    typedef std::map<PathIDAndFileID, SInt32, std::less<PathIDAndFileID>,
                     memory_pool<std::pair<PathIDAndFileID const, SInt32>>>
        SerializedToInstanceMap;
    typedef std::map<SInt32, PathIDAndFileID, std::less<SInt32>, memory_pool<std::pair<SInt32 const, PathIDAndFileID>>>
        InstanceToSerializedMap;

    Remapper() : m_IDCounter(0) {}

    SInt32 GetOrGenerateMemoryID(SInt32 pathID, SInt32 fileID);
    // -1 when the instance ID has no file identity.
    SInt32 GetPathID(SInt32 instanceID) const;
    // False when the instance ID has no file identity.
    bool InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, PathIDAndFileID& out) const;
    bool IsMapped(SInt32 instanceID) const { return m_InstanceToSerialized.count(instanceID) != 0; }
    void SetupRemapping(SInt32 instanceID, SInt32 pathID, SInt32 fileID);
    void Remove(SInt32 instanceID, bool remember);
    // Adds the instance IDs of the path's mapped objects that are in memory.
    void GetAllLoadedObjectsAtPath(SInt32 pathID, std::set<SInt32>* out) const;

private:
    void Erase(SInt32 instanceID);

    SerializedToInstanceMap m_SerializedToInstance;
    InstanceToSerializedMap m_InstanceToSerialized;
    SerializedToInstanceMap m_RememberedIDs;
    SInt32 m_IDCounter;
};

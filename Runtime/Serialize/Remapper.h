#pragma once

// The two-way map between objects of data files, named by (path ID, file ID), and their instance IDs.
// Instance IDs handed out here are 2, 4, 6, ... and never go to another pair. Look-ups are hashed, so
// a load costs the same per object whatever the number of objects already mapped; the objects of one
// path are kept together for the queries by path.

#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

#include <functional>
#include <set>
#include <unordered_map>

class Remapper
{
public:
    struct PathIDAndFileID
    {
        SInt32 fileID;
        SInt32 pathID;

        PathIDAndFileID() : fileID(0), pathID(0) {}
        PathIDAndFileID(SInt32 path, SInt32 file) : fileID(file), pathID(path) {}

        friend bool operator==(PathIDAndFileID const& a, PathIDAndFileID const& b)
        {
            return a.pathID == b.pathID && a.fileID == b.fileID;
        }
        // Path ID first, then file ID.
        friend bool operator<(PathIDAndFileID const& a, PathIDAndFileID const& b)
        {
            if (a.pathID != b.pathID)
                return a.pathID < b.pathID;
            return a.fileID < b.fileID;
        }
    };
    struct PathIDAndFileIDHash
    {
        size_t operator()(PathIDAndFileID const& key) const
        {
            return std::hash<UInt64>()((UInt64(UInt32(key.pathID)) << 32) | UInt32(key.fileID));
        }
    };

    // The nodes of all maps come from the shared block pools of their sizes.
    template <class Key, class Value, class Hash = std::hash<Key>>
    using HashMap = std::unordered_map<Key, Value, Hash, std::equal_to<Key>, memory_pool<std::pair<Key const, Value>>>;
    // One path's objects: file ID to instance ID.
    typedef HashMap<SInt32, SInt32> FileToInstanceMap;
    typedef HashMap<SInt32, FileToInstanceMap> SerializedToInstanceMap;
    typedef HashMap<SInt32, PathIDAndFileID> InstanceToSerializedMap;
    typedef HashMap<PathIDAndFileID, SInt32, PathIDAndFileIDHash> RememberedMap;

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
    // Makes room for count more objects of a path, so that mapping them does not rehash.
    void Reserve(SInt32 pathID, size_t count);

private:
    void Enter(SInt32 instanceID, PathIDAndFileID const& key);
    void Erase(SInt32 instanceID);

    SerializedToInstanceMap m_SerializedToInstance;
    InstanceToSerializedMap m_InstanceToSerialized;
    RememberedMap m_RememberedIDs;
    SInt32 m_IDCounter;
};

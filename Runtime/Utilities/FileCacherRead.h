/*
 * Lends out pointers into blocks held in a map, so callers read file data in place between a lock
 * and its unlock. A lock count pins a block, and a time stamp orders the unpinned ones for
 * eviction. Locks can push the number of resident blocks past the maximum, and unlocking brings it
 * back down.
 */
#pragma once

// Read-only block cache over one file on disk, opened lazily through gOpenFilesCache.

#include "Runtime/Utilities/CacheBase.h"
#include "Runtime/Utilities/File.h"

#include <map>

class FileCacherRead : public CacheBase
{
public:
    FileCacherRead(std::string const& path, int cacheSize, int maxCacheCount);
    ~FileCacherRead() override;

    void LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool read) override;
    void UnlockCacheBlock(int block) override;
    void Resize(int size) override;
    int GetFileLength() const override { return m_FileSize; }
    int GetPhysicalFileLength() const override { return m_FileSize; }
    void DirectRead(void* dst, int position, int size) override;
    void DirectWrite(void const*, int, int) override {}
    int GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }

    // Number of resident blocks (for tests and diagnostics).
    int GetResidentBlockCount() const { return static_cast<int>(m_CacheBlocks.size()); }
    bool IsBlockResident(int block) const { return m_CacheBlocks.count(block) != 0; }
    int GetBlockLockCount(int block) const;

    struct CacheBlock
    {
        // Owned by the map entry: a heap array of m_CacheSize bytes, released on eviction or in
        // the destructor.
        UInt8* data;
        int block;
        int lockCount;
        // m_UseCounter as of the latest lock; the lowest among unlocked blocks is evicted first.
        int timeStamp;
    };

private:
    FileCacherRead(FileCacherRead const&) = delete;
    FileCacherRead& operator=(FileCacherRead const&) = delete;

    bool FreeSingleCache();
    CacheBlock& AllocateCacheBlock(int block);
    void ReadCacheBlock(CacheBlock& block);
    // Valid bytes of block: min(block size, file size - start), never below 0.
    int BlockDataLength(int block) const;

    std::map<int, CacheBlock> m_CacheBlocks;
    int m_CacheSize;
    int m_MaxCacheCount;
    // Measured once in the constructor, so a later change in the file's length is not noticed.
    int m_FileSize;
    int m_UseCounter;
    std::string m_Path;
    File m_File;
};

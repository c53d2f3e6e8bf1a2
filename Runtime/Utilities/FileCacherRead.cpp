/*
 * Serves reads of a disk file from fixed-size heap blocks, loaded on first lock and kept until
 * room is needed. LockCacheBlock finds or loads a block and pins it, and UnlockCacheBlock releases
 * it, so each lock needs a matching unlock. DirectRead goes to the file without touching the
 * blocks, while ReadFileCache copies a byte range through a CacheBase, locking one block at a
 * time.
 */
#include "Runtime/Utilities/FileCacherRead.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// The path is made absolute because the file may be opened again much later, after the current
// directory has changed.
FileCacherRead::FileCacherRead(std::string const& path, int cacheSize, int maxCacheCount)
    : m_CacheSize(cacheSize), m_MaxCacheCount(maxCacheCount), m_UseCounter(0), m_Path(PathToAbsolutePath(path))
{
    // The :: reaches the free function, which the member of the same name would hide. It gives 0
    // for a file that cannot be opened, so every block is then empty.
    m_FileSize = ::GetFileLength(m_Path);
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_CacheBlocks)
        delete[] entry.second.data;
    // The table holds the address of m_File, and File's destructor does not close the stream, so
    // both steps must come before the member is destroyed.
    gOpenFilesCache.ForgetFile(&m_File);
    m_File.Close();
}

int FileCacherRead::GetBlockLockCount(int block) const
{
    auto it = m_CacheBlocks.find(block);
    return it == m_CacheBlocks.end() ? 0 : it->second.lockCount;
}

int FileCacherRead::BlockDataLength(int block) const
{
    // With a 10000-byte file and 4096-byte blocks, block 2 holds 10000 - 8192 = 1808 bytes, and
    // block 3 gives -2288, which is clamped to 0.
    long long remaining = static_cast<long long>(m_FileSize) - static_cast<long long>(block) * m_CacheSize;
    return static_cast<int>(std::max(0LL, std::min<long long>(m_CacheSize, remaining)));
}

void FileCacherRead::LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool)
{
    auto it = m_CacheBlocks.find(block);
    CacheBlock* cacheBlock;
    if (it == m_CacheBlocks.end())
    {
        // Room is made before the new block exists, since its lock count of 0 would make it a
        // candidate for eviction. When every block is locked nothing is freed and the map grows
        // past the maximum.
        if (static_cast<int>(m_CacheBlocks.size()) >= m_MaxCacheCount)
            FreeSingleCache();
        cacheBlock = &AllocateCacheBlock(block);
        ReadCacheBlock(*cacheBlock);
    }
    else
        cacheBlock = &it->second;

    cacheBlock->timeStamp = ++m_UseCounter;
    cacheBlock->lockCount++;

    *begin = cacheBlock->data;
    *blockEnd = cacheBlock->data + m_CacheSize;
    // Blocks before the start of the file hold no data either.
    *dataEnd = cacheBlock->data + (block < 0 ? 0 : BlockDataLength(block));
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    auto it = m_CacheBlocks.find(block);
    if (it == m_CacheBlocks.end())
        return;
    it->second.lockCount--;
    // Shrinks the map again after locks forced it past the maximum; otherwise an unlocked block
    // stays resident for reuse.
    if (it->second.lockCount == 0 && static_cast<int>(m_CacheBlocks.size()) > m_MaxCacheCount)
        FreeSingleCache();
}

void FileCacherRead::Resize(int)
{
    DebugStringToFile("Never to be called", 0, __FILE__, __LINE__, 0x8011);
}

bool FileCacherRead::FreeSingleCache()
{
    auto victim = m_CacheBlocks.end();
    for (auto it = m_CacheBlocks.begin(); it != m_CacheBlocks.end(); ++it)
    {
        if (it->second.lockCount != 0)
            continue;
        if (victim == m_CacheBlocks.end() ||
            static_cast<unsigned>(it->second.timeStamp) < static_cast<unsigned>(victim->second.timeStamp))
            victim = it;
    }
    if (victim == m_CacheBlocks.end())
        return false;
    delete[] victim->second.data;
    m_CacheBlocks.erase(victim);
    return true;
}

FileCacherRead::CacheBlock& FileCacherRead::AllocateCacheBlock(int block)
{
    CacheBlock& cacheBlock = m_CacheBlocks[block];
    cacheBlock.data = new UInt8[m_CacheSize];
    cacheBlock.block = block;
    cacheBlock.lockCount = 0;
    cacheBlock.timeStamp = 0;
    return cacheBlock;
}

void FileCacherRead::ReadCacheBlock(CacheBlock& cacheBlock)
{
    int length = cacheBlock.block < 0 ? 0 : BlockDataLength(cacheBlock.block);
    int count = 0;
    if (length > 0)
    {
        // Other files may have taken this one's slot since the last read, so the stream is ensured
        // before every read.
        gOpenFilesCache.OpenCached(&m_File, m_Path);
        count = m_File.Read(cacheBlock.block * m_CacheSize, cacheBlock.data, length);
    }
    // Whatever the read did not fill is zero, never stale heap bytes.
    std::memset(cacheBlock.data + count, 0, static_cast<size_t>(m_CacheSize - count));
}

void FileCacherRead::DirectRead(void* dst, int position, int size)
{
    if (size <= 0)
        return;
    if (static_cast<long long>(m_FileSize) - position < size)
        DebugStringToFile("m_FileSize - position < size", 0, __FILE__, __LINE__, 0x8011);
    // A request past the end is logged yet still read, and the part of dst the file could not fill
    // is zeroed below.
    gOpenFilesCache.OpenCached(&m_File, m_Path);
    int count = m_File.Read(position, dst, size);
    if (count < size)
        std::memset(static_cast<UInt8*>(dst) + count, 0, static_cast<size_t>(size - count));
}

void ReadFileCache(CacheBase& cache, void* dst, int position, int size)
{
    if (size <= 0 || position < 0)
        return;
    int blockSize = cache.GetCacheSize();
    long long end = static_cast<long long>(position) + size;
    int first = position / blockSize;
    int last = static_cast<int>((end - 1) / blockSize);
    // For position 4000, size 200 and 4096-byte blocks, end is 4200 and blocks 0 and 1 are
    // visited: 96 bytes come from block 0, then 104 go to dst + 96. Bytes of dst beyond the cached
    // data are left untouched.
    for (int block = first; block <= last; block++)
    {
        UInt8 *begin, *dataEnd, *blockEnd;
        cache.LockCacheBlock(block, &begin, &dataEnd, &blockEnd, true);
        long long blockStart = static_cast<long long>(block) * blockSize;
        long long from = std::max<long long>(position, blockStart);
        long long to = std::min<long long>(end, blockStart + (dataEnd - begin));
        if (to > from)
            std::memcpy(static_cast<UInt8*>(dst) + (from - position), begin + (from - blockStart),
                        static_cast<size_t>(to - from));
        cache.UnlockCacheBlock(block);
    }
}

// The per-thread cache of freed blocks: a few size classes, each a bounded list.

#include "External/glazewerk/Library/BlockCache.h"

#include <new>

#include <sanitizer/asan_interface.h>

namespace Glazewerk
{

namespace
{
const int kClassCount = 12;
const int kMaxBlocksPerClass = 32;
const size_t kMaxBlockSize = 1024;

struct FreeBlockLink
{
    FreeBlockLink* next;
};

struct BlockCache
{
    struct SizeClass
    {
        size_t size = 0; // 0: unused
        int count = 0;
        FreeBlockLink* head = nullptr;
    };
    ~BlockCache();
    SizeClass classes[kClassCount];
};

// Set once the thread's cache is destroyed: blocks freed after that (by static objects' destructors)
// go back to the general allocator.
thread_local bool t_CacheGone = false;
thread_local BlockCache t_Cache;

BlockCache::~BlockCache()
{
    for (SizeClass& c : classes)
        while (c.head != nullptr)
        {
            ASAN_UNPOISON_MEMORY_REGION(c.head, c.size);
            FreeBlockLink* next = c.head->next;
            ::operator delete(c.head);
            c.head = next;
        }
    t_CacheGone = true;
}
} // namespace

void* AllocateBlock(size_t size)
{
    if (!t_CacheGone)
        for (BlockCache::SizeClass& c : t_Cache.classes)
        {
            if (c.size != size)
            {
                if (c.size == 0)
                    break;
                continue;
            }
            if (FreeBlockLink* block = c.head)
            {
                ASAN_UNPOISON_MEMORY_REGION(block, size);
                c.head = block->next;
                --c.count;
                return block;
            }
            break;
        }
    return ::operator new(size);
}

void FreeBlock(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (!t_CacheGone && size <= kMaxBlockSize && size >= sizeof(FreeBlockLink))
        for (BlockCache::SizeClass& c : t_Cache.classes)
        {
            if (c.size == 0)
                c.size = size;
            if (c.size != size)
                continue;
            if (c.count == kMaxBlocksPerClass)
                break;
            FreeBlockLink* link = static_cast<FreeBlockLink*>(block);
            link->next = c.head;
            c.head = link;
            ++c.count;
            // A cached block is out of bounds to the address sanitizer until it is handed out again.
            ASAN_POISON_MEMORY_REGION(block, size);
            return;
        }
    ::operator delete(block);
}

} // namespace Glazewerk

/*
 * Exercises a pool that hands out fixed-size blocks from larger chunks, called bubbles, both
 * directly and through two allocator adapters for standard containers. The direct tests allocate
 * and free by hand, then read the pool's counters (blocks in use, peak, bubbles) and compare the
 * text it prints on failure. The adapter tests let a container do the allocating; the owned
 * variant also reads the counters through the slot that the container's allocator points at.
 */
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/OwnedPoolAllocator.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>

// Let the out-of-memory test see malloc fail instead of the sanitizer aborting.
extern "C" char const* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" char const* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace
{
// A null pointer passes as well, since its integer value divides evenly, so a test has to check
// for null separately.
bool IsMaxAligned(void* p)
{
    return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

TEST(MemoryPool, SmallBlocksHoldAPointerAndLargerRequestsFail)
{
    // One byte is asked for, yet the block size is raised to that of a pointer: 8 bytes where
    // pointers are 64 bits wide.
    MemoryPool pool(1, 4, "tiny");
    EXPECT_EQ(sizeof(void*), pool.GetBlockSize());
    EXPECT_STREQ("tiny", pool.GetName());
    void* p = pool.Allocate(sizeof(void*));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(IsMaxAligned(p));

    // Recording starts after the successful request, so the output compared below belongs to the
    // refused one alone.
    LogRecorder recorder;
    StdoutCapture capture;
    EXPECT_EQ(nullptr, pool.Allocate(sizeof(void*) + 1));
    // The whole text is compared, file name and line number included, so a change to either in the
    // report needs the same change here.
    EXPECT_EQ("requested larger amount than block size! (Filename: Runtime/Utilities/MemoryPool Line: 76)\n",
              capture.Finish());
    ASSERT_EQ(1u, recorder.Messages().size());
    EXPECT_EQ(kModeError, recorder.Messages()[0].mode);
    // The refused request is not counted; p is still the one live block.
    EXPECT_EQ(1, pool.GetAllocCount());
    pool.Deallocate(p);
}

TEST(MemoryPool, BubblesGrowAndBlocksAreDistinctAndAligned)
{
    MemoryPool pool(24, 256, "grow");
    // The constructor already makes the first bubble, before any request.
    EXPECT_EQ(1u, pool.GetBubbleCount());
    std::set<char*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.insert(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(1u, pool.GetBubbleCount());
    blocks.insert(static_cast<char*>(pool.Allocate())); // the 257th block takes a second bubble
    ASSERT_EQ(2u, pool.GetBubbleCount());
    EXPECT_EQ(512u, pool.GetBubbleBlockCount(1));
    // One block of the second bubble is taken, so 511 more fill it (1 + 511 = 512) and a third
    // bubble is not yet due.
    for (int i = 0; i < 511; ++i)
        blocks.insert(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(2u, pool.GetBubbleCount());
    blocks.insert(static_cast<char*>(pool.Allocate()));
    ASSERT_EQ(3u, pool.GetBubbleCount());
    EXPECT_EQ(768u, pool.GetBubbleBlockCount(2));
    EXPECT_EQ(256u, pool.GetBubbleBlockCount(0));

    // A block handed out twice would collapse in the set, so 256 + 512 + 1 = 769 entries prove
    // that all are distinct.
    EXPECT_EQ(769u, blocks.size());
    EXPECT_EQ(769, pool.GetAllocCount());
    char* previous = nullptr;
    // The set iterates in ascending address order, so comparing neighbours is enough to rule out
    // overlap between any two blocks.
    for (char* block : blocks)
    {
        EXPECT_TRUE(IsMaxAligned(block));
        if (previous != nullptr)
        {
            EXPECT_GE(block - previous, 24); // no two blocks overlap
        }
        std::memset(block, 0xAB, 24);        // every byte of every block is usable (ASan checks)
        previous = block;
    }
}

TEST(MemoryPool, LastFreedIsReusedFirstAndCountsFollow)
{
    MemoryPool pool(16, 8, "reuse");
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    EXPECT_EQ(3, pool.GetPeakAllocCount());
    // Freeing b and then a puts a on top, which is why the next two requests return a first and b
    // second. The null free in between must not lower the count: 3 - 2 = 1.
    pool.Deallocate(b);
    pool.Deallocate(a);
    pool.Deallocate(nullptr);
    EXPECT_EQ(1, pool.GetAllocCount());
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(3, pool.GetAllocCount());
    EXPECT_EQ(3, pool.GetPeakAllocCount());
    (void)c;

    pool.DeallocateAll();
    EXPECT_EQ(0, pool.GetAllocCount());
    // Freeing everything at once also gives up the bubbles, so a, b and c must not be used from
    // here on. The peak survives it.
    EXPECT_EQ(0u, pool.GetBubbleCount());
    EXPECT_EQ(3, pool.GetPeakAllocCount());
    void* fresh = pool.Allocate(); // a pool emptied by DeallocateAll makes a new bubble on demand
    EXPECT_NE(nullptr, fresh);
    EXPECT_EQ(1u, pool.GetBubbleCount());
}

TEST(MemoryPool, OutOfMemoryIsReportedAndThePoolStaysUsable)
{
    LogRecorder recorder;
    StdoutCapture capture;
    MemoryPool pool(-1, 1 << 20, "huge"); // block size taken as unsigned: about 4 GB, a million per bubble
    EXPECT_EQ(0u, pool.GetBubbleCount());
    // Sixteen bytes fit the block size, so the null comes from the missing bubble and not from the
    // size check.
    EXPECT_EQ(nullptr, pool.Allocate(16));
    // One report is expected for construction and request together.
    EXPECT_EQ("out of memory! (Filename: Runtime/Utilities/MemoryPool Line: 86)\n", capture.Finish());
    EXPECT_EQ(0, pool.GetAllocCount());
}

TEST(MemoryPool, AllocatorAdapterServesMapNodesFromTheSharedPool)
{
    typedef std::map<int, double, std::less<int>, memory_pool<std::pair<int const, double>>> PoolMap;
    {
        PoolMap map;
        for (int i = 0; i < 300; ++i)
            map[i] = i * 0.5;
        EXPECT_EQ(300u, map.size());
        EXPECT_EQ(99.5, map[199]);
        map.erase(5);
        EXPECT_EQ(0u, map.count(5));
    }
    std::vector<int, memory_pool<int>> array(100, 7); // arrays come from the heap
    EXPECT_EQ(7, array[99]);
}
// A container whose nodes come from its owner's pool reuses freed nodes: a steady stream of
// inserts and erases never grows the pool past the most nodes alive at once.
TEST(MemoryPool, OwnedPoolAllocatorReusesFreedNodes)
{
    typedef OwnedPoolAllocator<int> Allocator;
    // The slot is declared outside the container's scope, so the pool can be examined after the
    // container has returned its nodes.
    Allocator::PoolSlot pool;
    {
        std::multiset<int, std::less<int>, Allocator> calls(std::less<int>(), Allocator(&pool, "test nodes"));
        for (int round = 0; round < 1000; ++round)
        {
            // A round begins with at most 10 nodes and adds 50, which gives the peak of 60; the
            // erasing loop then goes back to 10.
            for (int i = 0; i < 50; ++i)
                calls.insert(round + i);
            while (calls.size() > 10)
                calls.erase(calls.begin());
        }
        ASSERT_TRUE(pool);
        EXPECT_EQ(10, pool->GetAllocCount());
        EXPECT_EQ(60, pool->GetPeakAllocCount());
        EXPECT_EQ(1u, pool->GetBubbleCount());
    }
    EXPECT_EQ(0, pool->GetAllocCount());
    // Arrays come from the heap
    std::vector<int, Allocator> array(100, 7, Allocator(&pool, "test nodes"));
    EXPECT_EQ(7, array[99]);
    // The vector is still alive here, so a count of 0 shows that its storage did not come from the
    // pool.
    EXPECT_EQ(0, pool->GetAllocCount());
}
} // namespace

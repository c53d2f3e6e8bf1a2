// The block cache: freed blocks come back by size, and blocks held at once never share bytes.

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazewerk/Library/BlockCache.h"

using namespace Glazewerk;

namespace
{
// Takes more blocks of the size than the cache keeps, so that it holds none of them.
std::vector<void*> Drain(size_t size)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(AllocateBlock(size));
    return blocks;
}
} // namespace

TEST(BlockCache, FreedBlocksComeBackBySize)
{
    std::vector<void*> drained = Drain(616), drained72 = Drain(72);
    void* pass = AllocateBlock(616);
    void* info = AllocateBlock(72);
    FreeBlock(pass, 616);
    FreeBlock(info, 72);
    // A block of another size is not handed out for them.
    void* other = AllocateBlock(64);
    EXPECT_NE(other, info);
    EXPECT_EQ(AllocateBlock(72), info);
    EXPECT_EQ(AllocateBlock(616), pass);
    void* second = AllocateBlock(616);
    EXPECT_NE(second, pass);
    for (void* b : {second, pass})
        FreeBlock(b, 616);
    FreeBlock(info, 72);
    FreeBlock(other, 64);
    for (void* b : drained)
        FreeBlock(b, 616);
    for (void* b : drained72)
        FreeBlock(b, 72);
}

// Blocks of many sizes (some too large to be kept), freed in turns and taken again, each filled
// with its own byte: a block handed out twice, or one overlapping another, shows as a changed byte.
TEST(BlockCache, BlocksHeldAtOnceKeepTheirBytes)
{
    const size_t sizes[] = {16, 40, 56, 72, 104, 616, 728, 1024, 1025, 4096};
    struct Held
    {
        unsigned char* block;
        size_t size;
        unsigned char fill;
    };
    std::vector<Held> held;
    int count = 0;
    auto take = [&](size_t size) {
        Held h{static_cast<unsigned char*>(AllocateBlock(size)), size, (unsigned char)(1 + count++ % 255)};
        std::memset(h.block, h.fill, size);
        held.push_back(h);
    };
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 50; ++i)
            for (size_t size : sizes)
                take(size);
        // Every other block freed, then as many taken again.
        std::vector<Held> kept;
        for (size_t i = 0; i < held.size(); ++i)
            if (i % 2 == 0)
                FreeBlock(held[i].block, held[i].size);
            else
                kept.push_back(held[i]);
        size_t freed = held.size() - kept.size();
        held.swap(kept);
        for (size_t i = 0; i < freed; ++i)
            take(sizes[i % (sizeof(sizes) / sizeof(sizes[0]))]);
        for (const Held& h : held)
            for (size_t i = 0; i < h.size; ++i)
                ASSERT_EQ(h.block[i], h.fill) << "a block of " << h.size << " bytes, round " << round;
    }
    for (const Held& h : held)
        FreeBlock(h.block, h.size);
}

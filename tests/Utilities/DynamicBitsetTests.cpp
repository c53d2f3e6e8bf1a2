/*
 * Checks bit storage in 32-bit words by reading whole words through blocks() as well as single
 * bits, so stray bits past the size are caught too. One test covers construction and word counts,
 * one bit writes and copying, and one a chain of resizes where each step starts from the words the
 * previous one left. Bit n is bit n % 32 of word n / 32.
 */
#include "Runtime/Utilities/dynamic_bitset.h"

#include <gtest/gtest.h>

namespace
{
TEST(DynamicBitset, SizesAndValueConstructor)
{
    dynamic_bitset empty;
    EXPECT_EQ(0u, empty.size());
    EXPECT_EQ(0u, empty.num_blocks());
    EXPECT_EQ(nullptr, empty.blocks());
    empty.resize(0, true);
    EXPECT_EQ(nullptr, empty.blocks());

    struct Case { UInt32 bits, value, blocks, firstWord; };
    // The value fills only the first word and is cut to the size: one bit of 0xFFFFFFFF leaves
    // 0x1. 530 bits need 17 words, since 16 hold just 512.
    Case const cases[] = {
        {1, 0xFFFFFFFFu, 1, 0x1u},
        {5, 0x1Bu, 1, 0x1Bu},
        {32, 0xDEADBEEFu, 1, 0xDEADBEEFu},
        {33, 0xDEADBEEFu, 2, 0xDEADBEEFu},
        {530, 0, 17, 0},
    };
    for (Case const& c : cases)
    {
        dynamic_bitset set(c.bits, c.value);
        EXPECT_EQ(c.bits, set.size());
        ASSERT_EQ(c.blocks, set.num_blocks());
        EXPECT_EQ(c.firstWord, set.blocks()[0]) << c.bits;
        for (UInt32 w = 1; w < c.blocks; ++w)
            EXPECT_EQ(0u, set.blocks()[w]);
    }
    // Adding 31 to this count in 32 bits before dividing would wrap and give 0 words instead of
    // 2^27.
    EXPECT_EQ(0x8000000u, dynamic_bitset_base::calc_num_blocks(0xFFFFFFFFu));
}

TEST(DynamicBitset, BitOperationsAndCopies)
{
    dynamic_bitset set(70);
    set[0] = true;
    set[33] = true;
    // set_ returns the value written, not the previous one: bit 69 was clear here, and bit 40
    // below is set when false comes back.
    EXPECT_TRUE(set.set_(69, true));
    set.set(40);
    EXPECT_FALSE(set.set_(40, false));
    set[1] = set[0];
    EXPECT_TRUE(set[0]);
    EXPECT_TRUE(set[1]);
    EXPECT_TRUE(set[33]);
    EXPECT_TRUE(set[69]);
    EXPECT_FALSE(set[40]);
    EXPECT_FALSE(set[2]);
    EXPECT_EQ(0x3u, set.blocks()[0]);
    EXPECT_EQ(0x2u, set.blocks()[1]);
    // Bit 69 is bit 5 of word 2, as 69 - 64 = 5, hence 0x20.
    EXPECT_EQ(0x20u, set.blocks()[2]);

    dynamic_bitset copy(set);
    set.reset_(0);
    EXPECT_TRUE(copy[0]);
    EXPECT_FALSE(set[0]);
    dynamic_bitset assigned;
    assigned = copy;
    // The alias makes the next line a self-assignment, which must keep the size and the bits.
    dynamic_bitset& alias = assigned;
    assigned = alias;
    EXPECT_EQ(70u, assigned.size());
    EXPECT_TRUE(assigned[69]);

    copy.reset();
    EXPECT_EQ(70u, copy.size());
    for (UInt32 w = 0; w < copy.num_blocks(); ++w)
        EXPECT_EQ(0u, copy.blocks()[w]);
    EXPECT_TRUE(assigned[33]);
}

TEST(DynamicBitset, ResizeKeepsBitsAndFillsNewOnes)
{
    dynamic_bitset set(40, 0x5u);
    set[39] = true;
    set.resize(70, true);
    EXPECT_EQ(70u, set.size());
    ASSERT_EQ(3u, set.num_blocks());
    EXPECT_EQ(0x5u, set.blocks()[0]);
    EXPECT_EQ(0xFFFFFF80u, set.blocks()[1]); // bits 32..38 clear, 39 kept, 40..63 filled
    EXPECT_EQ(0x3Fu, set.blocks()[2]);      // bits 64..69 set, the top 26 bits clear

    set[33] = true;
    set.resize(36);
    EXPECT_EQ(2u, set.num_blocks());
    EXPECT_EQ(0x2u, set.blocks()[1]); // bits above 35 cleared

    set.resize(64, true);
    // Bits 32..35 keep 0x2 and 36..63 are filled. Shrinking to 36 again must drop that fill, or
    // growing with false would bring it back.
    EXPECT_EQ(0xFFFFFFF2u, set.blocks()[1]);
    set.resize(36);
    set.resize(64, false);
    EXPECT_EQ(0x2u, set.blocks()[1]);
    set.resize(96, false);
    EXPECT_EQ(0u, set.blocks()[2]);
    set.resize(100, true);
    EXPECT_EQ(0xFu, set.blocks()[3]);

    set.resize(0);
    EXPECT_EQ(0u, set.size());
    EXPECT_EQ(nullptr, set.blocks());
    set.resize(3, true);
    EXPECT_EQ(0x7u, set.blocks()[0]);
}
} // namespace

// The memory stream: growth, bounded reads, separate read and write positions, caller-owned bytes.

#include "Runtime/Dynamics/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MemoryStream, GrowsByAPageOrTwiceTheWriteAndKeepsItsBytes)
{
    struct Case
    {
        unsigned initial;
        std::vector<unsigned> writes;
        unsigned capacity;
    };
    Case const cases[] = {
        {0, {1}, 4096},       {0, {4096}, 4096},  {0, {5000}, 10000},
        // A store that exactly fills the buffer grows it first.
        {8, {8}, 8 + 4096},   {8, {7}, 8},        {0, {4000, 96}, 8192},
        {0, {10, 5000}, 14096},
    };
    for (Case const& c : cases)
    {
        MemoryStream stream(nullptr, c.initial);
        std::vector<unsigned char> written;
        for (unsigned length : c.writes)
        {
            std::vector<unsigned char> bytes(length);
            for (unsigned i = 0; i < length; ++i)
                bytes[i] = static_cast<unsigned char>(written.size() + i * 7);
            stream.StoreBuffer(bytes.data(), length);
            written.insert(written.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(c.capacity, stream.GetCapacity()) << c.initial << " then " << c.writes.size() << " writes";
        ASSERT_EQ(written.size(), stream.GetWritePosition());
        std::vector<unsigned char> read(written.size());
        ASSERT_TRUE(stream.ReadBuffer(read.data(), unsigned(read.size())));
        EXPECT_EQ(written, read);
    }
}

TEST(MemoryStream, TypedValuesReadBackFromTheStart)
{
    MemoryStream stream(nullptr, 0);
    stream.StoreByte(0xab).StoreWord(0x1234).StoreDword(0xdeadbeef).StoreFloat(1.5f).StoreDouble(-2.25);
    EXPECT_EQ(19u, stream.GetWritePosition());
    EXPECT_EQ(0xab, stream.ReadByte());
    EXPECT_EQ(0x1234, stream.ReadWord());
    EXPECT_EQ(0xdeadbeefu, stream.ReadDword());
    EXPECT_EQ(1.5f, stream.ReadFloat());
    EXPECT_EQ(-2.25, stream.ReadDouble());
    EXPECT_EQ(19u, stream.GetReadPosition());
}

TEST(MemoryStream, ReadsPastTheCapacityFailAndLeaveThePosition)
{
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    MemoryStream stream(bytes, sizeof bytes);
    EXPECT_EQ(0x04030201u, stream.ReadDword());
    // Four more bytes do not fit: nothing is read and the position stays.
    EXPECT_EQ(0u, stream.ReadDword());
    EXPECT_EQ(4u, stream.GetReadPosition());
    unsigned char large[8] = {};
    EXPECT_FALSE(stream.ReadBuffer(large, 0xfffffffdu)); // would wrap a 32-bit sum
    EXPECT_EQ(4u, stream.GetReadPosition());
    // A read that fits still succeeds.
    EXPECT_EQ(0x0605, stream.ReadWord());
    EXPECT_EQ(0, stream.ReadByte());
}

TEST(MemoryStream, WritingOverCallerBytesCopiesThemAndNeverFreesThem)
{
    // Heap bytes, so a free or write of them by the stream shows under the address sanitizer.
    std::vector<unsigned char> owned = {9, 8, 7, 6};
    {
        MemoryStream stream(owned.data(), unsigned(owned.size()));
        EXPECT_FALSE(stream.OwnsBuffer());
        stream.StoreByte(42);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(owned.data(), stream.GetBuffer());
        // The caller's bytes past the write are still read.
        EXPECT_EQ(42, stream.ReadByte());
        EXPECT_EQ(8, stream.ReadByte());
        EXPECT_EQ(7, stream.ReadByte());
    }
    EXPECT_EQ((std::vector<unsigned char>{9, 8, 7, 6}), owned);
}

/*
 * Pins down the exact bytes of the streamed format and checks that reading restores the values, in
 * the native and the swapped byte order. Small types with a Transfer method go through
 * WriteStreamed into a byte vector, which is compared as hex or handed to ReadStreamed. Counts
 * take four bytes, and strings and byte vectors are padded with zeros to a multiple of four. Other
 * tests feed truncated data and false counts, or drive the writer and reader directly where the
 * absolute position matters.
 */
#include "Runtime/Utilities/FileCacherRead.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// One field of a type T, streamed at position 0.
template<class T>
struct StreamedHolder
{
    T value;
    static char const* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// The holder adds no bytes of its own, so the hex text is the encoding of the value alone.
template<class T>
std::string Golden(T value)
{
    StreamedHolder<T> holder{value};
    return ToHex(WriteStreamed(holder));
}

struct BoolAndInt
{
    bool flag = false;
    int number = 0;
    static char const* GetTypeString() { return "BoolAndInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        // A bool takes one byte and brings no padding. Without this call the number would start at
        // position 1 instead of 4.
        transfer.Align();
        transfer.Transfer(number, "number");
    }
};

// Has no Align call between the fields: the string pads itself, and the integer after it shows
// whether it did.
struct TextAndInt
{
    std::string text;
    int after = 0;
    static char const* GetTypeString() { return "TextAndInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(text, "text");
        transfer.Transfer(after, "after");
    }
};

// Transfers a raw block in two steps, first its size and then its bytes.
struct Typeless
{
    std::vector<UInt8> data;
    int after = 0;
    static char const* GetTypeString() { return "Typeless"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int size = static_cast<int>(data.size());
        int position = 0;
        transfer.TransferTypeless(&size, &position, "image data");
        // When reading, size now holds the stored length. The vector must be resized before the
        // next call, which is given a pointer into it.
        if (TransferFunction::ReadsData())
        {
            data.resize(static_cast<size_t>(size));
            m_Position = position;
        }
        transfer.TransferTypelessData(position, 0, size, data.empty() ? nullptr : data.data());
        transfer.Transfer(after, "after");
    }
    // Where the bytes of the block start in the stream, as reported during a read.
    int m_Position = 0;
};
} // namespace

TEST(StreamedBinary, GoldenByteStreams)
{
    // Count 5, five characters and three zeros of padding.
    EXPECT_EQ("05 00 00 00 61 62 63 64 65 00 00 00", Golden(std::string("abcde")));
    EXPECT_EQ("00 00 00 00", Golden(std::string()));
    EXPECT_EQ("03 00 00 00 00 00 80 3f 00 00 00 40 00 00 40 40", Golden(std::vector<float>{1, 2, 3}));
    EXPECT_EQ("06 00 00 00 01 02 03 04 05 06 00 00", Golden(std::vector<UInt8>{1, 2, 3, 4, 5, 6}));
    // Each string is padded by itself: "a" takes 4 + 1 + 3 bytes and the empty one just its count.
    EXPECT_EQ("02 00 00 00 01 00 00 00 61 00 00 00 00 00 00 00",
              Golden(std::vector<std::string>{"a", ""}));
    // Plain values are not padded, so a lone short stays at two bytes.
    EXPECT_EQ("fe ff", Golden(static_cast<short>(-2)));
    EXPECT_EQ("01", Golden(true));
    EXPECT_EQ("f9 ff ff ff", Golden(-7L)); // `long` is the stored 32-bit SInt32
    EXPECT_EQ("00 00 00 00 00 00 f0 bf", Golden(-1.0));
    // The pairs come out in key order, not in the order they were given.
    EXPECT_EQ("02 00 00 00 01 00 00 00 0a 00 00 00 02 00 00 00 14 00 00 00",
              Golden(std::map<int, int>{{2, 20}, {1, 10}}));
    EXPECT_EQ("07 00 00 00 00 00 40 3f", Golden(std::pair<int, float>(7, 0.75f)));
    BoolAndInt boolAndInt;
    boolAndInt.flag = true;
    boolAndInt.number = 9;
    EXPECT_EQ("01 00 00 00 09 00 00 00", ToHex(WriteStreamed(boolAndInt)));
}

TEST(StreamedBinary, StringReadsBackAndNextFieldIsAligned)
{
    TextAndInt two, back;
    two.text = "abcde";
    two.after = 0x11223344;
    Bytes bytes = WriteStreamed(two);
    // 4 bytes of count, 5 of text, 3 of padding and 4 for the integer.
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(16, ReadStreamed<false>(bytes, back));
    EXPECT_EQ("abcde", back.text);
    EXPECT_EQ(0x11223344, back.after);
}

TEST(StreamedBinary, VectorsAreReadWithExactCapacity)
{
    std::vector<float> values{1, 2, 3};
    StreamedHolder<std::vector<float>> holder{values};
    Bytes bytes = WriteStreamed(holder);
    EXPECT_EQ(16u, bytes.size());
    StreamedHolder<std::vector<float>> back;
    // The target starts with more room and more elements than the data has, so neither its size
    // nor its capacity may survive the read.
    back.value.reserve(50);
    back.value.resize(7);
    ReadStreamed<false>(bytes, back);
    EXPECT_EQ(values, back.value);
    EXPECT_EQ(3u, back.value.capacity());
}

TEST(StreamedBinary, ResizeTrimmed)
{
    struct Case
    {
        unsigned count;
        size_t capacity;
    };
    // The vector starts with 4 elements and room for 10. Growing to 6 or shrinking to 2 gives a
    // capacity of exactly that count, while an unchanged count of 4 leaves the capacity at 10.
    for (Case c : {Case{6, 6}, Case{4, 10}, Case{2, 2}})
    {
        std::vector<int> v;
        v.reserve(10);
        v.assign({1, 2, 3, 4});
        resize_trimmed(v, c.count);
        EXPECT_EQ(c.count, v.size());
        EXPECT_EQ(c.capacity, v.capacity()) << c.count;
        EXPECT_EQ(1, v[0]);
    }
}

TEST(StreamedBinary, MapsKeepFirstDuplicateMultimapsKeepAll)
{
    // Count 2, then (1, 10) and (1, 11).
    Bytes bytes = HexBytes("02 00 00 00 01 00 00 00 0a 00 00 00 01 00 00 00 0b 00 00 00");
    StreamedHolder<std::map<int, int>> map;
    ReadStreamed<false>(bytes, map);
    EXPECT_EQ((std::map<int, int>{{1, 10}}), map.value);
    StreamedHolder<std::multimap<int, int>> multi;
    ReadStreamed<false>(bytes, multi);
    ASSERT_EQ(2u, multi.value.size());
    EXPECT_EQ(10, multi.value.begin()->second);
    // Elements with equal keys stay in the order they were inserted, so the stored order is kept.
    EXPECT_EQ(11, std::next(multi.value.begin())->second);
}

TEST(StreamedBinary, TypelessBlockLayout)
{
    Typeless block;
    block.data = {1, 2, 3, 4, 5, 6};
    block.after = 0x55;
    Bytes bytes = WriteStreamed(block);
    EXPECT_EQ("06 00 00 00 01 02 03 04 05 06 00 00 55 00 00 00", ToHex(bytes));
    Typeless back;
    EXPECT_EQ(16, ReadStreamed<false>(bytes, back));
    // The bytes start right behind the 4-byte size.
    EXPECT_EQ(4, back.m_Position);
    EXPECT_EQ(block.data, back.data);
    EXPECT_EQ(0x55, back.after);

    Typeless empty;
    // An empty block is just its zero size, followed by the integer.
    EXPECT_EQ("00 00 00 00 00 00 00 00", ToHex(WriteStreamed(empty)));
}

TEST(StreamedBinary, AlignWritesZerosToTheAbsolutePosition)
{
    Bytes bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.GetCachedWriter().InitWrite(cache, 0);
    UInt8 byte = 0xaa;
    // Thirteen bytes leave the position at 13, so the first Align adds three zeros to reach 16 and
    // the second adds nothing.
    for (int i = 0; i < 13; i++)
        writer.Transfer(byte, "b");
    writer.Align();
    EXPECT_EQ(16, writer.GetCachedWriter().GetPosition());
    writer.Align();
    EXPECT_EQ(16, writer.GetCachedWriter().End());
    EXPECT_EQ(0, bytes[13]);
    EXPECT_EQ(0, bytes[15]);

    MemoryCacherRead read(bytes.data(), 16);
    StreamedBinaryRead<false> reader;
    // The read starts at 13. Counted from there the position would already be aligned; counted
    // from the start of the data, three bytes are skipped to reach 16.
    reader.GetCachedReader().InitRead(read, 13, 3);
    reader.Align();
    EXPECT_EQ(16, reader.GetCachedReader().End());
}

TEST(StreamedBinary, RoundTripsNativeAndSwapped)
{
    Sample sample = Sample::Filled();
    Bytes native = WriteStreamed(sample);
    Sample back;
    // Ending at the full size shows that the reader used up exactly what the writer produced.
    EXPECT_EQ(static_cast<int>(native.size()), ReadStreamed<false>(native, back));
    EXPECT_TRUE(sample == back);

    TypeTree tree = BuildTypeTree(sample);
    Bytes swapped = SwapStreamedBytes(tree, native);
    EXPECT_NE(native, swapped);
    Sample fromSwapped;
    EXPECT_EQ(static_cast<int>(swapped.size()), ReadStreamed<true>(swapped, fromSwapped, kSwapEndianess));
    EXPECT_TRUE(sample == fromSwapped);
}

TEST(StreamedBinary, SwappedReaderReversesValuesNotBytes)
{
    // Count 3 big-endian, then three big-endian floats 1, 2, 3.
    Bytes floats = HexBytes("00 00 00 03 3f 80 00 00 40 00 00 00 40 40 00 00");
    StreamedHolder<std::vector<float>> values;
    ReadStreamed<true>(floats, values);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), values.value);

    // Just the count is reversed; single bytes keep their order and the last one is padding.
    Bytes raw = HexBytes("00 00 00 03 0a 0b 0c 00");
    StreamedHolder<std::vector<UInt8>> bytes;
    ReadStreamed<true>(raw, bytes);
    EXPECT_EQ((std::vector<UInt8>{10, 11, 12}), bytes.value);
}

TEST(StreamedBinary, ShortDataYieldsZerosAndOneMessage)
{
    Sample sample = Sample::Filled();
    Bytes bytes = WriteStreamed(sample);
    // The double d starts at 16 and needs 8 bytes, so the cut falls in its middle. The fields
    // before it, i among them, are whole.
    Bytes cut(bytes.begin(), bytes.begin() + 20);
    LogRecorder log;
    Sample back;
    back.i = 5;
    ReadStreamed<false>(cut, back);
    EXPECT_EQ(sample.i, back.i);
    EXPECT_EQ(0.0, back.d);
    EXPECT_TRUE(back.name.empty());
    // The read past the data fails the file check and the object check, once; nothing after that.
    EXPECT_EQ(2u, log.Count("corrupted"));
    EXPECT_EQ(2u, log.Count());
}

TEST(StreamedBinary, OversizedAndNegativeCountsAreRefused)
{
    // As little-endian counts these are INT_MAX, -16 and 3. The last one is plausible but would
    // need 12 bytes where 4 are left.
    for (char const* hex : {"ff ff ff 7f 01 02 03 04", "f0 ff ff ff 01 02 03 04", "03 00 00 00 00 00 80 3f"})
    {
        Bytes bytes = HexBytes(hex);
        LogRecorder log;
        StreamedHolder<std::vector<float>> values;
        // A value already present shows that a refused count empties the vector instead of leaving
        // it alone.
        values.value = {9};
        ReadStreamed<false>(bytes, values);
        EXPECT_TRUE(values.value.empty()) << hex;
        EXPECT_GE(log.Count("corrupted"), 1u) << hex;
    }
    // Strings, maps and vectors of structures are bounded the same way.
    Bytes huge = HexBytes("00 00 00 40 61 62 63 64");
    {
        LogRecorder log;
        StreamedHolder<std::string> text;
        ReadStreamed<false>(huge, text);
        EXPECT_TRUE(text.value.empty());
        StreamedHolder<std::vector<SampleInner>> inners;
        ReadStreamed<false>(huge, inners);
        EXPECT_TRUE(inners.value.empty());
        StreamedHolder<std::map<int, std::string>> map;
        ReadStreamed<false>(huge, map);
        EXPECT_TRUE(map.value.empty());
        // Two messages for each of the three reads, one from the file check and one from the
        // object check.
        EXPECT_EQ(6u, log.Count("[Position out of bounds!]"));
    }
}

TEST(StreamedBinary, ReadsAcrossSixteenKilobyteBlocks)
{
    // A large object that starts 6 bytes before a block boundary of a file, so every field kind crosses
    // one somewhere, read through the data files' block cache.
    Sample sample = Sample::Filled();
    // The floats take 36000 bytes and the 3000 names 8 bytes each, so together they span more than
    // three blocks.
    sample.floats.resize(9000);
    for (size_t i = 0; i < sample.floats.size(); i++)
        sample.floats[i] = static_cast<float>(i) * 0.5f;
    sample.names.assign(3000, "name");
    Bytes object = WriteStreamed(sample);
    ASSERT_GT(object.size(), 3u * 16384);

    // 16378 is not a multiple of four, so the padding differs from that of the same object written
    // at 0.
    int start = 16384 - 6;
    // Alignment is relative to the absolute position: write the object where it will lie.
    Bytes file(static_cast<size_t>(start), 0xee);
    {
        Bytes placed(static_cast<size_t>(start), 0);
        MemoryCacher cache(placed);
        StreamedBinaryWrite<false> writer;
        writer.GetCachedWriter().InitWrite(cache, start);
        writer.Transfer(sample, "Base");
        int end = writer.GetCachedWriter().End();
        // Leaves out the zeros in front of the object; the file has 0xee there instead, which
        // would show in the values if the reader took bytes from before the start.
        file.insert(file.end(), placed.begin() + start, placed.begin() + end);
    }
    char path[] = "/tmp/krelo-blocks-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(file.size()), write(fd, file.data(), file.size()));
    close(fd);

    FileCacherRead cache(path, 16384, 2);
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(cache, start, static_cast<int>(file.size()) - start);
    Sample back;
    reader.Transfer(back, "Base");
    // End returns an absolute position, so it equals the size of the file and not that of the
    // object.
    EXPECT_EQ(static_cast<int>(file.size()), reader.GetCachedReader().End());
    EXPECT_TRUE(sample == back);
    unlink(path);
}

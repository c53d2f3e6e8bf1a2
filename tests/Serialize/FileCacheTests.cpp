/*
 * Checks how bytes travel from a file or memory buffer through a block cache to a cursor, and from
 * a cursor into a growing stream. CacheWrap is the cursor: InitRead or InitWrite attaches it to a
 * cacher, reads and writes carry it from block to block, and End lets go and returns the final
 * position. A locked block is described by three pointers: its start, the end of its data and the
 * end of the block. Tests on real files share a fixture that owns a temporary folder.
 */
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Utilities/CacheWrap.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileCacherRead.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A temporary folder with files of a byte pattern (byte i is i * 7 + 3).
class FileCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/krelo-serialize-XXXXXX";
        m_Folder = mkdtemp(pattern);
    }
    // rmdir removes only an empty folder, so a test that creates a file without MakeFile has to
    // delete it itself.
    void TearDown() override
    {
        for (std::string const& path : m_Files)
            unlink(path.c_str());
        rmdir(m_Folder.c_str());
    }

    // The cast keeps the low eight bits: byte 50 is 353 - 256 = 97. As 7 is odd, 256 neighbouring
    // bytes all differ before the pattern repeats.
    static UInt8 PatternByte(int i) { return static_cast<UInt8>(i * 7 + 3); }

    std::string MakeFile(std::string const& name, int size)
    {
        std::string path = m_Folder + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        for (int i = 0; i < size; i++)
            std::fputc(PatternByte(i), file);
        std::fclose(file);
        m_Files.push_back(path);
        return path;
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
};
} // namespace

TEST_F(FileCacheTest, FileReadsAtPositionsAndReportsMissingStream)
{
    std::string path = MakeFile("a", 100);
    File file;
    ASSERT_TRUE(file.Open(path, File::kReadPermission));
    EXPECT_EQ(100, file.GetFileLength());
    UInt8 buffer[10];
    EXPECT_EQ(10, file.Read(50, buffer, 10));
    EXPECT_EQ(PatternByte(50), buffer[0]);
    // Only bytes 95 to 99 exist, so five arrive and the last of them lands in buffer[4].
    EXPECT_EQ(5, file.Read(95, buffer, 10)); // a short read at the end is no error
    EXPECT_EQ(PatternByte(99), buffer[4]);
    file.Close();

    LogRecorder log;
    EXPECT_EQ(0, file.Read(0, buffer, 4));
    EXPECT_EQ(1u, log.Count("Reading failed because the file was not opened"));
    EXPECT_EQ(-1, file.GetFileLength());
}

TEST_F(FileCacheTest, PathHelpers)
{
    std::string path = MakeFile("b", 12);
    std::string saved = File::GetCurrentDirectory();
    // The working directory belongs to the whole process. It is put back at the end, before
    // TearDown removes the folder.
    File::SetCurrentDirectory(m_Folder);
    EXPECT_TRUE(IsAbsoluteFilePath("/x"));
    EXPECT_FALSE(IsAbsoluteFilePath("x"));
    EXPECT_FALSE(IsAbsoluteFilePath(""));
    EXPECT_EQ(path, PathToAbsolutePath("b"));
    EXPECT_EQ("/abs", PathToAbsolutePath("/abs"));
    EXPECT_TRUE(IsFileCreated("b"));
    EXPECT_FALSE(IsFileCreated(m_Folder)); // a directory
    EXPECT_FALSE(IsFileCreated("missing"));
    EXPECT_EQ(12, GetFileLength("b"));
    EXPECT_EQ(0, GetFileLength("missing"));
    std::string text;
    EXPECT_EQ(kOutsideFileRead, ReadOutsideFile(&text, "b", 12));
    ASSERT_EQ(12u, text.size());
    EXPECT_EQ(static_cast<char>(PatternByte(11)), text[11]);
    // The last argument is a size limit: 12 bytes fit a limit of 12 but not of 11. The refusal
    // also clears the text left by the successful read.
    EXPECT_EQ(kOutsideFileTooLarge, ReadOutsideFile(&text, "b", 11));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(kOutsideFileMissing, ReadOutsideFile(&text, "missing", 12));
    File::SetCurrentDirectory(saved);
}

TEST_F(FileCacheTest, ReadCrossingABlockBoundaryMovesTheLock)
{
    std::string path = MakeFile("c", 3 * 16384);
    FileCacherRead cache(path, 16384, 2);
    CacheWrap cursor;
    // The read covers 16380 to 16389: four bytes from block 0 and six from block 1. InitRead
    // already locks block 0, and crossing 16384 gives that lock up for one on block 1, which End
    // releases.
    cursor.InitRead(cache, 16380, 100);
    EXPECT_EQ(1, cache.GetBlockLockCount(0));
    UInt8 buffer[10];
    cursor.Read(buffer, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(PatternByte(16380 + i), buffer[i]) << i;
    EXPECT_EQ(16390, cursor.GetPosition());
    EXPECT_EQ(0, cache.GetBlockLockCount(0));
    EXPECT_EQ(1, cache.GetBlockLockCount(1));
    EXPECT_EQ(16390, cursor.End());
    EXPECT_EQ(0, cache.GetBlockLockCount(1));
}

TEST_F(FileCacheTest, LargeReadGoesDirectlyForWholeBlocks)
{
    std::string path = MakeFile("d", 4 * 16384);
    FileCacherRead cache(path, 16384, 2);
    CacheWrap cursor;
    // The range starts exactly at block 1, and 40000 is two blocks of 16384 plus 7232. InitRead
    // locks the block it starts in, so only block 2 can show that whole blocks bypass the cache.
    cursor.InitRead(cache, 16384, 40000);
    std::vector<UInt8> buffer(40000);
    cursor.Read(buffer.data(), 40000);
    for (int i = 0; i < 40000; i++)
        ASSERT_EQ(PatternByte(16384 + i), buffer[i]) << i;
    // Blocks 1 and 2 were read directly; only the last 7,232 bytes came through block 3.
    EXPECT_FALSE(cache.IsBlockResident(2));
    EXPECT_TRUE(cache.IsBlockResident(3));
    EXPECT_EQ(56384, cursor.End());
}

TEST_F(FileCacheTest, LockedBlocksStayResidentUntilUnlocked)
{
    std::string path = MakeFile("e", 4 * 16384);
    FileCacherRead cache(path, 16384, 2);
    UInt8 *begin, *dataEnd, *blockEnd;
    for (int block = 0; block < 3; block++)
        cache.LockCacheBlock(block, &begin, &dataEnd, &blockEnd, true);
    // The maximum of 2 is no hard limit: locked blocks cannot be evicted because callers hold
    // pointers into them, so a third lock grows the cache instead of failing.
    EXPECT_EQ(3, cache.GetResidentBlockCount());
    cache.UnlockCacheBlock(1);
    // Block 1 is the only unlocked one and is freed to get back to the maximum.
    EXPECT_EQ(2, cache.GetResidentBlockCount());
    EXPECT_FALSE(cache.IsBlockResident(1));
    cache.UnlockCacheBlock(0);
    cache.UnlockCacheBlock(2);
    // Blocks 0 and 2 are resident and unlocked, so bringing in block 3 must evict one of them.
    // Block 0 was both locked and unlocked before block 2, so it is the older by either measure.
    cache.LockCacheBlock(3, &begin, &dataEnd, &blockEnd, true);
    // Block 0 had the older stamp.
    EXPECT_FALSE(cache.IsBlockResident(0));
    EXPECT_TRUE(cache.IsBlockResident(2));
    cache.UnlockCacheBlock(3);
}

TEST_F(FileCacheTest, LastBlockIsShortAndZeroFilled)
{
    std::string path = MakeFile("f", 16384 + 10);
    FileCacherRead cache(path, 16384, 2);
    UInt8 *begin, *dataEnd, *blockEnd;
    // The file ends 10 bytes into block 1. The block still has its full size, and the 16374 bytes
    // after dataEnd must read as zero.
    cache.LockCacheBlock(1, &begin, &dataEnd, &blockEnd, true);
    EXPECT_EQ(10, dataEnd - begin);
    EXPECT_EQ(16384, blockEnd - begin);
    for (UInt8* p = dataEnd; p < blockEnd; p++)
        ASSERT_EQ(0, *p);
    cache.UnlockCacheBlock(1);

    FileCacherRead missing(m_Folder + "/nothing", 16384, 2);
    EXPECT_EQ(0, missing.GetFileLength());
    // A file that does not exist acts as an empty one: locking gives an empty data range, and the
    // lock is still paired with an unlock.
    missing.LockCacheBlock(0, &begin, &dataEnd, &blockEnd, true);
    EXPECT_EQ(begin, dataEnd);
    missing.UnlockCacheBlock(0);
}

TEST_F(FileCacheTest, SixthFileClosesTheLeastRecentlyUsed)
{
    std::vector<std::unique_ptr<FileCacherRead>> caches;
    for (int i = 0; i < 6; i++)
        caches.emplace_back(new FileCacherRead(MakeFile("g" + std::to_string(i), 100 + i), 16384, 2));
    UInt8 byte;
    for (int i = 0; i < 6; i++)
    {
        // Offset 99 exists in every file, as the smallest one holds 100 bytes.
        caches[i]->DirectRead(&byte, 99, 1);
        EXPECT_EQ(PatternByte(99), byte);
    }
    // The first file was closed when the sixth opened; reading it again reopens it.
    caches[0]->DirectRead(&byte, 98, 1);
    EXPECT_EQ(PatternByte(98), byte);
}

TEST_F(FileCacheTest, OutOfBoundsReadLogsOnceAndYieldsZeros)
{
    std::string path = MakeFile("h", 1000);
    FileCacherRead cache(path, 16384, 2);
    LogRecorder log;
    CacheWrap cursor;
    cursor.InitRead(cache, 100, 50);
    // The cursor's range is 100 to 149, so four bytes from 148 overrun it although the file itself
    // goes on to 1000. The limit is the range given to InitRead, and the whole read turns to
    // zeros, including the two bytes inside it.
    cursor.SetPosition(148);
    UInt8 buffer[4] = {1, 1, 1, 1};
    cursor.Read(buffer, 4);
    EXPECT_EQ(Bytes(4, 0), Bytes(buffer, buffer + 4));
    EXPECT_EQ(1u, log.Count("[Position out of bounds!]"));
    EXPECT_EQ(1u, log.Count("The file '" + path + "' is corrupted! Remove it and launch krelo again!\n"));
    // Refilled with ones so that the zeros checked next must come from the second read. The total
    // staying at 1 also shows that both texts above belong to a single message.
    std::memset(buffer, 1, 4);
    cursor.Read(buffer, 4);
    EXPECT_EQ(Bytes(4, 0), Bytes(buffer, buffer + 4));
    EXPECT_EQ(1u, log.Count());
    cursor.End();
}

TEST(CacheWrap, NegativePositionAndSizeAreReported)
{
    Bytes data(64, 7);
    MemoryCacherRead cache(data.data(), 64);
    {
        LogRecorder log;
        CacheWrap cursor;
        cursor.InitRead(cache, -4, 8);
        UInt8 byte = 1;
        cursor.Read(&byte, 1);
        EXPECT_EQ(1u, log.Count("[Position smaller than 0]"));
        cursor.End();
    }
    {
        LogRecorder log;
        CacheWrap cursor;
        cursor.InitRead(cache, 0, -8);
        // A negative size is reported by InitRead itself, before anything is read; the read that
        // follows yields zeros.
        EXPECT_EQ(1u, log.Count("[Size smaller than 0]"));
        UInt8 buffer[8] = {};
        cursor.Read(buffer, 8);
        EXPECT_EQ(Bytes(8, 0), Bytes(buffer, buffer + 8));
        cursor.End();
    }
}

TEST(CacheWrap, Align4ReadRoundsTheStreamPosition)
{
    Bytes data(64, 0);
    MemoryCacherRead cache(data.data(), 64);
    // Each cursor stands at the start of its own range, so rounding relative to that start would
    // leave 5 at 5. Rounding the stream position gives 8, and an aligned 8 stays put.
    for (auto const& step : std::vector<std::pair<int, int>>{{5, 8}, {8, 8}, {11, 12}})
    {
        CacheWrap cursor;
        cursor.InitRead(cache, step.first, 64 - step.first);
        cursor.Align4Read();
        EXPECT_EQ(step.second, cursor.GetPosition());
        cursor.End();
    }
}

TEST(CacheWrap, ReadAtAbsolutePositions)
{
    Bytes data(10000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<UInt8>(i);
    MemoryCacherRead cache(data.data(), 10000);
    CacheWrap cursor;
    cursor.InitRead(cache, 0, 10000);
    UInt32 value = 0;
    // Bytes 4094 to 4097 are fe ff 00 01, which make 0x0100fffe on a little-endian host. The next
    // read goes back to position 8, so absolute reads need not move forward.
    cursor.Read(value, 4094); // crosses the 4 KB block
    EXPECT_EQ(0x0100fffeu, value);
    cursor.Read(value, 8);
    EXPECT_EQ(0x0b0a0908u, value);
    cursor.End();
}

// Writes into a growing memory stream of 256-byte blocks keep every byte, wherever they start and end:
// a write of whole blocks from a block's end once left the next block unwritten (zeros).
TEST(CacheWrap, WritesIntoMemoryKeepEveryByteAcrossBlocks)
{
    struct Case
    {
        // With 256-byte blocks, {256, 256} starts at a block's end and fills one whole block,
        // {256, 2496} adds nine whole blocks and 192 bytes, {255, 2} puts one byte on each side of
        // a boundary, and {3, 5} stays within one block.
        int before, size; // bytes written first, then the checked write
    } const cases[] = {{256, 256}, {256, 2496}, {512, 300}, {100, 256}, {0, 1000}, {255, 2}, {3, 5}};
    for (Case const& c : cases)
    {
        Bytes written(static_cast<size_t>(c.before + c.size));
        for (size_t i = 0; i < written.size(); i++)
            written[i] = static_cast<UInt8>(i * 7 + 3);
        Bytes stream;
        MemoryCacher cache(stream);
        CacheWrap cursor;
        cursor.InitWrite(cache, 0);
        // Single-byte writes bring the cursor to its start the ordinary way, so with 256 before,
        // it stands at the end of a block already filled.
        for (int i = 0; i < c.before; i++)
            cursor.Write(&written[static_cast<size_t>(i)], 1);
        cursor.Write(written.data() + c.before, c.size);
        EXPECT_EQ(c.before + c.size, cursor.End()) << c.before << " + " << c.size;
        // After End the stream has exactly the bytes written, not whole blocks: 3 + 5 gives 8. The
        // equal size also keeps std::mismatch below from running past the stream.
        ASSERT_EQ(written.size(), stream.size()) << c.before << " + " << c.size;
        size_t const first = size_t(std::mismatch(written.begin(), written.end(), stream.begin()).first - written.begin());
        EXPECT_EQ(written.size(), first) << c.before << " + " << c.size << ": the first wrong byte";
    }
}

TEST(MemoryCacherRead, BlocksAndName)
{
    Bytes data(5000, 1);
    MemoryCacherRead cache(data.data(), 5000);
    EXPECT_EQ("none", cache.GetPathName());
    UInt8 *begin, *dataEnd, *blockEnd;
    cache.LockCacheBlock(1, &begin, &dataEnd, &blockEnd, true);
    // The block points straight into the caller's buffer, with no copy. Its data stops after 904
    // bytes, while blockEnd lies beyond the buffer, so readers must stop at dataEnd.
    EXPECT_EQ(data.data() + 4096, begin);
    EXPECT_EQ(data.data() + 5000, dataEnd);
    EXPECT_EQ(4096, blockEnd - begin);
    cache.LockCacheBlock(7, &begin, &dataEnd, &blockEnd, true);
    EXPECT_EQ(begin, dataEnd); // outside the buffer: no data
}

TEST(MemcpyConstrained, CopiesOnlyTheOverlap)
{
    UInt8 src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    UInt8 dst[8] = {};
    // The last two arguments bound the source: only src[2] to src[4] are copied, and they keep
    // their offsets in the destination. The dst variant bounds the destination in the same way.
    memcpy_constrained_src(dst, src, 8, src + 2, src + 5);
    EXPECT_EQ(Bytes({0, 0, 3, 4, 5, 0, 0, 0}), Bytes(dst, dst + 8));
    UInt8 out[8] = {};
    memcpy_constrained_dst(out, src, 8, out + 6, out + 8);
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 7, 8}), Bytes(out, out + 8));
    UInt8 none[4] = {};
    // The four source bytes end before src + 6, so nothing overlaps and the destination stays
    // untouched.
    memcpy_constrained_src(none, src, 4, src + 6, src + 8);
    EXPECT_EQ(Bytes(4, 0), Bytes(none, none + 4));
}

TEST(DateTime, StreamsThreeFieldsInOrder)
{
    DateTime time;
    EXPECT_EQ(0, time.highSeconds);
    time.highSeconds = 0x0102;
    time.fraction = 0x0304;
    time.lowSeconds = 0x05060708;
    // Each field is little-endian on its own: two bytes of highSeconds, two of fraction, four of
    // lowSeconds, which also gives the tree's size of 8.
    EXPECT_EQ("02 01 04 03 08 07 06 05", ToHex(WriteStreamed(time)));
    TypeTree tree = BuildTypeTree(time);
    EXPECT_EQ("DateTime", tree.m_TypeName);
    ASSERT_EQ(3u, tree.m_Children.size());
    EXPECT_EQ("UInt32", tree.m_Children.back().m_TypeName);
    EXPECT_EQ(8, tree.m_ByteSize);
}

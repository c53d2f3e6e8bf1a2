/*
 * Tests the web stream format from both sides, with bytes from the writer, a fixture or the Put
 * helpers going through the header parser or a KreloWebStream, whose error, level count and
 * decoded members are then checked. A stream is a header of big-endian integers and
 * zero-terminated texts, followed by an LZMA body that decodes to a file table and the files'
 * contents. UpdateProgress takes the download from its first byte with the length so far, not just
 * the new part, and its last argument says that no more will come. Levels name decoded lengths, so
 * they complete as the body decodes. The path tests check which member names and references are
 * accepted.
 */
#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/KreloWebStreamPaths.h"
#include "Runtime/Export/KreloWebStreamWriter.h"
#include "tests/Export/ExportTestUtils.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A stream is only ever destroyed through Release.
struct StreamHolder
{
    // The constructor's Retain is matched by the destructor's Release, so the stream lives exactly
    // as long as the holder. Use it as a local and don't copy it: a copy would share the pointer
    // and Release without a Retain of its own.
    KreloWebStream* stream = new KreloWebStream();
    StreamHolder() { stream->Retain(); }
    ~StreamHolder() { stream->Release(); }
    KreloWebStream* operator->() { return stream; }
};

// Returns a copy of a member's decoded bytes, or a marker text when there is no container yet or
// the name is not in its file map. The two markers differ, so a failed comparison shows how far
// the stream got.
std::string MemberText(KreloWebStream& stream, std::string const& name)
{
    DecompressedLZMAFile* file = stream.GetCompressedFile();
    if (file == nullptr)
        return "<no container>";
    DecompressedDataFile::FileMap::const_iterator it = file->GetFiles().find(name);
    if (it == file->GetFiles().end())
        return "<missing>";
    // Built from pointer and size, because members are binary: zero bytes inside one must not end
    // the text.
    return std::string(reinterpret_cast<char const*>(it->second.data), size_t(it->second.size));
}

std::string Repeat(std::string const& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Gives count runs of the byte values 0 to 255, so zeros and bytes above 127 go through the
// comparison too. Bytes256(4) is 1024 bytes long.
std::string Bytes256(int count)
{
    std::string result;
    for (int i = 0; i < count * 256; ++i)
        result += char(i & 0xFF);
    return result;
}

// Appends four bytes, most significant first: 0x12345678 becomes 12 34 56 78. The cast to unsigned
// makes the shifts well defined bit moves for negative values, which the tests for invalid input
// need: -1 becomes FF FF FF FF.
void PutBE(std::vector<UInt8>& out, SInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UInt8(UInt32(value) >> shift));
}

void PutText(std::vector<UInt8>& out, char const* text)
{
    // The + 1 copies the terminator as well, so "four" takes 5 bytes. The size sums in the tests
    // below count on it.
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// A header with the given level table; the body would start right after it.
std::vector<UInt8> HeaderBytes(SInt32 levelsNeeded, std::vector<std::pair<SInt32, SInt32>> const& levels,
                               SInt32 headerSizeAdjust = 0)
{
    std::vector<UInt8> out;
    PutText(out, "KreloWeb");
    PutBE(out, 1);
    PutText(out, "field three");
    PutText(out, "four");
    PutBE(out, 5);
    // The size counts the whole header, including this field. What is still to come is three
    // integers (this one, the levels needed and the level count), 12 bytes, and 8 bytes for each
    // level. With two levels: 34 bytes so far + 12 + 16 = 62. A nonzero headerSizeAdjust makes the
    // field disagree with the real length.
    PutBE(out, SInt32(out.size() + 12 + 8 * levels.size()) + headerSizeAdjust);
    PutBE(out, levelsNeeded);
    PutBE(out, SInt32(levels.size()));
    for (std::pair<SInt32, SInt32> const& level : levels)
    {
        PutBE(out, level.first);
        PutBE(out, level.second);
    }
    return out;
}

// Parses only the first length bytes, as if the rest had not arrived. Each call starts from a
// fresh header and copies it out whatever the result, so a caller reusing one header object sees
// nothing left from an earlier parse.
int Parse(std::vector<UInt8> const& bytes, size_t length, KreloWebStreamHeader* out = nullptr)
{
    KreloWebStreamHeader header;
    int result = ParseStreamHeader(header, bytes.data(), bytes.data() + length);
    if (out != nullptr)
        *out = header;
    return result;
}

size_t Find(std::vector<UInt8> const& bytes, char const* text)
{
    // Searches a string copy rather than using C string functions, since the zero terminators
    // between the fields would end those early. A text that is absent gives npos, so callers pass
    // one they know is there.
    std::string all(bytes.begin(), bytes.end());
    return all.find(text);
}
} // namespace

// A reader that runs out of bytes must leave the cursor where it was, so that the same field can
// be tried again from its start.
TEST(KreloWebStream, ReadersFailWithoutMovingAtTheEnd)
{
    UInt8 const bytes[] = {0x12, 0x34, 0x56, 0x78, 'a', 'b', 0, 'c'};
    UInt8 const* cursor = bytes;
    SInt32 value = 0;
    // Three bytes are one short of an integer. The successful read that follows uses the same
    // cursor, which proves that the failure consumed nothing.
    EXPECT_FALSE(ReadBigEndian(cursor, bytes + 3, value));
    EXPECT_EQ(bytes, cursor);
    ASSERT_TRUE(ReadBigEndian(cursor, bytes + 8, value));
    EXPECT_EQ(0x12345678, value);

    std::string text;
    EXPECT_FALSE(ReadString(cursor, bytes + 6, text)); // the terminator lies beyond the end
    EXPECT_EQ(bytes + 4, cursor);
    // Reads "ab" and steps over its terminator at index 6, leaving the cursor at index 7 on the
    // lone 'c'.
    ASSERT_TRUE(ReadString(cursor, bytes + 8, text));
    EXPECT_EQ("ab", text);
    EXPECT_FALSE(ReadString(cursor, bytes + 8, text)); // "c" has no terminator
    EXPECT_EQ(bytes + 7, cursor);
}

TEST(KreloWebStream, ParseHeaderCompleteAndIncomplete)
{
    std::vector<UInt8> bytes = HeaderBytes(1, {{3, 100}, {4, 200}});
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(bytes, bytes.size(), &header));
    EXPECT_TRUE(header.m_Complete);
    EXPECT_EQ(1, header.m_StoredValue1);
    EXPECT_EQ("field three", header.m_StoredText1);
    EXPECT_EQ("four", header.m_StoredText2);
    EXPECT_EQ(5, header.m_StoredValue2);
    EXPECT_EQ(SInt32(bytes.size()), header.m_HeaderSize);
    EXPECT_EQ(1, header.m_LevelsNeeded);
    ASSERT_EQ(2u, header.m_Levels.size());
    EXPECT_EQ(std::make_pair(4, 200), header.m_Levels[1]);

    // Ending inside the signature, inside the string of field 3, inside the level table.
    for (size_t length : {size_t(0), size_t(5), Find(bytes, "three"), bytes.size() - 3})
    {
        // Length 5 is "Krelo", a correct beginning of the signature, so it means waiting and not
        // refusal. Find gives 19, six characters into "field three". Size minus 3 leaves one byte
        // of the last level's four-byte value.
        EXPECT_EQ(kStreamHeaderNeedsMoreData, Parse(bytes, length, &header)) << length;
        EXPECT_FALSE(header.m_Complete);
    }
}

TEST(KreloWebStream, ParseHeaderInvalid)
{
    struct Case
    {
        char const* what;
        std::vector<UInt8> bytes;
    };
    std::vector<UInt8> signature = HeaderBytes(0, {});
    signature[3] = 'X';
    std::vector<UInt8> longerSignature = HeaderBytes(0, {});
    // Inserted before the terminator, giving "KreloWebZ": the signature has to match as a whole
    // text, not just as a prefix.
    longerSignature.insert(longerSignature.begin() + 8, 'Z');
    std::vector<Case> cases = {
        {"levels needed above the level count", HeaderBytes(3, {{0, 10}, {0, 20}})},
        {"negative levels needed", HeaderBytes(-1, {{0, 10}})},
        {"negative level value", HeaderBytes(1, {{0, -1}})},
        {"negative stored level value", HeaderBytes(1, {{-5, 10}})},
        {"body starting inside the header", HeaderBytes(1, {{0, 10}}, -1)},
        {"other signature", signature},
        {"longer signature", longerSignature},
    };
    for (Case const& c : cases)
        EXPECT_EQ(kStreamHeaderInvalid, Parse(c.bytes, c.bytes.size())) << c.what;

    // A wrong signature is known from its first bytes.
    std::vector<UInt8> text = {'<', 'h', 't', 'm', 'l'};
    // Five bytes are too few for the signature, yet the answer is invalid and not needs-more-data,
    // because the first byte already differs. Compare the five bytes "Krelo" in the test above.
    EXPECT_EQ(kStreamHeaderInvalid, Parse(text, text.size()));
    // A header that has not ended within the cap is invalid, not waited for.
    std::vector<UInt8> endless = HeaderBytes(0, {});
    // Nine bytes keep just "KreloWeb" and its terminator. The filler after it holds no zero byte,
    // so the first text field never ends, and only the size cap can turn waiting into a refusal.
    endless.resize(9);
    endless.resize(size_t(kMaxWebStreamHeaderSize) + 16, 'x');
    EXPECT_EQ(kStreamHeaderInvalid, Parse(endless, endless.size()));
}

TEST(KreloWebStream, HandmadeFixtureDecodes)
{
    std::vector<UInt8> bytes = ReadFixture("Export/handmade.krelo");
    ASSERT_FALSE(bytes.empty());
    StreamHolder stream;
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    ASSERT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_TRUE(stream->IsComplete());
    EXPECT_EQ(2, stream->GetLevelsLoaded());
    EXPECT_EQ("handmade", stream->GetHeader().m_StoredText2);
    EXPECT_EQ(Repeat("Krelo web stream member alpha\n", 3), MemberText(*stream.stream, "alpha.txt"));
    // 1024 bytes covering every byte value four times, so a member cut at a zero byte would show
    // up here.
    EXPECT_EQ(Bytes256(4), MemberText(*stream.stream, "beta.bin"));
    EXPECT_EQ("gamma", MemberText(*stream.stream, "gamma"));
}

// Feeds each stream one byte longer at a time and records the size at which each level count first
// appears. A member must become visible with its level, and IsReady must turn true at the very
// size that completes the level needed.
TEST(KreloWebStream, ByteByByteMakesLevelsAvailableInTurn)
{
    // The handmade fixture ends with an end marker, the writer's streams without one.
    std::vector<UInt8> written;
    ASSERT_EQ("", WriteKreloWebStream({{"first", {'o', 'n', 'e'}, 0}, {"second", NoiseBytes(3000), 1}},
                                      WebStreamWriteOptions(), written));
    struct Case
    {
        std::vector<UInt8> bytes;
        std::string firstName, lastName;
        SInt32 readyLevel; // levels needed
    };
    std::vector<Case> cases = {{written, "first", "second", 2},
                               {ReadFixture("Export/handmade.krelo"), "alpha.txt", "gamma", 1}};
    for (Case const& c : cases)
    {
        StreamHolder stream;
        size_t readyAt = 0, levelAt[3] = {0, 0, 0};
        for (size_t size = 1; size <= c.bytes.size(); ++size)
        {
            stream->UpdateProgress(c.bytes.data(), size, size == c.bytes.size());
            ASSERT_EQ(nullptr, stream->GetError()) << size;
            SInt32 loaded = stream->GetLevelsLoaded();
            // Zero can stand for "not seen yet" because sizes start at 1. The array has three
            // slots for the counts 0, 1 and 2, so a stream added to the cases may have at most two
            // levels.
            if (levelAt[loaded] == 0)
                levelAt[loaded] = size;
            if (loaded == 1)
            {
                EXPECT_NE("<missing>", MemberText(*stream.stream, c.firstName));
                EXPECT_EQ("<missing>", MemberText(*stream.stream, c.lastName));
            }
            if (stream->IsReady() && readyAt == 0)
                readyAt = size;
        }
        EXPECT_GT(levelAt[1], 0u) << c.firstName;
        EXPECT_GT(levelAt[2], levelAt[1]) << c.firstName;
        // Ready exactly at the needed level: the written stream needs both of its levels, while
        // the fixture is ready after the first, with "gamma" still to come.
        EXPECT_EQ(levelAt[c.readyLevel], readyAt) << c.firstName;
        EXPECT_NE("<missing>", MemberText(*stream.stream, c.lastName));
    }
}

TEST(KreloWebStream, OneCallCompletesSeveralLevels)
{
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStream({{"a", {1}, 0}, {"b", {2, 2}, 1}, {"c", {3, 3, 3}, 2}}, WebStreamWriteOptions(),
                                      bytes));
    StreamHolder stream;
    // The last argument is false although every byte is there: completing levels depends on the
    // decoded bytes, not on being told that the download has ended.
    stream->UpdateProgress(bytes.data(), bytes.size(), false);
    EXPECT_EQ(3, stream->GetLevelsLoaded());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ("\3\3\3", MemberText(*stream.stream, "c"));
}

TEST(KreloWebStream, ShortBodyStartsNoContainerUntilMoreArrives)
{
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStream({{"a", {1, 2, 3}, 0}}, WebStreamWriteOptions(), bytes));
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(bytes, bytes.size(), &header));

    StreamHolder stream;
    // An LZMA header is 13 bytes, 5 of properties and 8 of size. Twelve bytes of body are one
    // short, so the decoder cannot be set up yet, and that is neither an error nor a container.
    stream->UpdateProgress(bytes.data(), size_t(header.m_HeaderSize) + 12, false);
    EXPECT_EQ(nullptr, stream->GetCompressedFile());
    EXPECT_EQ(nullptr, stream->GetError());
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    ASSERT_NE(nullptr, stream->GetCompressedFile());
    EXPECT_EQ("\1\2\3", MemberText(*stream.stream, "a"));
}

// Needing zero levels does not make a stream ready at once: the first level must still complete. A
// stream with no levels therefore stays unready, without an error, even when the download has
// ended.
TEST(KreloWebStream, LevelsNeededZeroAndNoLevels)
{
    std::vector<UInt8> body = {0, 0, 0, 0}; // an empty file table
    std::vector<UInt8> bytes;
    WebStreamWriteOptions options;
    options.levelsNeeded = 0;
    ASSERT_EQ("", WriteKreloWebStreamBody(body, {{0, 4}}, options, bytes));
    {
        StreamHolder stream;
        stream->UpdateProgress(bytes.data(), bytes.size() - 1, false);
        EXPECT_FALSE(stream->IsReady()); // ready only once the first level is complete
        stream->UpdateProgress(bytes.data(), bytes.size(), true);
        EXPECT_TRUE(stream->IsReady());
    }
    ASSERT_EQ("", WriteKreloWebStreamBody(body, {}, options, bytes));
    StreamHolder stream;
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    EXPECT_FALSE(stream->IsReady());
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_EQ(nullptr, stream->GetCompressedFile());
}

// A bad entry is dropped on its own and the rest of the table is still used, so the stream becomes
// ready without an error. Offsets count from the start of the decoded body, table included.
TEST(KreloWebStream, HostileFileTableEntriesAreLeftOut)
{
    // Entries: valid, negative offset, negative size, beyond the body, 32-bit overflowing sum, and a
    // repeated name whose later entry wins.
    std::vector<UInt8> body;
    PutBE(body, 6);
    struct Entry
    {
        char const* name;
        SInt32 offset, size;
    };
    // The whole body is 108 bytes, so 5000 reaches past it. Checking only the end would let others
    // through: -4 + 4 is 0 and 4 - 1 is 3, both inside the body, and 0x7FFFFFF0 twice wraps in 32
    // bits to -32.
    std::vector<Entry> entries = {{"good", 0, 4},           {"negative offset", -4, 4},
                                  {"negative size", 4, -1}, {"beyond", 0, 5000},
                                  {"overflow", 0x7FFFFFF0, 0x7FFFFFF0}, {"good", 4, 2}};
    for (Entry const& entry : entries)
    {
        PutText(body, entry.name);
        PutBE(body, entry.offset);
        PutBE(body, entry.size);
    }
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStreamBody(body, {{0, SInt32(body.size())}}, WebStreamWriteOptions(), bytes));
    StreamHolder stream;
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(stream->IsReady());
    DecompressedDataFile::FileMap const& files = stream->GetCompressedFile()->GetFiles();
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(2, files.at("good").size);
    EXPECT_EQ(stream->GetCompressedFile()->GetDecodedData() + 4, files.at("good").data);
}

TEST(KreloWebStream, FileAddedOnceItsBytesAreDecoded)
{
    // The only level completes with the table; the file's bytes come later.
    std::vector<UInt8> content = NoiseBytes(30000);
    std::vector<UInt8> body;
    PutBE(body, 1);
    PutText(body, "late");
    // The table is 17 bytes: 4 for the count, 5 for "late" with its terminator and 4 each for
    // offset and size. The content follows directly, so its offset is 17, which is also where the
    // first level ends.
    PutBE(body, 17);
    PutBE(body, SInt32(content.size()));
    body.insert(body.end(), content.begin(), content.end());
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStreamBody(body, {{0, 17}, {0, SInt32(body.size())}}, WebStreamWriteOptions(), bytes));
    StreamHolder stream;
    // Holding back the last 20 compressed bytes leaves the end of the file undecoded. Noise
    // matters here: content that compressed well could fit almost entirely in the part already
    // sent.
    size_t partial = bytes.size() - 20;
    stream->UpdateProgress(bytes.data(), partial, false);
    ASSERT_EQ(1, stream->GetLevelsLoaded());
    EXPECT_EQ("<missing>", MemberText(*stream.stream, "late"));
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    EXPECT_EQ(std::string(content.begin(), content.end()), MemberText(*stream.stream, "late"));
}

TEST(KreloWebStream, SizeFieldUsesOnlyItsLow32Bits)
{
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStream({{"a", {7, 8, 9}, 0}}, WebStreamWriteOptions(), bytes));
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(bytes, bytes.size(), &header));
    // The 8-byte little-endian size field covers bytes 5 to 12 of the body. Bytes 9 and 12 lie in
    // its upper half, so a reader using all 64 bits would see an enormous size, while the low half
    // still holds the true 17.
    bytes[size_t(header.m_HeaderSize) + 9] = 0x01;
    bytes[size_t(header.m_HeaderSize) + 12] = 0x80;
    StreamHolder stream;
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    EXPECT_EQ(nullptr, stream->GetError());
    // The escapes are octal: \10 and \11 are the bytes 8 and 9.
    EXPECT_EQ("\7\10\11", MemberText(*stream.stream, "a"));
}

// Sizes in the body's header come from the download, so they are checked against the limits first.
// A size over the cap reports out of memory and prints the size; an unknown size or too large a
// dictionary makes the file invalid and prints nothing.
TEST(KreloWebStream, UntrustedSizesAreRefusedBeforeAllocating)
{
    std::vector<UInt8> bytes;
    std::vector<UInt8> content(100000, 'x');
    // The decoded body is 4 + 2 + 8 + 100000 = 100014 bytes (count, name, offset and size,
    // content), the number expected in the console text below.
    ASSERT_EQ("", WriteKreloWebStream({{"a", content, 0}}, WebStreamWriteOptions(), bytes));
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(bytes, bytes.size(), &header));
    size_t sizeField = size_t(header.m_HeaderSize) + 5;
    WebStreamLimits defaults = GetWebStreamLimits();

    struct Case
    {
        char const* what;
        UInt32 uncompressedSize; // 0: as written
        WebStreamLimits limits;
        char const* error;
        char const* console;
    };
    WebStreamLimits smallOutput = defaults, smallDictionary = defaults;
    smallOutput.maxUncompressedSize = 50000;
    smallDictionary.maxDictionarySize = 65536;
    std::vector<Case> cases = {
        {"unknown size", 0xFFFFFFFFu, defaults, kInvalidKreloWebFile, ""},
        {"size above the cap", 0x7FFFFFFFu, defaults, kWebStreamOutOfMemory,
         "Could not allocate decompress buffer (size 2147483647)\n"},
        {"size above the configured cap", 0, smallOutput, kWebStreamOutOfMemory,
         "Could not allocate decompress buffer (size 100014)\n"},
        {"dictionary above the configured cap", 0, smallDictionary, kInvalidKreloWebFile, ""},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> patched = bytes;
        // Writes the low half of the size field, least significant byte first: 0x7FFFFFFF becomes
        // FF FF FF 7F. Zero leaves the real size in place, for the cases that lower a limit
        // instead.
        if (c.uncompressedSize != 0)
            for (int i = 0; i < 4; ++i)
                patched[sizeField + size_t(i)] = UInt8(c.uncompressedSize >> (8 * i));
        SetWebStreamLimits(c.limits);
        StdoutCapture capture;
        StreamHolder stream;
        stream->UpdateProgress(patched.data(), patched.size(), true);
        EXPECT_STREQ(c.error, stream->GetError()) << c.what;
        EXPECT_EQ(nullptr, stream->GetCompressedFile()) << c.what;
        EXPECT_EQ(c.console, capture.Finish()) << c.what;
    }
    // The limits outlive the test, so they are put back for the tests after it. The loop uses
    // EXPECT and not ASSERT for that reason: an ASSERT that failed would return before this line.
    SetWebStreamLimits(defaults);
}

TEST(KreloWebStream, ErrorIsFinalAndKeepsCompletedLevels)
{
    std::vector<UInt8> bytes;
    std::vector<UInt8> large = NoiseBytes(60000);
    ASSERT_EQ("", WriteKreloWebStream({{"small", {1, 2}, 0}, {"large", large, 1}}, WebStreamWriteOptions(), bytes));
    StreamHolder stream;
    // The download ends early: the body cannot hold the promised bytes.
    stream->UpdateProgress(bytes.data(), bytes.size() - 1000, true);
    EXPECT_STREQ(kInvalidKreloWebFile, stream->GetError());
    EXPECT_EQ(1, stream->GetLevelsLoaded());
    // The complete download is offered after the error, and nothing more is decoded: the level
    // count stays at 1. Members of the finished level remain readable.
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    EXPECT_EQ(1, stream->GetLevelsLoaded());
    EXPECT_EQ("\1\2", MemberText(*stream.stream, "small"));
    EXPECT_EQ("<missing>", MemberText(*stream.stream, "large"));

    // Damaged properties.
    std::vector<UInt8> damaged;
    ASSERT_EQ("", WriteKreloWebStream({{"a", {1}, 0}}, WebStreamWriteOptions(), damaged));
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(damaged, damaged.size(), &header));
    // The first byte of the body packs three LZMA parameters and must be below 9 * 5 * 5 = 225, so
    // 250 cannot be valid.
    damaged[size_t(header.m_HeaderSize)] = 250;
    StreamHolder invalid;
    invalid->UpdateProgress(damaged.data(), damaged.size(), true);
    EXPECT_STREQ(kInvalidKreloWebFile, invalid->GetError());
}

// The writer reports a refusal as a nonempty text and leaves the output empty. The cases are a
// name with a slash, a repeated name, a negative level, more levels needed than exist, and a
// header text containing a zero byte.
TEST(KreloWebStream, WriterRefusesWhatTheReaderCannotTake)
{
    std::vector<UInt8> out;
    EXPECT_NE("", WriteKreloWebStream({{"a/b", {}, 0}}, WebStreamWriteOptions(), out));
    EXPECT_NE("", WriteKreloWebStream({{"a", {}, 0}, {"a", {}, 1}}, WebStreamWriteOptions(), out));
    EXPECT_NE("", WriteKreloWebStream({{"a", {}, -1}}, WebStreamWriteOptions(), out));
    WebStreamWriteOptions options;
    options.levelsNeeded = 2;
    EXPECT_NE("", WriteKreloWebStream({{"a", {}, 0}}, options, out));
    options = WebStreamWriteOptions();
    // The explicit length keeps the zero byte in the string. In the header it would end the field
    // after "a", and the reader would take the rest for the next fields.
    options.storedText1 = std::string("a\0b", 3);
    EXPECT_NE("", WriteKreloWebStream({{"a", {}, 0}}, options, out));
    EXPECT_TRUE(out.empty());
}

TEST(KreloWebStreamPaths, MemberNames)
{
    for (char const* name : {"level", "sharedassets0.assets", "a b", "CAB-1234"})
        EXPECT_TRUE(IsValidWebStreamMemberName(name)) << name;
    // Any ".." is refused, even inside "a..b" where it is no parent folder. The last name needs
    // its explicit length, or it would shrink to the valid "a".
    for (std::string name : {std::string(), std::string("/etc/passwd"), std::string("a/b"), std::string("..\\x"),
                             std::string(".."), std::string("a..b"), std::string("C:\\x"), std::string("a\0b", 3)})
        EXPECT_FALSE(IsValidWebStreamMemberName(name)) << name;
}

TEST(KreloWebStreamPaths, StreamMembersMustNotCollide)
{
    // The file maps hold pointers to this byte, so it is declared outside the lambda and outlives
    // every map the lambda returns.
    UInt8 const byte = 0;
    auto members = [&](std::vector<std::string> const& names) {
        DecompressedDataFile::FileMap files;
        for (std::string const& name : names)
            files[name] = DecompressedDataFile::Data{1, &byte};
        return files;
    };
    std::set<std::string> registered = {"library/krelo default resources", "cab-loaded"};
    std::vector<std::string> dataFolder = {"KreloEngine.dll", "sharedassets0.assets"};

    // An empty text means accepted. "level" alone is free, while "level0" and "Level12" below are
    // refused.
    EXPECT_EQ("", ValidateWebStreamMembers(members({"CAB-new", "level"}), registered, dataFolder));
    // Each bad name is paired with a good one, so a single collision must refuse the whole stream.
    // Case does not count: "CAB-Loaded" meets the registered "cab-loaded", and "kreloengine.dll"
    // the data folder's "KreloEngine.dll".
    for (char const* name : {"mainData", "MAINDATA", "level0", "Level12", "krelo default resources", "CAB-Loaded",
                             "kreloengine.dll", "../mainData", "sub/file", ""})
        EXPECT_NE("", ValidateWebStreamMembers(members({"ok", name}), registered, dataFolder)) << name;
    // Two names that become one path.
    EXPECT_NE("", ValidateWebStreamMembers(members({"Asset", "asset"}), registered, dataFolder));
}

TEST(KreloWebStreamPaths, ReferencesStayInsideTheDataFolder)
{
    // "level0" may be referred to, although a stream may not bring a member of that name. Of the
    // Library paths tried, the default resources pass in either case and "Library/other" does not.
    for (char const* path : {"CAB-other", "Library/krelo default resources", "library/KRELO default resources",
                             "level0"})
        EXPECT_TRUE(IsAllowedWebStreamReference(path)) << path;
    for (char const* path : {"/etc/passwd", "../x", "Library/other", "a\\b", ""})
        EXPECT_FALSE(IsAllowedWebStreamReference(path)) << path;
}

TEST(KreloWebStream, DownloadThatEndsIncompleteIsAnError)
{
    // A table of two entries whose second name never ends, a level beyond the decoded bytes, and a
    // body cut before its size field.
    std::vector<UInt8> unreadable;
    PutBE(unreadable, 2);
    PutText(unreadable, "a");
    PutBE(unreadable, 0);
    PutBE(unreadable, 0);
    // Twelve bytes are enough for the 9 that a second entry needs at least, so the count of 2 is
    // plausible. What fails is the name, which finds no terminator before the body ends.
    unreadable.insert(unreadable.end(), 12, 'x');
    std::vector<UInt8> tableBytes, levelBytes, goodBytes;
    ASSERT_EQ("", WriteKreloWebStreamBody(unreadable, {{0, 4}}, WebStreamWriteOptions(), tableBytes));
    std::vector<UInt8> empty = {0, 0, 0, 0};
    ASSERT_EQ("", WriteKreloWebStreamBody(empty, {{0, 4}, {0, 400}}, WebStreamWriteOptions(), levelBytes));
    ASSERT_EQ("", WriteKreloWebStream({{"a", {1, 2, 3}, 0}}, WebStreamWriteOptions(), goodBytes));
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, Parse(goodBytes, goodBytes.size(), &header));

    struct Case
    {
        char const* what;
        std::vector<UInt8> const* bytes;
        size_t length;
    };
    std::vector<Case> cases = {
        {"header incomplete", &goodBytes, size_t(header.m_HeaderSize) - 3},
        {"body header incomplete", &goodBytes, size_t(header.m_HeaderSize) + 12},
        {"file table never readable", &tableBytes, tableBytes.size()},
        {"level beyond the decoded size", &levelBytes, levelBytes.size()},
    };
    for (Case const& c : cases)
    {
        StreamHolder stream;
        stream->UpdateProgress(c.bytes->data(), c.length, false);
        EXPECT_EQ(nullptr, stream->GetError()) << c.what << ": more bytes may come";
        // The same bytes and length as the call before; only the last argument changes. That alone
        // turns waiting into an error, in whichever stage the stream is stuck.
        stream->UpdateProgress(c.bytes->data(), c.length, true);
        EXPECT_STREQ(kInvalidKreloWebFile, stream->GetError()) << c.what;
    }
}

TEST(KreloWebStream, FileTableCountIsBoundedByTheBody)
{
    // Each entry takes at least 9 bytes: a count that cannot fit is refused with the first block.
    std::vector<UInt8> body;
    PutBE(body, 1000000);
    // The smallest entry is an empty name's terminator plus two integers, 9 bytes. After the count
    // there are 8999 bytes, room for 999 entries, far from the million claimed. The error must
    // come although more bytes could still follow.
    body.resize(4 + 9 * 1000 - 1, 0);
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStreamBody(body, {{0, SInt32(body.size())}}, WebStreamWriteOptions(), bytes));
    StreamHolder stream;
    stream->UpdateProgress(bytes.data(), bytes.size(), false);
    EXPECT_STREQ(kInvalidKreloWebFile, stream->GetError());
    EXPECT_EQ(0, stream->GetLevelsLoaded());
}

TEST(KreloWebStream, TableReadOnceAcrossBlocksAndLevels)
{
    // 20000 entries, most of them empty, under 100 levels; fed in small blocks. Later entries of a
    // name replace earlier ones once their bytes are decoded, whatever order the levels complete in.
    int const count = 20000;
    std::vector<UInt8> content = NoiseBytes(4000);
    std::vector<UInt8> body;
    PutBE(body, count);
    // Where the contents start: the count, 19997 empty-named entries of 9 bytes, then 13, 14 and
    // 13 for "late", "first" and "late". That is 4 + 179973 + 40 = 180017, and the assertion below
    // checks it against the real table.
    SInt32 dataStart = 4 + 9 * (count - 3) + 13 + 14 + 13;
    for (int i = 0; i < count - 3; ++i)
    {
        PutText(body, "");
        PutBE(body, 0);
        PutBE(body, 0);
    }
    struct Entry
    {
        char const* name;
        SInt32 offset, size;
    };
    // The second "late" needs one content byte and is decoded with the first level, which ends 40
    // bytes into the content. The first "late" needs all 4000 and is decoded last, yet it must not
    // replace the later entry.
    for (Entry const& entry : {Entry{"late", 2000, 2000}, Entry{"first", 0, 10}, Entry{"late", 0, 1}})
    {
        PutText(body, entry.name);
        PutBE(body, dataStart + entry.offset);
        PutBE(body, entry.size);
    }
    ASSERT_EQ(size_t(dataStart), body.size());
    body.insert(body.end(), content.begin(), content.end());
    std::vector<std::pair<SInt32, SInt32>> levels;
    for (int level = 1; level <= 100; ++level)
        levels.push_back({0, SInt32(size_t(dataStart) + content.size() * size_t(level) / 100)});
    std::vector<UInt8> bytes;
    ASSERT_EQ("", WriteKreloWebStreamBody(body, levels, WebStreamWriteOptions(), bytes));

    StreamHolder stream;
    for (size_t size = 64; size < bytes.size(); size += 64)
        stream->UpdateProgress(bytes.data(), size, false);
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    ASSERT_EQ(nullptr, stream->GetError());
    EXPECT_EQ(100, stream->GetLevelsLoaded());
    DecompressedDataFile::FileMap const& files = stream->GetCompressedFile()->GetFiles();
    // The 19997 entries without a name share one key, which leaves "", "first" and "late".
    EXPECT_EQ(3u, files.size());
    EXPECT_EQ(0, files.at("").size);
    EXPECT_EQ(std::string(content.begin(), content.begin() + 10), MemberText(*stream.stream, "first"));
    EXPECT_EQ(std::string(content.begin(), content.begin() + 1), MemberText(*stream.stream, "late"));
}

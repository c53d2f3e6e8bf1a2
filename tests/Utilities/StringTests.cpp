/*
 * Checks the text and byte-order helpers: ASCII case and comparison, number formatting and
 * parsing, path joining and splitting, UTF-8 to UTF-16 decoding, a UTF-16 string that borrows or
 * owns its characters, and byte swapping. Many tests run a table of cases through one function and
 * print the input on failure. The low-level decoder reports through its result code and through
 * the source and target pointers it advances, so its tests check all three together.
 */
#include "Runtime/Utilities/EndianHelper.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
TEST(Word, CaseConversionIsAsciiOnly)
{
    // The characters @ [ ` { sit directly beside the letter ranges in ASCII, so a range check that
    // is off by one would change them. Bytes from 0x80 up must pass through untouched.
    EXPECT_EQ("abc xyz 09 @[`{ \xC4\xE9", ToLower(std::string("ABC xYz 09 @[`{ \xC4\xE9")));
    EXPECT_EQ("ABC XYZ 09 @[`{ \xE4", ToUpper(std::string("abc xYz 09 @[`{ \xE4")));
    std::string s = "mixed Case";
    ToUpperInplace(s);
    EXPECT_EQ("MIXED CASE", s);
    EXPECT_EQ('a', ToLower('A'));
    EXPECT_EQ('[', ToLower('['));
    EXPECT_EQ('Z', ToUpper('z'));
}

TEST(Word, Stricmp)
{
    struct Case { char const* a; char const* b; int sign; };
    // Letters are folded to lower case before comparing, which matters for the characters between
    // the two cases: '[' (91) sorts before 'a' (97), but would sort after 'A' (65). A null string
    // compares equal to an empty one.
    Case const cases[] = {
        {"ABC", "abd", -1}, {"abc", "ABC", 0}, {"abc", "ab", 1}, {"", "", 0}, {"a", "", 1},
        {"\x80", "a", -1}, // bytes from 0x80 up compare as negative signed chars
        {"\xC4", "\xE4", -1}, {"[", "a", -1}, {nullptr, "", 0},
    };
    for (Case const& c : cases)
    {
        int r = stricmp(c.a, c.b);
        // The table gives just the sign, so the result is reduced to -1, 0 or 1 first.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << (c.a ? c.a : "null") << " vs " << c.b;
    }
    // The exact value is the difference of the first unequal characters after folding: 'c' - 'd'
    // is -1, and in the next line -128 - 97 is -225.
    EXPECT_EQ('c' - 'd', stricmp("ABC", "abd"));
    EXPECT_EQ(static_cast<signed char>('\x80') - 'a', stricmp("\x80", "A"));
}

TEST(Word, BeginsWithAndDecimalConversion)
{
    EXPECT_TRUE(BeginsWith("Library/x", "Library"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_FALSE(BeginsWith("library", "Library"));
    EXPECT_FALSE(BeginsWith("Lib", "Library"));

    struct Case { char const* text; int value; };
    // Leading spaces and a sign are accepted, parsing stops at the first non-digit, text without a
    // number gives 0, and values out of range are clamped to the limits of int.
    Case const cases[] = {
        {"42", 42}, {"  -17xyz", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"2147483647", INT_MAX},
        {"99999999999999", INT_MAX}, {"-99999999999999", INT_MIN},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.value, StringToInt(c.text)) << c.text;

    // INT_MIN has no positive counterpart in int, so a conversion that negates first would
    // overflow.
    EXPECT_EQ("-2147483648", IntToString(INT_MIN));
    EXPECT_EQ("0", IntToString(0));
}

TEST(Word, FormatTruncatesLongResults)
{
    EXPECT_EQ("level3 x 1.50", Format("level%d %s %.2f", 3, "x", 1.5));
    std::string longText(20000, 'q');
    std::string result = Format("%s", longText.c_str());
    // The result is cut at 10239 characters, and what remains is the beginning of the full text.
    EXPECT_EQ(10239u, result.size());
    EXPECT_EQ(longText.substr(0, 10239), result);
}

TEST(PathName, AppendPathName)
{
    struct Case { char const* a; char const* b; char const* joined; };
    // Exactly one separator is added or dropped at the joint: "a//" and "//b" keep three of their
    // four slashes. An empty side adds no separator.
    Case const cases[] = {
        {"Data", "level1", "Data/level1"}, {"Data/", "/level1", "Data/level1"}, {"Data/", "level1", "Data/level1"},
        {"Data", "/level1", "Data/level1"}, {"", "level1", "level1"}, {"Data", "", "Data"}, {"", "", ""},
        {"/", "/", "/"}, {"a//", "//b", "a///b"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.joined, AppendPathName(c.a, c.b)) << c.a << " + " << c.b;

    std::string out = "x";
    AppendPathNameImpl("C:", "dir", '\\', out);
    EXPECT_EQ("C:\\dir", out);
    // Clearing or overwriting out before the first input is read would lose "C:\dir" here.
    AppendPathNameImpl(out, "f", '\\', out); // out may be one of the inputs
    EXPECT_EQ("C:\\dir\\f", out);
}

TEST(PathName, StartsWithPath)
{
    struct Case { char const* path; char const* prefix; bool starts; };
    // Case is ignored, and the prefix must end where the path ends or right before a slash. So
    // "Database" fails at 'b', and "Data/x" fails for "Data/" because 'x' follows the prefix,
    // while "Data//x" passes.
    Case const cases[] = {
        {"data/Foo", "Data", true}, {"Database", "Data", false}, {"Data", "Data", true}, {"anything", "", true},
        {"", "", true}, {"Da", "Data", false}, {"Data/x", "Data/", false}, {"Data//x", "Data/", true},
        {"Data/", "Data/", true}, {"Dbta/x", "Data", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.starts, StartsWithPath(c.path, c.prefix)) << c.path << " / " << c.prefix;
}

TEST(PathName, Components)
{
    struct Case { char const* path; char const* noExtension; char const* last; char const* parent; };
    // An extension is looked for in the last component alone, so the dot in "a.b/c" stays, and
    // just the last one goes: "c.tar.gz" becomes "c.tar". A trailing slash means an empty last
    // component.
    Case const cases[] = {
        {"a.b/c", "a.b/c", "c", "a.b"},
        {"a/c.txt", "a/c", "c.txt", "a"},
        {"c.tar.gz", "c.tar", "c.tar.gz", ""},
        {"name", "name", "name", ""},
        {"dir/", "dir/", "", "dir"},
        {"/abs/file.x", "/abs/file", "file.x", "/abs"},
        {"", "", "", ""},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.noExtension, DeletePathNameExtension(c.path)) << c.path;
        EXPECT_EQ(c.last, GetLastPathNameComponent(c.path)) << c.path;
        EXPECT_EQ(c.parent, DeleteLastPathNameComponent(c.path)) << c.path;
    }
}

struct DecodeCase
{
    // Built from a literal, so a case cannot contain a zero byte; the string would end there.
    std::string bytes;
    ConversionFlags flags;
    // Missing bytes are noticed before an illegal lead is. 0xFC alone announces more bytes than
    // are there and gives sourceExhausted, while 0xF8 with all its followers present gives
    // sourceIllegal.
    int result;
    std::vector<unsigned short> units;
    // Counts the bytes of fully decoded characters. A broken or cut-off sequence is left
    // unconsumed, so "x\xE2" gives 1.
    size_t consumed;
};

TEST(UTF8, Decoder)
{
    // Characters above 0xFFFF become a surrogate pair. F0 9F 98 80 is 0x1F600; less 0x10000 that
    // is 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
    DecodeCase const cases[] = {
        {"A\x7F", strictConversion, conversionOK, {0x41, 0x7F}, 2},
        {"\xC3\xA9", strictConversion, conversionOK, {0xE9}, 2},
        {"\xE2\x82\xAC", strictConversion, conversionOK, {0x20AC}, 3},
        {"\xF0\x9F\x98\x80", strictConversion, conversionOK, {0xD83D, 0xDE00}, 4},
        {"\xF4\x8F\xBF\xBF", strictConversion, conversionOK, {0xDBFF, 0xDFFF}, 4},
        {"x\xED\xA0\x80", lenientConversion, sourceIllegal, {'x'}, 1},  // encoded surrogate
        {"x\xE2", strictConversion, sourceExhausted, {'x'}, 1},         // lone lead at the end
        {"\xF0\x9F\x98", strictConversion, sourceExhausted, {}, 0},
        {"\x80", strictConversion, sourceIllegal, {}, 0},               // continuation as lead
        {"\xC0\xAF", strictConversion, sourceIllegal, {}, 0},           // overlong
        {"\xC1\xBF", strictConversion, sourceIllegal, {}, 0},
        {"\xE0\x9F\xBF", strictConversion, sourceIllegal, {}, 0},       // overlong three bytes
        {"\xF0\x8F\xBF\xBF", strictConversion, sourceIllegal, {}, 0},   // overlong four bytes
        {"\xF4\x90\x80\x80", strictConversion, sourceIllegal, {}, 0},   // beyond 0x10FFFF
        {"\xF5\x80\x80\x80", strictConversion, sourceIllegal, {}, 0},
        {"\xF8\x88\x80\x80\x80", strictConversion, sourceIllegal, {}, 0}, // five-byte form
        {"\xE2\x28\xAC", strictConversion, sourceIllegal, {}, 0},       // second byte not a continuation
        {"\xE2\x82\x28", strictConversion, sourceIllegal, {}, 0},       // third byte not a continuation
        {"\xFC", strictConversion, sourceExhausted, {}, 0},
    };
    for (DecodeCase const& c : cases)
    {
        // UTF-8 needs at least one byte per UTF-16 unit, so this target cannot run out and
        // targetExhausted stays out of the picture.
        std::vector<unsigned short> target(c.bytes.size() + 1, 0xAAAA);
        unsigned char const* source = reinterpret_cast<unsigned char const*>(c.bytes.data());
        unsigned short* out = target.data();
        int result = ConvertUTF8toUTF16(&source, source + c.bytes.size(), &out, target.data() + target.size(), c.flags);
        EXPECT_EQ(c.result, result) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.consumed, size_t(source - reinterpret_cast<unsigned char const*>(c.bytes.data())))
            << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.units, std::vector<unsigned short>(target.data(), out)) << testing::PrintToString(c.bytes);
    }
}

TEST(UTF8, TargetEndIsCheckedForEveryUnit)
{
    std::string const text = "ab\xE2\x82\xAC\xF0\x9F\x98\x80";
    unsigned char const* begin = reinterpret_cast<unsigned char const*>(text.data());
    struct Case { size_t room; size_t consumed; size_t written; };
    // The text takes 1 + 1 + 3 + 4 = 9 bytes and 1 + 1 + 1 + 2 = 5 units. With room for 4 units
    // the surrogate pair does not fit, so neither half is written and the source stays at byte 5.
    Case const cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 5, 3}, {4, 5, 3}, {5, 9, 5}};
    for (Case const& c : cases)
    {
        std::vector<unsigned short> target(c.room + 1, 0xAAAA); // one guard unit past the end
        unsigned char const* source = begin;
        unsigned short* out = target.data();
        int result = ConvertUTF8toUTF16(&source, begin + text.size(), &out, target.data() + c.room, strictConversion);
        EXPECT_EQ(c.consumed == text.size() ? conversionOK : targetExhausted, result) << c.room;
        EXPECT_EQ(c.consumed, size_t(source - begin)) << c.room;
        EXPECT_EQ(c.written, size_t(out - target.data())) << c.room;
        EXPECT_EQ(0xAAAA, target[c.room]) << c.room;
    }
}

TEST(UTF8, Wrappers)
{
    std::vector<unsigned short> out;
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("h\xC3\xA9llo \xE2\x82\xAC"), out));
    EXPECT_EQ((std::vector<unsigned short>{'h', 0xE9, 'l', 'l', 'o', ' ', 0x20AC}), out);

    // A cut-off tail counts as success and keeps what was decoded before it; an illegal sequence,
    // as in the next case, fails and empties the output.
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("ok\xE2\x82"), out)); // ends inside a character
    EXPECT_EQ((std::vector<unsigned short>{'o', 'k'}), out);

    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ok\xED\xA0\x80"), out));
    EXPECT_TRUE(out.empty());

    unsigned short target[4] = {};
    // Starts at -1 so that the 0 expected after the failure must have been written by the call.
    int length = -1;
    EXPECT_FALSE(ConvertUTF8toUTF16("a\x80", 2, target, length));
    EXPECT_EQ(0, length);
    EXPECT_TRUE(ConvertUTF8toUTF16("a\xFF", 2, target, length)); // a lead of five followers at the end
    EXPECT_EQ(1, length);
    // A negative byte count is treated as empty input.
    EXPECT_TRUE(ConvertUTF8toUTF16("abc", -4, target, length));
    EXPECT_EQ(0, length);
    EXPECT_TRUE(ConvertUTF8toUTF16("\xF0\x9F\x98\x80", 4, target, length));
    EXPECT_EQ(2, length);
}

TEST(UTF8, UTF16StringBorrowsAndCopies)
{
    UInt16 chars[] = {'h', 'i', '!'};
    {
        UTF16String borrowed(chars, 3);
        EXPECT_EQ(chars, borrowed.text);
        EXPECT_EQ(3, borrowed.length);
        EXPECT_FALSE(borrowed.owns);

        // Copying a borrowed string allocates, so the copy does not depend on the lifetime of
        // chars.
        UTF16String copy(borrowed);
        EXPECT_TRUE(copy.owns);
        EXPECT_NE(chars, copy.text);
        ASSERT_EQ(3, copy.length);
        EXPECT_EQ(0, std::memcmp(chars, copy.text, sizeof(chars)));

        UTF16String assigned;
        assigned = copy;
        UTF16String& alias = assigned;
        // Self-assignment must keep the text; freeing the old buffer before copying would destroy
        // the source.
        assigned = alias;
        EXPECT_TRUE(assigned.owns);
        EXPECT_NE(copy.text, assigned.text);
        assigned = UTF16String();
        EXPECT_EQ(nullptr, assigned.text);
    } // destroying the borrowed string frees nothing (ASan would report the stack array)
    EXPECT_EQ('h', chars[0]);

    // No characters means no pointer, even if one was passed in; likewise a null pointer forces
    // the length to 0.
    UTF16String empty(chars, 0);
    EXPECT_EQ(nullptr, empty.text);
    UTF16String fromNull(nullptr, 5);
    EXPECT_EQ(0, fromNull.length);
    UTF16String copyOfEmpty(empty);
    EXPECT_EQ(nullptr, copyOfEmpty.text);
    EXPECT_FALSE(copyOfEmpty.owns);
}

TEST(Endian, SwapBytesAndArrays)
{
    unsigned long long big = 0x0102030405060708ull;
    SwapEndianBytes(big);
    EXPECT_EQ(0x0807060504030201ull, big);
    UInt32 word = 0x11223344u;
    SwapEndianBytes(word);
    EXPECT_EQ(0x44332211u, word);
    double d = 1.0;
    SwapEndianBytes(d);
    // A swapped double is not a useful number to compare, so the test swaps back and checks the
    // round trip.
    SwapEndianBytes(d);
    EXPECT_EQ(1.0, d);

    unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The arguments are element size, then count: four elements of two bytes. The next call works
    // on this result, not on the initial bytes.
    SwapEndianArray(data, 2, 4);
    EXPECT_EQ((std::vector<unsigned char>{2, 1, 4, 3, 6, 5, 8, 7}), std::vector<unsigned char>(data, data + 8));
    SwapEndianArray(data, 4, 2);
    EXPECT_EQ((std::vector<unsigned char>{3, 4, 1, 2, 7, 8, 5, 6}), std::vector<unsigned char>(data, data + 8));
    // These element sizes leave the data alone. Two elements of size 8 would span 16 bytes, so
    // swapping them would need a larger array here.
    for (int size : {1, 3, 8})
    {
        SwapEndianArray(data, size, 2);
        EXPECT_EQ((std::vector<unsigned char>{3, 4, 1, 2, 7, 8, 5, 6}), std::vector<unsigned char>(data, data + 8));
    }
    // A negative count does nothing.
    SwapEndianArray(data, 4, -1);
    EXPECT_EQ(3, data[0]);
}
} // namespace

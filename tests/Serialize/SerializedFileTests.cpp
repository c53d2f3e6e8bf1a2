/*
 * Builds small data files byte by byte with HandMadeFile, opens them through SerializedFile and
 * checks which headers, metadata blocks and object entries are accepted and what the objects read
 * from them hold. A file is assembled in a fixed order: object data first, because its start
 * position goes into the object table, then the byte-order byte, types, objects, externals and,
 * from version 5, a trailing string. Open turns a rejected file into a null pointer, which the
 * tests assert on before use. LogRecorder counts the messages logged while it lives, so where it
 * is created decides which steps it covers.
 */
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace
{
// Used both as the type an object entry refers to in the type list and as the class to produce.
// ObjectEntry takes the two separately, type first, and some tests below make them differ.
int const kTextAssetClass = 49;

// The running program's layout of TextAsset: m_Name, m_Script, m_PathName.
void TextAssetTree(HandMadeFile& file)
{
    // The third argument is the byte size, -1 here because strings make the length vary. The last
    // one is the number of direct children, so it must match the three fields added below.
    file.Node("TextAsset", "Base", -1, 0, 0, 0x8000, 3);
    // The second argument is the node's index in the flattened tree. A string field takes up four
    // nodes, so the three strings start at 1, 5 and 9.
    file.StringField("m_Name", 1).StringField("m_Script", 5).StringField("m_PathName", 9);
}

// Lays the strings out in the order of the fields in TextAssetTree; the two must stay in step.
// With pad, "Notes" takes 4 bytes of count, 5 of text and 3 of padding, 12 in all; without it the
// next count follows the text directly.
std::vector<UInt8> TextAssetData(char const* name, char const* script, char const* path, bool bigEndian,
                                 bool pad = true)
{
    std::vector<UInt8> data;
    HandMadeFile::AppendString(data, name, bigEndian, pad);
    HandMadeFile::AppendString(data, script, bigEndian, pad);
    HandMadeFile::AppendString(data, path, bigEndian, pad);
    return data;
}

// A file with one TextAsset at file ID 7, in the given version and byte order.
std::vector<UInt8> OneTextAssetFile(int version, bool bigEndian, UInt8 byteOrder)
{
    // byteOrder is passed apart from bigEndian so that a test can store a byte that matches
    // neither order, such as 2.
    HandMadeFile file(version, bigEndian);
    // Version 3 is the one version built here with unpadded strings.
    std::vector<UInt8> data = TextAssetData("Notes", "hello world", "Assets/notes.txt", bigEndian, version != 3);
    // The data has to be added before the object table is written, since the entry needs the
    // returned start.
    SInt32 start = file.Data(data);
    file.Byte(byteOrder).Int(1).Int(kTextAssetClass);
    TextAssetTree(file);
    file.Int(1).ObjectEntry(7, start, static_cast<SInt32>(data.size()), kTextAssetClass, kTextAssetClass);
    // No externals. From version 5 on the trailing string must follow this count, even when it is
    // empty; the older versions end here.
    file.Int(0);
    if (version >= 5)
        file.Str("");
    return file.Finish();
}

class SerializedFileTest : public ::testing::Test
{
protected:
    // Runs before each test, since ReadObject has to produce a TextAsset from its class ID.
    void SetUp() override { kdata::EnsureEngineClasses(); }

    // A fresh file object over bytes (kept alive by the test).
    std::unique_ptr<SerializedFile> Open(std::vector<UInt8>& bytes)
    {
        std::unique_ptr<SerializedFile> file(new SerializedFile);
        // A file that fails to initialize is destroyed here and reported as null, so callers test
        // the pointer instead of a separate result.
        if (!file->InitializeMemory("test", bytes.data(), bytes.size(), 0))
            return nullptr;
        return file;
    }

    // Takes the bytes by value so that temporaries can be passed although Open needs an lvalue.
    // The opened file is gone before the parameter it points into.
    bool Accepts(std::vector<UInt8> bytes) { return Open(bytes) != nullptr; }
};

// Builds the same object in both byte orders and expects equal fields. IsSwapped is compared with
// bigEndian directly, which holds on a little-endian host.
TEST_F(SerializedFileTest, HandMadeFileReadsStreamedInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::vector<UInt8> bytes = OneTextAssetFile(6, bigEndian, bigEndian ? 1 : 0);
        std::unique_ptr<SerializedFile> file = Open(bytes);
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(bigEndian, file->IsSwapped());

        // Created after the file is opened, so the zero count at the end speaks for the object
        // read alone.
        LogRecorder log;
        TypeTree const* stored = nullptr;
        // Starts as true so that the check for false proves ReadObject wrote it.
        bool changed = true;
        Object* object = file->ReadObject(7, 5000, kObjectCreationDefault, &stored, &changed);
        ASSERT_NE(nullptr, object);
        TextAsset* asset = dynamic_cast<TextAsset*>(object);
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ(5000, asset->GetInstanceID());
        EXPECT_EQ("Notes", asset->GetName());
        EXPECT_EQ("hello world", asset->GetScript());
        EXPECT_EQ("Assets/notes.txt", asset->GetPathName());
        EXPECT_FALSE(changed) << "the stored layout equals the class's: streamed read";
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ("TextAsset", stored->m_TypeName);
        EXPECT_EQ(0u, log.Count());
        // The object returned by ReadObject belongs to the caller.
        delete object;
    }
}

TEST_F(SerializedFileTest, HeaderTestsAcceptAndReject)
{
    // The rejected cases below each alter one thing about this file, so its acceptance has to be
    // shown first; otherwise they could fail for an unrelated reason.
    std::vector<UInt8> valid = OneTextAssetFile(6, false, 0);
    ASSERT_TRUE(Accepts(valid));
    SInt32 length = static_cast<SInt32>(valid.size());

    // One header field to overwrite: "at" is its byte offset, with the metadata size at 0, the
    // file size at 4 and the version at 8.
    struct Case
    {
        char const* what;
        size_t at;
        SInt32 value;
    };
    // The metadata lies at the end of the file. A size of length - 11 would therefore make it
    // start at byte 11, which is still the last byte of the version field at 8 to 11.
    Case const rejected[] = {
        {"file size other than the length", 4, length + 1},
        {"metadata size -1", 0, -1},
        {"metadata size 0", 0, 0},
        {"metadata reaching into the header", 0, length - 11},
        {"metadata larger than the file", 0, INT_MAX},
        {"version 1", 8, 1},
        {"version 7", 8, 7},
    };
    for (Case const& c : rejected)
    {
        SCOPED_TRACE(c.what);
        std::vector<UInt8> bytes = valid;
        // The header fields are big-endian even though the rest of this file is little-endian.
        HandMadeFile::SetBigEndian(bytes, c.at, c.value);
        EXPECT_FALSE(Accepts(bytes));
    }

    EXPECT_FALSE(Accepts(std::vector<UInt8>(valid.begin(), valid.begin() + 11))) << "an 11-byte file";
    // The stored file size is now one more than the real length, the reverse of the first case in
    // the table.
    EXPECT_FALSE(Accepts(std::vector<UInt8>(valid.begin(), valid.end() - 1))) << "a truncated file";
    EXPECT_FALSE(Accepts(OneTextAssetFile(6, false, 2))) << "byte-order byte 2";
    // Version 1 is left out because it is rejected above. The builder leaves out the parts a
    // version lacks, so each file is well formed for its number.
    for (int version : {0, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(version);
        std::vector<UInt8> bytes = OneTextAssetFile(version, false, 0);
        std::unique_ptr<SerializedFile> file = Open(bytes);
        ASSERT_NE(nullptr, file);
        LogRecorder log;
        // Both output pointers may be null when the caller has no use for the stored tree or the
        // changed flag.
        Object* object = file->ReadObject(7, 5002, kObjectCreationDefault, nullptr, nullptr);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ("Notes", object->GetName());
        // The path is the last field, so wrong handling of padding in the two strings before it
        // would show up here.
        EXPECT_EQ("Assets/notes.txt", static_cast<TextAsset*>(object)->GetPathName());
        EXPECT_EQ(0u, log.Count());
        delete object;
    }
}

// Counts and strings that run past the metadata block fail the header instead of being read.
TEST_F(SerializedFileTest, MetadataThatRunsPastItsBlockIsRejected)
{
    // Writes counts that the content need not back up. A type is really written only for a
    // typeCount of 1, and objectCount and externalCount are bare numbers with no entries behind
    // them.
    auto file = [](SInt32 typeCount, SInt32 objectCount, SInt32 externalCount, bool terminateTrailer) {
        HandMadeFile made(6, false);
        made.Byte(0).Int(typeCount);
        if (typeCount == 1)
        {
            made.Int(kTextAssetClass);
            TextAssetTree(made);
        }
        made.Int(objectCount).Int(externalCount);
        // The other branch ends the metadata with an 'x' and no terminating zero, so a search for
        // the end of the string reaches the end of the block.
        if (terminateTrailer)
            made.Str("");
        else
            made.Byte('x');
        return made.Finish();
    };
    LogRecorder quiet;
    // With honest counts the same builder gives an accepted file, so each rejection below comes
    // from the one argument that was changed.
    EXPECT_TRUE(Accepts(file(1, 0, 0, true)));
    EXPECT_FALSE(Accepts(file(INT_MAX, 0, 0, true))) << "type count";
    EXPECT_FALSE(Accepts(file(-1, 0, 0, true))) << "negative type count";
    EXPECT_FALSE(Accepts(file(1, 0x10000000, 0, true))) << "object count";
    EXPECT_FALSE(Accepts(file(1, -5, 0, true))) << "negative object count";
    EXPECT_FALSE(Accepts(file(1, 0, 0x20000000, true))) << "external count";
    EXPECT_FALSE(Accepts(file(1, 0, 0, false))) << "unterminated trailing string";
    // The builder writes no type for a count of 2, so the numbers that follow are taken for the
    // start of a type.
    EXPECT_FALSE(Accepts(file(2, 0, 0, true))) << "a type announced but missing";
}

// Entries whose bytes lie outside the object data, or whose type the file does not describe, are
// skipped with a message; the rest of the table stays.
TEST_F(SerializedFileTest, BadObjectEntriesAreSkipped)
{
    HandMadeFile made(6, false);
    // "Good" takes 8 bytes and each empty string 4, so the object is 16 bytes long.
    std::vector<UInt8> data = TextAssetData("Good", "", "", false);
    SInt32 start = made.Data(data);
    SInt32 size = static_cast<SInt32>(data.size());
    made.Byte(0).Int(1).Int(kTextAssetClass);
    TextAssetTree(made);
    // Seven entries with the IDs 1 to 6 and 8. Entry 1 is the good one and entry 8 is good but
    // marked as destroyed; the five between them must be dropped.
    made.Int(7);
    made.ObjectEntry(1, start, size, kTextAssetClass, kTextAssetClass);
    made.ObjectEntry(2, 4, size, kTextAssetClass, kTextAssetClass);                // in the header
    made.ObjectEntry(3, start, 100000, kTextAssetClass, kTextAssetClass);          // into the metadata
    made.ObjectEntry(4, start, -4, kTextAssetClass, kTextAssetClass);              // negative size
    // The end is 2147483645 + 8 = 2147483653, which as a signed 32-bit number becomes -2147483643.
    // A range check done in 32 bits would take that for an end before the limit.
    made.ObjectEntry(5, INT_MAX - 2, 8, kTextAssetClass, kTextAssetClass);         // wraps in 32 bits
    made.ObjectEntry(6, start, size, 1234, kTextAssetClass);                       // no such type
    made.ObjectEntry(8, start, size, kTextAssetClass, kTextAssetClass, 1);          // destroyed
    made.Int(0).Str("");
    std::vector<UInt8> bytes = made.Finish();

    LogRecorder log;
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    // These are the entries 2, 3, 4 and 5.
    EXPECT_EQ(4u, log.Count("lies outside the object data"));
    EXPECT_EQ(1u, log.Count("names type 1234"));
    // The entries 1 and 8 remain: a destroyed object keeps its place in the table, but it is
    // neither listed, available nor readable.
    EXPECT_EQ(2u, file->GetObjects().size());

    std::vector<SInt32> ids;
    file->GetAllFileIDs(&ids);
    EXPECT_EQ(std::vector<SInt32>{1}, ids);
    EXPECT_TRUE(file->IsAvailable(1));
    EXPECT_FALSE(file->IsAvailable(8));
    EXPECT_FALSE(file->IsAvailable(3));
    EXPECT_EQ(nullptr, file->ReadObject(8, 5004, kObjectCreationDefault, nullptr, nullptr));
    EXPECT_EQ(nullptr, file->ReadObject(6, 5004, kObjectCreationDefault, nullptr, nullptr));
    // The destroyed entry still counts towards the highest ID.
    EXPECT_EQ(8, file->GetHighestID());
}

// Version 4 stores just a path name for each external, version 5 puts a GUID and a type in front
// of it, and version 6 puts an asset path before those.
TEST_F(SerializedFileTest, ExternalsFollowTheVersion)
{
    for (int version : {4, 5, 6})
    {
        SCOPED_TRACE(version);
        HandMadeFile made(version, false);
        // The byte order, then no types, no objects and two externals.
        made.Byte(0).Int(0).Int(0).Int(2);
        for (int i = 0; i < 2; i++)
        {
            if (version >= 6)
                made.Str(i == 0 ? "Assets/a.asset" : "");
            // Four GUID words and the type. Adding i gives the two externals different first
            // words, 0x11 and 0x12.
            if (version >= 5)
                made.Int(0x11 + i).Int(0x22).Int(0x33).Int(0x44).Int(3);
            made.Str(i == 0 ? "level0" : "sharedassets");
        }
        if (version >= 5)
            made.Str("trailing text");
        std::vector<UInt8> bytes = made.Finish();
        std::unique_ptr<SerializedFile> file = Open(bytes);
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(2u, file->GetExternalRefs().size());
        FileIdentifier const& first = file->GetExternalRefs()[0];
        EXPECT_EQ("level0", first.pathName);
        EXPECT_EQ("sharedassets", file->GetExternalRefs()[1].pathName);
        // What a version does not store must read as zero or as an empty string.
        EXPECT_EQ(version >= 5 ? 0x11u : 0u, first.guid[0]);
        EXPECT_EQ(version >= 5 ? 0x44u : 0u, first.guid[3]);
        EXPECT_EQ(version >= 5 ? 3 : 0, first.type);
        EXPECT_EQ(version >= 6 ? "Assets/a.asset" : "", first.assetPath);
        EXPECT_EQ(version >= 5 ? "trailing text" : "", file->GetTrailingString());
        // An empty object table gives 0 as the highest ID.
        EXPECT_EQ(0, file->GetHighestID());
    }
}

// A stored layout that differs from the class's: the object is reset and read field by field.
TEST_F(SerializedFileTest, DifferentLayoutIsReadTolerantly)
{
    // Builds an object stored as m_Name, m_Count and m_Script, without m_PathName. Its fields take
    // 8 + 4 + 8 = 20 bytes. extraBytes adds real zero bytes behind them, while sizeAdjust changes
    // the size claimed by the entry and leaves the data alone.
    auto build = [](int extraBytes, SInt32 sizeAdjust) {
        HandMadeFile made(6, false);
        std::vector<UInt8> data;
        HandMadeFile::AppendString(data, "Old");
        HandMadeFile::AppendInt(data, 42); // m_Count, which the class lacks
        HandMadeFile::AppendString(data, "text");
        data.insert(data.end(), static_cast<size_t>(extraBytes), 0);
        SInt32 start = made.Data(data);
        made.Byte(0).Int(1).Int(kTextAssetClass);
        made.Node("TextAsset", "Base", -1, 0, 0, 0x8000, 3);
        made.StringField("m_Name", 1);
        // A plain integer is a single node, so the string after it starts at index 6 and not at 9.
        made.Node("SInt32", "m_Count", 4, 5, 0, 0, 0);
        made.StringField("m_Script", 6);
        made.Int(1).ObjectEntry(3, start, static_cast<SInt32>(data.size()) + sizeAdjust, kTextAssetClass,
                                kTextAssetClass);
        made.Int(0).Str("");
        return made.Finish();
    };

    {
        // The entry says 24 bytes and the fields use 20.
        std::vector<UInt8> bytes = build(4, 0);
        std::unique_ptr<SerializedFile> file = Open(bytes);
        ASSERT_NE(nullptr, file);
        LogRecorder log;
        bool changed = false;
        Object* object = file->ReadObject(3, 5006, kObjectCreationDefault, nullptr, &changed);
        ASSERT_NE(nullptr, object);
        TextAsset* asset = static_cast<TextAsset*>(object);
        EXPECT_TRUE(changed);
        EXPECT_EQ("Old", asset->GetName());
        EXPECT_EQ("text", asset->GetScript());
        // The stored layout has no such field, so the reset object keeps its empty path.
        EXPECT_EQ("", asset->GetPathName());
        EXPECT_EQ(0u, log.Count()) << "reading 4 bytes less than stored is normal";
        delete object;
    }
    {
        // The object's stored size ends inside its last string.
        std::vector<UInt8> bytes = build(0, -4);
        std::unique_ptr<SerializedFile> file = Open(bytes);
        ASSERT_NE(nullptr, file);
        LogRecorder log;
        Object* object = file->ReadObject(3, 5008, kObjectCreationDefault, nullptr, nullptr);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(1u, log.Count("corrupted")) << "the read past the object's end is caught";
        EXPECT_EQ(1u, log.Count("position - info.byteStart > info.byteSize")) << "the object is shorter than its layout";
        delete object;
    }
}

TEST_F(SerializedFileTest, StreamedObjectShorterThanItsEntryIsReported)
{
    // The entry claims 4 bytes more than the object's fields take.
    HandMadeFile made(6, false);
    // The fields take 12 + 8 + 8 = 28 bytes, and the entry covers 32.
    std::vector<UInt8> data = TextAssetData("Notes", "text", "path", false);
    data.insert(data.end(), 4, 0);
    SInt32 start = made.Data(data);
    made.Byte(0).Int(1).Int(kTextAssetClass);
    TextAssetTree(made);
    made.Int(1).ObjectEntry(7, start, static_cast<SInt32>(data.size()), kTextAssetClass, kTextAssetClass);
    made.Int(0).Str("");
    std::vector<UInt8> bytes = made.Finish();
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    LogRecorder log;
    std::unique_ptr<Object> object(file->ReadObject(7, 5010, kObjectCreationDefault, nullptr, nullptr));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ("text", static_cast<TextAsset*>(object.get())->GetScript());
    // When the layouts are equal, the read must end exactly at the stored size. The tolerant read
    // above accepts bytes left over and reports only an overrun.
    EXPECT_EQ(1u, log.Count("position - info.byteStart != info.byteSize"));
}

TEST_F(SerializedFileTest, UnproducibleClassAndDestroyedEntries)
{
    HandMadeFile made(6, false);
    SInt32 start = made.Data({0, 0, 0, 0});
    // Type 999 is a single 4-byte node, enough for the file to describe the data although no such
    // class is registered.
    made.Byte(0).Int(1).Int(999).Node("Unknown", "Base", 4, 0, 0, 0, 0);
    // Both entries have file ID 1 and refer to type 999; they differ in the class, 999 against
    // 998. The entry is accepted because its type is described, and the unknown class matters only
    // when the object is read.
    made.Int(2).ObjectEntry(1, start, 4, 999, 999).ObjectEntry(1, start, 4, 999, 998); // the second wins
    made.Int(0).Str("");
    std::vector<UInt8> bytes = made.Finish();
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(998, file->GetClassID(1));

    LogRecorder log;
    EXPECT_EQ(nullptr, file->ReadObject(1, 5010, kObjectCreationDefault, nullptr, nullptr));
    EXPECT_EQ(1u, log.Count("Could not produce class with ID 998"));

    std::vector<SInt32> ids;
    file->GetAllFileIDs(&ids);
    EXPECT_TRUE(ids.empty()) << "an unregistered class is left out";
    EXPECT_TRUE(file->DestroyObject(1));
    EXPECT_FALSE(file->IsAvailable(1));
    EXPECT_FALSE(file->DestroyObject(40));
    EXPECT_FALSE(file->IsAvailable(40));
    // The table held only ID 1. The call for 40 returned false, yet 40 now counts as the highest
    // ID.
    EXPECT_EQ(40, file->GetHighestID());
}

TEST_F(SerializedFileTest, WriteModeAndMissingFilesFail)
{
    LogRecorder log;
    SerializedFile writing;
    // The fourth argument selects reading; false asks for writing, which is refused with a
    // message.
    EXPECT_FALSE(writing.Initialize("/tmp/whatever", 16384, 2, false, 0));
    EXPECT_EQ(1u, log.Count("Write serialize not supported"));
    SerializedFile missing;
    EXPECT_FALSE(missing.Initialize("/nonexistent/krelo/data", 16384, 2, true, 0));
}
} // namespace

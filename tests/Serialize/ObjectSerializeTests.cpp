/*
 * Checks how references and whole objects are stored, remapped and read back. References are
 * written as plain instance IDs or mapped through the PersistentObjectStore set at the time, here
 * a FakeStore; RemapPPtrTransfer walks the same Transfer functions but hands the references to a
 * functor. The object tests write to a byte vector, build the type tree and read the bytes back.
 * The store and the tag and layer tables are process-wide, so the tests that change them also put
 * them back.
 */
#include "Runtime/BaseClasses/ObjectServices.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

namespace
{
// A global environment's SetUp runs ahead of the tests, so the classes are registered before the
// first object is created. googletest owns and deletes the environment.
class ClassRegistryEnvironment : public ::testing::Environment
{
public:
    // Every class the binary's data files hold: the tool's.
    void SetUp() override { kdata::EnsureEngineClasses(); }
};
::testing::Environment* const gRegistry = ::testing::AddGlobalTestEnvironment(new ClassRegistryEnvironment);

// Maps references as a data file would: file ID i, path ID p <-> instance ID 1000 * i + 2 * p.
class FakeStore : public PersistentObjectStore
{
public:
    void MakeObjectUnpersistent(SInt32, int) override {}
    Object* ReadObject(SInt32) override { return nullptr; }
    bool IsObjectAvailable(SInt32) override { return false; }
    // Example: 1010 gives file ID 1010 / 1000 = 1 and path ID 10 / 2 = 5. The division drops the
    // lowest bit, so only even IDs can survive the way there and back.
    bool MemoryIDToFileID(SInt32 id, SInt32& fileID, SInt32& pathID) override
    {
        fileID = id / 1000;
        pathID = (id % 1000) / 2;
        return true;
    }
    bool FileIDToMemoryID(SInt32 fileID, SInt32 pathID, SInt32& id) override
    {
        lastFileID = fileID;
        lastPathID = pathID;
        id = pathID == 0 ? 0 : 1000 * fileID + 2 * pathID;
        return true;
    }
    SInt32 lastFileID = -1, lastPathID = -1;
};

// A reference alone, in a vector, as a map key and as a link that can be resolved. The flags
// differ from field to field, so what a functor records shows where it came from.
struct References
{
    PPtr<TextAsset> single;
    std::vector<PPtr<TextAsset>> list;
    std::map<PPtr<TextAsset>, std::string> named;
    ImmediatePtr<TextAsset> link;
    static char const* GetTypeString() { return "References"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(single, "m_Single", kStrongPPtrMask);
        transfer.Transfer(list, "m_List", kCollectReferencedObjectsMask);
        transfer.Transfer(named, "m_Named");
        transfer.Transfer(link, "m_Link", kClearWhenNotInCloneSetMask);
    }
};

// Records every reference the remapper offers and maps each ID to ID + 100.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    SInt32 GenerateInstanceID(SInt32 id, int flags) override
    {
        seen.emplace_back(id, flags);
        return id + 100;
    }
    std::vector<std::pair<SInt32, int>> seen;
};
} // namespace

TEST(PPtr, TypeStringsAndOrder)
{
    EXPECT_STREQ("PPtr<TextAsset>", PPtr<TextAsset>::GetTypeString());
    // Compares the two pointers, not the text: repeated calls have to return the same string.
    EXPECT_EQ(PPtr<TextAsset>::GetTypeString(), PPtr<TextAsset>::GetTypeString());
    EXPECT_STREQ("PPtr<Object>", PPtr<Object>::GetTypeString());
    EXPECT_STREQ("PPtr<TextAsset>", ImmediatePtr<TextAsset>::GetTypeString());
    std::set<PPtr<Object>> set{PPtr<Object>(2), PPtr<Object>(-2), PPtr<Object>(-4)};
    EXPECT_EQ(-4, set.begin()->GetInstanceID());
    EXPECT_EQ(2, set.rbegin()->GetInstanceID());
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>()));
}

TEST(PPtr, StoredFormInBothModes)
{
    References refs;
    refs.single = PPtr<TextAsset>(-6);
    refs.link.SetInstanceID(-8);
    // 24 bytes: 8 for the single reference, 4 for each count, 8 for the link. -6 is fa ff ff ff
    // and -8 is f8 ff ff ff in little-endian order.
    Bytes bytes = WriteStreamed(refs);
    // Instance IDs as they are, second word 0; the empty list and map are one count each.
    EXPECT_EQ("fa ff ff ff 00 00 00 00 00 00 00 00 00 00 00 00 f8 ff ff ff 00 00 00 00", ToHex(bytes));
    References back;
    ReadStreamed<false>(bytes, back);
    EXPECT_EQ(-6, back.single.GetInstanceID());
    EXPECT_EQ(-8, back.link.GetInstanceID());
    EXPECT_FALSE(back.link.IsResolved());

    FakeStore store;
    // With kReadWriteFromSerializedFile the transfers below ask this store. It is a local of the
    // test, so the global pointer has to be cleared before it goes out of scope.
    SetPersistentObjectStore(&store);
    References file;
    file.single = PPtr<TextAsset>(2 * 5 + 1000);
    Bytes relative = WriteStreamed(file, kReadWriteFromSerializedFile);
    EXPECT_EQ("01 00 00 00 05 00 00 00", ToHex(Bytes(relative.begin(), relative.begin() + 8)));
    // Big-endian words 1 and 5 reach the mapping in native order.
    Bytes swapped = relative;
    std::reverse(swapped.begin(), swapped.begin() + 4);
    std::reverse(swapped.begin() + 4, swapped.begin() + 8);
    std::reverse(swapped.begin() + 8, swapped.begin() + 12);
    std::reverse(swapped.begin() + 12, swapped.begin() + 16);
    std::reverse(swapped.begin() + 16, swapped.begin() + 20);
    std::reverse(swapped.begin() + 20, swapped.begin() + 24);
    References fromSwapped;
    ReadStreamed<true>(swapped, fromSwapped, kReadWriteFromSerializedFile | kSwapEndianess);
    EXPECT_EQ(1010, fromSwapped.single.GetInstanceID()); // file ID 1, path ID 5

    TypeTree tree = BuildTypeTree(file);
    References safe;
    ReadSafe(tree, relative, safe, kReadWriteFromSerializedFile);
    EXPECT_EQ(1010, safe.single.GetInstanceID());
    SetPersistentObjectStore(nullptr);

    TypeTree const& single = tree.m_Children.front();
    EXPECT_EQ("PPtr<TextAsset>", single.m_TypeName);
    EXPECT_EQ("m_FileID", single.m_Children.front().m_Name);
    EXPECT_EQ("SInt32", single.m_Children.front().m_TypeName);
    EXPECT_EQ(kHideInEditorMask | kStrongPPtrMask, single.m_Children.back().m_MetaFlags);
}

TEST(RemapPPtrTransfer, FlagsAccumulateAndContainersAreVisited)
{
    References refs;
    refs.single = PPtr<TextAsset>(2);
    refs.list = {PPtr<TextAsset>(4), PPtr<TextAsset>(6)};
    refs.named = {{PPtr<TextAsset>(8), "eight"}};
    refs.link.SetInstanceID(10);
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0);
    transfer.SetGenerateIDFunctor(&functor);
    // The outer 0x1000 is joined with each field's own flags: 0x1000 | 0x2 gives 0x1002 for
    // m_Single, while m_Named adds none and stays at 0x1000. List elements get the flags of their
    // list.
    transfer.Transfer(refs, "Base", 0x1000);
    std::vector<std::pair<SInt32, int>> expected{{2, 0x1002}, {4, 0x1040}, {6, 0x1040}, {8, 0x1000}, {10, 0x1080}};
    EXPECT_EQ(expected, functor.seen);
    EXPECT_EQ(102, refs.single.GetInstanceID());
    EXPECT_EQ(104, refs.list[0].GetInstanceID());
    EXPECT_EQ(8, refs.named.begin()->first.GetInstanceID()); // keys are seen, never rewritten
    EXPECT_EQ(110, refs.link.GetInstanceID());
    EXPECT_FALSE(refs.link.IsResolved());
    // The flags are back at their starting 0 and one level deep; anything left over would leak
    // into the next transfer.
    EXPECT_EQ(0, transfer.GetMetaFlags());
    EXPECT_EQ(1u, transfer.GetMetaFlagDepth());
}

TEST(RemapPPtrTransfer, RemapFunctorRules)
{
    // Without flags ID 2 maps to 20 and the unmapped 6 stays. Remap flag 4 with meta flag 4 gives
    // 0 even for a mapped ID, and remap 6 with meta 2 keeps the old one. Unmapped 6 becomes 0
    // under meta flag 0x80, and unmapped -6 under remap flag 1.
    std::map<long, long> remap{{2, 20}};
    struct Case
    {
        int remapFlags, metaFlags;
        SInt32 id, expected;
    };
    for (Case c : {Case{4, 4, 2, 0}, Case{0, 4, 2, 20}, Case{6, 2, 2, 2}, Case{0, 0, 2, 20}, Case{0, 0x80, 6, 0},
                   Case{0, 0, 6, 6}, Case{1, 0, -6, 0}})
    {
        RemapFunctor functor(remap, c.remapFlags);
        EXPECT_EQ(c.expected, functor.GenerateInstanceID(c.id, c.metaFlags)) << c.remapFlags << " " << c.metaFlags;
    }
}

TEST(TextAsset, StoredFormAndAccessors)
{
    TextAsset text(kObjectCreationDefault);
    EXPECT_TRUE(text.GetScriptClassName().empty());
    Bytes empty;
    WriteObjectToVector(text, &empty);
    EXPECT_EQ(Bytes(12, 0), empty);

    text.SetName("readme");
    text.SetScript("hello");
    text.SetPathName("a/b.txt");
    // The buffer starts with 1000 old bytes, so the size check below shows that the writer
    // replaces the content and does not append.
    Bytes bytes(1000, 7);
    WriteObjectToVector(text, &bytes);
    // Each string is a 4-byte count plus text, padded to a multiple of 4: readme 4 + 6 + 2, hello
    // 4 + 5 + 3, a/b.txt 4 + 7 + 1.
    EXPECT_EQ(12u + 12 + 12, bytes.size());
    TypeTree tree;
    GenerateTypeTree(text, &tree);
    GenerateTypeTree(text, &tree); // a second build leaves no trace of the first
    EXPECT_EQ("TextAsset", tree.m_TypeName);
    std::vector<std::string> names;
    for (TypeTree const& child : tree.m_Children)
        names.push_back(child.m_Name);
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_Script", "m_PathName"}), names);

    TextAsset copy(kObjectCreationDefault);
    int id = copy.GetInstanceID();
    CopySerialized(text, copy);
    EXPECT_EQ("readme", copy.GetName());
    EXPECT_EQ("hello", copy.GetScript());
    EXPECT_EQ("a/b.txt", copy.GetPathName());
    EXPECT_EQ(id, copy.GetInstanceID());

    LogRecorder log;
    Bytes longer = bytes;
    longer.resize(bytes.size() + 20, 0);
    TextAsset read(kObjectCreationDefault);
    ReadObjectFromVector(&read, longer);
    EXPECT_EQ("hello", read.GetScript());
    EXPECT_EQ(0u, log.Count());
    // Cut inside the last string: the read stops at the buffer's end and says so.
    Bytes shorter(bytes.begin(), bytes.end() - 6);
    // 30 of 36 bytes remain: the last count, at offset 24, still says 7, but only two of the
    // characters follow.
    ReadObjectFromVector(&read, shorter);
    EXPECT_EQ(1u, log.Count("Error while reading serialized data."));

    std::set<long> collected;
    CollectPPtrs(text, &collected);
    EXPECT_EQ((std::set<long>{text.GetInstanceID()}), collected);
}

TEST(BuildSettings, NumericVersions)
{
    struct Case
    {
        char const* text;
        UInt32 value;
    };
    // The digits are packed as they read: 10.2.3b12 gives 10, 2, 3, then 6 for b, then 012, thus
    // 0x10236012. The letter becomes 2 for d, 4 for a, 6 for b and 8 for f. A part left out counts
    // as 0 and a letter left out as f, but an empty text gives plain 0.
    for (Case c : {Case{"1.6.0", 0x01608000}, Case{"2.1a1", 0x02104001}, Case{"1.0.1f3", 0x01018003},
                   Case{"10.2.3b12", 0x10236012}, Case{"2.0.0d2", 0x02002002}, Case{"1", 0x01008000},
                   Case{"1.6", 0x01608000}, Case{"", 0}})
        EXPECT_EQ(c.value, static_cast<UInt32>(GetNumericVersion(c.text))) << c.text;
}

TEST(BuildSettings, LevelsAndStoredForm)
{
    BuildSettings settings(kObjectCreationDefault);
    EXPECT_EQ("1.6.0", settings.m_Version);
    settings.levels = {"Assets/Scenes/Menu.scene", "Assets/Course.scene", "Assets/End.scene"};
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The first level goes to mainData, so the numbers of the others lag by one: level index 2 is
    // level1.
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0", "level1"}), settings.levelPathNames);
    EXPECT_EQ(0, settings.GetLevelIndex("MENU"));
    EXPECT_EQ(-1, settings.GetLevelIndex("Menu.scene"));
    EXPECT_EQ("", settings.GetLevelPathName(-1));
    EXPECT_EQ("", settings.GetLevelName(3));
    EXPECT_EQ("End", settings.GetLevelName(2));

    TypeTree tree;
    GenerateTypeTree(settings, &tree);
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("levels", tree.m_Children.front().m_Name);
    EXPECT_EQ("m_Version", tree.m_Children.back().m_Name);
    EXPECT_EQ(7u, tree.m_Children.size());

    Bytes bytes;
    WriteObjectToVector(settings, &bytes);
    BuildSettings back(kObjectCreationDefault);
    // A new object already holds 1.6.0, so it is spoiled first; otherwise the version check after
    // the read could pass without the read having stored anything.
    back.m_Version = "x";
    ReadObjectFromVector(&back, bytes);
    back.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(settings.levels, back.levels);
    EXPECT_EQ(GetNumericVersion("1.6.0"), back.numericVersion);

    BuildSettings none(kObjectCreationDefault);
    none.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ((std::vector<std::string>{""}), none.levels);
    EXPECT_EQ((std::vector<std::string>{"mainData"}), none.levelPathNames);
}

TEST(TagManager, StoredTagsAndLayersRoundTrip)
{
    // Tags and layers are registered through free functions, yet the manager writes them: the
    // tables are shared. Resetting first keeps names from other tests out of the bytes.
    RegisterDefaultTagsAndLayerMasks();
    TagManager manager(kObjectCreationDefault);
    RegisterTag(20000, "Pin");
    RegisterTag(20001, "Ball");
    RegisterLayer(9, "Water");
    RegisterLayer(10, "Pickups");
    Bytes bytes;
    WriteObjectToVector(manager, &bytes);
    TypeTree tree;
    GenerateTypeTree(manager, &tree);
    ASSERT_EQ(33u, tree.m_Children.size());
    EXPECT_EQ("tags", tree.m_Children.front().m_Name);
    EXPECT_EQ(0x800, tree.m_Children.front().m_MetaFlags & 0x800);
    EXPECT_EQ("Builtin Layer 0", std::next(tree.m_Children.begin())->m_Name);
    EXPECT_EQ("User Layer 31", tree.m_Children.back().m_Name);

    // Reset in between, so the names found below can only come from the bytes.
    RegisterDefaultTagsAndLayerMasks();
    ReadObjectFromVector(&manager, bytes);
    EXPECT_EQ(20000, StringToTag("Pin"));
    EXPECT_EQ(20001, StringToTag("Ball"));
    EXPECT_EQ("", TagToString(20002));
    EXPECT_EQ("Pickups", LayerToString(10));
    EXPECT_EQ("Water", LayerToString(9));
    // Layer 9 has this name too, but the lookup gives 4: StringToLayer does not undo LayerToString
    // when a name is used twice.
    EXPECT_EQ(4, StringToLayer("Water"));
    Bytes again;
    WriteObjectToVector(manager, &again);
    EXPECT_EQ(bytes, again);

    // The second way in is the tree-driven reader: it is set up with the tree, its cached reader
    // is then set on the bytes, and End closes the read after the transfer.
    RegisterDefaultTagsAndLayerMasks();
    SafeBinaryRead reader;
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    manager.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    EXPECT_EQ(20001, StringToTag("Ball"));
    RegisterDefaultTagsAndLayerMasks();
}

/*
 * Checks type trees from two sides: trees written to bytes, read back, compared, searched and
 * copied, and trees that ProxyTransfer builds by running an object's Transfer method. The helpers
 * at the top make nodes by hand and lay out the byte form without WriteTypeTree, so the reader is
 * also tested on bytes its own writer did not make. The small structs are input for BuildTypeTree,
 * which takes the root's type name from GetTypeString and the child nodes from the Transfer calls.
 * Rejected trees are judged by their log text too, so a LogRecorder is set up before such a read.
 */
#include "Runtime/Utilities/EndianHelper.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

namespace
{
// The defaults of -1 for the index and 0 for the flags match what a version 3 read leaves in a
// node, since that version stores neither.
TypeTree Node(char const* type, char const* name, int size, int index = -1, int flags = 0)
{
    TypeTree node;
    node.m_TypeName = type;
    node.m_Name = name;
    node.m_ByteSize = size;
    node.m_Index = index;
    node.m_MetaFlags = flags;
    return node;
}

// value is a copy, so swapping it leaves the caller's number alone. Without swap the bytes go out
// in the order of the machine running the test.
void AppendInt(Bytes& out, SInt32 value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    UInt8 bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendString(Bytes& out, char const* text)
{
    // The terminating zero is copied as well, because it is what separates one string from the
    // next; an empty text still adds one byte.
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// A chain of depth nested nodes in version 7 encoding.
Bytes Chain(int depth)
{
    Bytes bytes;
    for (int i = 0; i < depth; i++)
    {
        AppendString(bytes, "T");
        AppendString(bytes, "n");
        // Byte size 4, index i, is-array 0, version 1, flags 0. With two 2-byte strings and six
        // integers a node takes 28 bytes, so Chain(3) is 84 bytes long.
        for (int value : {4, i, 0, 1, 0})
            AppendInt(bytes, value, false);
        // The last node has no child, which ends the chain: depth 3 writes the counts 1, 1, 0.
        AppendInt(bytes, i + 1 < depth ? 1 : 0, false);
    }
    return bytes;
}

bool Read(Bytes const& bytes, TypeTree& tree, int version, bool swap = false)
{
    // The cursor is local, so a caller learns whether the read succeeded but not how many bytes it
    // used.
    UInt8 const* cursor = bytes.data();
    return ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
}

struct PlainFields
{
    int a = 0;
    float b = 0;
    static char const* GetTypeString() { return "PlainFields"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

struct BoolAligned
{
    bool flag = false;
    static char const* GetTypeString() { return "BoolAligned"; }
    template<class T> void Transfer(T& transfer)
    {
        // Align comes after the field because it marks the node transferred last, here flag.
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
};

struct Versioned
{
    int a = 0;
    std::vector<float> values;
    std::vector<UInt8> bytes;
    static char const* GetTypeString() { return "Versioned"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(a, "a");
        transfer.Transfer(values, "values");
        // The byte vector is followed by Align so that two alignments meet on one field: the
        // vector's own and the one of the class.
        transfer.Transfer(bytes, "bytes");
        transfer.Align();
    }
};

struct Empty
{
    static char const* GetTypeString() { return "Empty"; }
    template<class T> void Transfer(T&) {}
};
} // namespace

TEST(TypeTree, EncodingPerFileVersion)
{
    TypeTree tree = Node("Base", "root", -1, 0, 0x8000);
    TypeTree& child = tree.AddChild();
    child = Node("int", "a", 4, 1, 0x4000);
    for (int version : {2, 3, 5, 7})
    {
        for (bool swap : {false, true})
        {
            Bytes bytes;
            WriteTypeTree(tree, bytes, version, swap);
            // Names, then byte size, (unused), index, is-array, version, flags, child count.
            int ints = version == 3 ? 4 : version == 2 ? 7 : 6;
            // The strings take 16 bytes with their zeros, the integers of both nodes the rest: 48
            // bytes in version 3, 72 in version 2, 64 in versions 5 and 7.
            EXPECT_EQ(static_cast<size_t>(5 + 5 + 4 + 2 + 2 * ints * 4), bytes.size()) << version;
            TypeTree back;
            ASSERT_TRUE(Read(bytes, back, version, swap));
            ASSERT_EQ(1u, back.m_Children.size());
            TypeTree const& a = back.m_Children.front();
            EXPECT_EQ(&back, a.m_Parent);
            EXPECT_EQ("int", a.m_TypeName);
            EXPECT_EQ(4, a.m_ByteSize);
            // Version 3 has no room for index and flags, so the node keeps -1 and 0 instead of the
            // values written.
            EXPECT_EQ(version == 3 ? -1 : 1, a.m_Index);
            EXPECT_EQ(version == 3 ? 0 : 0x4000, a.m_MetaFlags);
            // The lost flag 0x4000 counts in the comparison, so a version 3 tree may differ from
            // its source here.
            EXPECT_TRUE(IsStreamedBinaryCompatbile(tree, back) || version == 3);
        }
    }
}

TEST(TypeTree, SwappedIntegersAreReversed)
{
    Bytes bytes;
    AppendString(bytes, "int");
    AppendString(bytes, "x");
    // Strings are left as they are, integers are reversed. Read without the swap, the byte size 4
    // would come back as 0x04000000.
    for (int value : {4, 9, 0, 1, 0, 0})
        AppendInt(bytes, value, true);
    TypeTree tree;
    ASSERT_TRUE(Read(bytes, tree, 7, true));
    EXPECT_EQ(4, tree.m_ByteSize);
    EXPECT_EQ(9, tree.m_Index);
}

TEST(TypeTree, LimitsOfDepthChildCountAndBlockEnd)
{
    TypeTree deep;
    // Fifty nested nodes are the deepest chain accepted; the next one fails and logs its error
    // once.
    EXPECT_TRUE(Read(Chain(50), deep, 7));
    {
        LogRecorder log;
        TypeTree tooDeep;
        EXPECT_FALSE(Read(Chain(51), tooDeep, 7));
        EXPECT_EQ(1u, log.Count("Fatal error while reading file. Header is invalid!"));
    }
    TypeTree again;
    EXPECT_TRUE(Read(Chain(50), again, 7)); // the depth count is back at 0

    // The block holds 5000 children whatever count is declared, so the 5000 case can be read to
    // its end, while 5001 and -1 must fail with one logged error.
    for (SInt32 count : {5000, 5001, -1})
    {
        Bytes bytes;
        AppendString(bytes, "T");
        AppendString(bytes, "n");
        for (int value : {0, 0, 0, 1, 0, count})
            AppendInt(bytes, value, false);
        for (int i = 0; i < 5000; i++)
        {
            AppendString(bytes, "");
            AppendString(bytes, "");
            for (int value : {0, 0, 0, 1, 0, 0})
                AppendInt(bytes, value, false);
        }
        LogRecorder log;
        TypeTree tree;
        EXPECT_EQ(count == 5000, Read(bytes, tree, 7)) << count;
        EXPECT_EQ(count == 5000 ? 0u : 1u, log.Count("Header is invalid")) << count;
    }

    // Cut anywhere, a tree fails instead of reading past the end of its block.
    Bytes chain = Chain(3);
    // Covers the empty block and cuts between nodes as well as inside them: at 28 bytes the first
    // node is complete, but the child it declares is gone.
    for (size_t cut = 0; cut < chain.size(); cut++)
    {
        Bytes part(chain.begin(), chain.begin() + cut);
        LogRecorder log;
        TypeTree tree;
        EXPECT_FALSE(Read(part, tree, 7)) << cut;
    }
}

TEST(TypeTree, StreamedCompatibility)
{
    TypeTree base = Node("Base", "root", 8);
    base.AddChild() = Node("int", "a", 4, 1);
    base.AddChild() = Node("float", "b", 4, 2);

    TypeTree other = base;
    // Index, is-array and the flag bits of 0x2001 do not affect how the data is streamed, so trees
    // that differ in these still match.
    other.m_Children.front().m_Index = 7;
    other.m_Children.front().m_IsArray = 1;
    other.m_Children.front().m_MetaFlags = 0x2001;
    EXPECT_TRUE(IsStreamedBinaryCompatbile(base, other));

    // Each call changes a fresh copy of base, so one difference is tested at a time. The change is
    // made to the last child, which a comparison that stops early would miss.
    auto changed = [&](auto change) {
        TypeTree copy = base;
        change(copy.m_Children.back());
        return IsStreamedBinaryCompatbile(base, copy);
    };
    EXPECT_FALSE(changed([](TypeTree& n) { n.m_Version = 2; }));
    EXPECT_FALSE(changed([](TypeTree& n) { n.m_ByteSize = 8; }));
    EXPECT_FALSE(changed([](TypeTree& n) { n.m_Name = "c"; }));
    EXPECT_FALSE(changed([](TypeTree& n) { n.m_TypeName = "int"; }));
    // Unlike 0x2001 above, this bit makes the trees differ, so flags are compared in part and not
    // as a whole.
    EXPECT_FALSE(changed([](TypeTree& n) { n.m_MetaFlags = 0x4000; }));
    EXPECT_FALSE(changed([](TypeTree& n) { n.AddChild(); }));

    Type type;
    // A missing tree on either side means not compatible, both before the first one is set and
    // after the old one is taken away again.
    EXPECT_FALSE(type.IsStreamedCompatible());
    type.SetOldType(new TypeTree(base));
    EXPECT_FALSE(type.IsStreamedCompatible());
    type.SetNewType(new TypeTree(other));
    EXPECT_TRUE(type.IsStreamedCompatible());
    TypeTree* changedTree = new TypeTree(base);
    changedTree->m_Version = 4;
    type.SetNewType(changedTree);
    EXPECT_FALSE(type.IsStreamedCompatible());
    type.SetOldType(nullptr);
    EXPECT_FALSE(type.IsStreamedCompatible());
}

TEST(TypeTree, FindAttributeAndDeepCopy)
{
    TypeTree root = Node("Base", "Base", -1);
    // The reference is compared after root gets its second child, so adding a child must not move
    // those already there.
    TypeTree& first = root.AddChild();
    first = Node("Vector3f", "m_Position", 12);
    first.AddChild() = Node("float", "x", 4);
    root.AddChild() = Node("Vector3f", "m_Position", 12); // a second child of the same name
    root.m_Children.back().AddChild() = Node("float", "y", 4);

    EXPECT_EQ(&first, FindAttributeInTypeTree(root, "m_Position"));
    EXPECT_EQ(&first.m_Children.front(), FindAttributeInTypeTree(root, "m_Position.x"));
    // The search settles on the first m_Position and does not go back to the second, which does
    // have a y.
    EXPECT_EQ(nullptr, FindAttributeInTypeTree(root, "m_Position.y"));
    // A path starts at the children of the given node, so the root's own name finds nothing.
    EXPECT_EQ(nullptr, FindAttributeInTypeTree(root, "Base"));
    EXPECT_EQ(nullptr, FindAttributeInTypeTree(root, ""));

    TypeTree copy;
    // The offset belongs to the node assigned to: it stays 5 although the rest is taken from root.
    copy.m_OffsetInObject = 5;
    copy = root;
    EXPECT_EQ(5, copy.m_OffsetInObject);
    // Parents must point into the copy at both levels; pointers taken over from root would dangle
    // once root is gone.
    EXPECT_EQ(&copy, copy.m_Children.front().m_Parent);
    EXPECT_EQ(&copy.m_Children.front(), copy.m_Children.front().m_Children.front().m_Parent);
    // Assigning a childless tree must drop the old children instead of adding to them.
    copy = TypeTree();
    EXPECT_TRUE(copy.m_Children.empty());
    EXPECT_EQ(-1, copy.m_ByteSize);
}

TEST(ProxyTransfer, NodesOfBasicFieldsAndPadding)
{
    PlainFields plain;
    TypeTree tree = BuildTypeTree(plain);
    EXPECT_EQ("PlainFields", tree.m_TypeName);
    EXPECT_EQ("Base", tree.m_Name);
    // Two 4-byte fields make 8, and b lies 4 bytes into the object. Numbering starts with 0 at the
    // root.
    EXPECT_EQ(8, tree.m_ByteSize);
    EXPECT_EQ(0, tree.m_Index);
    EXPECT_EQ(1, tree.m_Children.front().m_Index);
    EXPECT_EQ(4, tree.m_Children.back().m_OffsetInObject);

    BoolAligned aligned;
    TypeTree padded = BuildTypeTree(aligned);
    // Padding is not part of the byte size: a lone bool stays at 1, and the alignment shows in the
    // flags of the field and its parent.
    EXPECT_EQ(1, padded.m_ByteSize);
    EXPECT_EQ(kAlignBytesFlag, padded.m_Children.front().m_MetaFlags);
    EXPECT_EQ(kAnyChildUsesAlignBytesFlag, padded.m_MetaFlags);

    Empty empty;
    TypeTree nothing = BuildTypeTree(empty);
    EXPECT_EQ("Empty", nothing.m_TypeName);
    EXPECT_EQ(0, nothing.m_ByteSize);
    EXPECT_TRUE(nothing.m_Children.empty());
}

TEST(ProxyTransfer, ContainersVersionsAndNumbering)
{
    Versioned versioned;
    TypeTree tree = BuildTypeTree(versioned);
    EXPECT_EQ(3, tree.m_Version);
    // A vector has no fixed size, which makes the size of the whole class -1.
    EXPECT_EQ(-1, tree.m_ByteSize);
    EXPECT_TRUE(tree.m_MetaFlags & kAnyChildUsesAlignBytesFlag);
    auto it = tree.m_Children.begin();
    TypeTree const& a = *it++;
    TypeTree const& values = *it++;
    TypeTree const& bytes = *it++;
    EXPECT_EQ(1, a.m_Index);
    EXPECT_EQ("vector", values.m_TypeName);
    TypeTree const& array = values.m_Children.front();
    EXPECT_EQ("Array", array.m_TypeName);
    EXPECT_EQ(1, array.m_IsArray);
    // Nodes are numbered depth first: root 0, a 1, the vector 2, its Array 3, the element count 4
    // and the element 5.
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}),
              (std::vector<int>{values.m_Index, array.m_Index, array.m_Children.front().m_Index,
                                array.m_Children.back().m_Index}));
    EXPECT_EQ("SInt32", array.m_Children.front().m_TypeName);
    // The count is no member of the object, so it has no offset.
    EXPECT_EQ(-1, array.m_Children.front().m_OffsetInObject);
    EXPECT_EQ("float", array.m_Children.back().m_TypeName);
    // The byte vector aligns itself; the class's Align after it marks the vector node.
    EXPECT_TRUE(bytes.m_Children.front().m_MetaFlags & kAlignBytesFlag);
    EXPECT_TRUE(bytes.m_MetaFlags & kAlignBytesFlag);
    EXPECT_TRUE(bytes.m_MetaFlags & kAnyChildUsesAlignBytesFlag);
}

TEST(ProxyTransfer, StringNodeMatchesTheDocumentedExample)
{
    std::string name;
    TypeTree tree;
    // Without an enclosing object the string becomes the root of the tree.
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.Transfer(name, "m_Name", 0);
    EXPECT_EQ("string", tree.m_TypeName);
    EXPECT_EQ(-1, tree.m_ByteSize);
    EXPECT_EQ(kAnyChildUsesAlignBytesFlag, tree.m_MetaFlags);
    TypeTree const& array = tree.m_Children.front();
    // The bit 1 is set on the array and both its children but not on the string node above, which
    // has the child-alignment flag alone.
    EXPECT_EQ(0x4001, array.m_MetaFlags);
    EXPECT_EQ("SInt32", array.m_Children.front().m_TypeName);
    EXPECT_EQ(1, array.m_Children.front().m_MetaFlags);
    EXPECT_EQ("char", array.m_Children.back().m_TypeName);
    EXPECT_EQ(1, array.m_Children.back().m_ByteSize);
    EXPECT_EQ(1, array.m_Children.back().m_MetaFlags);
}

TEST(ProxyTransfer, TypeNamesOfBasicTypes)
{
    struct Case
    {
        char const* name;
        int size;
    };
    std::vector<std::pair<std::string, int>> got;
    // The static type of the argument selects the type name, hence the casts for types that have
    // no literal of their own.
    auto add = [&](auto value) {
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, nullptr, 0);
        proxy.Transfer(value, "v", 0);
        got.emplace_back(tree.m_TypeName, tree.m_ByteSize);
    };
    // int and long differ in name though both take 4 bytes here, so the table holds on platforms
    // with a 32-bit long.
    add(true); add('c'); add(static_cast<unsigned char>(1)); add(static_cast<short>(1));
    add(static_cast<unsigned short>(1)); add(1); add(1u); add(1L); add(1UL); add(1LL); add(1.0f); add(1.0);
    std::vector<std::pair<std::string, int>> expected{
        {"bool", 1}, {"char", 1}, {"UInt8", 1}, {"SInt16", 2}, {"UInt16", 2}, {"int", 4},
        {"unsigned int", 4}, {"SInt32", 4}, {"UInt32", 4}, {"SInt64", 8}, {"float", 4}, {"double", 8}};
    EXPECT_EQ(expected, got);
}

TEST(ProxyTransfer, TypelessNode)
{
    Sample sample;
    TypeTree tree = BuildTypeTree(sample);
    TypeTree const& blob = tree.m_Children.back();
    // The blob node is the array itself, whereas a vector has an Array node below it.
    EXPECT_EQ("TypelessData", blob.m_TypeName);
    EXPECT_EQ(1, blob.m_IsArray);
    EXPECT_EQ(-1, blob.m_ByteSize);
    EXPECT_TRUE(blob.m_MetaFlags & kAlignBytesFlag);
    EXPECT_EQ("UInt8", blob.m_Children.back().m_TypeName);
}

/*
 * Copies, stores, compares and searches trees that describe the layout of serialized fields. In
 * the byte form a node's own values come first, then its child count and its children depth-first,
 * and the format version decides which integers are present. Type owns an old and a new tree and
 * caches whether their streamed data is interchangeable, working it out again whenever one is set.
 * Children point back to their parent by address, so copying has to relink them.
 */
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/EndianHelper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

TypeTree::TypeTree()
    : m_Parent(nullptr), m_ByteSize(-1), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlags(0),
      m_OffsetInObject(-1), m_FieldAddress(nullptr)
{
}

// Delegates first because the assignment leaves the parent, offset and field address alone; they
// need their defaults.
TypeTree::TypeTree(TypeTree const& source) : TypeTree()
{
    *this = source;
}

// Takes over the description and the subtree, but this node keeps its own parent, offset and field
// address.
TypeTree& TypeTree::operator=(TypeTree const& source)
{
    if (this == &source)
        return *this;
    m_TypeName = source.m_TypeName;
    m_Name = source.m_Name;
    m_ByteSize = source.m_ByteSize;
    m_Index = source.m_Index;
    m_IsArray = source.m_IsArray;
    m_Version = source.m_Version;
    m_MetaFlags = source.m_MetaFlags;
    // Built aside first, so assigning a node its own descendant works.
    TypeTreeList children;
    for (TypeTree const& child : source.m_Children)
    {
        children.emplace_back();
        TypeTree& copy = children.back();
        copy = child;
        // The recursive assignment skips these two, so descendants get them here.
        copy.m_OffsetInObject = child.m_OffsetInObject;
        copy.m_FieldAddress = child.m_FieldAddress;
    }
    m_Children.swap(children);
    // Deeper levels were already linked by the recursive assignments.
    for (TypeTree& child : m_Children)
        child.m_Parent = this;
    return *this;
}

TypeTree& TypeTree::AddChild()
{
    m_Children.emplace_back();
    TypeTree& child = m_Children.back();
    child.m_Parent = this;
    return child;
}

namespace
{
void LogInvalidHeader()
{
    ErrorString("Fatal error while reading file. Header is invalid!");
}

template<bool kSwap>
class TypeTreeReader
{
public:
    TypeTreeReader(UInt8 const*& cursor, UInt8 const* end, int version)
        : m_Cursor(cursor), m_End(end), m_Version(version), m_Depth(0)
    {
    }

    // Reads a node and its subtree. Values absent from the format version keep what the node
    // already held. On failure the nodes read so far stay in the tree.
    bool ReadNode(TypeTree& node)
    {
        if (!ReadString(node.m_TypeName) || !ReadString(node.m_Name) || !ReadInt(node.m_ByteSize))
            return Fail();
        SInt32 unused;
        if (m_Version == 2 && !ReadInt(unused))
            return Fail();
        if (m_Version != 3 && !ReadInt(node.m_Index))
            return Fail();
        if (!ReadInt(node.m_IsArray) || !ReadInt(node.m_Version))
            return Fail();
        if (m_Version != 3 && !ReadInt(node.m_MetaFlags))
            return Fail();
        SInt32 childCount;
        if (!ReadInt(childCount))
            return Fail();

        m_Depth++;
        // Checked before any child is created, so a damaged count cannot cause huge allocation or
        // unbounded recursion. The root counts as depth 1.
        if (m_Depth > kMaxTypeTreeDepth || childCount < 0 || childCount > kMaxTypeTreeChildren)
        {
            m_Depth--;
            return Fail();
        }
        for (SInt32 i = 0; i < childCount; i++)
        {
            TypeTree& child = node.AddChild();
            if (!ReadNode(child))
            {
                m_Depth--;
                // The failing child has already logged the error, so it is reported once and not
                // again at each level.
                return false;
            }
        }
        m_Depth--;
        return true;
    }

private:
    bool Fail()
    {
        LogInvalidHeader();
        return false;
    }

    bool ReadString(std::string& out) { return ReadNullTerminatedString(m_Cursor, m_End, out); }

    bool ReadInt(SInt32& value)
    {
        // Too few bytes left: the cursor stays where it is.
        if (m_End - m_Cursor < 4)
            return false;
        std::memcpy(&value, m_Cursor, 4);
        if (kSwap)
            SwapEndianBytes(value);
        m_Cursor += 4;
        return true;
    }

    // A reference to the caller's cursor, which after success stands just behind the tree.
    UInt8 const*& m_Cursor;
    UInt8 const* m_End;
    int m_Version;
    int m_Depth;
};

void WriteInt(std::vector<UInt8>& out, SInt32 value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    UInt8 bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void WriteString(std::vector<UInt8>& out, std::string const& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
} // namespace

bool ReadTypeTree(TypeTree& tree, UInt8 const*& cursor, UInt8 const* end, int version, bool swap)
{
    if (cursor == nullptr || end == nullptr || cursor > end)
    {
        LogInvalidHeader();
        return false;
    }
    if (swap)
        return TypeTreeReader<true>(cursor, end, version).ReadNode(tree);
    return TypeTreeReader<false>(cursor, end, version).ReadNode(tree);
}

// Must mirror ReadNode field by field. Besides its two strings, a node takes 28 bytes in version
// 2, 16 in version 3 and 24 otherwise.
void WriteTypeTree(TypeTree const& tree, std::vector<UInt8>& out, int version, bool swap)
{
    WriteString(out, tree.m_TypeName);
    WriteString(out, tree.m_Name);
    WriteInt(out, tree.m_ByteSize, swap);
    if (version == 2)
        WriteInt(out, 0, swap);
    if (version != 3)
        WriteInt(out, tree.m_Index, swap);
    WriteInt(out, tree.m_IsArray, swap);
    WriteInt(out, tree.m_Version, swap);
    if (version != 3)
        WriteInt(out, tree.m_MetaFlags, swap);
    WriteInt(out, static_cast<SInt32>(tree.m_Children.size()), swap);
    for (TypeTree const& child : tree.m_Children)
        WriteTypeTree(child, out, version, swap);
}

// Of the meta flags only the alignment bit counts, because it adds padding to the stream; the
// index may differ.
bool IsStreamedBinaryCompatbile(TypeTree const& lhs, TypeTree const& rhs)
{
    if (lhs.m_ByteSize != rhs.m_ByteSize || lhs.m_Name != rhs.m_Name || lhs.m_TypeName != rhs.m_TypeName ||
        lhs.m_Version != rhs.m_Version || (lhs.m_MetaFlags & kAlignBytesFlag) != (rhs.m_MetaFlags & kAlignBytesFlag))
        return false;
    // Equal counts let the loop test the left iterator alone.
    if (lhs.m_Children.size() != rhs.m_Children.size())
        return false;
    auto l = lhs.m_Children.begin();
    auto r = rhs.m_Children.begin();
    for (; l != lhs.m_Children.end(); ++l, ++r)
    {
        if (!IsStreamedBinaryCompatbile(*l, *r))
            return false;
    }
    return true;
}

// Follows a dotted path one name at a time: "a.b" finds child a, then b below it. Among equal
// names the first wins, and a missing step gives null.
TypeTree const* FindAttributeInTypeTree(TypeTree const& node, char const* path)
{
    TypeTree const* current = &node;
    while (true)
    {
        char const* dot = std::strchr(path, '.');
        size_t length = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
        TypeTree const* found = nullptr;
        for (TypeTree const& child : current->m_Children)
        {
            // The lengths must match too, so "pos" does not find "position".
            if (child.m_Name.size() == length && child.m_Name.compare(0, length, path, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr || dot == nullptr)
            return found;
        current = found;
        path = dot + 1;
    }
}

// Lower bound for a node's streamed bytes. An array may be empty, so just its 4-byte count is
// certain: an unsized node holding an array and a 4-byte integer needs at least 8.
int GetMinimumStreamedSize(TypeTree const& node)
{
    if (node.m_ByteSize >= 0)
        return node.m_ByteSize;
    if (node.m_IsArray)
        return 4;
    long long size = 0;
    for (TypeTree const& child : node.m_Children)
        size += GetMinimumStreamedSize(child);
    // Summed in 64 bits and capped, so the result cannot overflow int.
    return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
}

Type::~Type()
{
    delete m_OldType;
    delete m_NewType;
}

// Takes ownership of the tree. It must not be the same object as the new tree, since the
// destructor deletes both.
void Type::SetOldType(TypeTree* tree)
{
    // Setting the same pointer again keeps the tree and just refreshes the cached answer.
    if (tree != m_OldType)
        delete m_OldType;
    m_OldType = tree;
    UpdateCompatibility();
}

void Type::SetNewType(TypeTree* tree)
{
    if (tree != m_NewType)
        delete m_NewType;
    m_NewType = tree;
    UpdateCompatibility();
}

void Type::UpdateCompatibility()
{
    // False while either tree is missing.
    m_StreamedCompatible = m_OldType != nullptr && m_NewType != nullptr && IsStreamedBinaryCompatbile(*m_OldType, *m_NewType);
}

#pragma once

// The serialized layout of a class: one node per transferred field, in transfer order.

#include "Runtime/Utilities/Types.h"

#include <list>
#include <string>
#include <vector>

class TypeTree
{
public:
    typedef std::list<TypeTree> TypeTreeList;

    TypeTree();
    // Copies are deep; every copied node's parent points into the copy.
    TypeTree(TypeTree const& source);
    // Replaces names, sizes, flags and children by deep copies of the source's; keeps this node's
    // parent, offset and field address.
    TypeTree& operator=(TypeTree const& source);

    // Appends a default child whose parent is this node; it never moves while the tree lives.
    TypeTree& AddChild();

    TypeTreeList m_Children;
    TypeTree* m_Parent;
    std::string m_TypeName;
    std::string m_Name;
    SInt32 m_ByteSize;
    SInt32 m_Index;
    SInt32 m_IsArray;
    SInt32 m_Version;
    SInt32 m_MetaFlags;
    SInt32 m_OffsetInObject;
    void* m_FieldAddress;
};

// Limits of a stored tree: deeper nesting or more children make the header invalid.
enum { kMaxTypeTreeDepth = 50, kMaxTypeTreeChildren = 5000 };

// Reads one encoded tree (depth first) from [cursor, end) into tree, a default node. The file
// format version decides which fields each node carries; swap reverses every int32. Advances
// cursor past what was read. False, with "Fatal error while reading file. Header is invalid!"
// logged, when the nesting, a child count or the end of the block is exceeded.
bool ReadTypeTree(TypeTree& tree, UInt8 const*& cursor, UInt8 const* end, int version, bool swap);
// Appends the encoding of tree for the given file format version to out.
void WriteTypeTree(TypeTree const& tree, std::vector<UInt8>& out, int version, bool swap);

// True when streamed data written for one tree can be read with the other.
bool IsStreamedBinaryCompatbile(TypeTree const& lhs, TypeTree const& rhs);

// The node named by a '.'-joined path of field names below node, or null.
TypeTree const* FindAttributeInTypeTree(TypeTree const& node, char const* path);

// Lower bound of the bytes a field of this layout takes in streamed data (padding not counted).
int GetMinimumStreamedSize(TypeTree const& node);

// The stored and the running program's tree of one class in one data file.
class Type
{
public:
    Type() : m_OldType(nullptr), m_NewType(nullptr), m_StreamedCompatible(false) {}
    ~Type();

    // Takes ownership; recomputes the streamed compatibility (stored tree first).
    void SetOldType(TypeTree* tree);
    void SetNewType(TypeTree* tree);
    TypeTree* GetOldType() const { return m_OldType; }
    TypeTree* GetNewType() const { return m_NewType; }
    bool IsStreamedCompatible() const { return m_StreamedCompatible; }

private:
    Type(Type const&) = delete;
    Type& operator=(Type const&) = delete;
    void UpdateCompatibility();

    TypeTree* m_OldType;
    TypeTree* m_NewType;
    bool m_StreamedCompatible;
};

/*
 * Records the calls a class makes while transferring its fields as a tree of nodes. BeginTransfer
 * opens a node below the active one, and EndTransfer closes it and folds its size and alignment
 * flag into the parent, so the calls must pair up. Arrays and typeless data become nodes of
 * unknown size with a size child and a data child.
 */
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& tree, int flags, void* objectBase, int objectSize)
    : m_Root(tree), m_ActiveNode(nullptr), m_Flags(flags), m_ObjectBase(static_cast<char*>(objectBase)),
      m_ObjectSize(objectSize), m_NextIndex(0)
{
}

void ProxyTransfer::BeginTransfer(char const* name, char const* typeName, char* address, int metaFlags)
{
    TypeTree* node;
    if (m_ActiveNode == nullptr)
    {
        node = &m_Root;
        node->m_Parent = nullptr;
        node->m_MetaFlags = metaFlags;
    }
    else
    {
        node = &m_ActiveNode->AddChild();
        // Flags pass down to children, except the alignment one, which EndTransfer carries
        // upwards.
        node->m_MetaFlags = (metaFlags | m_ActiveNode->m_MetaFlags) & ~kAnyChildUsesAlignBytesFlag;
    }
    node->m_TypeName = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;
    // Numbers nodes in the order they are opened, parents before their children.
    node->m_Index = m_NextIndex++;
    m_ActiveNode = node;

    if (m_ObjectBase != nullptr && address != nullptr)
    {
        // Compared as integers: the address may lie anywhere.
        long long offset = static_cast<long long>(reinterpret_cast<uintptr_t>(address)) -
                           static_cast<long long>(reinterpret_cast<uintptr_t>(m_ObjectBase));
        // Temporaries such as array elements usually lie outside the object and get no offset. In
        // a 64-byte object, 16 is recorded and 64 is not.
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_OffsetInObject = static_cast<SInt32>(offset);
    }
    node->m_FieldAddress = address;
}

void ProxyTransfer::EndTransfer()
{
    TypeTree* child = m_ActiveNode;
    m_ActiveNode = child->m_Parent;
    if (m_ActiveNode == nullptr)
        return;
    // -1 means no fixed size and spreads to the ancestors: 4 and 4 give 8, but 4 and -1 give -1.
    if (child->m_ByteSize == -1 || m_ActiveNode->m_ByteSize == -1)
        m_ActiveNode->m_ByteSize = -1;
    else
        m_ActiveNode->m_ByteSize += child->m_ByteSize;
    if (child->m_MetaFlags & kAnyChildUsesAlignBytesFlag)
        m_ActiveNode->m_MetaFlags |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::BeginArrayTransfer(char const* name, char const* typeName, long& count, int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_ActiveNode->m_IsArray = 1;
    Transfer(count, "size", 0);
}

void ProxyTransfer::EndArrayTransfer()
{
    // Replaces the sum of the size and one element, and must precede EndTransfer so that the
    // parent sees it.
    m_ActiveNode->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::SetVersion(int version)
{
    if (m_ActiveNode != nullptr)
        m_ActiveNode->m_Version = version;
}

void ProxyTransfer::Align()
{
    if (m_ActiveNode == nullptr || m_ActiveNode->m_Children.empty())
        return;
    // Marks the field just finished, which is the active node's last child.
    m_ActiveNode->m_Children.back().m_MetaFlags |= kAlignBytesFlag;
    m_ActiveNode->m_MetaFlags |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::AddMetaFlag(int flags)
{
    if (m_ActiveNode != nullptr)
        m_ActiveNode->m_MetaFlags |= flags;
}

void ProxyTransfer::TransferTypeless(int*, int*, char const* name, int metaFlags)
{
    BeginTransfer(name, "TypelessData", nullptr, metaFlags);
    m_ActiveNode->m_IsArray = 1;
    long size = 0;
    unsigned char data = 0;
    Transfer(size, "size", 0);
    Transfer(data, "data", metaFlags);
    m_ActiveNode->m_ByteSize = -1;
    EndTransfer();
    // Follows EndTransfer, so the node marked is the typeless one and not its data child.
    Align();
}

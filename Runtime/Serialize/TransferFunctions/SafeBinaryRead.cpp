/*
 * Finds each requested field in a stored type tree and derives its byte position by walking over
 * the siblings stored before it. BeginTransfer pushes the found node and EndTransfer pops it, so
 * nested fields are looked up under the top of the stack; arrays keep a second stack that counts
 * elements. The parent entry remembers the last hit, which makes requests in stored order cheap.
 * Process-wide tables, filled through the Register functions, supply old field names, accepted
 * type names and converters when a plain match fails.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_bitset.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace
{
// Orders by text, not by address: names from a stored tree and names from registrations are
// different pointers with equal contents.
struct smaller_cstring
{
    bool operator()(char const* lhs, char const* rhs) const { return std::strcmp(lhs, rhs) < 0; }
};

typedef std::pair<char const*, char const*> CStringPair;

struct smaller_cstring_pair
{
    bool operator()(CStringPair const& lhs, CStringPair const& rhs) const
    {
        int first = std::strcmp(lhs.first, rhs.first);
        if (first != 0)
            return first < 0;
        return std::strcmp(lhs.second, rhs.second) < 0;
    }
};

typedef std::set<char const*, smaller_cstring> NameSet;
typedef std::map<CStringPair, NameSet, smaller_cstring_pair> AllowNameConversions;
typedef std::multimap<char const*, char const*, smaller_cstring> AllowTypeNameConversions;
typedef std::map<CStringPair, ConverterFunction*, smaller_cstring_pair> ConverterFunctions;

// Created on first use: registrations may come from static initialisers.
AllowNameConversions& gAllowNameConversion()
{
    static AllowNameConversions table;
    return table;
}
AllowTypeNameConversions& gAllowTypeNameConversions()
{
    static AllowTypeNameConversions table;
    return table;
}
ConverterFunctions& gConverterFunctions()
{
    static ConverterFunctions table;
    return table;
}

// True when element n lies exactly n times the byte size after the first. An element with padding
// after it fails this test, though IsWalkedBySize may still accept it.
bool IsFixedSize(TypeTree const& node)
{
    return node.m_ByteSize >= 0 && (node.m_MetaFlags & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
}

// Skipped by its byte size: a fixed size without padding inside (padding after it is added later).
bool IsWalkedBySize(TypeTree const& node)
{
    return node.m_ByteSize >= 0 && (node.m_MetaFlags & kAnyChildUsesAlignBytesFlag) == 0;
}

bool IsTypeAccepted(std::string const& storedType, char const* requestedType)
{
    if (storedType == requestedType)
        return true;
    // The table runs one way, from stored to requested name, and one stored name may have several
    // entries, hence the scan of the whole range.
    auto range = gAllowTypeNameConversions().equal_range(storedType.c_str());
    for (auto it = range.first; it != range.second; ++it)
    {
        if (std::strcmp(it->second, requestedType) == 0)
            return true;
    }
    // A request that begins with "PPtr<$" accepts a stored reference to whatever target type.
    return std::strncmp(requestedType, "PPtr<$", 6) == 0 && storedType.compare(0, 5, "PPtr<") == 0;
}

// Saturates instead of wrapping: 3000000000 becomes INT_MAX, where a plain cast would give a
// negative position that looks like one before the object.
int ClampPosition(long long position)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, position)));
}
} // namespace

SafeBinaryRead::SafeBinaryRead()
    : m_ObjectStart(0), m_ObjectSize(0), m_OldBaseType(nullptr), m_CurrentNode(nullptr), m_CurrentArray(nullptr),
      m_Flags(0), m_FieldFilter(nullptr), m_ReadEnd(0)
{
}

SafeBinaryRead::~SafeBinaryRead() {}

// Keeps pointers to the tree and the filter, so both must outlive the reading.
void SafeBinaryRead::Init(TypeTree const& oldBase, int objectStart, int objectSize, dynamic_bitset* fieldFilter, int flags)
{
    m_OldBaseType = &oldBase;
    m_ObjectStart = objectStart;
    m_ObjectSize = objectSize;
    m_FieldFilter = fieldFilter;
    m_Flags = flags;
    m_ReadEnd = objectStart;
}

void SafeBinaryRead::Init(SafeBinaryRead& parent)
{
    StackedInfo& top = *parent.m_CurrentNode;
    m_ObjectStart = top.bytePosition;
    // What is left of the parent's object from this node on: start 100, size 60 and node at 120
    // give 40, so both readers end at 160.
    m_ObjectSize = ClampPosition(static_cast<long long>(parent.m_ObjectSize) - (static_cast<long long>(top.bytePosition) - parent.m_ObjectStart));
    m_OldBaseType = top.node;
    m_Flags = parent.m_Flags;
    m_FieldFilter = parent.m_FieldFilter;
    m_ReadEnd = m_ObjectStart;
    m_Cursor.InitRead(*parent.m_Cursor.GetCache(), m_ObjectStart, m_ObjectSize);
}

void SafeBinaryRead::PushNode(TypeTree const& node, char const* typeName, int position)
{
    StackedInfo info;
    info.node = &node;
    info.typeName = typeName;
    info.bytePosition = position;
    // A class that never calls SetVersion is compared as version 1.
    info.version = 1;
    info.cachedBytePosition = position;
    info.cachedChild = node.m_Children.begin();
    m_NodeStack.push_back(info);
    m_CurrentNode = &m_NodeStack.back();
}

// Without a filter each field is read; with one, an index outside its range counts as not
// selected.
bool SafeBinaryRead::ShouldOverride(int index) const
{
    if (m_FieldFilter == nullptr)
        return true;
    return index >= 0 && static_cast<unsigned>(index) < m_FieldFilter->size() && (*m_FieldFilter)[index];
}

bool SafeBinaryRead::CheckStoredCount(long long count, TypeTree const* element, long long position)
{
    // Taking at least one byte per element bounds the count even for elements whose minimum size
    // is zero. With 100 bytes left and a minimum of 4, a count of 25 passes and 26 is refused.
    int elementSize = element ? std::max(1, GetMinimumStreamedSize(*element)) : 1;
    long long remaining = static_cast<long long>(ObjectEnd()) - position;
    if (count >= 0 && count * elementSize <= remaining)
        return true;
    if (count >= 0)
        NoteReadEnd(position + count * elementSize);
    m_Cursor.OutOfBoundsError(position, count < 0 ? count : count * elementSize);
    return false;
}

// Each call yields one element and moves nextIndex on, so it must run once per element. Fixed
// elements are computed: first at 104, size 12, index 3 gives 140. Others are walked from the last
// position found, which keeps a sequential read linear.
int SafeBinaryRead::ArrayElementPosition(TypeTree const& element, int firstPosition)
{
    ArrayPositionInfo& array = *m_CurrentArray;
    long long position;
    if (IsFixedSize(element))
        position = firstPosition + static_cast<long long>(element.m_ByteSize) * array.nextIndex;
    else
    {
        int index = 0;
        position = firstPosition;
        // cachedIndex starts at INT_MAX, so the first call walks from element 0; a nextIndex set
        // back below the cached index does the same.
        if (array.nextIndex >= array.cachedIndex)
        {
            index = array.cachedIndex;
            position = array.cachedBytePosition;
        }
        bool swap = IsSwapping();
        for (; index < array.nextIndex; index++)
            Walk(element, m_Cursor, &position, swap);
        array.cachedIndex = array.nextIndex;
        array.cachedBytePosition = ClampPosition(position);
    }
    array.nextIndex++;
    return ClampPosition(position);
}

// Unless the result is kFieldAbsent, the node stays pushed and the caller owes one EndTransfer,
// even when no converter was found.
int SafeBinaryRead::BeginTransfer(char const* name, char const* typeName, ConverterFunction** converter)
{
    if (converter != nullptr)
        *converter = nullptr;

    // The root is taken as it is: a different name is only logged, and neither its type nor the
    // filter is checked.
    if (m_NodeStack.empty())
    {
        if (m_OldBaseType->m_Name != name)
            DebugStringToFile("name != m_OldBaseType->m_Name", 0, "Runtime/Serialize/TransferFunctions/SafeBinaryRead", 201, kModeError);
        PushNode(*m_OldBaseType, typeName, m_ObjectStart);
        return kFieldMatches;
    }

    StackedInfo& parent = *m_CurrentNode;
    TypeTree const& parentNode = *parent.node;
    bool swap = IsSwapping();

    // First search: onwards from the child found last.
    long long position = parent.cachedBytePosition;
    // The search includes the child found last, so repeated requests for an array's "data" hit at
    // once.
    auto match = parentNode.m_Children.end();
    for (auto it = parent.cachedChild; it != parentNode.m_Children.end(); ++it)
    {
        if (it->m_Name == name)
        {
            match = it;
            break;
        }
        Walk(*it, m_Cursor, &position, swap);
    }

    // Second search: from the first child, also under the registered old names.
    if (match == parentNode.m_Children.end())
    {
        NameSet const* oldNames = nullptr;
        // Old names are looked up under the type name requested for the parent, not the one stored
        // for it.
        auto found = gAllowNameConversion().find(CStringPair(parent.typeName, name));
        if (found != gAllowNameConversion().end())
            oldNames = &found->second;
        position = parent.bytePosition;
        for (auto it = parentNode.m_Children.begin(); it != parentNode.m_Children.end(); ++it)
        {
            if (it->m_Name == name || (oldNames != nullptr && oldNames->count(it->m_Name.c_str()) != 0))
            {
                match = it;
                break;
            }
            Walk(*it, m_Cursor, &position, swap);
        }
        if (match == parentNode.m_Children.end())
            return kFieldAbsent;
    }

    // Updated only on a hit, so an absent field leaves the starting point of the next search
    // unchanged.
    parent.cachedChild = match;
    parent.cachedBytePosition = ClampPosition(position);

    TypeTree const& child = *match;
    int childPosition = ClampPosition(position);
    // The first child of an array is its count. It is excluded because it is read before the array
    // gets its own stack entry: a nested array's count would otherwise advance the enclosing
    // array's index.
    if (parentNode.m_IsArray && match != parentNode.m_Children.begin() && m_CurrentArray != nullptr)
        childPosition = ArrayElementPosition(child, childPosition);

    PushNode(child, typeName, childPosition);

    if (!ShouldOverride(child.m_Index))
    {
        EndTransfer();
        return kFieldAbsent;
    }

    // The fixed result lets the array reader step through elements by size with no search for
    // each; with a filter set, elements take the normal route.
    if (IsTypeAccepted(child.m_TypeName, typeName))
        return IsFixedSize(child) && m_FieldFilter == nullptr ? kFieldMatchesFixed : kFieldMatches;

    if (converter != nullptr)
    {
        auto found = gConverterFunctions().find(CStringPair(child.m_TypeName.c_str(), typeName));
        if (found != gConverterFunctions().end())
            *converter = found->second;
    }
    return kFieldNeedsConversion;
}

void SafeBinaryRead::EndTransfer()
{
    m_NodeStack.pop_back();
    m_CurrentNode = m_NodeStack.empty() ? nullptr : &m_NodeStack.back();
}

// True leaves the array open until EndArrayTransfer; false leaves nothing open.
bool SafeBinaryRead::BeginArrayTransfer(char const* name, char const* typeName, long& count)
{
    if (BeginTransfer(name, typeName, nullptr) == kFieldAbsent)
        return false;

    TransferWithTypeString(count, "size", "SInt32");

    ArrayPositionInfo info;
    m_ArrayStack.push_back(info);
    m_CurrentArray = &m_ArrayStack.back();

    TypeTree const& arrayNode = *m_CurrentNode->node;
    TypeTree const* element = arrayNode.m_Children.empty() ? nullptr : &arrayNode.m_Children.back();
    // The current node is the array again, as the count's own transfer has ended; the elements
    // start after its four bytes.
    if (!CheckStoredCount(count, element, static_cast<long long>(m_CurrentNode->bytePosition) + 4))
        count = 0;

    if (element == nullptr || !ShouldOverride(element->m_Index))
    {
        EndArrayTransfer();
        return false;
    }
    return true;
}

// The enclosing array becomes current again with its index intact, so a vector of vectors
// continues at its next element.
void SafeBinaryRead::EndArrayTransfer()
{
    m_ArrayStack.pop_back();
    m_CurrentArray = m_ArrayStack.empty() ? nullptr : &m_ArrayStack.back();
    EndTransfer();
}

// Works on absolute stream positions and in long long, so large sums do not wrap. An array of 3
// fixed 12-byte elements at 200 ends at 240: 4 for the count, 36 for the elements.
void SafeBinaryRead::Walk(TypeTree const& node, CacheWrap& cursor, long long* position, bool swap)
{
    if (IsWalkedBySize(node))
        *position += node.m_ByteSize;
    else if (!node.m_IsArray)
    {
        for (TypeTree const& child : node.m_Children)
            Walk(child, cursor, position, swap);
    }
    else
    {
        SInt32 count = 0;
        // Noted before the read, so that a refused count still shows up in the read end.
        NoteReadEnd(*position + 4);
        cursor.Read(count, ClampPosition(*position));
        if (swap)
            SwapEndianBytes(count);
        *position += 4;
        if (!node.m_Children.empty())
        {
            TypeTree const& element = node.m_Children.back();
            if (!CheckStoredCount(count, &element, *position))
                count = 0;
            if (IsFixedSize(element))
                *position += static_cast<long long>(count) * element.m_ByteSize;
            else
            {
                for (SInt32 i = 0; i < count; i++)
                {
                    long long before = *position;
                    Walk(element, cursor, position, swap);
                    // An element that takes no bytes takes none at every index.
                    if (*position == before)
                        break;
                }
            }
        }
    }
    // Padding follows whichever branch ran: 105 moves to 108, while 108 stays.
    if (node.m_MetaFlags & kAlignBytesFlag)
        *position = (*position + 3) & ~3LL;
}

// Only locates the block: the size and start position go to the caller, who fetches the bytes
// later through TransferTypelessData.
void SafeBinaryRead::TransferTypeless(int* byteSize, int* position, char const* name, int)
{
    long count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteSize = 0;
        *position = -6666;
        return;
    }
    *byteSize = static_cast<int>(count);
    *position = m_Cursor.GetPosition();
    EndArrayTransfer();
}

// Restores the cursor afterwards, so the block can be fetched in pieces by offset. The bytes are
// copied without swapping.
void SafeBinaryRead::TransferTypelessData(int position, int offset, int byteSize, void* data, int)
{
    if (byteSize == 0 || data == nullptr)
        return;
    int current = m_Cursor.GetPosition();
    NoteReadEnd(static_cast<long long>(position) + offset + byteSize);
    m_Cursor.SetPosition(ClampPosition(static_cast<long long>(position) + offset));
    m_Cursor.Read(data, byteSize);
    m_Cursor.SetPosition(current);
}

void SafeBinaryRead::SetVersion(int version)
{
    if (m_CurrentNode != nullptr)
        m_CurrentNode->version = version;
}

// Compares the version set by the class with the stored one, whereas IsOldVersion looks at the
// stored one alone. With 2 stored and SetVersion(3), this is false and IsOldVersion(2) is true.
bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_CurrentNode != nullptr && m_CurrentNode->version == m_CurrentNode->node->m_Version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_CurrentNode != nullptr && m_CurrentNode->node->m_Version == version;
}

// Keyed by the new name, since that is what a search starts from; several old names may lead to
// it.
void SafeBinaryRead::RegisterAllowNameConversion(char const* typeName, char const* oldName, char const* newName)
{
    gAllowNameConversion()[CStringPair(typeName, newName)].insert(oldName);
}

void SafeBinaryRead::RegisterAllowTypeNameConversion(char const* oldTypeName, char const* newTypeName)
{
    gAllowTypeNameConversions().insert(std::make_pair(oldTypeName, newTypeName));
}

// A later registration for the same pair of names replaces the earlier one.
void SafeBinaryRead::RegisterConverter(char const* oldTypeName, char const* newTypeName, ConverterFunction* converter)
{
    gConverterFunctions()[CStringPair(oldTypeName, newTypeName)] = converter;
}

#pragma once

// Tolerant reading: fills an object field by field name from bytes laid out by a stored type tree of
// any older layout. Fields the data lacks keep their values, stored fields the class lacks are skipped
// by their stored size, renamed fields are found under registered old names, and basic values of a
// changed type go through registered converters.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/CacheWrap.h"
#include "Runtime/Utilities/EndianHelper.h"

#include <climits>
#include <cstddef>
#include <type_traits>
#include <deque>

class dynamic_bitset;
class SafeBinaryRead;

// Reads the stored value of the reader's current node and stores it converted into the field, which
// is dataSize bytes wide: exactly that many bytes are written.
typedef bool ConverterFunction(void* inData, size_t dataSize, SafeBinaryRead& transfer);

class SafeBinaryRead
{
public:
    enum
    {
        kFieldNeedsConversion = -1,
        kFieldAbsent = 0,
        kFieldMatches = 1,
        kFieldMatchesFixed = 2
    };

    struct StackedInfo
    {
        TypeTree const* node;
        char const* typeName;
        int bytePosition;
        int version;
        int cachedBytePosition;
        TypeTree::TypeTreeList::const_iterator cachedChild;
    };

    struct ArrayPositionInfo
    {
        int nextIndex = 0;
        int cachedBytePosition = -1;
        int cachedIndex = INT_MAX;
    };

    SafeBinaryRead();
    ~SafeBinaryRead();

    // The caller then opens the cursor over the object's bytes (GetCachedReader().InitRead).
    void Init(TypeTree const& oldBase, int objectStart, int objectSize, dynamic_bitset* fieldFilter, int flags);
    // A sub-reader whose root is the parent's current node, over the same cache.
    void Init(SafeBinaryRead& parent);

    CacheWrap& GetCachedReader() { return m_Cursor; }
    int GetTransferFlags() const { return m_Flags; }
    static constexpr bool ReadsData() { return true; }
    static constexpr bool WritesData() { return false; }
    bool IsSwapping() const { return (m_Flags & kSwapEndianess) != 0; }

    template<class T>
    void Transfer(T& data, char const* name, int metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, char const* name, char const* typeName, int metaFlags = 0);

    // A basic value at the current node's position.
    template<class T>
    void TransferBasicData(T& data)
    {
        typedef typename BasicTypeTraits<T>::StoredType Stored;
        Stored stored;
        NoteReadEnd(static_cast<long long>(m_CurrentNode->bytePosition) + static_cast<long long>(sizeof(Stored)));
        m_Cursor.Read(stored, m_CurrentNode->bytePosition);
        if (IsSwapping())
            SwapEndianBytes(stored);
        data = FromStoredValue<T>(stored);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int metaFlags = 0);
    template<class C>
    void TransferSTLStyleMap(C& data, int metaFlags = 0);

    void TransferTypeless(int* byteSize, int* position, char const* name, int metaFlags = 0);
    void TransferTypelessData(int position, int offset, int byteSize, void* data, int metaFlags = 0);

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool CompareVersion(int version) const { return IsOldVersion(version); }
    void Align() {}
    void AddMetaFlag(int) {}

    int BeginTransfer(char const* name, char const* typeName, ConverterFunction** converter);
    void EndTransfer();
    bool BeginArrayTransfer(char const* name, char const* typeName, long& count);
    void EndArrayTransfer();
    bool ShouldOverride(int index) const;
    // Advances position past the stored bytes of node.
    void Walk(TypeTree const& node, CacheWrap& cursor, long long* position, bool swap);

    // The furthest stream position that a read asked for (reads refused by the cursor included): a
    // stored object shorter than its layout shows here, as the cursor stops at the object's end.
    long long GetReadEnd() const { return m_ReadEnd; }
    void NoteReadEnd(long long position) { m_ReadEnd = position > m_ReadEnd ? position : m_ReadEnd; }

    StackedInfo* GetCurrentNode() const { return m_CurrentNode; }
    ArrayPositionInfo* GetCurrentArray() const { return m_CurrentArray; }

    // Start-up registrations; the strings must live for the whole run.
    static void RegisterAllowNameConversion(char const* typeName, char const* oldName, char const* newName);
    static void RegisterAllowTypeNameConversion(char const* oldTypeName, char const* newTypeName);
    static void RegisterConverter(char const* oldTypeName, char const* newTypeName, ConverterFunction* converter);

private:
    SafeBinaryRead(SafeBinaryRead const&) = delete;
    SafeBinaryRead& operator=(SafeBinaryRead const&) = delete;

    int ObjectEnd() const { return static_cast<int>(static_cast<long long>(m_ObjectStart) + m_ObjectSize); }
    void PushNode(TypeTree const& node, char const* typeName, int position);
    // Position of element number nextIndex of the current array, whose element node is element.
    int ArrayElementPosition(TypeTree const& element, int firstPosition);
    // A stored count that cannot fit in the bytes after its position is refused as a read past the end.
    bool CheckStoredCount(long long count, TypeTree const* element, long long position);

    CacheWrap m_Cursor;
    int m_ObjectStart;
    int m_ObjectSize;
    TypeTree const* m_OldBaseType;
    StackedInfo* m_CurrentNode;
    ArrayPositionInfo* m_CurrentArray;
    std::deque<StackedInfo> m_NodeStack;
    std::deque<ArrayPositionInfo> m_ArrayStack;
    int m_Flags;
    dynamic_bitset* m_FieldFilter;
    long long m_ReadEnd;
};

template<class T>
void SafeBinaryRead::TransferWithTypeString(T& data, char const* name, char const* typeName, int)
{
    ConverterFunction* converter;
    int result = BeginTransfer(name, typeName, &converter);
    if (result == kFieldAbsent)
        return;
    if (result > 0)
        SerializeTraits<T>::Transfer(data, *this);
    else if constexpr (std::is_arithmetic<T>::value)
    {
        if (converter != nullptr)
            converter(&data, sizeof(T), *this);
    }
    EndTransfer();
}

// New places of a container read tolerantly: vectors value-initialised, strings filled with 1.
template<class C>
inline void SafeResizeSTLStyleArray(C& data, int count)
{
    SerializeTraits<C>::ResizeSTLStyleArray(data, count);
}
template<>
inline void SafeResizeSTLStyleArray<std::string>(std::string& data, int count)
{
    data.resize(static_cast<size_t>(count), static_cast<char>(1));
}

template<class C>
void SafeBinaryRead::TransferSTLStyleArray(C& data, int)
{
    typedef typename ContainerElement<C>::type Element;
    long count = static_cast<long>(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;

    SafeResizeSTLStyleArray(data, static_cast<int>(count));
    if (count != 0)
    {
        char const* elementType = SerializeTraits<Element>::GetTypeString(&*data.begin());
        int result = BeginTransfer("data", elementType, nullptr);
        m_CurrentArray->nextIndex = 0;
        if (result == kFieldMatchesFixed)
        {
            int elementSize = m_CurrentNode->node->m_ByteSize;
            int base = m_CurrentNode->bytePosition;
            for (auto& element : data)
            {
                int position = static_cast<int>(base + static_cast<long long>(elementSize) * m_CurrentArray->nextIndex);
                m_CurrentNode->bytePosition = position;
                m_CurrentNode->cachedBytePosition = position;
                m_CurrentNode->cachedChild = m_CurrentNode->node->m_Children.begin();
                m_CurrentArray->nextIndex++;
                SerializeTraits<Element>::Transfer(element, *this);
            }
            EndTransfer();
        }
        else if (result != kFieldAbsent)
        {
            EndTransfer();
            for (auto& element : data)
                TransferWithTypeString(element, "data", elementType);
        }
        // Absent: no element node was entered, so nothing is ended; elements keep their resized values.
    }
    EndArrayTransfer();
}

template<class C>
void SafeBinaryRead::TransferSTLStyleMap(C& data, int)
{
    typedef typename ContainerElement<C>::type Element;
    long count = static_cast<long>(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    Element element{};
    data.clear();
    char const* elementType = SerializeTraits<Element>::GetTypeString(&element);
    for (long i = 0; i < count; i++)
    {
        TransferWithTypeString(element, "data", elementType);
        InsertReadElement(data, element);
    }
    EndArrayTransfer();
}

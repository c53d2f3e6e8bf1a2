/*
 * Fills an object's fields from a byte stream: each field goes to its SerializeTraits, which call
 * back into the reader for basic values, sequences, maps and padding. One cursor is shared by all
 * these calls, so fields must be visited in the order in which they were written; the names and
 * type strings passed along are ignored. Raw blocks are the exception to sequential reading:
 * TransferTypeless steps over the block and reports where it lies, and TransferTypelessData can
 * fetch parts of it later.
 */
#pragma once

// Streamed reading: an object's fields as a plain byte stream in transfer order, in the machine's
// byte order (kSwap false) or the reverse (kSwap true, every value reversed).

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/CacheWrap.h"
#include "Runtime/Utilities/EndianHelper.h"

template<bool kSwap>
class StreamedBinaryRead
{
public:
    StreamedBinaryRead() : m_Flags(0) {}

    void Init(int flags) { m_Flags = flags; }
    CacheWrap& GetCachedReader() { return m_Cursor; }

    int GetTransferFlags() const { return m_Flags; }
    static constexpr bool ReadsData() { return true; }
    static constexpr bool WritesData() { return false; }
    static constexpr bool IsSwapping() { return kSwap; }

    template<class T>
    void Transfer(T& data, char const* = nullptr, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, char const*, char const*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        typedef typename BasicTypeTraits<T>::StoredType Stored;
        // Read through the stored type because the field may differ from it: a `long` is wider
        // than its 4 stored bytes, and a bool is made from a UInt8.
        Stored stored;
        ReadStored(stored);
        data = FromStoredValue<T>(stored);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int = 0);
    template<class C>
    void TransferSTLStyleMap(C& data, int = 0);

    void TransferTypeless(int* byteSize, int* position, char const* name = nullptr, int metaFlags = 0);
    void TransferTypelessData(int position, int offset, int byteSize, void* data, int metaFlags = 0);

    void ReadDirect(void* data, int byteSize) { m_Cursor.Read(data, byteSize); }
    void Align() { m_Cursor.Align4Read(); }
    // The stream carries no version, so Transfer code that asks is told that the data is current.
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool CompareVersion(int) const { return false; }
    void AddMetaFlag(int) {}

private:
    template<class Stored>
    void ReadStored(Stored& stored)
    {
        if (m_Cursor.CanReadInline(sizeof(Stored)))
        {
            // memcpy, because the cursor need not be aligned for Stored.
            std::memcpy(&stored, m_Cursor.Cursor(), sizeof(Stored));
            m_Cursor.Cursor() += sizeof(Stored);
        }
        else
            m_Cursor.UpdateReadCache(&stored, sizeof(Stored));
        if (kSwap)
            SwapEndianBytes(stored);
    }

    // Reads a stored element count; a count that cannot fit in the object's remaining bytes is
    // refused (reported by the cursor) and read as 0.
    template<class Element>
    int ReadCount()
    {
        SInt32 count;
        ReadStored(count);
        if (!m_Cursor.CheckCount(count, GetMinimumStreamedElementSize<Element>()))
            return 0;
        return count;
    }

    CacheWrap m_Cursor;
    int m_Flags;
};

template<bool kSwap>
template<class C>
void StreamedBinaryRead<kSwap>::TransferSTLStyleArray(C& data, int)
{
    typedef typename ContainerElement<C>::type Element;
    int count = ReadCount<Element>();
    // Resized even for a count of 0, so that earlier elements are dropped before the return below.
    SerializeTraits<C>::ResizeSTLStyleArray(data, count);
    if (count == 0)
        return;
    // A single copy works when no element needs its bytes reversed: 10 floats are one 40-byte read
    // unswapped, but ten separate reads with kSwap. One-byte elements have no byte order.
    if (AllowTransferOptimization<Element>::value && (!kSwap || sizeof(Element) == 1))
        ReadDirect(&*data.begin(), count * static_cast<int>(sizeof(Element)));
    else
    {
        for (auto& element : data)
            SerializeTraits<Element>::Transfer(element, *this);
    }
}

template<bool kSwap>
template<class C>
void StreamedBinaryRead<kSwap>::TransferSTLStyleMap(C& data, int)
{
    typedef typename ContainerElement<C>::type Element;
    int count = ReadCount<Element>();
    // Cleared first, since an old entry with an equal key would otherwise win over the one read.
    data.clear();
    // Shared by all entries: a member that an element's Transfer leaves untouched keeps its value
    // from the previous entry.
    Element element{};
    for (int i = 0; i < count; i++)
    {
        SerializeTraits<Element>::Transfer(element, *this);
        InsertReadElement(data, element);
    }
}

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypeless(int* byteSize, int* position, char const*, int)
{
    SInt32 size;
    ReadStored(size);
    // A refused size becomes an empty block, so the cursor does not jump by a damaged amount.
    if (!m_Cursor.CheckCount(size, 1))
        size = 0;
    *byteSize = size;
    *position = m_Cursor.GetPosition();
    // With *position 100 and size 10 the cursor goes to 110, then past the padding, ready for the
    // next field.
    m_Cursor.SetPosition(*position + size);
    m_Cursor.Align4Read();
}

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypelessData(int position, int offset, int byteSize, void* data, int)
{
    if (byteSize == 0 || data == nullptr)
        return;
    // The cursor is put back afterwards, so fetching a block does not disturb the fields still to
    // be read.
    int current = m_Cursor.GetPosition();
    m_Cursor.SetPosition(position + offset);
    m_Cursor.Read(data, byteSize);
    m_Cursor.SetPosition(current);
}

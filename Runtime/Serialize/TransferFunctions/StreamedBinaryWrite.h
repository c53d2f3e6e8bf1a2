/*
 * Writes an object's fields through one cursor in the order its Transfer visits them, without
 * names or type strings, so a reader must visit the same fields in the same order. SerializeTraits
 * picks the call for each field; a container becomes a 32-bit count followed by its elements. For
 * a raw block, TransferTypelessData must follow TransferTypeless before any other field is
 * written, because it moves the cursor back to the block's position.
 */
#pragma once

// Streamed writing in the machine's byte order. There is no byte-swapping writer: only the entry
// point StreamedBinaryWrite<true> exists (declared, never defined).

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/CacheWrap.h"

template<>
class StreamedBinaryWrite<false>
{
public:
    StreamedBinaryWrite() : m_Flags(0) {}

    void Init(int flags) { m_Flags = flags; }
    CacheWrap& GetCachedWriter() { return m_Cursor; }

    int GetTransferFlags() const { return m_Flags; }
    static constexpr bool ReadsData() { return false; }
    static constexpr bool WritesData() { return true; }
    static constexpr bool IsSwapping() { return false; }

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
        // Narrows to the stored width: a `long` keeps its low 32 bits, and a bool becomes 0 or 1.
        Stored stored = static_cast<Stored>(data);
        WriteStored(stored);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int = 0)
    {
        typedef typename ContainerElement<C>::type Element;
        SInt32 count = static_cast<SInt32>(data.size());
        WriteStored(count);
        // The block write below dereferences begin(), which needs at least one element.
        if (count == 0)
            return;
        // Elements laid out as their streamed bytes go out in one write: the same bytes as one by one.
        if (AllowTransferOptimization<Element>::value)
            m_Cursor.Write(&*data.begin(), count * static_cast<int>(sizeof(Element)));
        else
        {
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    template<class C>
    void TransferSTLStyleMap(C& data, int = 0)
    {
        typedef typename ContainerElement<C>::type Element;
        SInt32 count = static_cast<SInt32>(data.size());
        WriteStored(count);
        for (auto const& entry : data)
        {
            // Transfer takes a non-const reference, but the container's entries are const here and
            // map keys are const in any case, so a copy with a plain key is written.
            Element element(entry);
            SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    void TransferTypeless(int* byteSize, int* position, char const* name = nullptr, int metaFlags = 0);
    void TransferTypelessData(int position, int offset, int byteSize, void* data, int metaFlags = 0);

    void Align() { m_Cursor.Align4Write(); }
    // Nothing about versions is stored, and version queries answer as for current data.
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool CompareVersion(int) const { return false; }
    void AddMetaFlag(int) {}

private:
    template<class Stored>
    void WriteStored(Stored const& stored)
    {
        // Small values skip the call into the cursor when they fit at its current place;
        // UpdateWriteCache takes the rest.
        if (m_Cursor.CanWriteInline(sizeof(Stored)))
        {
            std::memcpy(m_Cursor.Cursor(), &stored, sizeof(Stored));
            m_Cursor.Cursor() += sizeof(Stored);
        }
        else
            m_Cursor.UpdateWriteCache(&stored, sizeof(Stored));
    }

    CacheWrap m_Cursor;
    int m_Flags;
};

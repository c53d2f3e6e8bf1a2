#pragma once

#include <cstddef>
#include "Runtime/Utilities/Types.h"

// Growable byte buffer of chained blocks: stored items never move until Collapse copies them into one
// buffer. A full block is not split; the next block has twice the capacity of the current one.
class CustomArray
{
public:
    // One first block of initialSize bytes; when initialData is given, the block starts as a copy of it.
    explicit CustomArray(std::size_t initialSize = 4096, const void* initialData = nullptr);
    ~CustomArray();

    CustomArray(const CustomArray&) = delete;
    CustomArray& operator=(const CustomArray&) = delete;

    // Both complete a pending bit byte with 0 bits first, then append in native order.
    CustomArray& Store(UInt32 value);
    CustomArray& Store(UInt16 value);
    // The first bit of each byte ends up most significant.
    CustomArray& StoreBit(bool bit);

    // Completes a pending bit byte, then copies every block's used bytes in order into target, or, with
    // a null target, into a buffer owned by the array (released with it or by the next Collapse; null
    // when nothing was stored).
    void* Collapse(void* target = nullptr);

    std::size_t GetSize() const { return m_TotalUsed; }
    void* GetLastAddress() const { return m_LastAddress; }

private:
    struct CustomCell
    {
        CustomCell* next;
        UInt8* data;
        std::size_t used;
        std::size_t capacity;
    };

    static CustomCell* NewCell(std::size_t capacity);
    void* Reserve(std::size_t bytes);
    void FlushBits();
    void StoreByte(UInt8 value);

    CustomCell* m_CurrentCell;
    CustomCell* m_InitCell;
    UInt8* m_CollapsedBuffer;
    void* m_LastAddress;
    std::size_t m_TotalUsed;
    UInt8 m_BitBuffer;
    int m_BitCount;
};

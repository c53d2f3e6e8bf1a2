/*
 * Appends whole values and single bits to a linked chain of heap blocks and joins the chain into
 * one contiguous buffer on request. Values and completed bit bytes alike take their space from
 * Reserve, which advances the fill counts and adds a block when the current one is too small. Bits
 * gather in a one-byte accumulator, which is flushed before a whole value is stored or the chain
 * is copied, so output order follows call order.
 */
#include "Runtime/Math/CustomArray.h"

#include <cstring>

CustomArray::CustomCell* CustomArray::NewCell(std::size_t capacity)
{
    CustomCell* cell = new CustomCell;
    cell->next = nullptr;
    cell->data = capacity ? new UInt8[capacity] : nullptr;
    cell->used = 0;
    cell->capacity = capacity;
    return cell;
}

CustomArray::CustomArray(std::size_t initialSize, const void* initialData)
    : m_CurrentCell(nullptr), m_InitCell(nullptr), m_CollapsedBuffer(nullptr), m_LastAddress(nullptr),
      m_TotalUsed(0), m_BitBuffer(0), m_BitCount(0)
{
    m_InitCell = m_CurrentCell = NewCell(initialSize);
    if (initialData && initialSize)
    {
        std::memcpy(m_InitCell->data, initialData, initialSize);
        m_InitCell->used = initialSize;
        m_TotalUsed = initialSize;
    }
}

CustomArray::~CustomArray()
{
    CustomCell* cell = m_InitCell;
    while (cell)
    {
        CustomCell* next = cell->next;
        delete[] cell->data;
        delete cell;
        cell = next;
    }
    delete[] m_CollapsedBuffer;
}

void* CustomArray::Reserve(std::size_t bytes)
{
    // The subtraction cannot wrap, since used never exceeds capacity. With 8 of 10 bytes used, a
    // 4-byte request opens a block of 20; the 2 spare bytes stay unused and Collapse skips them.
    if (m_CurrentCell->capacity - m_CurrentCell->used < bytes)
    {
        std::size_t capacity = m_CurrentCell->capacity * 2;
        if (capacity < 16)
            capacity = 16;
        if (capacity < bytes)
            capacity = bytes;
        CustomCell* cell = NewCell(capacity);
        m_CurrentCell->next = cell;
        m_CurrentCell = cell;
    }
    void* address = m_CurrentCell->data + m_CurrentCell->used;
    m_CurrentCell->used += bytes;
    m_TotalUsed += bytes;
    m_LastAddress = address;
    return address;
}

void CustomArray::StoreByte(UInt8 value)
{
    *static_cast<UInt8*>(Reserve(1)) = value;
}

void CustomArray::FlushBits()
{
    // Ends because StoreBit resets the count at the eighth bit: after bits 1, 0, 1 five zeros
    // follow and the byte is 0xA0.
    while (m_BitCount != 0)
        StoreBit(false);
}

CustomArray& CustomArray::Store(UInt32 value)
{
    FlushBits();
    std::memcpy(Reserve(sizeof(value)), &value, sizeof(value));
    return *this;
}

CustomArray& CustomArray::Store(UInt16 value)
{
    FlushBits();
    std::memcpy(Reserve(sizeof(value)), &value, sizeof(value));
    return *this;
}

CustomArray& CustomArray::StoreBit(bool bit)
{
    m_BitBuffer = UInt8((m_BitBuffer << 1) | (bit ? 1 : 0));
    if (++m_BitCount == 8)
    {
        const UInt8 byte = m_BitBuffer;
        m_BitBuffer = 0;
        m_BitCount = 0;
        StoreByte(byte);
    }
    return *this;
}

void* CustomArray::Collapse(void* target)
{
    FlushBits();
    UInt8* out = static_cast<UInt8*>(target);
    if (!out)
    {
        // Invalidates the pointer from an earlier Collapse without target. Clearing the member
        // before allocating keeps the destructor from freeing it twice if new throws.
        delete[] m_CollapsedBuffer;
        m_CollapsedBuffer = nullptr;
        if (m_TotalUsed == 0)
            return nullptr;
        m_CollapsedBuffer = new UInt8[m_TotalUsed];
        out = m_CollapsedBuffer;
    }
    UInt8* write = out;
    for (CustomCell* cell = m_InitCell; cell; cell = cell->next)
    {
        if (cell->used)
            std::memcpy(write, cell->data, cell->used);
        write += cell->used;
    }
    return out;
}

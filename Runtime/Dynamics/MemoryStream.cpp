// MemoryStream: bounded reads, and writes that grow the buffer by 4096 bytes or twice the write.

#include "Runtime/Dynamics/MemoryStream.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>
#include <limits>

MemoryStream::MemoryStream(unsigned char* data, unsigned size)
    : m_OwnsBuffer(data == nullptr), m_ReadPosition(0), m_WritePosition(0), m_Capacity(size),
      m_Buffer(data != nullptr ? data : new unsigned char[size]())
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        delete[] m_Buffer;
}

bool MemoryStream::ReadBuffer(void* destination, unsigned length)
{
    if (std::uint64_t(m_ReadPosition) + length > m_Capacity)
        return false;
    if (length != 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, length);
    m_ReadPosition += length;
    return true;
}

MemoryStream& MemoryStream::StoreBuffer(void const* source, unsigned length)
{
    // The caller's bytes are never written: the first store moves them into a buffer of the stream's own.
    if (!m_OwnsBuffer || std::uint64_t(m_WritePosition) + length >= m_Capacity)
    {
        std::uint64_t const extra = length <= 4096 ? 4096 : 2 * std::uint64_t(length);
        std::uint64_t const capacity = m_Capacity + extra;
        if (capacity > std::numeric_limits<unsigned>::max())
        {
            ErrorString("MemoryStream: a write would grow the stream beyond 4 GiB; nothing is written");
            return *this;
        }
        unsigned char* grown = new unsigned char[capacity]();
        if (m_WritePosition != 0)
            std::memcpy(grown, m_Buffer, m_WritePosition);
        // A stream over the caller's bytes reads them up to its capacity: keep those past the write too.
        if (!m_OwnsBuffer && m_Capacity > m_WritePosition)
            std::memcpy(grown + m_WritePosition, m_Buffer + m_WritePosition, m_Capacity - m_WritePosition);
        if (m_OwnsBuffer)
            delete[] m_Buffer;
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity = unsigned(capacity);
    }
    if (length != 0)
        std::memcpy(m_Buffer + m_WritePosition, source, length);
    m_WritePosition += length;
    return *this;
}

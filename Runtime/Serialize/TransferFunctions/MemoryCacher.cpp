/*
 * Serves a caller's byte vector as 256-byte blocks. Write locks grow the vector block by block,
 * while m_Length keeps the logical size until Resize sets both to the same value. Growth may move
 * the bytes, so pointers from an earlier lock do not outlast it.
 */
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"

#include <algorithm>
#include <cstring>

// The data end follows m_Length, the block end the vector. With length 300 and 512 bytes, block 1
// has 44 data bytes and room for 256.
void MemoryCacher::LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool read)
{
    long long start = static_cast<long long>(block) * kCacheSize;
    // Writing block 2 grows the vector to 768 bytes.
    if (!read && block >= 0 && static_cast<long long>(m_Bytes->size()) < start + kCacheSize)
        m_Bytes->resize(static_cast<size_t>(start + kCacheSize), 0);
    long long size = static_cast<long long>(m_Bytes->size());
    // Outside the vector: an empty window, so nothing outside is touched.
    if (block < 0 || start + (read ? 0 : kCacheSize) > size || (read && start >= size))
    {
        static UInt8 empty[1];
        *begin = *dataEnd = *blockEnd = size != 0 ? m_Bytes->data() + size : empty;
        return;
    }
    *begin = m_Bytes->data() + start;
    *dataEnd = *begin + std::max(0LL, std::min<long long>(m_Length - start, std::min<long long>(kCacheSize, size - start)));
    *blockEnd = *begin + std::min<long long>(kCacheSize, size - start);
}

void MemoryCacher::Resize(int size)
{
    m_Length = std::max(0, size);
    m_Bytes->resize(static_cast<size_t>(m_Length), 0);
}

void MemoryCacher::DirectRead(void* dst, int position, int size)
{
    if (size <= 0)
        return;
    // Parts outside the vector read as zero. Position -4 with size 10 copies bytes 0 to 5 to dst +
    // 4.
    std::memset(dst, 0, static_cast<size_t>(size));
    long long from = std::max(0, position);
    long long to = std::min<long long>(static_cast<long long>(m_Bytes->size()), static_cast<long long>(position) + size);
    if (to > from)
        std::memcpy(static_cast<UInt8*>(dst) + (from - position), m_Bytes->data() + from, static_cast<size_t>(to - from));
}

void MemoryCacher::DirectWrite(void const* src, int position, int size)
{
    // Clipped to the vector, which does not grow here.
    long long from = std::max(0, position);
    long long to = std::min<long long>(static_cast<long long>(m_Bytes->size()), static_cast<long long>(position) + size);
    if (to > from)
        std::memcpy(m_Bytes->data() + from, static_cast<UInt8 const*>(src) + (from - position), static_cast<size_t>(to - from));
}

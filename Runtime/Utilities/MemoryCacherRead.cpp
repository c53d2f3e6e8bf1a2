/*
 * Presents a caller's memory through the block interface by handing out pointers straight into it,
 * so locking needs no bookkeeping.
 */
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <algorithm>
#include <cstring>

namespace
{
UInt8 gEmptyBuffer[1];
}

MemoryCacherRead::MemoryCacherRead(UInt8* data, int length)
    : m_Data(data != nullptr ? data : gEmptyBuffer), m_Length(data != nullptr && length > 0 ? length : 0)
{
}

// For a 5000-byte buffer, block 1 starts at 4096 and holds 904 bytes. blockEnd still lies a full
// block after begin, beyond the buffer, so readers must stop at dataEnd.
void MemoryCacherRead::LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool)
{
    long long start = static_cast<long long>(block) * kCacheSize;
    // A block outside the buffer is an empty window at the buffer's end, so nothing outside is touched.
    if (block < 0 || start >= m_Length)
    {
        *begin = *dataEnd = *blockEnd = m_Data + m_Length;
        return;
    }
    *begin = m_Data + start;
    *dataEnd = *begin + std::min<long long>(kCacheSize, m_Length - start);
    *blockEnd = *begin + kCacheSize;
}

void MemoryCacherRead::DirectRead(void* dst, int position, int size)
{
    if (size <= 0)
        return;
    long long from = std::max(0, position);
    long long to = std::min<long long>(m_Length, static_cast<long long>(position) + size);
    // Zeroing first covers whatever lies outside the buffer on either side.
    std::memset(dst, 0, static_cast<size_t>(size));
    if (to > from)
        std::memcpy(static_cast<UInt8*>(dst) + (from - position), m_Data + from, static_cast<size_t>(to - from));
}

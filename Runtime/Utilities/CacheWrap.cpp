/*
 * Moves a read or write cursor over a block cache with one block locked at a time. InitRead or
 * InitWrite locks the first block, SetPosition exchanges it for others, and End unlocks it; End
 * must come before another Init, which overwrites the block number without unlocking. The stream
 * position is derived from cursor, block start and block number, so these change together. The
 * first range error sets a flag that lasts until the next Init: slow reads then give zeros and
 * SetPosition stays put.
 */
#include "Runtime/Utilities/CacheWrap.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>

namespace
{
UInt8 gNoData[4];
}

// Clips [from, from + size) to [low, high); false when nothing is left.
bool ClipRange(void const* start, int size, void const* low, void const* high, uintptr_t& lo, uintptr_t& hi)
{
    if (size <= 0)
        return false;
    uintptr_t from = reinterpret_cast<uintptr_t>(start);
    uintptr_t to = from + static_cast<uintptr_t>(size);
    lo = std::max(from, reinterpret_cast<uintptr_t>(low));
    hi = std::min(to, reinterpret_cast<uintptr_t>(high));
    return lo < hi;
}

void memcpy_constrained_src(void* dst, void const* src, int size, void const* low, void const* high)
{
    uintptr_t lo, hi;
    if (!ClipRange(src, size, low, high, lo, hi))
        return;
    uintptr_t from = reinterpret_cast<uintptr_t>(src);
    std::memcpy(static_cast<UInt8*>(dst) + (lo - from), reinterpret_cast<void const*>(lo), hi - lo);
}

void memcpy_constrained_dst(void* dst, void const* src, int size, void const* low, void const* high)
{
    uintptr_t lo, hi;
    if (!ClipRange(dst, size, low, high, lo, hi))
        return;
    uintptr_t from = reinterpret_cast<uintptr_t>(dst);
    std::memcpy(reinterpret_cast<void*>(lo), static_cast<UInt8 const*>(src) + (lo - from), hi - lo);
}

// Before an Init the position works out as 0 + (-1 * 1) = -1. A read of one or more bytes then
// takes the slow path, is reported as below 0 and yields zeros without touching the null cache.
CacheWrap::CacheWrap()
    : m_Cursor(gNoData), m_Begin(gNoData), m_DataEnd(gNoData), m_BlockEnd(gNoData), m_Block(-1), m_BlockSize(1),
      m_Cache(nullptr), m_Read(true), m_MinPosition(0), m_MaxPosition(0), m_Error(false)
{
}

CacheWrap::~CacheWrap()
{
    if (m_Cache != nullptr && m_Block != -1)
        m_Cache->UnlockCacheBlock(m_Block);
}

void CacheWrap::LockCacheBlockBounded()
{
    m_Cache->LockCacheBlock(m_Block, &m_Begin, &m_DataEnd, &m_BlockEnd, m_Read);
    if (m_Read)
    {
        // Every block is bounded by the object's end, so a fast-path read never takes foreign bytes.
        long long limit = static_cast<long long>(m_MaxPosition) - static_cast<long long>(m_Block) * m_BlockSize;
        // With blocks of 256 bytes and an object ending at 600, block 2 gets a limit of 600 - 512
        // = 88 bytes. A block wholly past the end has a limit of 0 or less and becomes empty.
        if (limit < m_DataEnd - m_Begin)
            m_DataEnd = m_Begin + std::max(0LL, limit);
    }
}

void CacheWrap::InitRead(CacheBase& cache, int position, int size)
{
    m_Cache = &cache;
    m_Read = true;
    m_Error = false;
    m_BlockSize = cache.GetCacheSize();
    m_MinPosition = position;
    long long max = static_cast<long long>(position) + size;
    // The sum is made in 64 bits and clamped, so a huge size cannot wrap round to a small or
    // negative end.
    m_MaxPosition = static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, max)));
    m_Block = std::max(0, position) / m_BlockSize;
    LockCacheBlockBounded();
    m_Cursor = m_Begin;
    if (size < 0)
        OutOfBoundsError(position, size);
    SetPosition(position);
}

void CacheWrap::InitWrite(CacheBase& cache, int position)
{
    m_Cache = &cache;
    m_Read = false;
    m_Error = false;
    m_BlockSize = cache.GetCacheSize();
    m_MinPosition = 0;
    m_MaxPosition = 0;
    m_Block = std::max(0, position) / m_BlockSize;
    LockCacheBlockBounded();
    m_Cursor = m_Begin;
    SetPosition(position);
}

bool CacheWrap::OutOfBoundsError(long long position, long long size)
{
    if (m_Error)
        return true;
    // The checks in their order, each failure logged; the message is made only for a failure.
    char const* const outOfBounds = "[Position out of bounds!]";
    struct Check
    {
        bool failed;
        char const* detail;
    } const checks[] = {
        {position < 0, "[Position smaller than 0]"},
        {size < 0, "[Size smaller than 0]"},
        {m_Read && m_Cache != nullptr && position + size > m_Cache->GetFileLength(), outOfBounds},
        {m_Read && position + size > m_MaxPosition, outOfBounds},
        {m_Read && position < m_MinPosition, outOfBounds},
    };
    bool failed = false;
    for (Check const& check : checks)
    {
        if (!check.failed)
            continue;
        std::string const opening = "The file '" + (m_Cache ? m_Cache->GetPathName() : std::string()) +
                                    "' is corrupted! Remove it and launch krelo again!\n";
        DebugStringToFile(opening + check.detail, 0, __FILE__, __LINE__, 0x8011);
        failed = true;
    }
    m_Error = failed;
    return m_Error;
}

bool CacheWrap::CheckCount(long long count, int minElementSize)
{
    if (!m_Read)
        return true;
    long long position = GetPosition();
    // At least one byte is charged per element, so a count of elements without a minimum size is
    // bounded too. Ten elements of 4 bytes need 40 and are refused with 30 left.
    long long bytes = count * std::max(1, minElementSize);
    if (count >= 0 && bytes <= static_cast<long long>(m_MaxPosition) - position)
        return true;
    OutOfBoundsError(position, count < 0 ? count : bytes);
    // Reported or not (an earlier error silences the log), the count is refused.
    m_Error = true;
    return false;
}

void CacheWrap::SetPosition(int position)
{
    if (OutOfBoundsError(position, 0))
        return;
    // A position on a block boundary belongs to the later block: with 256-byte blocks, 512 gives
    // block 2 at offset 0.
    int block = position / m_BlockSize;
    if (block != m_Block)
    {
        if (m_Block != -1)
            m_Cache->UnlockCacheBlock(m_Block);
        m_Block = block;
        LockCacheBlockBounded();
    }
    m_Cursor = m_Begin + (position - m_Block * m_BlockSize);
}

// Copies in two parts around a change of block, so size may be at most one block; a larger range
// could skip a whole block between them. Reading 10 bytes at 250 with 256-byte blocks takes 6 from
// block 0, locks block 1 through SetPosition(260), gets offset -6 and copies the other 4 to dst +
// 6. If the range ends in the same block, the second copy repeats the same bytes.
void CacheWrap::UpdateReadCache(void* dst, int size)
{
    int position = GetPosition();
    if (OutOfBoundsError(position, size))
    {
        std::memset(dst, 0, static_cast<size_t>(std::max(0, size)));
        return;
    }
    SetPosition(position);
    memcpy_constrained_src(dst, m_Cursor, size, m_Begin, m_DataEnd);
    SetPosition(position + size);
    long long offset = static_cast<long long>(position) - static_cast<long long>(m_Block) * m_BlockSize;
    // The part of the range inside the block now locked (the next one when the range crossed over).
    long long from = std::max(0LL, offset);
    long long to = std::min<long long>(offset + size, m_DataEnd - m_Begin);
    if (to > from)
        std::memcpy(static_cast<UInt8*>(dst) + (from - offset), m_Begin + from, static_cast<size_t>(to - from));
}

// Splits a read into a head up to the next block boundary, whole blocks read straight into dst,
// and a tail through the cache. With 256-byte blocks, 1000 bytes at 100 become a head of 156,
// three blocks of 768 bytes together and a tail of 76, if the physical file reaches that far.
void CacheWrap::ReadSlow(void* dst, int size)
{
    long long position = GetPosition();
    if (OutOfBoundsError(position, size))
    {
        std::memset(dst, 0, static_cast<size_t>(std::max(0, size)));
        return;
    }
    UInt8* out = static_cast<UInt8*>(dst);
    if (position % m_BlockSize != 0)
    {
        int n = std::min<int>(m_BlockSize - static_cast<int>(position % m_BlockSize), size);
        UpdateReadCache(out, n);
        out += n;
        position += n;
        size -= n;
    }
    long long physicalEnd = std::min<long long>(m_Cache->GetPhysicalFileLength(), position + size);
    long long blocks = (physicalEnd - position) / m_BlockSize;
    if (blocks > 0)
    {
        int bytes = static_cast<int>(blocks * m_BlockSize);
        m_Cache->DirectRead(out, static_cast<int>(position), bytes);
        // The cursor may now point past the locked block; positions are still computed from it.
        m_Cursor += bytes;
        out += bytes;
        size -= bytes;
    }
    while (size > 0)
    {
        int n = std::min(m_BlockSize, size);
        UpdateReadCache(out, n);
        out += n;
        size -= n;
    }
}

void CacheWrap::UpdateWriteCache(void const* src, int size)
{
    int position = GetPosition();
    // A cursor at its block's end moves to the next block first, as for reading: else a whole block's
    // write from there would lock the block after it and leave its own block unwritten.
    SetPosition(position);
    memcpy_constrained_dst(m_Cursor, src, size, m_Begin, m_BlockEnd);
    SetPosition(position + size);
    long long offset = static_cast<long long>(position) - static_cast<long long>(m_Block) * m_BlockSize;
    long long from = std::max(0LL, offset);
    long long to = std::min<long long>(offset + size, m_BlockEnd - m_Begin);
    if (to > from)
        std::memcpy(m_Begin + from, static_cast<UInt8 const*>(src) + (from - offset), static_cast<size_t>(to - from));
}

// Pieces of at most one block cross at most one boundary, which is all that UpdateWriteCache
// handles.
void CacheWrap::WriteSlow(void const* src, int size)
{
    UInt8 const* in = static_cast<UInt8 const*>(src);
    while (size > 0)
    {
        int n = std::min(m_BlockSize, size);
        UpdateWriteCache(in, n);
        in += n;
        size -= n;
    }
}

void CacheWrap::Align4Read()
{
    long long offset = m_Cursor - m_Begin;
    // Offset 5 becomes 8, and 8 stays. Rounding the offset equals rounding the stream position as
    // long as the block size is a multiple of 4. The cursor may pass the end of the data; the next
    // read then takes the slow path, which checks it.
    m_Cursor = m_Begin + ((offset + 3) & ~3LL);
}

void CacheWrap::Align4Write()
{
    // Position 6 needs (4 - 2) & 3 = 2 bytes; the outer mask turns the 4 of an aligned position
    // into 0.
    int padding = (4 - (GetPosition() & 3)) & 3;
    UInt8 zero = 0;
    for (int i = 0; i < padding; i++)
    {
        if (m_BlockEnd - m_Cursor >= 1)
            *m_Cursor++ = 0;
        else
            UpdateWriteCache(&zero, 1);
    }
}

int CacheWrap::End()
{
    int position = GetPosition();
    OutOfBoundsError(position, 0);
    // A write that ends inside the existing data keeps the length, except that one ending at
    // position 0 asks for length 0.
    if (!m_Read && m_Cache != nullptr && (position > m_Cache->GetFileLength() || position == 0))
        m_Cache->Resize(position);
    if (m_Cache != nullptr && m_Block != -1)
        m_Cache->UnlockCacheBlock(m_Block);
    // Keeps the destructor from unlocking the block a second time; GetPosition has no meaning from
    // here until the next Init.
    m_Block = -1;
    return position;
}

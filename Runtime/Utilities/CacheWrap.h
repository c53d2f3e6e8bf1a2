#pragma once

// The cursor through which the transfer kinds read and write an object's bytes in a block cache. One
// block stays locked; accesses inside it are an inline copy, block crossings take the slow path, and
// in read mode every access is checked against the object's byte range [minimum, maximum).

#include "Runtime/Utilities/CacheBase.h"

#include <cstring>
#include <type_traits>

// Copies the part of [src, src + size) that lies inside [low, high) to the same relative place in dst.
void memcpy_constrained_src(void* dst, void const* src, int size, void const* low, void const* high);
// Writes the part of [dst, dst + size) that lies inside [low, high) from the same relative place in src.
void memcpy_constrained_dst(void* dst, void const* src, int size, void const* low, void const* high);

class CacheWrap
{
public:
    CacheWrap();
    // Releases a block still locked when End was not called.
    ~CacheWrap();

    void InitRead(CacheBase& cache, int position, int size);
    void InitWrite(CacheBase& cache, int position);

    void Read(void* dst, int size)
    {
        if (size >= 0 && m_DataEnd - m_Cursor >= size)
        {
            std::memcpy(dst, m_Cursor, static_cast<size_t>(size));
            m_Cursor += size;
        }
        else
            ReadSlow(dst, size);
    }

    void Write(void const* src, int size)
    {
        if (size >= 0 && m_BlockEnd - m_Cursor >= size)
        {
            std::memcpy(m_Cursor, src, static_cast<size_t>(size));
            m_Cursor += size;
        }
        else
            WriteSlow(src, size);
    }

    // One value of a basic type at an absolute stream position.
    template<class T, class = typename std::enable_if<std::is_arithmetic<T>::value>::type>
    void Read(T& value, int position)
    {
        long long offset = static_cast<long long>(position) - static_cast<long long>(m_Block) * m_BlockSize;
        if (position >= m_MinPosition && static_cast<long long>(position) + static_cast<long long>(sizeof(T)) <= m_MaxPosition &&
            offset >= 0 && offset + static_cast<long long>(sizeof(T)) <= m_DataEnd - m_Begin)
        {
            m_Cursor = m_Begin + offset;
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
        {
            SetPosition(position);
            UpdateReadCache(&value, sizeof(T));
        }
    }

    // Inline fast paths of the streamed kinds: true when the n bytes lie in the locked block.
    bool CanReadInline(int size) const { return m_DataEnd - m_Cursor >= size; }
    bool CanWriteInline(int size) const { return m_BlockEnd - m_Cursor >= size; }
    UInt8*& Cursor() { return m_Cursor; }

    void SetPosition(int position);
    int GetPosition() const
    {
        return static_cast<int>(m_Cursor - m_Begin) + m_Block * m_BlockSize;
    }
    void Align4Read();
    void Align4Write();
    // Finishes: releases the locked block and returns the stream position reached.
    int End();

    // Slow paths, size at most one block.
    void UpdateReadCache(void* dst, int size);
    void UpdateWriteCache(void const* src, int size);
    // Checks [position, position + size) against the object and the stream; logs and sets the error flag
    // at the first failure. Returns the error flag.
    bool OutOfBoundsError(long long position, long long size);

    // A count of elements of at least minElementSize bytes each that must fit in the object's bytes
    // after the cursor. A negative count or one that cannot fit is reported as a read past the
    // object's end (logged once, error flag set) and false is returned: the caller reads 0 elements.
    bool CheckCount(long long count, int minElementSize);

    bool HasError() const { return m_Error; }
    bool IsReading() const { return m_Read; }
    CacheBase* GetCache() const { return m_Cache; }
    int GetMinPosition() const { return m_MinPosition; }
    int GetMaxPosition() const { return m_MaxPosition; }
    int GetLockedBlock() const { return m_Block; }

private:
    CacheWrap(CacheWrap const&) = delete;
    CacheWrap& operator=(CacheWrap const&) = delete;

    void LockCacheBlockBounded();
    void ReadSlow(void* dst, int size);
    void WriteSlow(void const* src, int size);

    UInt8* m_Cursor;
    UInt8* m_Begin;
    UInt8* m_DataEnd;
    UInt8* m_BlockEnd;
    int m_Block;
    int m_BlockSize;
    CacheBase* m_Cache;
    bool m_Read;
    int m_MinPosition;
    int m_MaxPosition;
    bool m_Error;
};

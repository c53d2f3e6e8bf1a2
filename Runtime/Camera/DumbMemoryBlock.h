#pragma once

// A growable byte buffer for flat per-frame records: Allocate appends, growth doubles, and earlier
// addresses become invalid on growth, so callers keep offsets.

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

class DumbMemoryBlock
{
public:
    explicit DumbMemoryBlock(size_t capacity = 8192) : m_Data(nullptr), m_Capacity(0), m_Used(0) { Reserve(capacity); }
    ~DumbMemoryBlock() { std::free(m_Data); }
    DumbMemoryBlock(const DumbMemoryBlock&) = delete;
    DumbMemoryBlock& operator=(const DumbMemoryBlock&) = delete;

    // The address of n new bytes at the end.
    void* Allocate(size_t n)
    {
        if (m_Used + n > m_Capacity)
        {
            const size_t twice = m_Capacity * 2, needed = (m_Used + n) * 2;
            Reserve(twice > needed ? twice : needed);
        }
        void* p = m_Data + m_Used;
        m_Used += n;
        return p;
    }
    template <class T> size_t AllocateOffset()
    {
        const size_t offset = m_Used;
        new (Allocate(sizeof(T))) T();
        return offset;
    }
    template <class T> T* At(size_t offset) { return reinterpret_cast<T*>(m_Data + offset); }
    size_t GetUsed() const { return m_Used; }
    void SetUsed(size_t used) { m_Used = used <= m_Capacity ? used : m_Capacity; }
    void Clear() { m_Used = 0; }
    size_t GetCapacity() const { return m_Capacity; }
    // Exchanges the contents (and storage) of two blocks.
    void Swap(DumbMemoryBlock& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Used, other.m_Used);
    }

private:
    void Reserve(size_t capacity)
    {
        char* data = static_cast<char*>(std::realloc(m_Data, capacity));
        if (data == nullptr)
            throw std::bad_alloc();
        m_Data = data;
        m_Capacity = capacity;
    }

    char* m_Data;
    size_t m_Capacity;
    size_t m_Used;
};

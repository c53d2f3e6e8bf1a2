#pragma once

// A fixed-size block allocator: blocks of one size are handed out through a free list from large
// allocations (bubbles), each bubble larger than the last. Blocks keep their addresses until
// DeallocateAll; a pool is not synchronised and belongs to one thread.

#include <cstddef>
#include <new>
#include <vector>

class MemoryPool
{
public:
    // Block sizes below a pointer are raised to sizeof(void*); blocks are aligned for any type.
    MemoryPool(int blockSize, int blocksPerBubble, char const* name);
    ~MemoryPool();
    MemoryPool(MemoryPool const&) = delete;
    MemoryPool& operator=(MemoryPool const&) = delete;

    // A block of at least size bytes (contents not cleared), or null with an error logged when size
    // exceeds the block size or no memory is left.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored. p must come from this pool.
    void Deallocate(void* p);
    // Frees every bubble; the peak count stays.
    void DeallocateAll();

    size_t GetBlockSize() const { return m_BlockSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int GetAllocCount() const { return m_AllocCount; }
    int GetPeakAllocCount() const { return m_PeakAllocCount; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    // Number of blocks in bubble i (0 = oldest).
    size_t GetBubbleBlockCount(size_t i) const;
    char const* GetName() const { return m_Name; }

    static size_t const kBlockAlignment = alignof(std::max_align_t);

private:
    struct Bubble;
    void AllocateBubble();
    size_t BlockStride() const;

    size_t m_BlockSize;
    int m_BlocksPerBubble;
    std::vector<Bubble*> m_Bubbles; // oldest first
    void* m_FreeList;               // first free block; each free block holds the next one's address
    int m_AllocCount;
    int m_PeakAllocCount;
    char const* m_Name;
};

// The pool shared by every single-object allocation of Size bytes through memory_pool; made on first
// use and never destroyed, so containers destroyed during exit can still give their nodes back.
template <size_t Size>
MemoryPool& GetSharedMemoryPool()
{
    static MemoryPool* pool = new MemoryPool(static_cast<int>(Size), 256, "mempoolalloc");
    return *pool;
}

// Standard allocator that takes single objects (the nodes of ordered maps and sets) from the shared
// pool of their size, and arrays from the heap.
template <class T>
class memory_pool
{
public:
    typedef T value_type;

    memory_pool() noexcept {}
    template <class U>
    memory_pool(memory_pool<U> const&) noexcept {}

    T* allocate(size_t n)
    {
        if (n == 1)
        {
            void* p = GetSharedMemoryPool<sizeof(T)>().Allocate(sizeof(T));
            if (p == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
            GetSharedMemoryPool<sizeof(T)>().Deallocate(p);
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(memory_pool<U> const&) const noexcept { return true; }
    template <class U>
    bool operator!=(memory_pool<U> const&) const noexcept { return false; }
};

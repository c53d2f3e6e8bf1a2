#pragma once

// Blocks of the few sizes a parsed shader's objects take (states, passes, subshaders, property
// declarations, property-sheet entries), kept per thread when freed and handed out again: a parse
// builds and frees its objects without the general allocator, whose per-size cache the dozen
// passes and score of properties of a shader overflow. BlockAllocator: the same for containers.

#include <cstddef>
#include <new>

namespace Glazewerk
{

// A block of at least `size` bytes, aligned as operator new aligns.
void* AllocateBlock(size_t size);
// Frees a block of AllocateBlock with the same size.
void FreeBlock(void* block, size_t size);

// Single objects (map nodes) from the block cache, arrays from the general allocator.
template <typename T>
struct BlockAllocator
{
    typedef T value_type;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(size_t n)
    {
        return static_cast<T*>(n == 1 ? AllocateBlock(sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1)
            FreeBlock(p, sizeof(T));
        else
            ::operator delete(p);
    }
    template <typename U>
    bool operator==(const BlockAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const BlockAllocator<U>&) const { return false; }
};

} // namespace Glazewerk

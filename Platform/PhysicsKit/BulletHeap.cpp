// Bullet's heap: size classes of 16-byte steps to 256 bytes, then powers of two to 1 MiB; larger
// blocks go to the system each time. Each block has a 16-byte header naming its class. An empty list
// takes a slab of blocks from the system at once: 64 KiB worth, at least one block, cut into blocks as
// they are first asked for (a slab's memory is touched only as far as it is used).

#include "Platform/PhysicsKit/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace
{
size_t const kHeader = 16;
size_t const kSlabBytes = 64 * 1024;
int const kSmallClasses = 16;             // 16, 32 … 256
int const kLargeClasses = 12;             // 512 … 1 MiB
int const kClasses = kSmallClasses + kLargeClasses;
int const kSystemClass = kClasses;        // beyond 1 MiB: straight to the system

struct FreeBlock
{
    FreeBlock* next;
};

struct Heap
{
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    // The part of each class's last slab not yet cut into blocks.
    char* uncut[kClasses] = {};
    char* slabEnd[kClasses] = {};
    long systemAllocations = 0;
};

// Never destroyed: Bullet objects freed during exit still find it.
Heap& TheHeap()
{
    static Heap* const heap = new Heap;
    return *heap;
}

int ClassOf(size_t size)
{
    if (size <= 256)
        return size == 0 ? 0 : static_cast<int>((size - 1) / 16);
    size_t classSize = 512;
    for (int c = kSmallClasses; c < kClasses; ++c, classSize *= 2)
        if (size <= classSize)
            return c;
    return kSystemClass;
}

size_t ClassSize(int c)
{
    return c < kSmallClasses ? static_cast<size_t>(c + 1) * 16 : static_cast<size_t>(512) << (c - kSmallClasses);
}

// The next uncut block of class c (its header written), from a new slab when the last one is cut
// up; null when the system has none.
char* CutBlock(Heap& heap, int c)
{
    size_t const stride = ClassSize(c) + kHeader;
    if (heap.uncut[c] == heap.slabEnd[c])
    {
        size_t const count = stride >= kSlabBytes ? 1 : kSlabBytes / stride;
        char* slab = static_cast<char*>(std::malloc(stride * count));
        if (slab == nullptr)
            return nullptr;
        ++heap.systemAllocations;
        heap.uncut[c] = slab;
        heap.slabEnd[c] = slab + stride * count;
    }
    char* block = heap.uncut[c];
    heap.uncut[c] += stride;
    *reinterpret_cast<int*>(block) = c;
    return block;
}

void* Allocate(size_t size)
{
    int const c = ClassOf(size);
    Heap& heap = TheHeap();
    if (c >= kClasses)
    {
        // Beyond the classes: the system's, each time
        if (size > static_cast<size_t>(-1) - kHeader)
            return nullptr;
        char* block = static_cast<char*>(std::malloc(size + kHeader));
        if (block == nullptr)
            return nullptr;
        *reinterpret_cast<int*>(block) = c;
        std::lock_guard<std::mutex> lock(heap.mutex);
        ++heap.systemAllocations;
        return block + kHeader;
    }
    std::lock_guard<std::mutex> lock(heap.mutex);
    if (heap.free[c] != nullptr)
    {
        FreeBlock* reused = heap.free[c];
        heap.free[c] = reused->next;
        return reused;
    }
    char* block = CutBlock(heap, c);
    return block != nullptr ? block + kHeader : nullptr;
}

void Free(void* p)
{
    if (p == nullptr)
        return;
    char* block = static_cast<char*>(p) - kHeader;
    int const c = *reinterpret_cast<int*>(block);
    if (c >= kClasses)
    {
        std::free(block);
        return;
    }
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    FreeBlock* freed = static_cast<FreeBlock*>(p);
    freed->next = heap.free[c];
    heap.free[c] = freed;
}

bool Install()
{
    TheHeap();
    btAlignedAllocSetCustom(&Allocate, &Free);
    return true;
}

bool gInstalled = false;

// Before any constructor of the program's own: no Bullet block may come from the system heap first.
__attribute__((constructor(101))) void InstallAtLoad()
{
    gInstalled = Install();
}
} // namespace

namespace kit
{
bool InstallBulletHeap()
{
    return gInstalled;
}

long BulletHeapSystemAllocations()
{
    if (!gInstalled)
        return 0;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.systemAllocations;
}
} // namespace kit

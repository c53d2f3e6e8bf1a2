/*
 * Hands out equally sized blocks from large malloc'd bubbles, threading the free blocks into a
 * list through their own first bytes. Allocate pops the head of that list and adds a bubble when
 * it is empty; Deallocate pushes a block back. Bubbles go back to the heap only together, in
 * DeallocateAll, which the destructor also runs.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

// A bubble is one malloc block: this header, then the block area at the next aligned offset.
struct MemoryPool::Bubble
{
    size_t areaSize;
    size_t blockCount;
};

namespace
{
size_t const kHeaderSize =
    (sizeof(size_t) * 2 + MemoryPool::kBlockAlignment - 1) / MemoryPool::kBlockAlignment * MemoryPool::kBlockAlignment;

char* BubbleArea(void* bubble)
{
    return static_cast<char*>(bubble) + kHeaderSize;
}
} // namespace

MemoryPool::MemoryPool(int blockSize, int blocksPerBubble, char const* name)
    : m_BlockSize(static_cast<unsigned int>(blockSize))
    , m_BlocksPerBubble(blocksPerBubble < 1 ? 1 : blocksPerBubble)
    , m_FreeList(nullptr)
    , m_AllocCount(0)
    , m_PeakAllocCount(0)
    , m_Name(name)
{
    // A free block stores the link to the next one in itself, so it must have room for a pointer.
    if (m_BlockSize < sizeof(void*))
        m_BlockSize = sizeof(void*);
    AllocateBubble();
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

size_t MemoryPool::BlockStride() const
{
    // Rounds up to the alignment: if that is 16, a 20-byte block takes 32 bytes.
    return (m_BlockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        DebugStringToFile("requested larger amount than block size!", 0, "Runtime/Utilities/MemoryPool", 76, kModeError);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        AllocateBubble();
        if (m_FreeList == nullptr)
        {
            DebugStringToFile("out of memory!", 0, "Runtime/Utilities/MemoryPool", 86, kModeError);
            return nullptr;
        }
    }
    void* block = m_FreeList;
    if (++m_AllocCount > m_PeakAllocCount)
        m_PeakAllocCount = m_AllocCount;
    // The link must be read before the caller gets the block and overwrites it.
    m_FreeList = *static_cast<void**>(block);
    return block;
}

void MemoryPool::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    // p must come from this pool and still be in use, as neither is checked here. Its first bytes
    // are overwritten by the link.
    --m_AllocCount;
    *static_cast<void**>(p) = m_FreeList;
    m_FreeList = p;
}

void MemoryPool::DeallocateAll()
{
    for (Bubble* bubble : m_Bubbles)
        std::free(bubble);
    m_Bubbles.clear();
    // Every block handed out becomes invalid, and no destructors run for objects in them. The peak
    // count is kept, and the next Allocate starts again with a first-sized bubble.
    m_AllocCount = 0;
    m_FreeList = nullptr;
}

size_t MemoryPool::GetBubbleBlockCount(size_t i) const
{
    return i < m_Bubbles.size() ? m_Bubbles[i]->blockCount : 0;
}

// Must run only with an empty free list, since it replaces the head. On failure the list stays
// null, which Allocate reports. With 10 blocks per bubble, successive bubbles hold 10, 20 and 30
// blocks.
void MemoryPool::AllocateBubble()
{
    // blocksPerBubble * (k + 1) blocks, every size checked against overflow.
    size_t stride = BlockStride();
    size_t blocks, area, total;
    if (__builtin_mul_overflow(static_cast<size_t>(m_BlocksPerBubble), m_Bubbles.size() + 1, &blocks) ||
        __builtin_mul_overflow(blocks, stride, &area) || __builtin_add_overflow(area, kHeaderSize, &total))
        return;

    Bubble* bubble = static_cast<Bubble*>(std::malloc(total));
    if (bubble == nullptr)
        return;
    try
    {
        m_Bubbles.push_back(bubble);
    }
    catch (std::bad_alloc const&)
    {
        // Without an entry in m_Bubbles nothing would ever free this memory.
        std::free(bubble);
        return;
    }
    bubble->areaSize = area;
    bubble->blockCount = blocks;

    char* block = BubbleArea(bubble);
    // Stops one short so that the last block gets the null link: three blocks chain as 0, 1, 2,
    // null.
    for (size_t i = 0; i + 1 < bubble->blockCount; ++i, block += stride)
        *reinterpret_cast<void**>(block) = block + stride;
    *reinterpret_cast<void**>(block) = nullptr;
    m_FreeList = BubbleArea(bubble);
}

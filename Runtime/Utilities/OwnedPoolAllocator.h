#pragma once

// Standard allocator for node containers (ordered sets and maps) whose nodes come from a MemoryPool
// owned by the container's owner rather than a process-wide one: the pool belongs to that owner's
// thread, and a container that keeps erasing and inserting reuses its freed nodes without touching
// the heap. The pool is made at the first node allocation, sized for the node; arrays and nodes of
// other sizes go to the heap. The owner declares the pool slot before the container, so that the
// container gives its nodes back before the pool goes.

#include "Runtime/Utilities/MemoryPool.h"

#include <memory>
#include <new>

template<class T>
class OwnedPoolAllocator
{
public:
    typedef T value_type;
    typedef std::unique_ptr<MemoryPool> PoolSlot;

    explicit OwnedPoolAllocator(PoolSlot* slot, char const* name) noexcept : m_Slot(slot), m_Name(name) {}
    template<class U>
    OwnedPoolAllocator(OwnedPoolAllocator<U> const& other) noexcept : m_Slot(other.GetSlot()), m_Name(other.GetName()) {}

    T* allocate(size_t n)
    {
        if (n == 1 && m_Slot != nullptr)
        {
            if (!*m_Slot)
                m_Slot->reset(new MemoryPool(static_cast<int>(sizeof(T)), 64, m_Name));
            if ((*m_Slot)->GetBlockSize() == sizeof(T))
            {
                void* p = (*m_Slot)->Allocate(sizeof(T));
                if (p == nullptr)
                    throw std::bad_alloc();
                return static_cast<T*>(p);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1 && m_Slot != nullptr && *m_Slot && (*m_Slot)->GetBlockSize() == sizeof(T))
            (*m_Slot)->Deallocate(p);
        else
            ::operator delete(p);
    }

    PoolSlot* GetSlot() const noexcept { return m_Slot; }
    char const* GetName() const noexcept { return m_Name; }

    template<class U>
    bool operator==(OwnedPoolAllocator<U> const& other) const noexcept { return m_Slot == other.GetSlot(); }
    template<class U>
    bool operator!=(OwnedPoolAllocator<U> const& other) const noexcept { return m_Slot != other.GetSlot(); }

private:
    PoolSlot* m_Slot;
    char const* m_Name;
};

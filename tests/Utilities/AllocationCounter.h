#pragma once

// Heap allocations counted on the calling thread through the address sanitizer's allocation hook (the
// test build has it): a test checks that a component's steady frames allocate nothing. Without the
// sanitizer nothing is counted and Available() is false.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRELO_TEST_COUNTS_ALLOCATIONS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace AllocationCounter
{
// Constant-initialised: the hook reads it without allocating.
inline thread_local long tAllocations = 0;

inline void CountAllocation(void const volatile*, size_t)
{
    ++tAllocations;
}

// The sanitizer installs a pair of hooks only.
inline void IgnoreFree(void const volatile*) {}

// True once the hook is installed (the first call installs it).
inline bool Available()
{
#ifdef KRELO_TEST_COUNTS_ALLOCATIONS
    static bool const installed = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) != 0;
    return installed;
#else
    return false;
#endif
}

// The allocations this thread made while run ran.
template <class Run> long During(Run&& run)
{
    long const before = tAllocations;
    run();
    return tAllocations - before;
}
} // namespace AllocationCounter

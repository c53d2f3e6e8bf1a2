#include "bench/BenchSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Misc/Player/Player.h"
#include "tools/kdata/Kdata.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRELO_BENCH_SANITIZED_ALLOCATOR 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

#ifndef KRELO_BENCH_SANITIZED_ALLOCATOR
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
#endif

namespace
{
std::atomic<long> gAllocations{0};
std::atomic<long> gEngineAllocations{0};
// Constant-initialised, so reading them inside malloc allocates nothing.
thread_local bool tEngineThread = false;
thread_local int tDriverDepth = 0;

// The recorded stacks of engine allocations (engine thread only, so no lock).
int const kSiteDepth = 14;
int const kSiteCapacity = 65536;
struct AllocationSite
{
    void* frames[kSiteDepth];
    int depth;
};
AllocationSite gSites[kSiteCapacity];
int gSiteCount = 0;
bool gRecordingSites = false;
thread_local bool tInBacktrace = false;

void RecordSite()
{
    if (!gRecordingSites || tInBacktrace || gSiteCount >= kSiteCapacity)
        return;
    tInBacktrace = true;
    AllocationSite& site = gSites[gSiteCount++];
    site.depth = backtrace(site.frames, kSiteDepth);
    tInBacktrace = false;
}

void CountAllocation()
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tEngineThread && tDriverDepth == 0)
    {
        gEngineAllocations.fetch_add(1, std::memory_order_relaxed);
        RecordSite();
    }
}

#ifdef KRELO_BENCH_SANITIZED_ALLOCATOR
// The sanitizer's allocator serves every allocation (CI's smoke run): its hook counts them.
void CountSanitizedAllocation(void const volatile*, size_t)
{
    CountAllocation();
}
// The sanitizer installs a pair of hooks only: without a free hook it installs none and counts nothing.
void IgnoreSanitizedFree(void const volatile*) {}
int const gHookInstalled = __sanitizer_install_malloc_and_free_hooks(&CountSanitizedAllocation, &IgnoreSanitizedFree);
#endif
} // namespace

#ifndef KRELO_BENCH_SANITIZED_ALLOCATOR
extern "C" void* malloc(size_t size)
{
    CountAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    CountAllocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    CountAllocation();
    return __libc_realloc(block, size);
}
#endif

long AllocationCount()
{
    return gAllocations.load(std::memory_order_relaxed);
}

long EngineAllocationCount()
{
    return gEngineAllocations.load(std::memory_order_relaxed);
}

void MarkEngineThread()
{
    tEngineThread = true;
}

void EnterDriver()
{
    ++tDriverDepth;
}

void LeaveDriver()
{
    --tDriverDepth;
}

void RecordEngineAllocationSites(bool on)
{
    // The unwinder loads its library at its first use: that happens here, not inside malloc.
    void* warm[2];
    backtrace(warm, 2);
    gRecordingSites = on;
}

void PrintEngineAllocationSites(int fd)
{
    gRecordingSites = false;
    // Identical stacks together, the most frequent first (frame 0 and 1 are the counting itself).
    auto const same = [](AllocationSite const& a, AllocationSite const& b) {
        return a.depth == b.depth && std::memcmp(a.frames, b.frames, sizeof(void*) * size_t(a.depth)) == 0;
    };
    auto const less = [](AllocationSite const& a, AllocationSite const& b) {
        return a.depth != b.depth ? a.depth < b.depth : std::memcmp(a.frames, b.frames, sizeof(void*) * size_t(a.depth)) < 0;
    };
    std::sort(gSites, gSites + gSiteCount, less);
    struct Group
    {
        int first, count;
    };
    static Group groups[kSiteCapacity];
    int groupCount = 0;
    for (int i = 0; i < gSiteCount; i++)
        if (groupCount > 0 && same(gSites[groups[groupCount - 1].first], gSites[i]))
            groups[groupCount - 1].count++;
        else
            groups[groupCount++] = Group{i, 1};
    std::sort(groups, groups + groupCount, [](Group const& a, Group const& b) { return a.count > b.count; });
    dprintf(fd, "engine allocations recorded: %d in %d stacks\n", gSiteCount, groupCount);
    for (int g = 0; g < groupCount; g++)
    {
        AllocationSite const& site = gSites[groups[g].first];
        dprintf(fd, "== %d x\n", groups[g].count);
        backtrace_symbols_fd(site.frames + 2, std::max(0, site.depth - 2), fd);
    }
    gSiteCount = 0;
}

void StartEngineOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The player's classes without its answers; the class initialisers in the graphics stage.
    StartEngine(EngineStart{{&RegisterEngineClasses}, {}, kEngineStartWorld});
    InitializeEngineGraphics(false);
    SetPlayerDevice(PlayerDevice());
}

void StartRenderingOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The tool's classes: rendering, meshes, textures (render settings make the built-in textures as their
    // class starts) and the culling scene among them.
    StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {&InstallRenderHooks}});
}

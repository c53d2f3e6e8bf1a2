#include "bench/BenchSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Misc/Player/Player.h"
#include "tools/kdata/Kdata.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <atomic>
#include <cstdlib>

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

void CountAllocation()
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tEngineThread && tDriverDepth == 0)
        gEngineAllocations.fetch_add(1, std::memory_order_relaxed);
}

#ifdef KRELO_BENCH_SANITIZED_ALLOCATOR
// The sanitizer's allocator serves every allocation (CI's smoke run): its hook counts them.
void CountSanitizedAllocation(void const volatile*, size_t)
{
    CountAllocation();
}
int const gHookInstalled = __sanitizer_install_malloc_and_free_hooks(&CountSanitizedAllocation, nullptr);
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

void StartEngineOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterEngineClasses();
    InitializeEngineNoGraphics();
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
    kdata::EnsureEngineClasses();
    Krelo::GameObject::InitializeMessageIdentifiers();
    ManagerContext::InitializeClasses();
    RegisterDefaultTagsAndLayerMasks();
    Object::CallInitializeClass();
    Krelo::GameObject::InitializeMessageHandlers();
    InstallRenderHooks();
}

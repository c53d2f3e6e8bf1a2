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

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace
{
std::atomic<long> gAllocations{0};
}

extern "C" void* malloc(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

long AllocationCount()
{
    return gAllocations.load(std::memory_order_relaxed);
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

// The GL entry-point tables: the real one (core from libGLESv1_CM, extensions through
// eglGetProcAddress) and the counting one that tests switch in front of it.

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

#include <EGL/egl.h>

#include <string>

#include "Runtime/Utilities/LogAssert.h"

// Builds the tables, the name strings and the per-function counters from one macro list, so a
// GLESFunctionID indexes the names and the counters alike. LoadGLESFunctions fills s_Real first,
// then points each field of s_Counting at a thunk that forwards to s_Real, and only then sets
// g_GL. Switching the counting on or off just swaps that pointer; the counters keep their values
// until ResetGLCallCounts.
const GLESFunctions* g_GL = nullptr;

namespace
{
GLESFunctions s_Real;
GLESFunctions s_Counting;
bool s_Loaded = false;
bool s_LoadResult = false;
bool s_Counting_On = false;
unsigned long long s_Counts[kGLESFunctionCount];

const char* const kFunctionNames[kGLESFunctionCount] = {
#define KRELO_GLES_NAME(name) "gl" #name,
    KRELO_GLES_ALL_FUNCTIONS(KRELO_GLES_NAME)
#undef KRELO_GLES_NAME
};

// A counting entry point: tallies the call, then forwards it to the real table.
template <typename F>
struct CountingThunk;

// Splits the pointer type into result and arguments, so Call has the signature of the entry point
// it stands for and fits the same table field. Member and Index are template arguments, which
// gives each entry point its own function.
template <typename R, typename... A>
struct CountingThunk<R (*)(A...)>
{
    template <R (*GLESFunctions::*Member)(A...), int Index>
    static R Call(A... args)
    {
        ++s_Counts[Index];
        return (s_Real.*Member)(args...);
    }
};
} // namespace

bool LoadGLESFunctions()
{
    if (s_Loaded)
        return s_LoadResult;
    // Set before the work, so a failed load is not tried again: later calls return s_LoadResult,
    // still false.
    s_Loaded = true;

    // Core entry points are exported by the library.
#define KRELO_GLES_LOAD_CORE(name) s_Real.name = &::gl##name;
    KRELO_GLES_CORE_FUNCTIONS(KRELO_GLES_LOAD_CORE)
#undef KRELO_GLES_LOAD_CORE

    // Extensions come from the EGL loader.
    std::string missing;
#define KRELO_GLES_LOAD_OES(name)                                                                   \
    s_Real.name = reinterpret_cast<decltype(s_Real.name)>(eglGetProcAddress("gl" #name));         \
    if (s_Real.name == nullptr)                                                                     \
        missing += (missing.empty() ? "" : ", ") + std::string("gl" #name);
    KRELO_GLES_OES_FUNCTIONS(KRELO_GLES_LOAD_OES)
#undef KRELO_GLES_LOAD_OES
    if (!missing.empty())
    {
        ErrorString("OpenGLES entry points could not be loaded: " + missing);
        return false;
    }

#define KRELO_GLES_COUNTING(name) \
    s_Counting.name = &CountingThunk<decltype(s_Real.name)>::Call<&GLESFunctions::name, kGL_##name>;
    KRELO_GLES_ALL_FUNCTIONS(KRELO_GLES_COUNTING)
#undef KRELO_GLES_COUNTING

    s_LoadResult = true;
    // Counting may have been requested before the load, when SetGLCallCounting could only store
    // the flag.
    g_GL = s_Counting_On ? &s_Counting : &s_Real;
    return true;
}

const GLESFunctions& GetRealGLESFunctions()
{
    return s_Real;
}

void SetGLCallCounting(bool on)
{
    s_Counting_On = on;
    if (s_LoadResult)
        g_GL = on ? &s_Counting : &s_Real;
}

bool IsGLCallCounting()
{
    return s_Counting_On;
}

void ResetGLCallCounts()
{
    for (unsigned long long& count : s_Counts)
        count = 0;
}

unsigned long long GetGLCallCount()
{
    unsigned long long total = 0;
    for (unsigned long long count : s_Counts)
        total += count;
    return total;
}

unsigned long long GetGLCallCount(GLESFunctionID id)
{
    // kGLESFunctionCount is itself out of range and gives 0.
    return (id >= 0 && id < kGLESFunctionCount) ? s_Counts[id] : 0;
}

const char* GetGLESFunctionName(GLESFunctionID id)
{
    return (id >= 0 && id < kGLESFunctionCount) ? kFunctionNames[id] : "";
}

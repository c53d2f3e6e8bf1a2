// Script fields of behaviour records: damaged records of the field scripts through the streamed, the
// byte-swapped and the tolerant reader, inside one embedded runtime.
#include "tests/Mono/ScriptFieldFuzzEntry.h"
#include "tests/Mono/ScriptHostStartup.h"

#include <cstdio>
#include <cstdlib>

// The managed runtime keeps allocations of its own until exit: scripts/lsan.supp's rules.
extern "C" char const* __lsan_default_suppressions()
{
    return KRELO_LSAN_SUPPRESSIONS;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine logs every refused input to standard output; keep the fuzzer's output readable.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    if (!StartTestScriptHost(KRELO_FUZZ_MONO_DATA, "FuzzScripts.dll"))
        std::abort();
    InitScriptFieldFuzzing("FuzzScripts.dll");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FuzzScriptFieldRecord(data, size);
    return 0;
}

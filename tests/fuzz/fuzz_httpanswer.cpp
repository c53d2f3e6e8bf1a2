// HTTP answers from a loopback server through a script's download (libcurl, the download's buffer and
// web stream, the WWW members), inside one embedded runtime.

#include "tests/Mono/HttpAnswerFuzzEntry.h"
#include "tests/Mono/ScriptHostStartup.h"
#include "tests/fuzz/FuzzMain.h"

// The managed runtime keeps allocations of its own until exit: scripts/lsan.supp's rules.
extern "C" char const* __lsan_default_suppressions()
{
    return KRELO_LSAN_SUPPRESSIONS;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseOwnPreferencesFolder();
    // The engine logs every refused input to standard output; keep the fuzzer's output readable.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    if (!StartTestScriptHost(KRELO_FUZZ_MONO_DATA, "FuzzScripts.dll"))
        std::abort();
    StartHttpAnswerFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FuzzHttpAnswer(data, size);
    return 0;
}

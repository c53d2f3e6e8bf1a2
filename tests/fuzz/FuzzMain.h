#pragma once

// The two functions libFuzzer calls, around one entry point of the suite's fuzz entries: the engine logs
// every refused input to standard output, which goes to /dev/null to keep the fuzzer's output readable.
// The engine's preferences (read by the quality settings, written by scripts) live in a folder of the
// run's own, removed at exit, never in the host's.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline void UseOwnPreferencesFolder()
{
    static std::string folder;
    char pattern[] = "/tmp/krelo-fuzz-prefs-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    folder = pattern;
    setenv("KRELO_PREFS_DIR", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

#define KRELO_FUZZ_MAIN(call)                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                         \
    {                                                                          \
        UseOwnPreferencesFolder();                                             \
        if (std::freopen("/dev/null", "w", stdout) == nullptr)                 \
            return 0;                                                          \
        return 0;                                                              \
    }                                                                          \
    extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)    \
    {                                                                          \
        call;                                                                  \
        return 0;                                                              \
    }

#pragma once

// The two functions libFuzzer calls, around one entry point of the suite's fuzz entries: the engine logs
// every refused input to standard output, which goes to /dev/null to keep the fuzzer's output readable.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#define KRELO_FUZZ_MAIN(call)                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                         \
    {                                                                          \
        if (std::freopen("/dev/null", "w", stdout) == nullptr)                 \
            return 0;                                                          \
        return 0;                                                              \
    }                                                                          \
    extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)    \
    {                                                                          \
        call;                                                                  \
        return 0;                                                              \
    }

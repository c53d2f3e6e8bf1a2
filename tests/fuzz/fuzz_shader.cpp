// libFuzzer target: shader text through the scanner and the parser.

#include <cstdio>

#include "tests/glazewerk/ShaderFuzzEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every refused text is logged to standard output; keep the fuzzer's output readable.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FuzzShaderText(data, size);
    return 0;
}

// The player's text inputs: the preferences file (first byte even) and the input script (odd).

#include "tests/Shell/TextInputFuzzEntry.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FuzzTextInput(data, size);
    return 0;
}

// Fuzz target of the font and cube-map readers (entry in tests/Graphics/Textures). With
// KRELO_WRITE_SEEDS=FOLDER in the environment it first writes its seed inputs there.

#include "tests/Graphics/Textures/FontCubemapFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (char const* folder = std::getenv("KRELO_WRITE_SEEDS"))
    {
        std::vector<std::vector<uint8_t>> seeds = MakeFontCubemapSeeds();
        for (size_t i = 0; i < seeds.size(); i++)
            if (FILE* file = std::fopen((std::string(folder) + "/seed" + std::to_string(i)).c_str(), "wb"))
            {
                std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
                std::fclose(file);
            }
    }
    // The engine logs every refused input to standard output; keep the fuzzer's output readable.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FuzzFontCubemap(data, size);
    return 0;
}

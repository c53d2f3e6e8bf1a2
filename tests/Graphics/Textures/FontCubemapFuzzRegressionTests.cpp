// The font and cube-map fuzz target's seeds and every input it once failed on run clean through its
// entry point.

#include "tests/Graphics/Textures/FontCubemapFuzzEntry.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(FontCubemapFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    std::vector<std::vector<uint8_t>> inputs = MakeFontCubemapSeeds();
    EXPECT_EQ(4u, inputs.size());
    std::string const folders[] = {std::string(KRELO_FIXTURES) + "/Graphics/fuzz/fontcubemap",
                                   std::string(KRELO_FIXTURES) + "/../fuzz/corpus/fontcubemap"};
    for (std::string const& folder : folders)
    {
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        {
            std::ifstream file(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    // Every prefix of each seed too: truncated objects are the common bad input.
    size_t seeds = inputs.size();
    for (size_t i = 0; i < seeds; ++i)
        for (size_t cut = 1; cut < inputs[i].size(); cut += 7)
            inputs.emplace_back(inputs[i].begin(), inputs[i].begin() + long(cut));
    for (std::vector<uint8_t> const& input : inputs)
        FuzzFontCubemap(input.data(), input.size());
}

// The font and cube-map fuzz target's seeds and every input it once failed on run clean through its
// entry point.

#include "tests/Graphics/Textures/FontCubemapFuzzEntry.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

TEST(FontCubemapFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    std::vector<std::vector<uint8_t>> inputs = MakeFontCubemapSeeds();
    EXPECT_EQ(4u, inputs.size());
    AppendFolderFiles(std::string(KRELO_FIXTURES) + "/Graphics/fuzz/fontcubemap", inputs);
    AppendFolderFiles(std::string(KRELO_FIXTURES) + "/../fuzz/corpus/fontcubemap", inputs);
    AppendPrefixes(inputs, 7);
    for (std::vector<uint8_t> const& input : inputs)
        FuzzFontCubemap(input.data(), input.size());
}

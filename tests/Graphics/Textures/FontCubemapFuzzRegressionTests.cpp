// The font and cube-map fuzz target's seeds and every input it once failed on run clean through its
// entry point.

#include "tests/Graphics/Textures/FontCubemapFuzzEntry.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

TEST(FontCubemapFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    std::vector<std::vector<uint8_t>> inputs = MakeFontCubemapSeeds();
    EXPECT_EQ(4u, inputs.size());
    for (std::vector<uint8_t>& input : FuzzReplayInputs("fontcubemap"))
        inputs.push_back(std::move(input));
    AppendPrefixes(inputs, 7);
    for (std::vector<uint8_t> const& input : inputs)
        FuzzFontCubemap(input.data(), input.size());
}

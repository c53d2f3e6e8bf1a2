// The font and cube-map fuzz target's seeds and every input it once failed on run clean through its
// entry point.

#include "tests/Graphics/Textures/FontCubemapFuzzEntry.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(FontCubemapFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    std::vector<std::vector<uint8_t>> inputs = MakeFontCubemapSeeds();
    EXPECT_EQ(6u, inputs.size());
    for (std::vector<uint8_t>& input : FuzzReplayInputs("fontcubemap"))
        inputs.push_back(std::move(input));
    AppendPrefixes(inputs, 7);
    for (std::vector<uint8_t> const& input : inputs)
        FuzzFontCubemap(input.data(), input.size());
}

// The corpus holds the generated seeds (cube maps with RGBA, DXT1, DXT3 and DXT5 faces, not placeholders):
// fuzz_fontcubemap with KRELO_WRITE_SEEDS=tests/fuzz/corpus/fontcubemap writes them again.
TEST(FontCubemapFuzzRegression, TheCorpusHoldsTheGeneratedSeeds)
{
    std::vector<std::vector<uint8_t>> seeds = MakeFontCubemapSeeds();
    std::string const folder = FindFuzzTarget("fontcubemap")->corpusFolder;
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ifstream in(folder + "/seed" + std::to_string(i), std::ios::binary);
        std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(committed == seeds[i]) << "seed" << i << " differs from the generated one";
        EXPECT_GT(committed.size(), 100u) << "seed" << i;
    }
}

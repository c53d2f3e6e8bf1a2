// The web-stream bundle fuzz target's seeds and every input it once failed on run clean through its
// entry, whole and cut short; the seed containers (written by the data tool) become bundles there.

#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/kdata/WebBundleFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

TEST(WebBundleFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    LogRecorder quiet;
    size_t bundles = 0;
    for (std::vector<uint8_t> const& input : FuzzReplayInputs("webbundle"))
    {
        bundles += FuzzWebStreamBundle(input.data(), input.size()) ? 1 : 0;
        FuzzWebStreamBundle(input.data(), input.size() - input.size() / 3);
    }
    EXPECT_GT(bundles, 0u) << "no input makes a bundle";
}

// The data tool's description fuzz target: its seeds and every input it once failed on run clean
// through its entry, whole, cut short and read as the other kind of description; every seed (a
// description of each class the tool writes, and bundles) builds.

#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/kdata/DescriptionFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

TEST(DescriptionFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    std::optional<FuzzTargetEntry> const entry = FindFuzzTarget("description");
    ASSERT_TRUE(entry);
    // The corpus comes first
    size_t const seeds = FuzzFolderFiles(entry->corpusFolder).size();
    std::vector<std::vector<uint8_t>> inputs = FuzzReplayInputs("description");
    LogRecorder quiet;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        std::vector<uint8_t>& input = inputs[i];
        bool const built = FuzzDescription(input.data(), input.size());
        EXPECT_TRUE(built || i >= seeds) << FuzzFolderFiles(entry->corpusFolder)[i] << " does not build";
        FuzzDescription(input.data(), input.size() / 2);
        if (!input.empty())
        {
            input[0] ^= 1;
            FuzzDescription(input.data(), input.size());
        }
    }
}

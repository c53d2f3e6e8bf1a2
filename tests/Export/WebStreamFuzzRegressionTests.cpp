// The web stream fuzz target's seeds and every input it once failed on run clean through its entry.

#include "tests/Export/ExportTestUtils.h"
#include "tests/Export/WebStreamFuzzEntry.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(WebStreamFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    std::vector<std::string> inputs;
    std::error_code error;
    for (char const* folder : {"Serialize/fuzz/webstream", "../fuzz/corpus/webstream"})
        for (auto const& entry : std::filesystem::directory_iterator(std::string(KRELO_FIXTURES) + "/" + folder, error))
            inputs.push_back(std::string(folder) + "/" + entry.path().filename().string());
    EXPECT_GE(inputs.size(), 3u);
    StdoutCapture quiet;
    for (std::string const& input : inputs)
    {
        SCOPED_TRACE(input);
        std::vector<UInt8> bytes = ReadFixture(input);
        ASSERT_FALSE(bytes.empty());
        // Every split the first byte can choose, and a cut container.
        for (UInt8 selector : {UInt8(0), UInt8(1), UInt8(0x81), UInt8(0xFE)})
        {
            bytes[0] = selector;
            FuzzWebStream(bytes.data(), bytes.size());
            FuzzWebStream(bytes.data(), bytes.size() / 2);
        }
    }
    quiet.Finish();
}

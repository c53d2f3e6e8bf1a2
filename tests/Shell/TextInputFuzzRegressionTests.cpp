// The text-input and command-line fuzz targets' seeds, their prefixes and every input they once failed on
// run clean through their entries.

#include "tests/Shell/CommandLineFuzzEntry.h"
#include "tests/Shell/TextInputFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

TEST(TextInputFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    StdoutCapture quiet;
    for (std::vector<uint8_t> const& input : FuzzReplayInputs("textinput"))
        for (size_t length = 0; length <= input.size(); length += 1 + input.size() / 8)
            FuzzTextInput(input.data(), length);
    quiet.Finish();
}

TEST(CommandLineFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    for (std::vector<uint8_t> const& input : FuzzReplayInputs("commandline"))
        for (size_t length = 0; length <= input.size(); length += 1 + input.size() / 8)
            FuzzCommandLine(input.data(), length);
}

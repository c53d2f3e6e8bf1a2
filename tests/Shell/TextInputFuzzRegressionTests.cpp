// The text-input fuzz target's seeds, their prefixes and every input it once failed on run clean
// through its entry.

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

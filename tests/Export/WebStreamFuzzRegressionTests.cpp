// The web stream fuzz target's seeds and every input it once failed on run clean through its entry.

#include "tests/Export/ExportTestUtils.h"
#include "tests/Export/WebStreamFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>


TEST(WebStreamFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    StdoutCapture quiet;
    for (std::vector<UInt8> bytes : FuzzReplayInputs("webstream"))
    {
        if (bytes.empty())
            continue;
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

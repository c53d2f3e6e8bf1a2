// The download-request fuzz target's seeds and every input it once failed on run clean through its
// entry; the seeds reach both sides of both checks.

#include "tests/Export/WWWRequestFuzzEntry.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

TEST(WWWRequestFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    int reached = 0;
    int refused = 0;
    for (std::vector<uint8_t> const& input : FuzzReplayInputs("wwwrequest"))
    {
        int const outcome = FuzzWWWRequest(input.data(), input.size());
        reached |= outcome;
        refused |= ~outcome & (kResolvedLocalFile | kAcceptedRequest);
        // Cut short, the URL or a header loses its end
        FuzzWWWRequest(input.data(), input.size() / 2);
    }
    EXPECT_EQ(kResolvedLocalFile | kAcceptedRequest, reached);
    EXPECT_EQ(kResolvedLocalFile | kAcceptedRequest, refused);
}

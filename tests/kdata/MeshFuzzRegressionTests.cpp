// The mesh fuzz target's seeds, their prefixes and every input it once failed on run clean through its
// entry point.

#include "tests/kdata/MeshFuzzEntry.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

TEST(MeshFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    std::vector<std::vector<uint8_t>> inputs = MakeMeshSeeds();
    ASSERT_EQ(7u, inputs.size());
    // KRELO_MESH_SEEDS=FOLDER writes the seeds there (the fuzz corpus is made this way).
    if (const char* folder = std::getenv("KRELO_MESH_SEEDS"))
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            std::ofstream file(std::string(folder) + "/seed" + std::to_string(i), std::ios::binary);
            file.write(reinterpret_cast<const char*>(inputs[i].data()), std::streamsize(inputs[i].size()));
        }
    for (std::vector<uint8_t>& input : FuzzReplayInputs("mesh"))
        inputs.push_back(std::move(input));
    AppendPrefixes(inputs, 13);
    for (std::vector<uint8_t> const& input : inputs)
        FuzzMeshReader(input.data(), input.size());
}

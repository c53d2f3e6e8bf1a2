// The mesh fuzz target's seeds, their prefixes and every input it once failed on run clean through its
// entry point.

#include "tests/kdata/MeshFuzzEntry.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TEST(MeshFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    std::vector<std::vector<uint8_t>> inputs = MakeMeshSeeds();
    ASSERT_EQ(5u, inputs.size());
    // KRELO_MESH_SEEDS=FOLDER writes the seeds there (the fuzz corpus is made this way).
    if (const char* folder = std::getenv("KRELO_MESH_SEEDS"))
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            std::ofstream file(std::string(folder) + "/seed" + std::to_string(i), std::ios::binary);
            file.write(reinterpret_cast<const char*>(inputs[i].data()), std::streamsize(inputs[i].size()));
        }
    std::string const folders[] = {std::string(KRELO_FIXTURES) + "/kdata/fuzz/mesh",
                                   std::string(KRELO_FIXTURES) + "/../fuzz/corpus/mesh"};
    for (std::string const& folder : folders)
    {
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        {
            std::ifstream file(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    // Every prefix of each seed too: truncated meshes are the common bad input.
    size_t seeds = inputs.size();
    for (size_t i = 0; i < seeds; ++i)
        for (size_t cut = 1; cut < inputs[i].size(); cut += 13)
            inputs.emplace_back(inputs[i].begin(), inputs[i].begin() + long(cut));
    for (std::vector<uint8_t> const& input : inputs)
        FuzzMeshReader(input.data(), input.size());
}

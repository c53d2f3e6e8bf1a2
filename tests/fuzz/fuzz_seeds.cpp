/*
 * Writes the starting inputs of two fuzz targets, one file for each seed, into the two folders
 * named on the command line, and returns 2 without writing when that count is wrong.
 */
#include "tests/Serialize/FuzzEntries.h"

#include <cstdio>
#include <string>

namespace
{
void WriteSeeds(std::string const& folder, std::vector<std::vector<uint8_t>> const& seeds)
{
    for (size_t i = 0; i < seeds.size(); i++)
    {
        std::string path = folder + "/seed" + std::to_string(i);
        // A seed whose file cannot be opened is skipped; the rest are still tried.
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
            std::fclose(file);
        }
    }
}
} // namespace

// fuzz_seeds <typetree corpus folder> <safebinaryread corpus folder>
int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    WriteSeeds(argv[1], MakeTypeTreeSeeds());
    WriteSeeds(argv[2], MakeSafeBinaryReadSeeds());
    return 0;
}

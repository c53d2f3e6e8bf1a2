#include "tests/Serialize/FuzzEntries.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::vector<std::string> KeptFilesIn(std::string const& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] != '.')
                files.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    return files;
}

Bytes ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// Every input a fuzzer once failed on, and the seeds, run clean through the same entry points.
TEST(FuzzRegression, ReplaysKeptInputsAndSeeds)
{
    LogRecorder quiet;
    for (std::string const& path : KeptFilesIn(std::string(KRELO_FIXTURES) + "/Serialize/fuzz/typetree"))
    {
        Bytes input = ReadFile(path);
        FuzzTypeTreeDecoder(input.data(), input.size());
    }
    for (std::string const& path : KeptFilesIn(std::string(KRELO_FIXTURES) + "/Serialize/fuzz/safebinaryread"))
    {
        Bytes input = ReadFile(path);
        FuzzSafeBinaryRead(input.data(), input.size());
    }
    for (auto const& seed : MakeTypeTreeSeeds())
        FuzzTypeTreeDecoder(seed.data(), seed.size());
    for (auto const& seed : MakeSafeBinaryReadSeeds())
        FuzzSafeBinaryRead(seed.data(), seed.size());
}

// The seed of the tolerant-reading target is a valid tree and object: it reads back whole.
TEST(FuzzRegression, SeedIsAValidObject)
{
    auto seeds = MakeSafeBinaryReadSeeds();
    ASSERT_EQ(2u, seeds.size());
    Bytes const& seed = seeds[0];
    size_t treeLength = seed[0] | (static_cast<size_t>(seed[1]) << 8);
    UInt8 const* cursor = seed.data() + 3;
    TypeTree tree;
    ASSERT_TRUE(ReadTypeTree(tree, cursor, cursor + treeLength, 7, false));
    Bytes object(seed.begin() + 3 + treeLength, seed.end());
    LogRecorder log;
    Sample back;
    ReadSafe(tree, object, back, kReadWriteFromSerializedFile);
    EXPECT_TRUE(back == Sample::Filled());
    EXPECT_EQ(0u, log.Count());
}

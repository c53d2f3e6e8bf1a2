#include "tests/Serialize/FuzzEntries.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

// Every input a fuzzer once failed on, the committed corpora and the generated seeds run clean
// through the same entry points.
TEST(FuzzRegression, ReplaysKeptInputsAndSeeds)
{
    LogRecorder quiet;
    for (Bytes const& input : FuzzReplayInputs("typetree"))
        FuzzTypeTreeDecoder(input.data(), input.size());
    for (Bytes const& input : FuzzReplayInputs("safebinaryread"))
        FuzzSafeBinaryRead(input.data(), input.size());
    for (auto const& seed : MakeTypeTreeSeeds())
        FuzzTypeTreeDecoder(seed.data(), seed.size());
    for (auto const& seed : MakeSafeBinaryReadSeeds())
        FuzzSafeBinaryRead(seed.data(), seed.size());
}

// The target table names every fuzz target with a seed corpus, some test replays each target's inputs,
// and every folder of kept inputs belongs to a target of the table under the area it names (else the
// suite would never replay it).
TEST(FuzzRegression, TargetTableCoversTargetsAndKeptInputs)
{
    std::vector<FuzzTargetEntry> targets = ReadFuzzTargets();
    ASSERT_FALSE(targets.empty());
    std::string testSources;
    for (auto const& file : std::filesystem::recursive_directory_iterator(FuzzSourceRoot() + "/tests"))
        if (file.path().extension() == ".cpp")
        {
            std::ifstream in(file.path());
            testSources.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    std::set<std::string> keptFolders;
    for (FuzzTargetEntry const& entry : targets)
    {
        EXPECT_TRUE(std::filesystem::exists(FuzzSourceRoot() + "/tests/fuzz/fuzz_" + entry.name + ".cpp")) << entry.name;
        EXPECT_FALSE(FuzzFolderFiles(entry.corpusFolder).empty()) << entry.corpusFolder;
        EXPECT_NE(std::string::npos, testSources.find("FuzzReplayInputs(\"" + entry.name + "\")"))
            << "no test replays the inputs of fuzz_" << entry.name;
        keptFolders.insert(std::filesystem::weakly_canonical(entry.keptFolder).string());
    }
    std::error_code error;
    for (auto const& area : std::filesystem::directory_iterator(KRELO_FIXTURES, error))
        for (auto const& kept : std::filesystem::directory_iterator(area.path() / "fuzz", error))
            EXPECT_EQ(1u, keptFolders.count(std::filesystem::weakly_canonical(kept.path()).string()))
                << kept.path() << " belongs to no target of tests/fuzz/targets";
    for (auto const& source : std::filesystem::directory_iterator(FuzzSourceRoot() + "/tests/fuzz", error))
    {
        std::string name = source.path().stem().string();
        if (name.rfind("fuzz_", 0) == 0 && name != "fuzz_seeds")
            EXPECT_TRUE(std::any_of(targets.begin(), targets.end(),
                                    [&](FuzzTargetEntry const& entry) { return "fuzz_" + entry.name == name; }))
                << name << " is not in tests/fuzz/targets";
    }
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

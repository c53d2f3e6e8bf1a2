#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileFuzzEntry.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
std::vector<std::string> FilesIn(std::string const& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path().string());
    return files;
}

std::string SeedFolder()
{
    return std::string(KRELO_FIXTURES) + "/../fuzz/corpus/datafile";
}
} // namespace

// Every input the data-file fuzzer once failed on, and its seeds, run clean through its entry point.
TEST(DataFileFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    LogRecorder quiet;
    std::vector<std::string> inputs = FilesIn(FixturePath("Serialize/fuzz/datafile"));
    std::vector<std::string> seeds = FilesIn(SeedFolder());
    EXPECT_FALSE(seeds.empty());
    inputs.insert(inputs.end(), seeds.begin(), seeds.end());
    for (std::string const& path : inputs)
    {
        SCOPED_TRACE(path);
        std::vector<UInt8> bytes = kdata::ReadBinaryFile(path);
        FuzzDataFile(bytes.data(), bytes.size());
        // Every prefix is a truncated file: rejected or read without a fault.
        for (size_t length : {size_t(0), size_t(11), size_t(12), bytes.size() / 2, bytes.size() - 1})
        {
            if (length <= bytes.size())
                FuzzDataFile(bytes.data(), length);
        }
    }
}

// The seeds (every byte order, versions 3 to 6) are valid files: all objects load without a message.
TEST(DataFileFuzzRegression, SeedsAreValidDataFiles)
{
    for (std::string const& path : FilesIn(SeedFolder()))
    {
        SCOPED_TRACE(path);
        std::vector<UInt8> bytes = kdata::ReadBinaryFile(path);
        PathNamePersistentManager manager(0, 2);
        ASSERT_TRUE(manager.LoadMemoryStream("seed", bytes.data(), bytes.size()));
        LogRecorder log;
        ASSERT_EQ(0, manager.LoadFileCompletely("seed", nullptr, -1));
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
        TextAsset* text = PPtr<TextAsset>(manager.GetInstanceIDFromPathAndFileID("seed", 20));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("s", text->GetScript());
        std::set<SInt32> loaded;
        manager.GetLoadedObjectIDsAtPath("seed", &loaded);
        EXPECT_EQ(9u, loaded.size());
        for (SInt32 id : loaded)
            delete Object::IDToPointer(id);
    }
}

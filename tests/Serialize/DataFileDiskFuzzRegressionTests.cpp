// The disk data-file fuzz target's seeds and every input it once failed on run clean through its
// entry; the seeds read as the data folder they stand for.

#include "tests/Serialize/DataFileDiskFuzzEntry.h"

#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace
{
std::vector<uint8_t> DiskSeed(std::string const& name)
{
    std::ifstream in(FindFuzzTarget("datafiledisk")->corpusFolder + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(DataFileDiskFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    LogRecorder quiet;
    for (std::vector<uint8_t> const& bytes : FuzzReplayInputs("datafiledisk"))
    {
        FuzzDataFileOnDisk(bytes.data(), bytes.size());
        // Truncated folders: files cut short, the later ones missing.
        for (size_t length : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
            FuzzDataFileOnDisk(bytes.data(), length);
    }
}

// A whole level over 64 KiB reads through the file cache's blocks; a level whose mesh lies in the shared
// assets reads it from there.
TEST(DataFileDiskFuzzRegression, SeedsReadAsTheirDataFolders)
{
    struct Case
    {
        char const* seed;
        size_t files;
        size_t minimumSize;
        size_t objects;
    };
    Case const cases[] = {
        {"level-MainMenu", 1, 65537, 57},
        {"mesh-in-shared-assets", 2, 0, 4},
        {"reference-leaving-the-folder", 2, 0, 4},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.seed);
        std::vector<uint8_t> bytes = DiskSeed(c.seed);
        EXPECT_EQ(c.files, SplitDataFiles(bytes.data(), bytes.size()).size());
        EXPECT_GE(bytes.size(), c.minimumSize);
        LogRecorder log;
        EXPECT_EQ(c.objects, FuzzDataFileOnDisk(bytes.data(), bytes.size()));
    }
}

// A level naming its shared assets by a path that leaves the data folder: with the target's check the
// reference reads as none, without it the mesh is read from outside.
TEST(DataFileDiskFuzzRegression, TheReferenceCheckKeepsReferencesInsideTheFolder)
{
    std::vector<uint8_t> seed = DiskSeed("reference-leaving-the-folder");
    std::vector<std::string> files = SplitDataFiles(seed.data(), seed.size());
    ASSERT_EQ(2u, files.size());
    char pattern[] = "/tmp/krelo-disk-references-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string const root = pattern;
    std::filesystem::create_directories(root + "/data");
    std::filesystem::create_directories(root + "/outside");
    std::ofstream(root + "/data/level0", std::ios::binary) << files[0];
    std::ofstream(root + "/outside/sharedassets0.assets", std::ios::binary) << files[1];
    std::string const previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(root + "/data");
    for (bool checked : {true, false})
    {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        LogRecorder quiet;
        PathNamePersistentManager manager(0, 2);
        if (checked)
            manager.SetDiskReferenceCheck(
                [](FileIdentifier const& identifier) { return identifier.pathName.find('/') == std::string::npos; });
        ASSERT_EQ(0, manager.LoadFileCompletely("level0", nullptr, -1));
        MeshFilter* filter = PPtr<MeshFilter>(manager.GetInstanceIDFromPathAndFileID("level0", 3));
        ASSERT_NE(nullptr, filter);
        Mesh* mesh = filter->GetSharedMesh();
        EXPECT_EQ(checked, mesh == nullptr);
        std::set<SInt32> loaded;
        manager.GetLoadedObjectIDsAtPath("level0", &loaded);
        manager.GetLoadedObjectIDsAtPath("../outside/sharedassets0.assets", &loaded);
        for (SInt32 id : loaded)
            delete Object::IDToPointer(id);
    }
    File::SetCurrentDirectory(previous);
    std::filesystem::remove_all(root);
}

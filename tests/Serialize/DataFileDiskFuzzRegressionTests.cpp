// The disk data-file fuzz target's seeds and every input it once failed on run clean through its
// entry; the seeds read as the data folder they stand for.

#include "tests/Serialize/DataFileDiskFuzzEntry.h"

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// A folder of the test's own holding data files, the current directory between Enter and the end.
class ScratchDataFolder
{
public:
    ScratchDataFolder()
    {
        char pattern[] = "/tmp/krelo-disk-data-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_Root = pattern;
    }
    ~ScratchDataFolder()
    {
        if (!m_Previous.empty())
            File::SetCurrentDirectory(m_Previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    bool Made() const { return !m_Root.empty(); }
    // Writes bytes to a path inside the folder, making its parents.
    void Write(std::string const& path, std::string const& bytes)
    {
        std::filesystem::path const full = m_Root + "/" + path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }
    void Enter(std::string const& folder)
    {
        m_Previous = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Root + "/" + folder);
    }

private:
    std::string m_Root;
    std::string m_Previous;
};

// Destroys every object the manager loaded from the given paths.
void DestroyLoaded(PersistentManager& manager, std::initializer_list<char const*> paths)
{
    std::set<SInt32> loaded;
    for (char const* path : paths)
        manager.GetLoadedObjectIDsAtPath(path, &loaded);
    for (SInt32 id : loaded)
        delete Object::IDToPointer(id);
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
        {"texture-over-cache-blocks", 2, 65537, 4},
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
    ScratchDataFolder folder;
    ASSERT_TRUE(folder.Made());
    folder.Write("data/level0", files[0]);
    folder.Write("outside/sharedassets0.assets", files[1]);
    folder.Enter("data");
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
        DestroyLoaded(manager, {"level0", "../outside/sharedassets0.assets"});
    }
}

// A level's GUI texture in the shared assets, 64 KiB of pixels read in one piece: the whole 16 KiB
// blocks inside it come straight from the file, the ends through the cache, and every pixel is the one
// the seed's writer (tests/fuzz/make_datafiledisk_seeds.py) put there.
TEST(DataFileDiskFuzzRegression, ATextureOverSeveralCacheBlocksReadsWhole)
{
    std::vector<uint8_t> seed = DiskSeed("texture-over-cache-blocks");
    std::vector<std::string> files = SplitDataFiles(seed.data(), seed.size());
    ASSERT_EQ(2u, files.size());
    ScratchDataFolder folder;
    ASSERT_TRUE(folder.Made());
    folder.Write("level0", files[0]);
    folder.Write("sharedassets0.assets", files[1]);
    folder.Enter(".");
    LogRecorder log;
    PathNamePersistentManager manager(0, 2);
    ASSERT_EQ(0, manager.LoadFileCompletely("level0", nullptr, -1));
    GUITexture* picture = PPtr<GUITexture>(manager.GetInstanceIDFromPathAndFileID("level0", 3));
    ASSERT_NE(nullptr, picture);
    Texture2D* texture = dynamic_cast<Texture2D*>(picture->GetTexture());
    ASSERT_NE(nullptr, texture);
    int const size = 128;
    EXPECT_EQ(size, texture->GetDataWidth());
    EXPECT_EQ(size, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
    UInt8 const* pixels = texture->GetRawImageData();
    ASSERT_NE(nullptr, pixels);
    int wrong = 0;
    // Rows are stored bottom up: stored row 0 is the picture's last row.
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x)
        {
            int const y = size - 1 - row;
            UInt8 const expected[4] = {static_cast<UInt8>(x), static_cast<UInt8>(y),
                                       static_cast<UInt8>((7 * x + 13 * y) % 256), 255};
            if (std::memcmp(expected, pixels + 4 * (row * size + x), 4) != 0 && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
    DestroyLoaded(manager, {"level0", "sharedassets0.assets"});
}

// Data files read from a data folder on disk, the way the player reads its levels and shared assets.

#include "tests/Serialize/DataFileDiskFuzzEntry.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "tests/Serialize/DataFileFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

char const kNextDataFile[16] = {'\0', '\0', 'K', 'r', 'e', 'l', 'o', 'N', 'e', 'x', 't', 'F', 'i', 'l', 'e', '\0'};

namespace
{
char const* const kDataFileNames[] = {"level0", "sharedassets0.assets", "sharedassets1.assets"};

// The run's data folder, removed at exit (never destroyed itself: the exit handler still reads it).
std::string const& DiskFuzzFolder()
{
    static std::string const* const folder = [] {
        char pattern[] = "/tmp/krelo-fuzz-data-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        std::string const* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(DiskFuzzFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

// A reference may name another file of the folder only: a plain name, no folder part.
bool StaysInTheFolder(FileIdentifier const& identifier)
{
    std::string const& path = identifier.pathName;
    return !path.empty() && path != "." && path != ".." && path.find('/') == std::string::npos;
}
} // namespace

std::vector<std::string> SplitDataFiles(uint8_t const* data, size_t size)
{
    std::vector<std::string> files(1);
    std::string const all(reinterpret_cast<char const*>(data), size);
    std::string const marker(kNextDataFile, sizeof(kNextDataFile));
    size_t start = 0;
    for (size_t at; files.size() < 3 && (at = all.find(marker, start)) != std::string::npos; start = at + marker.size())
    {
        files.back() = all.substr(start, at - start);
        files.emplace_back();
    }
    files.back() = all.substr(start);
    return files;
}

size_t FuzzDataFileOnDisk(uint8_t const* data, size_t size)
{
    StartFuzzedEngineOnce();
    std::string const& folder = DiskFuzzFolder();
    std::vector<std::string> files = SplitDataFiles(data, size);
    for (size_t i = 0; i < 3; ++i)
    {
        std::string const path = folder + "/" + kDataFileNames[i];
        if (i >= files.size())
        {
            std::remove(path.c_str());
            continue;
        }
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(files[i].data(), 1, files[i].size(), file);
            std::fclose(file);
        }
    }

    // The data folder is the current directory, as in the player.
    std::string const previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(folder);
    size_t count = 0;
    {
        PathNamePersistentManager manager(0, 2);
        manager.SetDiskReferenceCheck(StaysInTheFolder);
        std::set<SInt32> loaded;
        for (size_t i = 0; i < files.size(); ++i)
            manager.LoadFileCompletely(kDataFileNames[i], nullptr, -1);
        for (char const* name : kDataFileNames)
            manager.GetLoadedObjectIDsAtPath(name, &loaded);
        count = loaded.size();
        // Destroying one object may destroy others (a game object its components).
        for (SInt32 id : loaded)
            delete Object::IDToPointer(id);
    }
    File::SetCurrentDirectory(previous);
    return count;
}

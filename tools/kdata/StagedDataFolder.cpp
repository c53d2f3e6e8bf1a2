// The bundle's data folder built beside the old one and swapped in whole (StagedDataFolder.h).

#include "tools/kdata/StagedDataFolder.h"

#include "tools/kdata/Kdata.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/WholeFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kdata
{
namespace
{
// Builds a replacement data folder under a temporary name in the bundle folder and swaps it for
// Data by rename. The constructor checks what stands at Data and makes the new folder, the write
// calls fill it, and Commit carries over the old entries that are not built, syncs and swaps.
// Until m_Committed is set, the destructor undoes the work: moved entries go back first, then the
// new folder is deleted.
char const kStagedFolderPattern[] = ".Data.kdata-XXXXXX";

// Returning 0 keeps nftw walking after an entry that could not be removed, so as much as possible
// is cleared.
int RemoveTreeEntry(char const* path, struct stat const*, int, struct FTW*)
{
    remove(path);
    return 0;
}

// Removes a folder with everything in it; links in it are removed, never followed.
void RemoveStagedTree(std::string const& folder)
{
    // FTW_DEPTH visits a folder after its contents, which remove() needs because it deletes only
    // empty folders.
    nftw(folder.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A new empty folder in the bundle folder, for the build's files or for the old folder set aside.
std::string MakeStagedFolder(std::string const& bundle)
{
    std::string folder = AppendPathName(bundle, kStagedFolderPattern);
    // mkdtemp writes the chosen name over the X characters in place, so the string returned below
    // holds the real path.
    if (mkdtemp(&folder[0]) == nullptr)
        throw Error("can't make a folder in '" + bundle + "': " + std::strerror(errno));
    return folder;
}
} // namespace

StagedDataFolder::StagedDataFolder(std::string const& bundleFolder)
    : m_Bundle(bundleFolder), m_Data(AppendPathName(bundleFolder, "Data"))
{
    if (!CreateDirectoryRecursive(m_Bundle))
        throw Error("can't make '" + m_Bundle + "': " + std::strerror(errno));
    // What stands at Data is replaced only when it is a folder of this user.
    struct stat info;
    mode_t mode = 0755;
    // lstat rather than stat, so that a link at Data is seen as a link and not as its target.
    if (lstat(m_Data.c_str(), &info) == 0)
    {
        if (S_ISLNK(info.st_mode))
            throw Error("'" + m_Data + "' is a symbolic link: kdata writes only inside the bundle folder, never through a link");
        if (!S_ISDIR(info.st_mode))
            throw Error("'" + m_Data + "' is not a folder");
        if (info.st_uid != geteuid())
            throw Error("'" + m_Data + "' is another user's folder: kdata replaces only its own");
        m_HadOld = true;
        mode = info.st_mode & 07777;
    }
    else if (errno != ENOENT)
        throw Error("can't use '" + m_Data + "': " + std::strerror(errno));
    // Made after the checks: a constructor that throws runs no destructor, so nothing would remove
    // the folder.
    m_New = MakeStagedFolder(m_Bundle);
    // mkdtemp makes a folder only its owner can enter, so the old folder's mode, or 0755 for a
    // first build, is set here.
    chmod(m_New.c_str(), mode);
}

StagedDataFolder::~StagedDataFolder()
{
    if (m_Committed)
        return;
    // This has to precede the removal, or the moved entries would be deleted with the new folder.
    ReturnCarriedEntries();
    RemoveStagedTree(m_New);
}

void StagedDataFolder::WriteFile(std::string const& name, std::vector<UInt8> const& bytes)
{
    if (!WriteNewSyncedFile(AppendPathName(m_New, name), bytes.data(), bytes.size(), 0644))
        throw Error("can't write '" + AppendPathName(m_Data, name) + "': " + std::strerror(errno) +
                    (m_HadOld ? " (the data folder is left as it was)" : ""));
}

void StagedDataFolder::LinkOrCopyFile(std::string const& source, std::string const& name)
{
    // A hard link shares the source's data, so a later change made in place shows under both
    // names.
    if (link(source.c_str(), AppendPathName(m_New, name).c_str()) != 0)
        WriteFile(name, ReadBinaryFile(source));
}

void StagedDataFolder::Commit(std::function<bool(std::string const& name, mode_t type)> const& isBuilt)
{
    CarryOldEntries(isBuilt);
    if (!SyncFolder(m_New))
        throw Error("can't write '" + m_Data + "': " + std::strerror(errno));
    PutInPlace();
}

void StagedDataFolder::CarryOldEntries(std::function<bool(std::string const&, mode_t)> const& isBuilt)
{
    if (!m_HadOld)
        return;
    // The listing is finished before anything moves, since moving entries changes the folder being
    // read.
    DIR* listing = opendir(m_Data.c_str());
    if (listing == nullptr)
        throw Error("can't list '" + m_Data + "': " + std::strerror(errno));
    std::vector<std::pair<std::string, mode_t>> entries;
    while (dirent* entry = readdir(listing))
    {
        std::string const name = entry->d_name;
        struct stat info;
        if (name != "." && name != ".." && lstat(AppendPathName(m_Data, name).c_str(), &info) == 0)
            entries.push_back(std::make_pair(name, info.st_mode));
    }
    closedir(listing);
    // Moves wait until isBuilt has answered for each entry, so if it throws, nothing has left the
    // old folder.
    std::vector<std::string> toMove;
    for (auto const& entry : entries)
    {
        if (isBuilt(entry.first, entry.second))
            continue;
        // A second name where it can be (the old folder keeps it until the swap), else a move.
        std::string const old = AppendPathName(m_Data, entry.first);
        if (S_ISDIR(entry.second) || linkat(AT_FDCWD, old.c_str(), AT_FDCWD, AppendPathName(m_New, entry.first).c_str(), 0) != 0)
            toMove.push_back(entry.first);
    }
    for (std::string const& name : toMove)
    {
        if (rename(AppendPathName(m_Data, name).c_str(), AppendPathName(m_New, name).c_str()) != 0)
            throw Error("can't keep '" + AppendPathName(m_Data, name) + "' in the new data folder: " + std::strerror(errno));
        // Recorded only after the rename succeeded, so ReturnCarriedEntries handles just what
        // really moved.
        m_Moved.push_back(name);
    }
}

void StagedDataFolder::PutInPlace()
{
    if (!m_HadOld)
    {
        // Nothing may have come to stand at Data since the check.
        if (renameat2(AT_FDCWD, m_New.c_str(), AT_FDCWD, m_Data.c_str(), RENAME_NOREPLACE) != 0 &&
            (errno != EINVAL || rename(m_New.c_str(), m_Data.c_str()) != 0))
            throw Error("can't put the data folder in place at '" + m_Data + "': " + std::strerror(errno));
        m_Committed = true;
        SyncFolder(m_Bundle);
        return;
    }
    // The two folders swap names at once; where the file system can't, the old one is set aside first.
    std::string old = m_New;
    // After a successful exchange the path in m_New names the old folder, which is why old starts
    // as m_New.
    if (renameat2(AT_FDCWD, m_New.c_str(), AT_FDCWD, m_Data.c_str(), RENAME_EXCHANGE) != 0)
    {
        if (errno != EINVAL)
            throw Error("can't put the data folder in place at '" + m_Data + "': " + std::strerror(errno));
        old = MakeStagedFolder(m_Bundle);
        // Renaming a folder onto an existing empty one replaces it, so the fresh folder serves to
        // reserve a name.
        if (rename(m_Data.c_str(), old.c_str()) != 0)
        {
            int const failure = errno;
            rmdir(old.c_str());
            throw Error("can't put the data folder in place at '" + m_Data + "': " + std::strerror(failure));
        }
        if (rename(m_New.c_str(), m_Data.c_str()) != 0)
        {
            // errno is saved because the rename that puts the old folder back may overwrite it.
            int const failure = errno;
            rename(old.c_str(), m_Data.c_str());
            throw Error("can't put the data folder in place at '" + m_Data + "': " + std::strerror(failure));
        }
    }
    // Set before the old folder is removed: from here the destructor must neither move entries nor
    // delete anything.
    m_Committed = true;
    SyncFolder(m_Bundle);
    RemoveStagedTree(old);
}

void StagedDataFolder::ReturnCarriedEntries()
{
    for (std::string const& name : m_Moved)
        rename(AppendPathName(m_New, name).c_str(), AppendPathName(m_Data, name).c_str());
    m_Moved.clear();
}
} // namespace kdata

// The whole-file writer: temporary file beside the target, fsync, rename, fsync of the folder.

#include "Runtime/Utilities/WholeFileWrite.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What stands at path may be replaced: nothing, a regular file of this user, or a link where allowed.
bool MayReplace(std::string const& path, WholeFileLink link, std::string* error)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
    {
        if (errno == ENOENT)
            return true;
        *error = strerror(errno);
        return false;
    }
    if (S_ISLNK(info.st_mode) && link == kReplaceLinkAtTarget)
        return true;
    if (!S_ISREG(info.st_mode))
    {
        *error = S_ISLNK(info.st_mode) ? "a symbolic link stands there (a file is never written through one)"
                                       : "not a regular file (a folder, a device or a pipe)";
        return false;
    }
    if (info.st_uid != geteuid())
    {
        *error = "another user's file";
        return false;
    }
    return true;
}

// Writes all bytes to the new file fd (at path), sets its mode, syncs and closes it; on failure the file
// is removed and errno set.
bool WriteSyncAndClose(int fd, std::string const& path, void const* data, size_t size, mode_t mode)
{
    bool written = WriteToDescriptor(fd, data, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && written)
        written = false, failure = errno;
    if (!written)
    {
        unlink(path.c_str());
        errno = failure;
    }
    return written;
}
} // namespace

bool WriteNewSyncedFile(std::string const& path, void const* data, size_t size, mode_t mode)
{
    int const fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    return WriteSyncAndClose(fd, path, data, size, mode);
}

bool SyncFolder(std::string const& folder)
{
    int const fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const synced = fsync(fd) == 0;
    int const failure = errno;
    close(fd);
    errno = failure;
    return synced;
}

bool WriteWholeFile(std::string const& path, void const* data, size_t size, mode_t mode, WholeFileLink link,
                    std::string* error)
{
    if (!MayReplace(path, link, error))
        return false;
    std::string const target = PathToAbsolutePath(path);
    std::string const folder = DeleteLastPathNameComponent(target);
    std::string temporary = AppendPathName(folder.empty() ? std::string("/") : folder,
                                           "." + GetLastPathNameComponent(target) + ".XXXXXX");
    int const fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0)
    {
        *error = strerror(errno);
        return false;
    }
    if (!WriteSyncAndClose(fd, temporary, data, size, mode))
    {
        *error = strerror(errno);
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0)
    {
        *error = strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // The new name outlives a crash once the folder is synced.
    if (!SyncFolder(folder.empty() ? std::string("/") : folder))
    {
        *error = strerror(errno);
        return false;
    }
    return true;
}

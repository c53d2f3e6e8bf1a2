/*
 * Reads, locks and replaces small files that belong to one user, with errors returned as a status
 * or message for the caller to log. The store's write takes the lock first, reads the current
 * file, writes the merged bytes to a temporary file renamed over the old one, then closes the
 * lock. Reads judge the opened descriptor, not the path, so what was checked is what is read. A
 * writer killed midway leaves its temporary file behind, which the stale-file sweep removes when a
 * store is loaded.
 */
#include "PlatformDependent/iPhonePlayer/PrivateFile.h"

#include "PlatformDependent/iPhonePlayer/PrivateFileForTests.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The temporary file of a write: the file's name, this suffix and the writer's process ID.
char const kTemporarySuffix[] = ".tmp";
// The lock is a file of its own because each write renames a new file over the data file, and a
// lock held on the replaced one would no longer exclude a process opening the new one.
char const kLockSuffix[] = ".lock";
ssize_t (*gRead)(int, void*, size_t) = &read;

// The folder chain of path, made (0700) where it is missing.
void MakeFolderChain(std::string const& path)
{
    std::string folder = DeleteLastPathNameComponent(path);
    if (folder.empty())
        return;
    // For a folder "/a/b" this makes "/a", then "/a/b": the search starts at 1 to pass over a
    // leading slash, and substr with npos yields the whole folder last. Results of mkdir are
    // ignored, since existing folders fail too; the open that follows reports a real problem.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

// Reads up to bytes->size() bytes; the bytes are cut to what was read. False on a read error.
bool ReadAll(int fd, std::string* bytes)
{
    size_t done = 0;
    bool failed = false;
    while (done < bytes->size())
    {
        // One read may return fewer bytes than asked, so the loop goes on until the buffer is
        // full, the file ends (0) or an error other than an interruption occurs.
        ssize_t got = gRead(fd, &(*bytes)[done], bytes->size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes->resize(done);
    return !failed;
}

} // namespace

PrivateFileRead ReadPrivateFileStatus(std::string const& path, size_t maximumSize, std::string* bytes)
{
    bytes->clear();
    // A pipe opened for reading would wait for a writer: open without blocking, look, then read. A link
    // is not followed (ELOOP).
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    // Only ENOENT counts as missing. The store answers that by writing a fresh file, so other
    // failures must stay distinct from it.
    if (fd < 0)
        return errno == ENOENT ? kPrivateFileMissing : errno == ELOOP ? kPrivateFileNotRegular : kPrivateFileUnreadable;
    struct stat info;
    PrivateFileRead status = kPrivateFileRead;
    int failure = 0;
    if (fstat(fd, &info) != 0)
        status = kPrivateFileUnreadable, failure = errno;
    else if (!S_ISREG(info.st_mode))
        status = kPrivateFileNotRegular;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        status = kPrivateFileUnreadable, failure = errno;
    else if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maximumSize)
        status = kPrivateFileTooLarge;
    if (status == kPrivateFileRead || status == kPrivateFileTooLarge)
    {
        // A file over the limit still yields its first maximumSize bytes, and the status tells the
        // caller that they are cut.
        bytes->resize(status == kPrivateFileRead ? static_cast<size_t>(info.st_size) : maximumSize);
        if (!ReadAll(fd, bytes))
        {
            status = kPrivateFileUnreadable, failure = errno;
            bytes->clear();
        }
    }
    close(fd);
    // Callers print errno for an unreadable file, so the saved cause is put back after close,
    // which may change it.
    errno = failure;
    return status;
}

bool ReadPrivateFile(std::string const& path, size_t maximumSize, std::string* bytes)
{
    return ReadPrivateFileStatus(path, maximumSize, bytes) == kPrivateFileRead;
}

void RemoveStaleTemporaryFiles(std::string const& path)
{
    std::string folder = DeleteLastPathNameComponent(path);
    std::string prefix = GetLastPathNameComponent(path) + kTemporarySuffix;
    DIR* entries = opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr)
        return;
    while (dirent* entry = readdir(entries))
    {
        // NAME.tmpPID, PID all digits, of a process that is gone (this process writes none now).
        std::string name = entry->d_name;
        // For the file "prefs", "prefs.tmp412" passes, while "prefs.tmp" and "prefs.tmp41a" are
        // skipped. At most nine digits keeps the number within a 32-bit pid_t.
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 9 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(atol(name.c_str() + prefix.size()));
        // Signal 0 only tests whether the process exists, and EPERM means it does under another
        // user. A file with this process's own ID is left from an earlier process that had the
        // same number.
        bool live = pid != getpid() && pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
        if (!live)
            unlinkat(dirfd(entries), name.c_str(), 0);
    }
    closedir(entries);
}

int LockPrivateFile(std::string const& path, std::string* error, bool* notRegular)
{
    MakeFolderChain(path);
    std::string const name = path + kLockSuffix;
    *notRegular = false;
    int lock = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (lock < 0)
    {
        // A link (not followed) or a folder there.
        *notRegular = errno == ELOOP || errno == EISDIR;
        *error = Format("%s: %s", name.c_str(), strerror(errno));
        return -1;
    }
    struct stat info;
    if (fstat(lock, &info) != 0 || !S_ISREG(info.st_mode))
    {
        *notRegular = true;
        *error = Format("%s: not a regular file", name.c_str());
        close(lock);
        return -1;
    }
    int locked;
    // Blocks until the other holder lets go; a signal arriving meanwhile only restarts the wait.
    while ((locked = flock(lock, LOCK_EX)) != 0 && errno == EINTR)
    {
    }
    if (locked != 0)
    {
        *error = Format("%s: %s", name.c_str(), strerror(errno));
        close(lock);
        return -1;
    }
    return lock;
}

void UnlockPrivateFile(int lock)
{
    // Closing the descriptor releases the flock. The lock file stays, because removing it would
    // let two processes lock different files under one name.
    if (lock >= 0)
        close(lock);
}

void SetPrivateFileReadFunction(ssize_t (*read)(int fd, void* buffer, size_t size))
{
    // Null restores the system's read. The pointer is shared by all reads without a lock, so it is
    // set while none is running.
    gRead = read != nullptr ? read : &::read;
}

bool WritePrivateFile(std::string const& path, std::string const& bytes, std::function<void()> const& beforeReplace,
                      std::string* error)
{
    std::string folder = DeleteLastPathNameComponent(path);
    MakeFolderChain(path);
    // The temporary file sits in the target's folder because rename cannot cross file systems. Its
    // name is unique per process only, so writes to one path within a process must not overlap.
    std::string temporary = path + Format("%s%d", kTemporarySuffix, static_cast<int>(getpid()));
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        *error = Format("%s: %s", temporary.c_str(), strerror(errno));
        return false;
    }
    // The mode given to open applies only to a newly created file, so fchmod also covers a
    // leftover one. The fsync comes before the rename so that the new name never points to data
    // not yet on disk.
    bool written = fchmod(fd, 0600) == 0 && WriteToDescriptor(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && beforeReplace)
        beforeReplace();
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        *error = Format("%s: %s", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. It is best effort: the file is already
    // replaced, so a failure here does not change the result.
    int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0)
    {
        fsync(directory);
        close(directory);
    }
    return true;
}

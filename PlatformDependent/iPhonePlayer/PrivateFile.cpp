#include "PlatformDependent/iPhonePlayer/PrivateFile.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The temporary file of a write: the file's name, this suffix and the writer's process ID.
char const kTemporarySuffix[] = ".tmp";

bool WriteAll(int fd, std::string const& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}
} // namespace

PrivateFileRead ReadPrivateFileStatus(std::string const& path, size_t maximumSize, std::string* bytes)
{
    bytes->clear();
    // A pipe opened for reading would wait for a writer: open without blocking, look, then read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? kPrivateFileMissing : kPrivateFileUnreadable;
    struct stat info;
    PrivateFileRead status = kPrivateFileRead;
    if (fstat(fd, &info) != 0)
        status = kPrivateFileUnreadable;
    else if (!S_ISREG(info.st_mode))
        status = kPrivateFileNotRegular;
    else if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maximumSize)
        status = kPrivateFileTooLarge;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        status = kPrivateFileUnreadable;
    if (status == kPrivateFileRead)
    {
        bytes->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes->size())
        {
            ssize_t got = read(fd, &(*bytes)[done], bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        bytes->resize(done);
    }
    close(fd);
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
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 9 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(atol(name.c_str() + prefix.size()));
        bool live = pid != getpid() && pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
        if (!live)
            unlinkat(dirfd(entries), name.c_str(), 0);
    }
    closedir(entries);
}

bool WritePrivateFile(std::string const& path, std::string const& bytes, std::function<void()> const& beforeReplace,
                      std::string* error)
{
    std::string folder = DeleteLastPathNameComponent(path);
    if (!folder.empty())
    {
        // Create the folder chain (0700) when it is missing.
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
        {
            mkdir(folder.substr(0, slash).c_str(), 0700);
            if (slash == std::string::npos)
                break;
        }
    }
    std::string temporary = path + Format("%s%d", kTemporarySuffix, static_cast<int>(getpid()));
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        *error = Format("%s: %s", temporary.c_str(), strerror(errno));
        return false;
    }
    bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && beforeReplace)
        beforeReplace();
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        *error = Format("%s: %s", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0)
    {
        fsync(directory);
        close(directory);
    }
    return true;
}

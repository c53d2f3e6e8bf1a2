#include "PlatformDependent/iPhonePlayer/PrivateFile.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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

bool ReadPrivateFile(std::string const& path, size_t maximumSize, std::string* bytes)
{
    bytes->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool readable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
                    static_cast<unsigned long long>(info.st_size) <= maximumSize;
    if (readable)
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
    return readable;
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
    std::string temporary = path + Format(".tmp%d", static_cast<int>(getpid()));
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

/*
 * Opens, reads and checks files by path, with relative paths resolved against a directory string
 * kept here, not by asking the system for its working directory. Opening for reading goes through
 * OpenOutsideFile, which accepts regular files up to a size limit; the status helpers and the
 * whole-file reader build on the same call. File tracks its stream position to save seeks, and
 * OpenFilesCache bounds how many File objects it holds open by closing the one used longest ago.
 */
#include "Runtime/Utilities/File.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A static inside the function is built on the first call, so code that runs during static
// initialisation can use it.
std::string& CurrentDirectory()
{
    static std::string directory;
    return directory;
}

// "r+b" needs an existing file and keeps its contents; "wb" creates one or empties it.
char const* ModeString(File::Permission permission)
{
    switch (permission)
    {
    case File::kReadPermission: return "rb";
    case File::kReadWritePermission: return "r+b";
    default: return "wb";
    }
}
} // namespace

OpenFilesCache gOpenFilesCache;

File::File() : m_Position(0), m_File(nullptr) {}

bool File::Open(std::string const& path, Permission permission)
{
    Close();
    m_Path = path;
    m_File = OpenFileWithPath(path, permission);
    m_Position = 0;
    return m_File != nullptr;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        if (std::fclose(m_File) != 0)
            ErrorString("Closing file " + m_Path);
        m_File = nullptr;
    }
    m_Path.clear();
    return true;
}

// The seek is skipped while reads follow one another, because m_Position mirrors the stream. After
// a failed seek or read it becomes -1, which no valid position equals, so the next read seeks
// again. A short count at the end of the file is no error and is returned as it is.
int File::Read(int position, void* dst, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (size <= 0)
        return 0;
    if (position != m_Position)
    {
        if (std::fseek(m_File, position, SEEK_SET) != 0)
        {
            m_Position = -1;
            return 0;
        }
        m_Position = position;
    }
    size_t count = std::fread(dst, 1, static_cast<size_t>(size), m_File);
    if (count < static_cast<size_t>(size) && std::ferror(m_File))
    {
        std::clearerr(m_File);
        m_Position = -1;
        return 0;
    }
    m_Position += static_cast<int>(count);
    return static_cast<int>(count);
}

int File::GetFileLength()
{
    if (m_File == nullptr)
        return -1;
    long old = std::ftell(m_File);
    std::fseek(m_File, 0, SEEK_END);
    long length = std::ftell(m_File);
    // Puts the stream back, since m_Position still describes the old place.
    std::fseek(m_File, old, SEEK_SET);
    return static_cast<int>(length);
}

std::string const& File::GetCurrentDirectory() { return CurrentDirectory(); }

void File::SetCurrentDirectory(std::string const& path) { CurrentDirectory() = path; }

bool IsAbsoluteFilePath(std::string const& path) { return !path.empty() && path[0] == '/'; }

std::string PathToAbsolutePath(std::string const& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    return AppendPathName(CurrentDirectory(), path);
}

FILE* OpenFileWithPath(std::string const& path, File::Permission permission)
{
    if (permission != File::kReadPermission)
        return std::fopen(PathToAbsolutePath(path).c_str(), ModeString(permission));
    // A file read is a file from outside: a data file's checks and limit.
    OutsideFileStatus status;
    long long size = 0;
    int const fd = OpenOutsideFile(path, kDataFileLimit, &status, &size);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, ModeString(permission));
    // fdopen takes over the descriptor only on success; after a failure it must be closed here.
    if (file == nullptr)
        close(fd);
    return file;
}

bool IsFileCreated(std::string const& path)
{
    struct stat status;
    if (stat(PathToAbsolutePath(path).c_str(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(std::string const& path)
{
    struct stat status;
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateDirectoryRecursive(std::string const& path)
{
    if (path.empty() || IsDirectoryCreated(path))
        return true;
    std::string const parent = DeleteLastPathNameComponent(path);
    // Parents are made first: "a/b/c" makes "a", then "a/b", then itself. The comparison with path
    // ends the recursion where the path no longer gets shorter.
    if (!parent.empty() && parent != path && !CreateDirectoryRecursive(parent))
        return false;
    if (mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0)
        return true;
    // Another process may create the directory between the check and mkdir; that counts as
    // success, but a plain file of that name does not.
    return errno == EEXIST && IsDirectoryCreated(path);
}

// Gives 0 for a file that cannot be opened as well as for an empty one.
int GetFileLength(std::string const& path)
{
    OutsideFileStatus status;
    long long size = 0;
    int const fd = OpenOutsideFile(path, kDataFileLimit, &status, &size);
    if (fd < 0)
        return 0;
    close(fd);
    return static_cast<int>(size);
}

int OpenOutsideFile(std::string const& path, long long limit, OutsideFileStatus* status, long long* size)
{
    std::string const absolute = PathToAbsolutePath(path);
    // O_NONBLOCK keeps the opening of a named pipe from waiting for a writer, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    int const flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd;
    do
        fd = open(absolute.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    *size = 0;
    if (fd < 0)
    {
        // Saved first, because lstat may overwrite errno.
        int const error = errno;
        // A link that leads nowhere (or is refused) is there, but is no file.
        struct stat link;
        bool const linked = lstat(absolute.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        *status = linked || error == ELOOP || error == ENXIO ? kOutsideFileNotRegular
                  : error == ENOENT || error == ENOTDIR      ? kOutsideFileMissing
                                                            : kOutsideFileUnreadable;
        return -1;
    }
    struct stat info;
    // Asks the open descriptor, not the path, so the answer is about the file that will be read
    // even if the name is replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        *status = S_ISREG(info.st_mode) ? kOutsideFileUnreadable : kOutsideFileNotRegular;
        close(fd);
        return -1;
    }
    if (info.st_size < 0 || info.st_size > limit)
    {
        *status = kOutsideFileTooLarge;
        *size = info.st_size;
        close(fd);
        return -1;
    }
    // Reads from here on wait for the disk, as reads of a file do.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *status = kOutsideFileRead;
    *size = info.st_size;
    return fd;
}

OutsideFileStatus ReadOutsideFile(std::string* out, std::string const& path, long long limit)
{
    out->clear();
    OutsideFileStatus status;
    long long size = 0;
    int const fd = OpenOutsideFile(path, limit, &status, &size);
    if (fd < 0)
        return status;
    // The size the descriptor had when it was checked: a file that grows meanwhile is read no further.
    out->resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < out->size())
    {
        ssize_t const count = read(fd, &(*out)[done], out->size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 means the file became shorter; the size check below then reports it as
        // unreadable.
        if (count <= 0)
            break;
        done += static_cast<size_t>(count);
    }
    close(fd);
    if (done != out->size())
    {
        out->clear();
        return kOutsideFileUnreadable;
    }
    return kOutsideFileRead;
}

OutsideFileStatus CheckOutsideFile(std::string const& path, long long limit)
{
    OutsideFileStatus status;
    long long size = 0;
    int const fd = OpenOutsideFile(path, limit, &status, &size);
    if (fd >= 0)
        close(fd);
    return status;
}

std::string OutsideFileKindProblem(std::string const& path, long long limit, std::string const& fallback)
{
    OutsideFileStatus const status = CheckOutsideFile(path, limit);
    // Only these two statuses replace the caller's text; with any other, such as a missing file,
    // the fallback stands.
    return status == kOutsideFileNotRegular || status == kOutsideFileTooLarge ? OutsideFileProblem(status, limit) : fallback;
}

std::string OutsideFileProblem(OutsideFileStatus status, long long limit)
{
    switch (status)
    {
    case kOutsideFileRead: return std::string();
    case kOutsideFileMissing: return "is missing";
    case kOutsideFileNotRegular: return "is not a regular file";
    case kOutsideFileTooLarge: return "is larger than " + std::to_string(limit) + " bytes";
    default: return "cannot be read";
    }
}

OpenFilesCache::OpenFilesCache() : m_Counter(0)
{
    for (int i = 0; i < kMaxOpenFiles; i++)
    {
        m_Files[i] = nullptr;
        m_TimeStamps[i] = 0;
    }
}

void OpenFilesCache::OpenCached(File* file, std::string const& path)
{
    m_Counter++;
    for (int i = 0; i < kMaxOpenFiles; i++)
    {
        if (m_Files[i] == file)
        {
            m_TimeStamps[i] = m_Counter;
            return;
        }
    }

    // The lowest stamp marks the file used longest ago. Stamps 5, 3 and 7 would pick the second
    // slot; an empty slot has 0 and wins over used ones, whose stamps start at 1.
    int victim = 0;
    for (int i = 1; i < kMaxOpenFiles; i++)
    {
        if (m_TimeStamps[i] < m_TimeStamps[victim])
            victim = i;
    }
    if (m_Files[victim] != nullptr)
        m_Files[victim]->Close();
    m_Files[victim] = file;
    m_TimeStamps[victim] = m_Counter;
    file->Open(path, File::kReadPermission);
}

// The slots hold plain pointers that the cache does not own, so a File must leave them before it
// is destroyed. A file in no slot is not closed here.
void OpenFilesCache::ForgetFile(File* file)
{
    for (int i = 0; i < kMaxOpenFiles; i++)
    {
        if (m_Files[i] == file)
        {
            file->Close();
            m_Files[i] = nullptr;
            m_TimeStamps[i] = 0;
        }
    }
}

bool WriteToDescriptor(int fd, void const* data, size_t size)
{
    char const* next = static_cast<char const*>(data);
    while (size > 0)
    {
        ssize_t written = write(fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero progress counts as failure, which keeps the loop from spinning. Earlier pieces may
        // already be written when false is returned.
        if (written <= 0)
            return false;
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

#include "Runtime/Utilities/File.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string& CurrentDirectory()
{
    static std::string directory;
    return directory;
}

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
    return std::fopen(PathToAbsolutePath(path).c_str(), ModeString(permission));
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
    if (!parent.empty() && parent != path && !CreateDirectoryRecursive(parent))
        return false;
    if (mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0)
        return true;
    return errno == EEXIST && IsDirectoryCreated(path);
}

int GetFileLength(std::string const& path)
{
    FILE* file = OpenFileWithPath(path, File::kReadPermission);
    if (file == nullptr)
        return 0;
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fclose(file);
    // Files the 32-bit offsets cannot address count as empty.
    if (length < 0 || length > 0x7fffffffL)
        return 0;
    return static_cast<int>(length);
}

bool ReadStringFromFile(std::string* out, std::string const& path)
{
    FILE* file = OpenFileWithPath(path, File::kReadPermission);
    if (file == nullptr)
        return false;
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0)
    {
        std::fclose(file);
        return false;
    }
    out->resize(static_cast<size_t>(length));
    size_t count = length > 0 ? std::fread(&(*out)[0], 1, static_cast<size_t>(length), file) : 0;
    std::fclose(file);
    if (count != static_cast<size_t>(length))
    {
        out->clear();
        return false;
    }
    return true;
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
        if (written <= 0)
            return false;
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

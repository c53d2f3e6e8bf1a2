#pragma once

// Buffered file access with a cached position, path helpers against a settable current directory,
// and the table that keeps at most five files open for the block caches.

#include <cstdio>
#include <string>

class File
{
public:
    enum Permission { kReadPermission = 0, kWritePermission = 1, kReadWritePermission = 2 };

    File();
    // Does not close the stream: callers close first.
    ~File() {}

    bool Open(std::string const& path, Permission permission);
    bool Close();
    // Reads size bytes at position; returns the count read (0 on a failed seek or read).
    int Read(int position, void* dst, int size);
    // Length of the open stream; -1 when none is open.
    int GetFileLength();
    bool IsOpen() const { return m_File != nullptr; }
    std::string const& GetPath() const { return m_Path; }

    static std::string const& GetCurrentDirectory();
    static void SetCurrentDirectory(std::string const& path);

private:
    File(File const&) = delete;
    File& operator=(File const&) = delete;

    int m_Position;      // -1 when unknown
    std::string m_Path;
    FILE* m_File;
};

bool IsAbsoluteFilePath(std::string const& path);
std::string PathToAbsolutePath(std::string const& path);
FILE* OpenFileWithPath(std::string const& path, File::Permission permission);
bool IsFileCreated(std::string const& path);
bool IsDirectoryCreated(std::string const& path);
// Makes the folder and its missing parents, as mkdir -p does; false (errno set) when one can't be made.
bool CreateDirectoryRecursive(std::string const& path);
// 0 when the file cannot be opened.
int GetFileLength(std::string const& path);
bool ReadStringFromFile(std::string* out, std::string const& path);
// Writes all size bytes to the descriptor (again after short writes and interruptions); false (errno
// set) on an error.
bool WriteToDescriptor(int fd, void const* data, size_t size);

// Keeps at most kMaxOpenFiles files open, closing the least recently used.
class OpenFilesCache
{
public:
    enum { kMaxOpenFiles = 5 };

    OpenFilesCache();
    // Makes sure file is open for reading at path.
    void OpenCached(File* file, std::string const& path);
    // Closes file if it holds a slot and frees the slot.
    void ForgetFile(File* file);

private:
    File* m_Files[kMaxOpenFiles];
    unsigned m_TimeStamps[kMaxOpenFiles];
    unsigned m_Counter;
};

extern OpenFilesCache gOpenFilesCache;

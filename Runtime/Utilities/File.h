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
// 0 when the file cannot be opened as a regular file of at most kDataFileLimit bytes.
int GetFileLength(std::string const& path);

// Every file from outside the process (the bundle's data files, assemblies, symbol files, images and
// their records; a tool's inputs) is opened here: without blocking (a FIFO does not wait for a writer)
// and without the terminal, and taken only when its descriptor is a regular file of at most the kind's
// limit, before a byte is read. A link is followed (a bundle may link its files; what is read is what
// the descriptor is): a dangling one, or one to what is not a regular file, is refused as any other
// non-regular file is.
enum OutsideFileStatus
{
    kOutsideFileRead = 0,
    kOutsideFileMissing,     // nothing at the path
    kOutsideFileNotRegular,  // a folder, FIFO, device, socket, or a link to none or to one of them
    kOutsideFileTooLarge,    // larger than the kind's limit
    kOutsideFileUnreadable,  // there, but cannot be opened or read
};

// The limits of the kinds, in bytes.
constexpr long long kDataFileLimit = 0x7FFFFFFFLL; // the data files' offsets are 32-bit
constexpr long long kAssemblyFileLimit = 256LL << 20;
constexpr long long kDebugSymbolsFileLimit = 256LL << 20;
constexpr long long kImageFileLimit = 1LL << 30; // an assembly's ahead-of-time image (a shared object)
constexpr long long kRecordFileLimit = 4096;     // an image's record: one line

// An open descriptor of the file (O_RDONLY|O_NONBLOCK|O_NOCTTY|O_CLOEXEC, then blocking again) with its
// size; -1 and the reason otherwise (status never kOutsideFileRead then; size is the file's for
// kOutsideFileTooLarge).
int OpenOutsideFile(std::string const& path, long long limit, OutsideFileStatus* status, long long* size);
// The whole file read through OpenOutsideFile; out is empty unless kOutsideFileRead.
OutsideFileStatus ReadOutsideFile(std::string* out, std::string const& path, long long limit);
// The kind of the file at path without reading it, for a file a library opens by name: opened as
// OpenOutsideFile opens it and closed again.
OutsideFileStatus CheckOutsideFile(std::string const& path, long long limit);
// What CheckOutsideFile finds wrong with the kind of the file at path (not a regular file, past limit),
// to follow its name; fallback when it finds neither (a file missing, or one whose contents failed).
std::string OutsideFileKindProblem(std::string const& path, long long limit, std::string const& fallback);
// What the status says of a file, to follow its name ("is not a regular file", "is larger than N
// bytes"); empty for kOutsideFileRead.
std::string OutsideFileProblem(OutsideFileStatus status, long long limit);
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

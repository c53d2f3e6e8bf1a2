#pragma once

// Small files of the install that only this user may read (the preferences, the device identifier):
// read whole up to a size limit, written atomically (temporary file with mode 0600, fsync, rename,
// fsync of the folder; the folder chain is made with mode 0700). A symbolic link at a file's path is
// never followed: it is read as a file that is not regular, and a write replaces the link, not its target.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

enum PrivateFileRead
{
    kPrivateFileRead,
    kPrivateFileMissing,
    kPrivateFileNotRegular, // a folder, a pipe, a device, a symbolic link: refused without waiting on it
    kPrivateFileTooLarge,   // its first maximumSize bytes are read
    kPrivateFileUnreadable  // open or read failed (errno tells why): the file may be intact
};
// The file's bytes when it is a regular file of at most maximumSize bytes (the first maximumSize bytes of
// a larger one); a file that ends early keeps what was read. The file is opened without blocking and
// checked before it is read. errno is the failure's on kPrivateFileUnreadable.
PrivateFileRead ReadPrivateFileStatus(std::string const& path, size_t maximumSize, std::string* bytes);
// False when the file is missing, not a regular file or larger than maximumSize.
bool ReadPrivateFile(std::string const& path, size_t maximumSize, std::string* bytes);
// Removes the temporary files that writes of path left behind in processes that no longer run (a kill
// between the write and the rename); a live process's temporary file stays.
void RemoveStaleTemporaryFiles(std::string const& path);
// Takes the lock of path's writers (flock on PATH.lock, made with the folder chain when missing): the
// descriptor to give UnlockPrivateFile, or -1 with a message in error; notRegular tells whether the
// failure is what stands at PATH.lock (a link, a folder, a pipe, a device), which no retry mends.
int LockPrivateFile(std::string const& path, std::string* error, bool* notRegular);
void UnlockPrivateFile(int lock);
// beforeReplace runs between the written temporary file and the rename (tests use it). False with a
// message in error on failure; the file is then unchanged.
bool WritePrivateFile(std::string const& path, std::string const& bytes, std::function<void()> const& beforeReplace,
                      std::string* error);

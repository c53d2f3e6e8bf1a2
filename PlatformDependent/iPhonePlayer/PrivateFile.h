#pragma once

// Small files of the install that only this user may read (the preferences, the device identifier):
// read whole up to a size limit, written atomically (temporary file with mode 0600, fsync, rename,
// fsync of the folder; the folder chain is made with mode 0700).

#include <cstddef>
#include <functional>
#include <string>

enum PrivateFileRead
{
    kPrivateFileRead,
    kPrivateFileMissing,
    kPrivateFileNotRegular, // a folder, a pipe, a device: refused without waiting on it
    kPrivateFileTooLarge,
    kPrivateFileUnreadable
};
// The file's bytes when it is a regular file of at most maximumSize bytes; a short read keeps what was
// read. The file is opened without blocking and checked before it is read.
PrivateFileRead ReadPrivateFileStatus(std::string const& path, size_t maximumSize, std::string* bytes);
// False when the file is missing, not a regular file or larger than maximumSize.
bool ReadPrivateFile(std::string const& path, size_t maximumSize, std::string* bytes);
// Removes the temporary files that writes of path left behind in processes that no longer run (a kill
// between the write and the rename); a live process's temporary file stays.
void RemoveStaleTemporaryFiles(std::string const& path);
// beforeReplace runs between the written temporary file and the rename (tests use it). False with a
// message in error on failure; the file is then unchanged.
bool WritePrivateFile(std::string const& path, std::string const& bytes, std::function<void()> const& beforeReplace,
                      std::string* error);

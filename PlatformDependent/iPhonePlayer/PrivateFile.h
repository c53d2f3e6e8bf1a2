#pragma once

// Small files of the install that only this user may read (the preferences, the device identifier):
// read whole up to a size limit, written atomically (temporary file with mode 0600, fsync, rename,
// fsync of the folder; the folder chain is made with mode 0700).

#include <cstddef>
#include <functional>
#include <string>

// False when the file is missing, not a regular file or larger than maximumSize; a short read keeps
// what was read.
bool ReadPrivateFile(std::string const& path, size_t maximumSize, std::string* bytes);
// beforeReplace runs between the written temporary file and the rename (tests use it). False with a
// message in error on failure; the file is then unchanged.
bool WritePrivateFile(std::string const& path, std::string const& bytes, std::function<void()> const& beforeReplace,
                      std::string* error);

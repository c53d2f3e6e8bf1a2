#pragma once

// Whole files written so that a reader finds the old file or the new one, never a part of either: the
// bytes go to a temporary file beside the target (the same folder, so the same file system), which is
// synced, then renamed over the target, and the folder is synced. A failed write (a full disk, a file
// size limit) leaves the target as it was and removes the temporary file. The target is never written
// through: a symbolic link there is refused (or replaced itself where the caller allows it), and so is
// anything but a regular file of this user (a folder, a device, a pipe, another user's file).

#include <cstddef>
#include <string>
#include <sys/types.h>

enum WholeFileLink
{
    kRefuseLinkAtTarget,
    kReplaceLinkAtTarget // the link is replaced by the file; its target is left alone
};

// Writes size bytes as the file at path, with mode (the umask does not apply). False with the reason in
// error (the system's error text, or what stands at path).
bool WriteWholeFile(std::string const& path, void const* data, size_t size, mode_t mode, WholeFileLink link,
                    std::string* error);

// Writes size bytes into a new file at path (never over anything there, never through a link), with
// mode, and syncs it. False with errno set; a part written is removed.
bool WriteNewSyncedFile(std::string const& path, void const* data, size_t size, mode_t mode);

// Syncs a folder's entries (after a file in it was made, renamed or removed). False with errno set.
bool SyncFolder(std::string const& folder);

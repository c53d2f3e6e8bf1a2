#pragma once

// Which paths the member files of a downloaded web stream may take and refer to. Member names become
// persistent-manager paths, so a stream may only add plain new names beside the data folder's files.

#include "Runtime/Export/KreloWebStream.h"

#include <set>
#include <string>
#include <vector>

// Not empty, not absolute, and free of '/', '\' and "..".
bool IsValidWebStreamMemberName(std::string const& name);

// Checks every member name of a stream before its files are registered: each must be valid and must
// not collide (ASCII case-insensitively, as persistent-manager paths compare) with a registered path,
// a name in the data folder, or the data folder's fixed files ("mainData", "level<n>", the built-in
// resources). Returns the empty string when the stream may be registered, else the reason.
std::string ValidateWebStreamMembers(DecompressedDataFile::FileMap const& members,
                                     std::set<std::string> const& registeredPaths,
                                     std::vector<std::string> const& dataFolderNames);

// Whether an external reference inside a member file may be followed: to another member, to the
// built-in resources, or to a plain name inside the data folder.
bool IsAllowedWebStreamReference(std::string const& path);

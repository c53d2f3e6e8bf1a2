#pragma once

// A finished web stream's member files as in-memory data files of the persistent manager, and the
// asset bundle the first of them holds: what a download's asset bundle is made of.

#include "Runtime/Export/KreloWebStream.h"

#include <memory>
#include <string>
#include <vector>

class AssetBundle;
class PersistentManager;

struct WebStreamMembers
{
    std::string refusal;            // why no member was registered; empty when they were
    std::vector<std::string> paths; // the members loaded, in order
    AssetBundle* bundle = nullptr;  // object 1 of the first member when it is an AssetBundle
};

// A reference to the stream (retained) that releases it when its last copy goes.
std::shared_ptr<void const> RetainWebStream(KreloWebStream& stream);

// Reserves the members' paths and validates the members against the paths registered before and the
// data folder's names (ValidateWebStreamMembers); then loads each member as a memory data file kept
// alive by keepAlive, its references outside the stream limited to IsAllowedWebStreamReference. A
// member that can't be loaded is left out of paths. The bundle is not given the stream.
WebStreamMembers RegisterWebStreamMembers(PersistentManager& manager, DecompressedDataFile::FileMap const& members,
                                          std::vector<std::string> const& dataFolderNames,
                                          std::shared_ptr<void const> const& keepAlive);

#pragma once

// Entry point of the disk data-file fuzz target, shared with the suite's replay of its inputs: the
// input holds up to three data files (split at kNextDataFile), written to a folder of the run's own as
// the player's data folder has them (level0, sharedassets0.assets, sharedassets1.assets); each is read
// from disk through the persistent manager and its file cache, following references between them, and
// every object is then destroyed. References that leave the folder are not followed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Between two files of an input.
extern char const kNextDataFile[16];

// The data folder's files of an input, in order.
std::vector<std::string> SplitDataFiles(uint8_t const* data, size_t size);
// The objects loaded, from every file.
size_t FuzzDataFileOnDisk(uint8_t const* data, size_t size);

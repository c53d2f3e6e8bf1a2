#pragma once

// Writes web stream containers: the header with its level table, then the LZMA body (properties,
// the actual uncompressed size, compressed data) of the file table and the member files.

#include "Runtime/Utilities/Types.h"

#include <string>
#include <utility>
#include <vector>

struct WebStreamMember
{
    std::string name;
    std::vector<UInt8> data;
    SInt32 level = 0; // the level whose completion makes this file available
};

struct WebStreamWriteOptions
{
    // Header fields the reader stores without interpreting.
    SInt32 storedValue1 = 0;
    std::string storedText1;
    std::string storedText2;
    SInt32 storedValue2 = 0;
    // Levels that must be complete before the stream is ready; negative: every level.
    SInt32 levelsNeeded = -1;
    // liblzma compression preset, 0 to 9.
    UInt32 preset = 6;
};

// Files are stored by level, in the given order within a level; the levels are 0 to the highest
// member level (at least one). Returns the empty string on success, else the reason; out is then
// left empty.
std::string WriteKreloWebStream(std::vector<WebStreamMember> const& members, WebStreamWriteOptions const& options,
                                std::vector<UInt8>& out);

// Writes a container around a decoded body given as it stands (file table and files) and its level
// table (per level: a stored value, then the decoded size at which the level is complete).
std::string WriteKreloWebStreamBody(std::vector<UInt8> const& decoded,
                                    std::vector<std::pair<SInt32, SInt32>> const& levels,
                                    WebStreamWriteOptions const& options, std::vector<UInt8>& out);

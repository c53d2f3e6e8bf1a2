#pragma once

// The data-building tool: readable descriptions become data files, data files become JSON again, and
// member files become web stream containers.
//
// Description of a data file (the shape that DumpDataFile prints, so a dump builds the same file):
//     {
//       "version": 6,                  // format version, default 6
//       "byteOrder": "little",         // or "big"
//       "externals": ["level1", {"path": "...", "guid": [0, 0, 0, 0], "type": 0, "assetPath": ""}],
//       "types": [{"id": 4, "tree": {...}}],   // optional stored trees by type key
//       "objects": [{"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball"}}],
//       "trailer": ""                  // version 5 and later
//     }
// An object's fields are laid over the default values of a fresh object of its class and encoded by
// the class's own type tree (or by the stored tree of its type ID when "types" gives one). Further
// object keys: "typeID" (default: the class ID), "flag" (1: destroyed), "bytes" (the data as hex,
// instead of fields). A reference is {"file": F, "id": fileID}: F is 0 or "" for the same file, an
// external index, or a path (added to the externals when not listed).

#include "tools/kdata/TypeTreeCodec.h"

#include <ostream>
#include <string>
#include <vector>

namespace kdata
{
// Registers every engine class the tool links (once).
void EnsureEngineClasses();

std::vector<UInt8> BuildDataFile(Json const& description);
// name labels messages. Throws when the header or metadata is rejected.
Json DumpDataFile(std::vector<UInt8> const& bytes, std::string const& name);

struct WebMemberSource
{
    std::string name; // member name inside the container
    std::string path; // file to read
};
// "NAME=PATH" or "PATH" (named by its last path component).
WebMemberSource ParseWebMember(std::string const& argument);
std::vector<UInt8> BuildWebStream(std::vector<WebMemberSource> const& members);

// A per-character font from a TrueType file: its glyphs rendered at pixelSize into an Alpha8 atlas.
struct FontBuildOptions
{
    std::string fontPath;
    std::string name;
    int pixelSize = 16;
    int maximumTextureSize = 1024;
    std::vector<int> characters; // character codes
};
// The codes of a UTF-8 text.
std::vector<int> ParseCharacterList(std::string const& text);
// Description of a data file holding the font's texture (file ID 1) and the font (file ID 2).
Json BuildFontDescription(FontBuildOptions const& options);

std::vector<UInt8> ReadBinaryFile(std::string const& path);
void WriteBinaryFile(std::string const& path, std::vector<UInt8> const& bytes);
Json ReadJsonFile(std::string const& path);

// The command line: kdata build DESCRIPTION.json -o FILE | kdata dump FILE [-o OUT.json] |
// kdata web MEMBER... -o FILE.krelo. Returns the exit status (0 success, 1 failure, 2 usage).
int RunKdata(std::vector<std::string> const& arguments, std::ostream& out, std::ostream& err);
} // namespace kdata

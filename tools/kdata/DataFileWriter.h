#pragma once

// Writes data files in the layout the player reads: the 12-byte big-endian header, the objects' data,
// then the metadata block (byte order, type trees, object table, external references, trailing
// string) at the end of the file.

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

#include <string>
#include <vector>

namespace kdata
{
struct DataFileType
{
    SInt32 key = 0;
    TypeTree tree;
};

struct DataFileObject
{
    SInt32 fileID = 0;
    SInt32 typeID = 0;
    SInt16 classID = 0;
    UInt16 flag = 0;
    std::vector<UInt8> data; // already in the file's byte order
};

struct DataFileContent
{
    SInt32 version = SerializedFile::kNewestVersion;
    bool bigEndian = false;
    std::vector<DataFileType> types;
    std::vector<DataFileObject> objects; // written in this order
    std::vector<FileIdentifier> externals;
    std::string trailer; // version 5 and later
};

// Object data starts at multiples of this.
enum { kObjectAlignment = 4 };

// Throws kdata::Error when the file would exceed the 32-bit sizes of the format.
std::vector<UInt8> WriteDataFile(DataFileContent const& content);
} // namespace kdata

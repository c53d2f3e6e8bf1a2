// The tool's file access: whole files read (the tool's own built-in files too) and written (whole or
// not at all, never through a link), JSON descriptions parsed.

#include "tools/kdata/Kdata.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/WholeFileWrite.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kdata
{
namespace
{
std::string DescriptionTooLarge(std::string const& file, size_t size)
{
    return file + ": " + std::to_string(size) + " bytes (a description holds at most " +
           std::to_string(kMaxDescriptionBytes >> 20) + " MiB)";
}

// Why an input file is not read: "can't read 'PATH': REASON" for one missing or unreadable, else
// "'PATH' is not a regular file" or "'PATH' is larger than N bytes".
std::string InputRefused(std::string const& path, OutsideFileStatus status, size_t limit)
{
    if (status == kOutsideFileMissing || status == kOutsideFileUnreadable)
        return "can't read '" + path + "': " + std::strerror(errno);
    return "'" + path + "' " + OutsideFileProblem(status, static_cast<long long>(limit));
}
} // namespace

std::vector<UInt8> ReadBinaryFile(std::string const& path)
{
    std::vector<UInt8> builtin;
    if (ReadBuiltinFile(path, builtin))
        return builtin;
    std::string text;
    OutsideFileStatus const read = ReadOutsideFile(&text, path, kMaxInputFileBytes);
    if (read != kOutsideFileRead)
        throw Error(InputRefused(path, read, kMaxInputFileBytes));
    return std::vector<UInt8>(text.begin(), text.end());
}

std::vector<UInt8> ReadBinaryFile(std::string const& path, std::string const& where)
{
    try
    {
        return ReadBinaryFile(path);
    }
    catch (Error const& error)
    {
        throw Error(where + ": " + error.what());
    }
}

void WriteBinaryFile(std::string const& path, std::vector<UInt8> const& bytes)
{
    std::string reason;
    if (!WriteWholeFile(path, bytes.data(), bytes.size(), 0644, kRefuseLinkAtTarget, &reason))
        throw Error("can't write '" + path + "': " + reason);
}

Json ReadJsonFile(std::string const& path)
{
    // A description past the limit is refused before it is read
    std::string text;
    OutsideFileStatus const read = ReadOutsideFile(&text, path, kMaxDescriptionBytes);
    struct stat info;
    if (read == kOutsideFileTooLarge && stat(path.c_str(), &info) == 0)
        throw Error(DescriptionTooLarge(path, size_t(info.st_size)));
    if (read != kOutsideFileRead)
        throw Error(InputRefused(path, read, kMaxDescriptionBytes));
    return ParseJsonText(path, text);
}

Json ParseJsonText(std::string const& file, std::string const& text, Json::parser_callback_t const& watch)
{
    if (text.size() > kMaxDescriptionBytes)
        throw Error(DescriptionTooLarge(file, text.size()));
    RecordEntryPositions(file, text);
    try
    {
        return Json::parse(text, watch);
    }
    catch (nlohmann::json::exception const& error)
    {
        throw Error("'" + file + "' is not valid JSON: " + error.what());
    }
}
} // namespace kdata

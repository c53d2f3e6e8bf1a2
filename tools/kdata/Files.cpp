// The tool's file access: whole files read (the tool's own built-in files too) and written (whole or
// not at all, never through a link), JSON descriptions parsed.

#include "tools/kdata/Kdata.h"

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
} // namespace

std::vector<UInt8> ReadBinaryFile(std::string const& path)
{
    std::vector<UInt8> builtin;
    if (ReadBuiltinFile(path, builtin))
        return builtin;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("can't read '" + path + "': " + std::strerror(errno));
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("can't read '" + path + "': " + std::strerror(errno));
    // A description past the limit is refused before it is read
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) > kMaxDescriptionBytes)
        throw Error(DescriptionTooLarge(path, size_t(info.st_size)));
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJsonText(path, text.str());
}

Json ParseJsonText(std::string const& file, std::string const& text)
{
    if (text.size() > kMaxDescriptionBytes)
        throw Error(DescriptionTooLarge(file, text.size()));
    RecordEntryPositions(file, text);
    try
    {
        return Json::parse(text);
    }
    catch (nlohmann::json::exception const& error)
    {
        throw Error("'" + file + "' is not valid JSON: " + error.what());
    }
}
} // namespace kdata

// The tool's file access: whole files read (the tool's own built-in files too) and written, JSON
// descriptions parsed.

#include "tools/kdata/Kdata.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kdata
{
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("can't write '" + path + "': " + std::strerror(errno));
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw Error("can't write '" + path + "'");
}

Json ReadJsonFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("can't read '" + path + "': " + std::strerror(errno));
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try
    {
        Json json = Json::parse(text);
        RecordEntryPositions(path, text);
        return json;
    }
    catch (nlohmann::json::exception const& error)
    {
        throw Error("'" + path + "' is not valid JSON: " + error.what());
    }
}
} // namespace kdata

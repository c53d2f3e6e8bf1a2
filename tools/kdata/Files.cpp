// The tool's file access: whole files read (the tool's own built-in files too) and written, JSON
// descriptions parsed.

#include "tools/kdata/Kdata.h"

#include "Runtime/Utilities/File.h"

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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("can't write '" + path + "': " + std::strerror(errno));
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw Error("can't write '" + path + "'");
}

void RemoveForReplacement(std::string const& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
    {
        if (errno == ENOENT)
            return;
        throw Error("can't replace '" + path + "': " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        throw Error("can't replace '" + path + "': not a regular file");
    if (unlink(path.c_str()) != 0)
        throw Error("can't replace '" + path + "': " + std::strerror(errno));
}

void WriteNewFile(std::string const& path, std::vector<UInt8> const& bytes)
{
    int const file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        throw Error("can't write '" + path + "': " + std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size())
    {
        ssize_t const step = write(file, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
        {
            int const error = errno;
            close(file);
            throw Error("can't write '" + path + "': " + std::strerror(error));
        }
        written += size_t(step);
    }
    if (close(file) != 0)
        throw Error("can't write '" + path + "': " + std::strerror(errno));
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

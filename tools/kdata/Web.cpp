/*
 * Packs files into a web stream and describes an existing one as JSON. Going in, arguments become
 * name and path pairs, whose files are read into memory and handed to the stream writer in the
 * order given. Coming back, the bytes go through the runtime's own stream decoder, and the header,
 * levels and members it reports are copied into the dump. Failures found here are thrown as Error,
 * with the argument, stream name or writer's message in the text.
 */
#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/KreloWebStreamWriter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

#include <cstring>

namespace kdata
{
WebMemberSource ParseWebMember(std::string const& argument)
{
    WebMemberSource member;
    // Only the first '=' splits, so "a=b=c" gives the name "a" and the path "b=c". A bare path
    // that itself contains '=' therefore has to be written as NAME=PATH.
    std::string::size_type equals = argument.find('=');
    if (equals != std::string::npos)
    {
        member.name = argument.substr(0, equals);
        member.path = argument.substr(equals + 1);
    }
    else
    {
        member.path = argument;
        member.name = GetLastPathNameComponent(argument);
    }
    // Catches "=path", "name=" and an empty argument, before any file is read.
    if (member.name.empty() || member.path.empty())
        throw Error("'" + argument + "': a member is PATH or NAME=PATH");
    return member;
}

std::vector<UInt8> BuildWebStream(std::vector<WebMemberSource> const& members)
{
    std::vector<WebStreamMember> files;
    for (WebMemberSource const& source : members)
    {
        WebStreamMember member;
        member.name = source.name;
        member.data = ReadBinaryFile(source.path);
        files.push_back(std::move(member));
    }
    std::vector<UInt8> container;
    // The writer reports failure through the text it returns, empty meaning success; container is
    // returned only in that case.
    std::string error = WriteKreloWebStream(files, WebStreamWriteOptions(), container);
    if (!error.empty())
        throw Error("can't write the web stream: " + error);
    return container;
}

bool IsWebStream(std::vector<UInt8> const& bytes)
{
    static char const kSignature[] = "KreloWeb"; // with its terminator
    // The comparison covers 9 bytes, the eight letters and the zero after them, so "KreloWebX"
    // does not match. The size test comes first to keep memcmp inside short input.
    return bytes.size() >= sizeof(kSignature) && std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) == 0;
}

Json DumpWebStream(std::vector<UInt8> const& bytes, std::string const& name)
{
    // Decoded as a finished download is; the stream is only ever destroyed through Release.
    KreloWebStream* stream = new KreloWebStream();
    // This reference is given back by one Release on either way out: in the catch block or after
    // it.
    stream->Retain();
    stream->UpdateProgress(bytes.data(), bytes.size(), true);
    Json dump = Json::object();
    try
    {
        if (char const* error = stream->GetError())
            throw Error("'" + name + "' is not a web stream the player reads: " + error);
        KreloWebStreamHeader const& header = stream->GetHeader();
        // Tested apart from GetError, so a stream that reports no error is still refused before
        // fields of a partial header are read.
        if (!header.m_Complete)
            throw Error("'" + name + "' is not a web stream the player reads: its header is incomplete");

        Json levels = Json::array();
        for (std::pair<SInt32, SInt32> const& level : header.m_Levels)
            levels.push_back(Json::object({{"value", level.first}, {"decodedSize", level.second}}));
        dump["container"] = "web stream";
        dump["header"] = Json::object({{"storedValue1", header.m_StoredValue1},
                                       {"storedText1", header.m_StoredText1},
                                       {"storedText2", header.m_StoredText2},
                                       {"storedValue2", header.m_StoredValue2},
                                       {"headerSize", header.m_HeaderSize},
                                       {"levelsNeeded", header.m_LevelsNeeded},
                                       {"levels", levels}});
        dump["levelsLoaded"] = stream->GetLevelsLoaded();

        Json members = Json::array();
        // Without a decoded body the dump has no "body" entry and "members" stays an empty array.
        if (DecompressedLZMAFile* file = stream->GetCompressedFile())
        {
            dump["body"] = Json::object({{"uncompressedSize", file->GetUncompressedSize()},
                                         {"decodedSize", file->GetDecodedSize()}});
            for (DecompressedDataFile::FileMap::value_type const& entry : file->GetFiles())
            {
                // The offset is counted from the start of the decoded data: a member whose data
                // begins 64 bytes into it gets 64.
                Json member = Json::object({{"name", entry.first},
                                            {"offset", entry.second.data - file->GetDecodedData()},
                                            {"size", entry.second.size}});
                std::vector<UInt8> content(entry.second.data, entry.second.data + entry.second.size);
                // Members that are data files are dumped as such; others are listed only.
                try
                {
                    // Only Error means "not a data file" here; another exception type reaches the
                    // outer handler and ends the whole dump.
                    member["dataFile"] = DumpDataFile(content, name + "/" + entry.first);
                }
                catch (Error const&)
                {
                }
                members.push_back(std::move(member));
            }
        }
        dump["members"] = std::move(members);
    }
    catch (...)
    {
        stream->Release();
        throw;
    }
    // The stream can go now because dump holds its own copies of what was read from it.
    stream->Release();
    return dump;
}
} // namespace kdata

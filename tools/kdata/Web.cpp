#include "Runtime/Export/KreloWebStreamWriter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{
WebMemberSource ParseWebMember(std::string const& argument)
{
    WebMemberSource member;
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
    std::string error = WriteKreloWebStream(files, WebStreamWriteOptions(), container);
    if (!error.empty())
        throw Error("can't write the web stream: " + error);
    return container;
}
} // namespace kdata

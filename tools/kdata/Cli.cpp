#include "tools/kdata/Kdata.h"

#include <fstream>

namespace kdata
{
namespace
{
char const kUsage[] =
    "usage: kdata build DESCRIPTION.json -o FILE\n"
    "       kdata dump FILE [-o OUT.json]   (a data file or a web stream container)\n"
    "       kdata web MEMBER... -o FILE.krelo   (MEMBER: PATH or NAME=PATH)\n"
    "       kdata bundle DESCRIPTION.json -o BUNDLE\n"
    "       kdata shader FILE.shader\n";

// Splits off "-o PATH"; false when it is given twice or without a path.
bool TakeOutput(std::vector<std::string>& arguments, std::string& output)
{
    for (size_t i = 0; i < arguments.size(); i++)
    {
        if (arguments[i] != "-o")
            continue;
        if (i + 1 >= arguments.size() || !output.empty())
            return false;
        output = arguments[i + 1];
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
        i--;
    }
    return true;
}
} // namespace

int RunKdata(std::vector<std::string> const& commandLine, std::ostream& out, std::ostream& err)
{
    if (commandLine.empty())
    {
        err << kUsage;
        return 2;
    }
    std::string command = commandLine[0];
    std::vector<std::string> arguments(commandLine.begin() + 1, commandLine.end());
    std::string output;
    if (!TakeOutput(arguments, output))
    {
        err << kUsage;
        return 2;
    }

    try
    {
        if (command == "build" && arguments.size() == 1 && !output.empty())
        {
            WriteBinaryFile(output, BuildDataFile(ReadJsonFile(arguments[0])));
            return 0;
        }
        if (command == "dump" && arguments.size() == 1)
        {
            std::vector<UInt8> bytes = ReadBinaryFile(arguments[0]);
            Json dump = IsWebStream(bytes) ? DumpWebStream(bytes, arguments[0]) : DumpDataFile(bytes, arguments[0]);
            std::string text = dump.dump(2) + "\n";
            if (output.empty())
                out << text;
            else
                WriteBinaryFile(output, std::vector<UInt8>(text.begin(), text.end()));
            return 0;
        }
        if (command == "shader" && arguments.size() == 1 && output.empty())
            return CheckShaderFile(arguments[0], out);
        if (command == "bundle" && arguments.size() == 1 && !output.empty())
        {
            BuildBundle(arguments[0], output);
            return 0;
        }
        if (command == "web" && !arguments.empty() && !output.empty())
        {
            std::vector<WebMemberSource> members;
            for (std::string const& argument : arguments)
                members.push_back(ParseWebMember(argument));
            WriteBinaryFile(output, BuildWebStream(members));
            return 0;
        }
    }
    catch (Error const& error)
    {
        err << "kdata " << command << ": " << error.what() << "\n";
        return 1;
    }
    err << kUsage;
    return 2;
}
} // namespace kdata

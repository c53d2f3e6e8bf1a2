#include "tools/kdata/Kdata.h"

#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <fstream>

namespace kdata
{
namespace
{
char const kUsage[] =
    "usage: kdata build DESCRIPTION.json -o FILE [--assemblies FOLDER]\n"
    "       kdata dump FILE [-o OUT.json]   (a data file or a web stream container)\n"
    "       kdata web MEMBER... -o FILE.krelo   (MEMBER: PATH or NAME=PATH)\n"
    "       kdata bundle DESCRIPTION.json -o BUNDLE [--assemblies FOLDER]\n"
    "       kdata shader FILE.shader\n"
    "       kdata font FONT.ttf -o FILE [--size PIXELS] [--chars TEXT] [--name NAME] [--max PIXELS]\n"
    "       kdata mesh MESH.json|MESH.obj -o FILE [--name NAME]\n"
    "       kdata builtin -o FILE   (the built-in resource file's primitive meshes)\n";

// Printable ASCII, the default character list of a built font.
std::string DefaultFontCharacters()
{
    std::string text;
    for (char c = ' '; c <= '~'; c++)
        text += c;
    return text;
}

// Splits off "--NAME VALUE" options; false when one has no value or is unknown.
bool TakeFontOptions(std::vector<std::string>& arguments, FontBuildOptions& options)
{
    std::string characters = DefaultFontCharacters();
    for (size_t i = 0; i < arguments.size();)
    {
        std::string const& key = arguments[i];
        if (key.compare(0, 2, "--") != 0)
        {
            i++;
            continue;
        }
        if (i + 1 >= arguments.size())
            return false;
        std::string value = arguments[i + 1];
        if (key == "--size")
            options.pixelSize = std::atoi(value.c_str());
        else if (key == "--max")
            options.maximumTextureSize = std::atoi(value.c_str());
        else if (key == "--chars")
            characters = value;
        else if (key == "--name")
            options.name = value;
        else
            return false;
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
    }
    options.characters = ParseCharacterList(characters);
    return true;
}

// Splits off "OPTION VALUE"; false when it is given twice or without a value.
bool TakeOption(std::vector<std::string>& arguments, char const* option, std::string& output)
{
    for (size_t i = 0; i < arguments.size(); i++)
    {
        if (arguments[i] != option)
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
    // The folder of compiled assemblies that script fields are laid out from
    std::string assemblies;
    if (!TakeOption(arguments, "-o", output) ||
        ((command == "build" || command == "bundle") && !TakeOption(arguments, "--assemblies", assemblies)))
    {
        err << kUsage;
        return 2;
    }

    try
    {
        if (command == "build" && arguments.size() == 1 && !output.empty())
        {
            InstallShaderBuild(DeleteLastPathNameComponent(arguments[0]));
            SetScriptAssemblyFolder(assemblies);
            WriteBinaryFile(output, BuildDataFile(ReadJsonFile(arguments[0])));
            return 0;
        }
        if (command == "dump" && arguments.size() == 1)
        {
            std::vector<UInt8> bytes = ReadBinaryFile(arguments[0]);
            Json dump = IsWebStream(bytes) ? DumpWebStream(bytes, arguments[0]) : DumpDataFile(bytes, arguments[0]);
            // Texts of a damaged file need not be UTF-8: such bytes show as U+FFFD.
            std::string text = dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
            if (output.empty())
                out << text;
            else
                WriteBinaryFile(output, std::vector<UInt8>(text.begin(), text.end()));
            return 0;
        }
        if (command == "shader" && arguments.size() == 1 && output.empty())
            return CheckShaderFile(arguments[0], out);
        if (command == "bundle" && !output.empty() && arguments.size() == 1)
        {
            InstallShaderBuild(DeleteLastPathNameComponent(arguments[0]));
            BuildBundle(arguments[0], output, assemblies);
            return 0;
        }
        if (command == "font" && !output.empty())
        {
            FontBuildOptions options;
            if (TakeFontOptions(arguments, options) && arguments.size() == 1)
            {
                options.fontPath = arguments[0];
                if (options.name.empty())
                    options.name = GetLastPathNameComponent(DeletePathNameExtension(arguments[0]));
                WriteBinaryFile(output, BuildDataFile(BuildFontDescription(options)));
                return 0;
            }
        }
        if (command == "mesh" && !output.empty())
        {
            std::string name;
            if (arguments.size() == 3 && arguments[1] == "--name")
                name = arguments[2];
            if (arguments.size() == 1 || !name.empty())
            {
                WriteBinaryFile(output, BuildDataFile(BuildMeshFile(arguments[0], name)));
                return 0;
            }
        }
        if (command == "builtin" && arguments.empty() && !output.empty())
        {
            WriteBinaryFile(output, BuildDataFile(BuiltinResourcesDescription()));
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

// kdata's command line: the commands, their options with meanings and defaults, the help texts and
// the argument errors (exit status 2, with the command's usage).

#include "tools/kdata/Kdata.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kdata
{
namespace
{
// One option of a command. The same row feeds the parser, the synopsis and the help text, so an
// option added to the table is accepted and documented at once, but RunCommand must still read it.
struct CommandOption
{
    char const* name;
    // Names the value in help and in the "needs" message; when it isn't null, the parser consumes
    // the argument after the option as the value.
    char const* value; // null: a switch
    char const* meaning;
};

// One row of the command table. ParseArguments enforces the operand counts and the output rule, so
// RunCommand relies on them without checking again.
struct CommandEntry
{
    // Compared exactly, here by FindCommand and again by RunCommand, so both places must spell it
    // alike.
    char const* name;
    char const* operands; // as the usage shows them
    // Both bounds are inclusive; a minimum of 1 is what lets RunCommand read operands[0].
    size_t minimumOperands;
    size_t maximumOperands;
    // Makes -o obligatory. Such a command must list -o first among its options, with a value name,
    // because the error message takes it from there.
    bool needsOutput;
    char const* purpose;
    std::vector<CommandOption> options;
};

CommandOption const kOutput = {"-o", "FILE", "the file to write"};
CommandOption const kAssemblies = {"--assemblies", "FOLDER",
                                "the compiled assemblies (KreloEngine.dll, KreloDomainLoad.exe, the game's); "
                                "behaviours' stored fields are laid out from them and script assets checked; "
                                "a bundle receives their ahead-of-time images (NAME.so) and the base library's "
                                "(mscorlib.dll with mscorlib.dll.so) where the folder has them (default: none)"};

// The table is built on the first call and never changes afterwards, so the pointers FindCommand
// returns into it stay valid for the rest of the run.
std::vector<CommandEntry> const& Commands()
{
    static std::vector<CommandEntry> const commands = {
        {"bundle", "DESCRIPTION.json", 1, 1, true,
         "builds a player bundle: BUNDLE/Data with mainData, the levels, the built-in resources and the assemblies "
         "(folders are made as needed; files of an earlier build that this one does not write are removed)",
         {{"-o", "BUNDLE", "the bundle folder"}, kAssemblies}},
        {"build", "DESCRIPTION.json", 1, 1, true, "builds one data file from a description", {kOutput, kAssemblies}},
        {"dump", "FILE", 1, 1, false, "prints a data file or a web stream container as JSON (a data file's dump builds it again)",
         {{"-o", "OUT.json", "write the dump there (default: standard output)"}}},
        {"web", "MEMBER...", 1, 100000, true, "packs files into a web stream container; MEMBER is PATH or NAME=PATH",
         {{"-o", "FILE.krelo", "the container to write"}}},
        {"shader", "FILE.shader", 1, 1, false,
         "parses a shader with the engine's parser: prints its name and subshaders, or its errors with their lines",
         {}},
        {"font", "FONT.ttf", 1, 1, true, "renders a TrueType font into a font data file (texture: file ID 1, font: 2)",
         {kOutput,
          {"--size", "PIXELS", "the glyphs' height (default: 16)"},
          {"--chars", "TEXT", "the characters, UTF-8 (default: printable ASCII)"},
          {"--name", "NAME", "the font's name (default: the file's name)"},
          {"--max", "PIXELS", "the largest atlas side (default: 1024)"}}},
        {"mesh", "MESH.json|MESH.obj", 1, 1, true, "builds a mesh data file (the mesh: file ID 1)",
         {kOutput, {"--name", "NAME", "the mesh's name (default: the description's, else the file's)"}}},
        {"builtin", "", 0, 0, true, "writes the engine's built-in resource file (without the GUI skin, a behaviour)", {kOutput}},
        {"classes", "", 0, 0, false,
         "prints every class kdata writes with its stored fields, their types and new objects' values, as Markdown "
         "(docs/classes.md)",
         {{"-o", "FILE", "write it there (default: standard output)"}}},
        {"messages", "", 0, 0, false,
         "prints the methods the engine calls on behaviours, one a line: name, return type, parameter lists "
         "(\" | \" between alternatives) and why the player never calls it, tab-separated",
         {}},
    };
    return commands;
}

// One usage line, with optional parts in brackets: build gives "kdata build DESCRIPTION.json -o
// FILE [--assemblies FOLDER]".
std::string Synopsis(CommandEntry const& command)
{
    std::string text = std::string("kdata ") + command.name;
    if (*command.operands != '\0')
        text += std::string(" ") + command.operands;
    for (CommandOption const& option : command.options)
    {
        // Only -o can be required; for dump and classes, which can print instead, it gets brackets
        // like the other options.
        bool required = command.needsOutput && std::strcmp(option.name, "-o") == 0;
        std::string part = std::string(option.name) + (option.value != nullptr ? std::string(" ") + option.value : "");
        text += " " + (required ? part : "[" + part + "]");
    }
    return text;
}

// The usage line, the purpose and one line for each option. Purposes in the table carry no final
// full stop, since it is added here.
std::string CommandHelp(CommandEntry const& command)
{
    std::string text = "usage: " + Synopsis(command) + "\n" + command.purpose + ".\n";
    for (CommandOption const& option : command.options)
    {
        std::string left = std::string("  ") + option.name + (option.value != nullptr ? std::string(" ") + option.value : "");
        // Pads the left column to 22 characters but keeps at least two spaces before the meaning.
        // "  -o FILE" has 9 and is filled up to 22; "  --assemblies FOLDER" has 21, so its column
        // becomes 23.
        left.resize(std::max<size_t>(left.size() + 2, 22), ' ');
        text += left + option.meaning + "\n";
    }
    return text;
}

// The synopses of all commands come first as a short list, then the full help of each, both in
// table order.
std::string Help()
{
    std::string text = "usage: kdata COMMAND ARGUMENTS...   (kdata COMMAND --help for one command)\n"
                       "Builds the player's data from readable descriptions and prints data files as JSON.\n\n";
    for (CommandEntry const& command : Commands())
        text += "  " + Synopsis(command) + "\n";
    text += "\n";
    for (CommandEntry const& command : Commands())
        text += CommandHelp(command) + "\n";
    text += "Paths inside a description are relative to the file that names them. Errors name the file, the\n"
            "entry (objects[I] (id N)) and the field. Exit status: 0 success, 1 failure, 2 bad command line.\n";
    return text;
}

// Null for a name that isn't in the table; callers decide whether that is an error or a reason to
// show the general help.
CommandEntry const* FindCommand(std::string const& name)
{
    for (CommandEntry const& command : Commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

// The command line's options by name and its operands; false with a message naming what was wrong.
bool ParseArguments(CommandEntry const& command, std::vector<std::string> const& arguments,
                    std::map<std::string, std::string>& options, std::vector<std::string>& operands, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); i++)
    {
        std::string const& argument = arguments[i];
        // Options and operands may be mixed in any order. A lone "-" and an empty argument are too
        // short to be options and count as operands.
        if (argument.size() < 2 || argument[0] != '-')
        {
            operands.push_back(argument);
            continue;
        }
        CommandOption const* known = nullptr;
        for (CommandOption const& option : command.options)
            if (argument == option.name)
                known = &option;
        // Only this command's own options are known, so --size is refused for mesh though font has
        // it. The comma stores the message and then returns false.
        if (known == nullptr)
            return error = "unknown option '" + argument + "'", false;
        if (options.count(argument) != 0)
            return error = argument + " is given twice", false;
        // A switch is stored with an empty text; its presence in the map is what counts.
        if (known->value == nullptr)
        {
            options[argument] = "";
            continue;
        }
        if (i + 1 >= arguments.size())
            return error = argument + " needs " + known->value, false;
        // Steps over the value so that the loop doesn't read it again. It is taken whatever it
        // looks like, even when it starts with a dash.
        options[argument] = arguments[++i];
    }
    if (operands.size() < command.minimumOperands || operands.size() > command.maximumOperands)
    {
        // Must come before the other cases: here the count is above zero, so front() exists, and
        // the command has no operand name to show.
        if (command.maximumOperands == 0)
            return error = "takes no operand, not '" + operands.front() + "'", false;
        if (operands.empty())
            return error = std::string("needs ") + command.operands, false;
        // For example, font with two files reports "takes one FONT.ttf, not 2".
        if (command.maximumOperands == 1)
            return error = std::string("takes one ") + command.operands + ", not " + std::to_string(operands.size()), false;
    }
    // The first option is -o for each command that needs output, so bundle without it reports
    // "needs -o BUNDLE".
    if (command.needsOutput && options.count("-o") == 0)
        return error = "needs -o " + std::string(command.options.front().value), false;
    return true;
}

// A whole positive number, else a message.
bool TakeNumber(std::map<std::string, std::string> const& options, char const* name, int& out, std::string& error)
{
    // An absent option succeeds and leaves the caller's number alone, which keeps its default.
    auto found = options.find(name);
    if (found == options.end())
        return true;
    char* end = nullptr;
    // strtol reports overflow only through errno and never resets it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    long value = std::strtol(found->second.c_str(), &end, 10);
    // An end still at the start means no digits were found; an end before the terminator means
    // trailing text, so "16px" is refused. The upper bound also makes the cast to int lossless.
    if (errno != 0 || end == found->second.c_str() || *end != '\0' || value < 1 || value > 65536)
        return error = std::string(name) + " needs a number (1 to 65536), not '" + found->second + "'", false;
    out = static_cast<int>(value);
    return true;
}

// Writes a file of the command, making the folders it goes into.
void WriteOutput(std::string const& path, std::vector<UInt8> const& bytes)
{
    std::string const folder = DeleteLastPathNameComponent(path);
    // The folder comes first because the file is opened inside it; errno still describes the
    // failed call when the message is built.
    if (!CreateDirectoryRecursive(folder))
        throw Error("can't make '" + folder + "': " + std::strerror(errno));
    WriteBinaryFile(path, bytes);
}

// A command's text: to the file of -o when one is given, else to the standard output.
void PrintOrWrite(std::string const& text, std::string const& output, std::ostream& out)
{
    // RunCommand passes an empty name when -o is absent.
    if (output.empty())
        out << text;
    else
        WriteOutput(output, std::vector<UInt8>(text.begin(), text.end()));
}

// Runs one parsed command and returns the exit status. Bad option values return 2 with usageError
// set, other failures leave as Error, and shader returns the status of its check. A table row
// without a branch here would do nothing and return 0.
int RunCommand(CommandEntry const& command, std::map<std::string, std::string> const& options,
               std::vector<std::string> const& operands, std::ostream& out, std::string& usageError)
{
    std::string const name = command.name;
    std::string const output = options.count("-o") != 0 ? options.at("-o") : std::string();
    std::string const assemblies = options.count("--assemblies") != 0 ? options.at("--assemblies") : std::string();
    if (name == "build")
    {
        // The shader build and the assembly folder are set up before BuildDataFile runs; the
        // shader build gets the description's own folder.
        InstallShaderBuild(DeleteLastPathNameComponent(operands[0]));
        SetScriptAssemblyFolder(assemblies);
        BuildOptions build;
        build.file = operands[0];
        // The data is complete before WriteOutput starts, so a build that throws leaves an
        // existing output file as it was.
        WriteOutput(output, BuildDataFile(ReadJsonFile(operands[0]), build));
    }
    else if (name == "bundle")
        BuildBundle(operands[0], output, assemblies);
    else if (name == "dump")
    {
        std::vector<UInt8> bytes = ReadBinaryFile(operands[0]);
        // The content decides between the two formats, not the file's extension.
        Json dump = IsWebStream(bytes) ? DumpWebStream(bytes, operands[0]) : DumpDataFile(bytes, operands[0]);
        // Texts of a damaged file need not be UTF-8: such bytes show as U+FFFD.
        PrintOrWrite(dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", output, out);
    }
    else if (name == "shader")
        return CheckShaderFile(operands[0], out);
    else if (name == "font")
    {
        FontBuildOptions font;
        // Stops at the first bad number, so the message names that option; absent ones keep the
        // defaults of FontBuildOptions.
        if (!TakeNumber(options, "--size", font.pixelSize, usageError) ||
            !TakeNumber(options, "--max", font.maximumTextureSize, usageError))
            return 2;
        // The default set passes through the same parser as the user's text.
        font.characters = ParseCharacterList(options.count("--chars") != 0 ? options.at("--chars") : DefaultFontCharacters());
        font.fontPath = operands[0];
        font.name = options.count("--name") != 0 ? options.at("--name")
                                                 : GetLastPathNameComponent(DeletePathNameExtension(operands[0]));
        WriteOutput(output, BuildDataFile(BuildFontDescription(font)));
    }
    else if (name == "mesh")
    {
        std::string const meshName = options.count("--name") != 0 ? options.at("--name") : std::string();
        WriteOutput(output, BuildDataFile(BuildMeshFile(operands[0], meshName)));
    }
    else if (name == "builtin")
    {
        // There is no description file here, hence no folder to give.
        InstallShaderBuild(std::string());
        WriteOutput(output, BuildDataFile(DefaultResourcesDescription(false)));
    }
    else if (name == "classes")
        PrintOrWrite(ClassesReference(), output, out);
    else if (name == "messages")
        WriteScriptMessages(out);
    else if (name == "web")
    {
        // Members keep the order of the command line.
        std::vector<WebMemberSource> members;
        for (std::string const& argument : operands)
            members.push_back(ParseWebMember(argument));
        WriteOutput(output, BuildWebStream(members));
    }
    return 0;
}
} // namespace

// Entry point without the program's name: commandLine[0] is the command. Results and requested
// help go to out, errors and warnings to err, and the return value is the exit status.
int RunKdata(std::vector<std::string> const& commandLine, std::ostream& out, std::ostream& err)
{
    // Help: "kdata --help", "kdata help [COMMAND]", "kdata COMMAND --help"
    std::string const first = commandLine.empty() ? std::string() : commandLine[0];
    // --help counts only as the first or second argument; further on it reaches ParseArguments,
    // which rejects it as an unknown option.
    bool const asksHelp = first == "--help" || first == "-h" || first == "help" ||
                          (commandLine.size() >= 2 && (commandLine[1] == "--help" || commandLine[1] == "-h"));
    if (asksHelp)
    {
        // "help font" and "font --help" both give the topic font; a bare "help" or "--help" gives
        // an empty one.
        std::string const topic = first == "help" && commandLine.size() >= 2 ? commandLine[1]
                                  : first != "--help" && first != "-h" && first != "help" ? first
                                                                                          : std::string();
        // An unknown topic gets the general help and still exits with 0.
        CommandEntry const* command = topic.empty() ? nullptr : FindCommand(topic);
        out << (command != nullptr ? CommandHelp(*command) : Help());
        return 0;
    }
    if (commandLine.empty())
    {
        err << "kdata: no command given\n" << Help();
        return 2;
    }
    CommandEntry const* command = FindCommand(first);
    if (command == nullptr)
    {
        err << "kdata: unknown command '" << first << "'\nTry 'kdata --help' for the commands.\n";
        return 2;
    }
    std::map<std::string, std::string> options;
    std::vector<std::string> operands;
    std::string usageError;
    // Stays 2 when ParseArguments fails, so the command never runs and the usage block below
    // reports why.
    int status = 2;
    // The result is dropped; the warnings printed are those taken after the command.
    TakeWarnings();
    if (ParseArguments(*command, std::vector<std::string>(commandLine.begin() + 1, commandLine.end()), options, operands,
                       usageError))
    {
        try
        {
            status = RunCommand(*command, options, operands, out, usageError);
        }
        catch (Error const& error)
        {
            err << "kdata " << first << ": " << error.what() << "\n";
            status = 1;
        }
    }
    // Runs after a failure too, so warnings gathered before an error still appear, below it.
    for (std::string const& warning : TakeWarnings())
        err << "kdata " << first << ": warning: " << warning << "\n";
    // Reached from a failed parse and from a bad number found in RunCommand; both have filled
    // usageError.
    if (status == 2)
        err << "kdata " << first << ": " << usageError << "\nusage: " << Synopsis(*command)
            << "\nTry 'kdata " << first << " --help' for the options.\n";
    return status;
}
} // namespace kdata

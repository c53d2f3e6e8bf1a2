// The player's command line read from fuzz input, with the checks its parse must pass.

#include "tests/Shell/CommandLineFuzzEntry.h"

#include "app-shell/CommandLine.h"

#include <string>
#include <vector>

namespace
{
// The pointers handed to the parser borrow the strings of arguments, which must stay unchanged
// until the call returns.
bool Parse(std::vector<std::string> const& arguments, CommandLine* line, std::string* error)
{
    std::vector<char const*> argv;
    for (std::string const& argument : arguments)
        argv.push_back(argument.c_str());
    // The count passed on leaves this closing null out, as main's argc does.
    argv.push_back(nullptr);
    return ParseCommandLine(int(arguments.size()), argv.data(), line, error);
}

bool InRange(CommandLine const& line)
{
    return !line.bundle.empty() && line.frames >= -1 && line.frames <= 100000000 && line.every >= 1 &&
           line.every <= 100000000 && line.width >= 1 && line.width <= 4096 && line.height >= 1 && line.height <= 4096;
}

// Arguments that give the line again: every option spelled out, the bundle last.
std::vector<std::string> Arguments(CommandLine const& line)
{
    std::vector<std::string> arguments = {"krelo-player", "--frames", std::to_string(line.frames), "--every",
                                          std::to_string(line.every), "--size",
                                          std::to_string(line.width) + "x" + std::to_string(line.height)};
    // Elements 1 and 2 are --frames and its value, so a line with frames at -1 is written as
    // krelo-player --every and so on, and parsing must give -1 back by default.
    if (line.frames < 0)
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    if (line.headless)
        arguments.push_back("--headless");
    if (line.strict)
        arguments.push_back("--strict");
    // An empty value is left out with its option, so it too must come back as the default.
    for (auto const& [option, value] : {std::make_pair("--input", &line.inputScript),
                                        std::make_pair("--shots", &line.shotsFolder),
                                        std::make_pair("--audio-out", &line.audioOut)})
        if (!value->empty())
        {
            arguments.push_back(option);
            arguments.push_back(*value);
        }
    arguments.push_back(line.bundle);
    return arguments;
}

// A field added to the command line needs comparing here and writing in Arguments, or the round
// trip misses it.
bool Same(CommandLine const& a, CommandLine const& b)
{
    return a.help == b.help && a.headless == b.headless && a.frames == b.frames && a.inputScript == b.inputScript &&
           a.shotsFolder == b.shotsFolder && a.audioOut == b.audioOut && a.every == b.every && a.strict == b.strict &&
           a.width == b.width && a.height == b.height && a.bundle == b.bundle;
}
} // namespace

void FuzzCommandLine(uint8_t const* data, size_t size)
{
    std::vector<std::string> arguments(1, "krelo-player");
    std::string current;
    // The bytes "a", 0, "b" give the arguments a and b after the program's name; "a", 0 gives a
    // and an empty argument; no bytes give the name alone.
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            arguments.push_back(current);
            current.clear();
        }
        else
            current += char(data[i]);
    }
    if (size > 0)
        arguments.push_back(current);

    CommandLine line;
    std::string error;
    // A refused line must carry a message and must not also ask for help.
    if (!Parse(arguments, &line, &error))
    {
        if (error.empty() || line.help)
            __builtin_trap();
        return;
    }
    // Arguments writes no help option, so such a line cannot make the round trip.
    if (line.help)
        return;
    CommandLine again;
    std::string againError;
    if (!InRange(line) || !Parse(Arguments(line), &again, &againError))
        __builtin_trap();
    if (!Same(line, again))
        __builtin_trap();
}

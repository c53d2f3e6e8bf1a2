#include "app-shell/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

char const kUsage[] =
    "usage: krelo-player [--headless] [--frames N] [--input FILE] [--shots DIR] [--every K] [--size WxH] BUNDLE\n";

namespace
{
bool ParseCount(char const* text, long low, long high, long* out)
{
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}
} // namespace

bool ParseCommandLine(int argc, char const* const* argv, CommandLine* out, std::string* error)
{
    CommandLine line;
    for (int i = 1; i < argc; i++)
    {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        auto value = [&]() -> char const* { return argv[++i]; };
        if (option == "--headless")
            line.headless = true;
        else if (option == "--frames" && hasValue)
        {
            if (!ParseCount(value(), 0, 100000000, &line.frames))
                return *error = "--frames takes a frame count", false;
        }
        else if (option == "--every" && hasValue)
        {
            if (!ParseCount(value(), 1, 100000000, &line.every))
                return *error = "--every takes a positive frame count", false;
        }
        else if (option == "--input" && hasValue)
            line.inputScript = value();
        else if (option == "--shots" && hasValue)
            line.shotsFolder = value();
        else if (option == "--size" && hasValue)
        {
            char const* text = value();
            char const* x = strchr(text, 'x');
            long width = 0, height = 0;
            if (x == nullptr || !ParseCount(std::string(text, x).c_str(), 1, 8192, &width) ||
                !ParseCount(x + 1, 1, 8192, &height))
                return *error = "--size takes WIDTHxHEIGHT (1 to 8192 each)", false;
            line.width = static_cast<int>(width);
            line.height = static_cast<int>(height);
        }
        else if (option.size() > 1 && option[0] == '-')
            return *error = "unknown option or missing value: " + option, false;
        else if (line.bundle.empty())
            line.bundle = option;
        else
            return *error = "only one bundle folder: " + option, false;
    }
    if (line.bundle.empty())
        return *error = "no bundle folder given", false;
    *out = line;
    return true;
}

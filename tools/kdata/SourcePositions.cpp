// Where the entries of the descriptions kdata read start in their files: every element of an "objects"
// array ("objects[3]", "levels[1].objects[0]"), found by a scan of the text before it is parsed, so that
// messages give the line and column beside the entry. The same scan refuses, at their place, what the
// parser must never see: nesting past a depth, an overlong string and a number past a double's range.

#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace kdata
{
namespace
{
struct Position
{
    size_t line;
    size_t column;
};
// By file, then by the element's path
std::map<std::string, std::map<std::string, Position>> gPositions;

struct Container
{
    bool array;
    std::string path;
    size_t index = 0;
    std::string key;
    bool expectsKey = false;
};

bool EndsWithObjects(std::string const& path)
{
    static std::string const kObjects = "objects";
    return path == kObjects ||
           (path.size() > kObjects.size() && path.compare(path.size() - kObjects.size() - 1, std::string::npos, ".objects") == 0);
}
} // namespace

void RecordEntryPositions(std::string const& file, std::string const& text)
{
    std::map<std::string, Position>& positions = gPositions[file];
    positions.clear();
    std::vector<Container> stack;
    size_t line = 1, lineStart = 0;
    // A refusal at offset, the value's path after its line and column
    auto refuse = [&](size_t offset, std::string const& path, std::string const& what) {
        std::string place = file + ":" + std::to_string(line) + ":" + std::to_string(offset - lineStart + 1) + ": ";
        throw Error(place + (path.empty() ? std::string() : path + ": ") + what);
    };
    auto parentPath = [&stack]() { return stack.empty() ? std::string() : stack.back().path; };
    // A value starts at offset: its path, counted in its array and, in an "objects" array, recorded
    auto startValue = [&](size_t offset) -> std::string {
        if (stack.empty())
            return std::string();
        Container& parent = stack.back();
        if (!parent.array)
            return parent.path.empty() ? parent.key : parent.path + "." + parent.key;
        std::string const path = parent.path + "[" + std::to_string(parent.index++) + "]";
        if (EndsWithObjects(parent.path))
            positions[path] = Position{line, offset - lineStart + 1};
        return path;
    };
    for (size_t i = 0; i < text.size(); i++)
    {
        char const c = text[i];
        if (c == '\n')
        {
            line++;
            lineStart = i + 1;
        }
        else if (c == '"')
        {
            // The closing quote: the next one after an even run of backslashes
            size_t end = i + 1;
            for (;; end++)
            {
                end = std::min(text.find('"', end), text.size());
                size_t escapes = 0;
                while (end < text.size() && end - escapes > i + 1 && text[end - escapes - 1] == '\\')
                    escapes++;
                if (end == text.size() || escapes % 2 == 0)
                    break;
            }
            bool const key = !stack.empty() && stack.back().expectsKey;
            if (end - i - 1 > kMaxDescriptionStringBytes)
                refuse(i, key ? parentPath() : startValue(i),
                       "a string of " + std::to_string(end - i - 1) + " bytes (a description's strings hold at most " +
                           std::to_string(kMaxDescriptionStringBytes >> 20) + " MiB)");
            if (key)
            {
                stack.back().key = text.substr(i + 1, end - i - 1);
                stack.back().expectsKey = false;
            }
            else
                startValue(i);
            i = end;
        }
        else if (c == ',')
        {
            if (!stack.empty() && !stack.back().array)
                stack.back().expectsKey = true;
        }
        else if (c == '{' || c == '[')
        {
            Container container;
            container.array = c == '[';
            container.path = startValue(i);
            if (stack.size() >= kMaxDescriptionDepth)
                refuse(i, parentPath(), "nested deeper than " + std::to_string(kMaxDescriptionDepth) +
                                            " arrays and objects (the most a description takes)");
            container.expectsKey = !container.array;
            stack.push_back(container);
        }
        else if (c == '}' || c == ']')
        {
            if (!stack.empty())
                stack.pop_back();
        }
        else if (c != ':' && c != ' ' && c != '\t' && c != '\r')
        {
            // A number or a literal runs to the next delimiter; a number is a double
            std::string const path = startValue(i);
            size_t const start = i;
            while (i + 1 < text.size() && std::string(",}] \t\r\n").find(text[i + 1]) == std::string::npos)
                i++;
            std::string const token = text.substr(start, i + 1 - start);
            if ((c == '-' || (c >= '0' && c <= '9')) && std::isinf(std::strtod(token.c_str(), nullptr)))
                refuse(start, path, token + " is past the range of a number (a double, at most about 1.8e308)");
        }
    }
}

std::string EntryPlace(std::string const& file, std::string const& entryPath)
{
    std::string place = file.empty() ? std::string() : file;
    auto found = gPositions.find(file);
    if (found != gPositions.end())
    {
        auto position = found->second.find(entryPath);
        if (position != found->second.end())
            place += ":" + std::to_string(position->second.line) + ":" + std::to_string(position->second.column);
    }
    return (place.empty() ? std::string() : place + ": ") + entryPath;
}
} // namespace kdata

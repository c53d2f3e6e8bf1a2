// Where the entries of the descriptions kdata read start in their files: every element of an "objects"
// array ("objects[3]", "levels[1].objects[0]"), found by a scan of the text before it is parsed, so that
// messages give the line and column beside the entry. The same scan refuses, at their place, what the
// parser must never see: nesting past a depth, an overlong string and a number past a double's range.

#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// An open array or object, and how its parent names it (its key, or its index in an array): paths are
// made from the stack only where a message or a recorded entry needs one, so a long array of numbers
// costs no strings.
struct Container
{
    bool array;
    bool objects = false; // an "objects" array (the description's, or a level's)
    size_t index = 0;
    std::string key;
    bool expectsKey = false;
    bool keyed = false;
    std::string stepKey;
    size_t stepIndex = 0;
};

void AppendStep(std::string& path, bool keyed, std::string const& key, size_t index)
{
    if (keyed)
        path += (path.empty() ? "" : ".") + key;
    else
        path += "[" + std::to_string(index) + "]";
}

// The path of the innermost open container.
std::string ContainerPath(std::vector<Container> const& stack)
{
    std::string path;
    for (size_t k = 1; k < stack.size(); k++)
        AppendStep(path, stack[k].keyed, stack[k].stepKey, stack[k].stepIndex);
    return path;
}

// Whether the token can be past a double's range: only with an exponent, or with more digits than the
// largest double has.
bool MayOverflow(char const* token, size_t length)
{
    return length > 300 || std::memchr(token, 'e', length) != nullptr || std::memchr(token, 'E', length) != nullptr;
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
    auto parentPath = [&stack]() { return ContainerPath(stack); };
    // The path of the value the innermost container counted last.
    auto valuePath = [&stack]() {
        if (stack.empty())
            return std::string();
        std::string path = ContainerPath(stack);
        Container const& parent = stack.back();
        AppendStep(path, !parent.array, parent.key, parent.index - (parent.array ? 1 : 0));
        return path;
    };
    // A value starts at offset: counted in its array and, in an "objects" array, recorded
    auto startValue = [&](size_t offset) {
        if (stack.empty() || !stack.back().array)
            return;
        stack.back().index++;
        if (stack.back().objects)
            positions[valuePath()] = Position{line, offset - lineStart + 1};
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
            if (!key)
                startValue(i);
            if (end - i - 1 > kMaxDescriptionStringBytes)
                refuse(i, key ? parentPath() : valuePath(),
                       "a string of " + std::to_string(end - i - 1) + " bytes (a description's strings hold at most " +
                           std::to_string(kMaxDescriptionStringBytes >> 20) + " MiB)");
            if (key)
            {
                stack.back().key = text.substr(i + 1, end - i - 1);
                stack.back().expectsKey = false;
            }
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
            startValue(i);
            if (!stack.empty())
            {
                Container const& parent = stack.back();
                container.keyed = !parent.array;
                if (container.keyed)
                    container.stepKey = parent.key;
                else
                    container.stepIndex = parent.index - 1;
            }
            container.objects = container.array && container.keyed && container.stepKey == "objects";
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
            startValue(i);
            size_t const start = i;
            while (i + 1 < text.size() && std::strchr(",}] \t\r\n", text[i + 1]) == nullptr)
                i++;
            if ((c == '-' || (c >= '0' && c <= '9')) && MayOverflow(text.data() + start, i + 1 - start))
            {
                std::string const token = text.substr(start, i + 1 - start);
                if (std::isinf(std::strtod(token.c_str(), nullptr)))
                    refuse(start, valuePath(), token + " is past the range of a number (a double, at most about 1.8e308)");
            }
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

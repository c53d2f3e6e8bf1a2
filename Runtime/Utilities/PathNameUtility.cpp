/*
 * Joins, compares and cuts path names purely as text: no file system call is made, and ".." is
 * left as it stands. AppendPathName is AppendPathNameImpl with "/" as the separator, while the
 * cutting functions search backwards from the end. No state is kept between calls.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

void AppendPathNameImpl(std::string const& a, std::string const& b, char separator, std::string& out)
{
    // Built apart from out, which may be a or b itself.
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    if (a.empty())
        result = b;
    else if (b.empty())
        result = a;
    else
    {
        bool aEnds = a.back() == separator;
        bool bStarts = b.front() == separator;
        result = a;
        // "a/" and "/b" give "a/b". Just one separator is dropped, so "a/" and "//b" give "a//b".
        if (aEnds && bStarts)
            result.append(b, 1, std::string::npos);
        else if (aEnds || bStarts)
            result += b;
        else
        {
            result += separator;
            result += b;
        }
    }
    out.swap(result);
}

std::string AppendPathName(std::string const& a, std::string const& b)
{
    std::string result;
    AppendPathNameImpl(a, b, '/', result);
    return result;
}

bool StartsWithPath(std::string const& path, std::string const& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (ToLower(path[i]) != ToLower(prefix[i]))
            return false;
    }
    // Without the boundary test "a/bc" would count as lying under "a/b".
    return path.size() == prefix.size() || prefix.empty() || path[prefix.size()] == '/';
}

std::string DeletePathNameExtension(std::string const& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    size_t slash = path.rfind('/');
    // In "a.b/c" the last dot belongs to a folder, so nothing is cut.
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::string GetLastPathNameComponent(std::string const& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(std::string const& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/a" gives an empty string, just as "a" does.
    return path.substr(0, slash);
}

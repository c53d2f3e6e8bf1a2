/*
 * Keeps the one bundle path of the process. The getter fills it from the folder of the running
 * executable on first use, unless the setter stored a path before; the known flag, not an empty
 * string, marks it as filled. Both routes pass through the same normalising step, and one mutex
 * covers path and flag, so callers get a copy.
 */
#include "Runtime/Utilities/ApplicationPath.h"

#include "Runtime/Utilities/PathNameUtility.h"

#include <unistd.h>

#include <cerrno>

#include <mutex>
#include <vector>

namespace
{
std::mutex gApplicationPathMutex;
std::string gApplicationPath; // guarded by gApplicationPathMutex
bool gApplicationPathKnown = false;

std::string WorkingDirectory()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string Normalised(std::string path)
{
    if (path.empty() || path[0] != '/')
        path = AppendPathName(WorkingDirectory(), path);
    // Stops at one character so that the root "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ExecutableFolder()
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return WorkingDirectory();
        // readlink cuts a long target silently and adds no terminator, so a completely full buffer
        // may hold a cut path and is retried at double size.
        if (static_cast<size_t>(length) < buffer.size())
            return DeleteLastPathNameComponent(std::string(buffer.data(), static_cast<size_t>(length)));
        if (buffer.size() > (1u << 20))
            return WorkingDirectory();
        buffer.resize(buffer.size() * 2);
    }
}
} // namespace

std::string GetApplicationPath()
{
    std::lock_guard<std::mutex> lock(gApplicationPathMutex);
    if (!gApplicationPathKnown)
    {
        gApplicationPath = Normalised(ExecutableFolder());
        gApplicationPathKnown = true;
    }
    return gApplicationPath;
}

std::string GetApplicationFolder()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

void SetApplicationPath(std::string const& bundlePath)
{
    std::string path = Normalised(bundlePath);
    std::lock_guard<std::mutex> lock(gApplicationPathMutex);
    gApplicationPath = path;
    gApplicationPathKnown = true;
}

/*
 * Checks an address's scheme against three allowed names and passes it to an opener. OpenURL is
 * the way in: a refused address is logged and goes no further, the rest go to gOpener when one is
 * set and otherwise to SpawnURLHandler, which returns without waiting for its child process.
 */
#include "PlatformDependent/iPhonePlayer/URLOpener.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
URLOpenFunction* gOpener = nullptr;

std::string SchemeOf(std::string const& url)
{
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; i++)
    {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool valid = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!valid)
            return std::string();
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}
} // namespace

bool IsOpenableURL(std::string const& url)
{
    std::string scheme = SchemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool OpenURL(std::string const& url)
{
    if (!IsOpenableURL(url))
    {
        ErrorString("OpenURL refused the address: only http, https and mailto addresses are opened.");
        return false;
    }
    return gOpener != nullptr ? gOpener(url) : SpawnURLHandler(url);
}

void SetURLOpenFunction(URLOpenFunction* function)
{
    gOpener = function;
}

bool SpawnURLHandler(std::string const& url)
{
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, &argument[0], nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, so the message is made from
    // status.
    int status = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (status != 0)
    {
        ErrorString(std::string("OpenURL could not start xdg-open: ") + strerror(status));
        return false;
    }
    // The handler hands the address to the desktop and exits; reap it without waiting here.
    std::thread([pid] {
        int result = 0;
        // A signal can interrupt the wait, and giving up then would leave the ended child as a
        // zombie.
        while (waitpid(pid, &result, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

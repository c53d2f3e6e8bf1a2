#include "Runtime/Utilities/LogAssert.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
// One lock for the console and the hooks: a whole log call runs under it, so lines of different
// threads never interleave and the hooks see one message at a time. Recursive because the console
// functions take it again inside DebugStringToFile; statically initialised and never destroyed, so
// logging works during static set-up and tear-down.
pthread_mutex_t gConsoleMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

class ConsoleLock
{
public:
    ConsoleLock() { pthread_mutex_lock(&gConsoleMutex); }
    ~ConsoleLock() { pthread_mutex_unlock(&gConsoleMutex); }
    ConsoleLock(ConsoleLock const&) = delete;
    ConsoleLock& operator=(ConsoleLock const&) = delete;
};

FILE* gConsoleFile = nullptr; // guarded by gConsoleMutex
std::atomic<LogPreprocessor> gPreprocessor{nullptr};
std::atomic<LogToConsoleFunc> gLogToConsoleFunc{nullptr};
std::atomic<RemoveLogFunc> gRemoveLog{nullptr};
std::atomic<ScriptCallerPlaceFunc> gScriptCallerPlace{nullptr};
// Messages logged as errors or failed assertions (mode bit 1 or 2) since start-up.
std::atomic<int> gLoggedErrorCount{0};

// Nesting guard of DebugStringToFile, per thread so that a log call on one thread never drops
// the message of another.
thread_local int depth = 0;

class DepthGuard
{
public:
    DepthGuard() { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;
};

typedef void (*ConsoleFunc)(char const* format, ...);

// An engine error, assertion or warning (a mode of those bits alone) logged while a script's call into
// the engine runs takes the place of the script line that made the call; messages of other modes (a
// script's own log line, exception or signature error) carry their place already. The host's lookup
// walks the managed stack, so it runs only for a message that is logged, before the console lock.
void TakeScriptCallerPlace(int mode, char const*& file, int& line)
{
    if ((mode & ~(kModeError | kModeAssert | kModeLog)) != 0 || mode == 0)
        return;
    ScriptCallerPlaceFunc place = gScriptCallerPlace.load();
    char const* scriptFile = nullptr;
    int scriptLine = 0;
    if (place != nullptr && place(scriptFile, scriptLine))
    {
        file = scriptFile;
        line = scriptLine;
    }
}
} // namespace

void printf_consolev(char const* format, va_list args)
{
    if (format == nullptr)
        return;
    ConsoleLock lock;
    if (gConsoleFile == nullptr)
        gConsoleFile = stdout;
    if (gConsoleFile == nullptr)
        return;
    vfprintf(gConsoleFile, format, args);
    fflush(gConsoleFile);
}

void printf_console(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(format, args);
    va_end(args);
}

void InternalLogConsole(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(format, args);
    va_end(args);
}

void InternalErrorConsole(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(format, args);
    va_end(args);
}

void InternalIgnoreConsole(char const*, ...)
{
}

void DebugStringToFile(char const* message, int errorNum, char const* file, int line, int mode,
                       Object const* context, int identifier)
{
    if (depth != 0)
        return;
    DepthGuard guard;
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    TakeScriptCallerPlace(mode, file, line);
    ConsoleLock lock;
    if (mode & (kModeError | kModeAssert))
        gLoggedErrorCount++;

    std::string preprocessedMessage;
    std::string preprocessedFile;
    LogPreprocessor preprocessor = gPreprocessor.load();
    if (preprocessor != nullptr && (mode & kModeDontPreprocess) == 0)
    {
        preprocessedMessage = message;
        preprocessedFile = file;
        preprocessor(preprocessedMessage, errorNum, preprocessedFile, &line, mode, context);
        message = preprocessedMessage.c_str();
        file = preprocessedFile.c_str();
    }

    LogToConsoleFunc callback = gLogToConsoleFunc.load();
    ConsoleFunc console;
    if (mode & kModeCallbackOnly)
        console = callback != nullptr ? InternalIgnoreConsole : InternalLogConsole;
    else if (mode & (kModeLog | kModeLogConsole))
        console = InternalLogConsole;
    else
        console = InternalErrorConsole;

    bool hasLineFeed = std::strchr(message, '\n') != nullptr;
    if (errorNum == 0)
        console(hasLineFeed ? "%s \n(Filename: %s Line: %li)\n\n" : "%s (Filename: %s Line: %li)\n", message, file,
                static_cast<long>(line));
    else
        console(hasLineFeed ? "%s \n(Error: %li Filename: %s Line: %li)\n\n" : "%s (Error: %li Filename: %s Line: %li)\n",
                message, static_cast<long>(errorNum), file, static_cast<long>(line));

    if (callback != nullptr)
        callback(std::string(message), errorNum, file, line, mode, context, identifier);
}

void DebugStringToFile(std::string const& message, int errorNum, char const* file, int line, int mode,
                       Object const* context, int identifier)
{
    DebugStringToFile(message.c_str(), errorNum, file, line, mode, context, identifier);
}

void RegisterScriptCallerPlace(ScriptCallerPlaceFunc place)
{
    gScriptCallerPlace.store(place);
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    gPreprocessor.store(preprocessor);
}

void RegisterLogToConsole(LogToConsoleFunc callback)
{
    gLogToConsoleFunc.store(callback);
}

void RegisterRemoveLog(RemoveLogFunc remove)
{
    gRemoveLog.store(remove);
}

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    RemoveLogFunc remove = gRemoveLog.load();
    if (remove != nullptr)
        remove(identifier);
}

int GetLoggedErrorCount()
{
    return gLoggedErrorCount.load();
}

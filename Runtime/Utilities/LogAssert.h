#pragma once

// The engine's logging: every error, warning and log line goes through DebugStringToFile, which
// prints one console line (standard output) and hands the message to the optional hooks.

#include <cstdarg>
#include <string>

class Object;

// Mode bits. Every bit of a mode mask is passed on unchanged to the hooks; DebugStringToFile itself
// acts on kModeDontPreprocess, kModeCallbackOnly and the log bits (kModeLog, kModeLogConsole).
enum LogMode
{
    kModeError = 1,
    kModeAssert = 2,
    kModeLog = 4,
    kModeCallbackOnly = 0x8,    // printed through the log console only while no console callback is installed
    kModeDontPreprocess = 0x20, // the preprocessor is not called
    kModeLogConsole = 0x400
};

// May rewrite the message, the file and the line before they are printed and passed on.
typedef void (*LogPreprocessor)(std::string& message, int errorNum, std::string& file, int* line, int mode,
                                Object const* context);
// Receives every logged message after it was printed.
typedef void (*LogToConsoleFunc)(std::string const& message, int errorNum, char const* file, int line, int mode,
                                 Object const* context, int identifier);
// Removes the console entries tagged with an identifier.
typedef void (*RemoveLogFunc)(int identifier);

// Logs one message. An error, assertion or warning (mode kModeError, kModeAssert or kModeLog alone)
// logged while a script's call into the engine runs on this thread is placed at the line of the game's
// script frame that made the call (its text stays the engine's); without one, or without a host, at
// file and line. A log call made on the same thread while another is running (from a hook or code
// it calls) is dropped. Calls from different threads are serialised: lines never interleave and the
// hooks run one call at a time, so a hook must not wait for another thread that logs.
void DebugStringToFile(char const* message, int errorNum, char const* file, int line, int mode,
                       Object const* context = nullptr, int identifier = 0);
void DebugStringToFile(std::string const& message, int errorNum, char const* file, int line, int mode,
                       Object const* context = nullptr, int identifier = 0);

// The place of the game's own script frame whose call into the engine is running on this thread,
// installed by the script host: true with that frame's file (kept for the run) and line, false (cheaply)
// when no script's call is running. Null removes it.
typedef bool (*ScriptCallerPlaceFunc)(char const*& file, int& line);
void RegisterScriptCallerPlace(ScriptCallerPlaceFunc place);

// Plain console text without a source position: formatted onto standard output, then flushed.
void printf_console(char const* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(char const* format, va_list args) __attribute__((format(printf, 1, 0)));

void InternalLogConsole(char const* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(char const* format, ...) __attribute__((format(printf, 1, 2)));
void InternalIgnoreConsole(char const* format, ...) __attribute__((format(printf, 1, 2)));

// Null removes the hook.
void RegisterLogPreprocessor(LogPreprocessor preprocessor);
void RegisterLogToConsole(LogToConsoleFunc callback);
void RegisterRemoveLog(RemoveLogFunc remove);

void RemoveErrorWithIdentifierFromConsole(int identifier);
// The messages logged since start-up with mode bit kModeError or kModeAssert, by any part of the engine
// (a strict run fails on any).
int GetLoggedErrorCount();

#define KRELO_LOG_AT_CALLER(message, mode, context) \
    DebugStringToFile((message), 0, __FILE__, __LINE__, (mode), (context), 0)

#define ErrorString(message) KRELO_LOG_AT_CALLER(message, kModeError, nullptr)
#define ErrorStringObject(message, object) KRELO_LOG_AT_CALLER(message, kModeError, object)
#define WarningString(message) KRELO_LOG_AT_CALLER(message, kModeLog, nullptr)
#define WarningStringObject(message, object) KRELO_LOG_AT_CALLER(message, kModeLog, object)
#define LogString(message) KRELO_LOG_AT_CALLER(message, kModeLog, nullptr)
#define LogStringObject(message, object) KRELO_LOG_AT_CALLER(message, kModeLog, object)

#define ErrorIf(condition)                                                                 \
    do {                                                                                   \
        if (condition)                                                                     \
            KRELO_LOG_AT_CALLER("Error on expression: '" #condition "'", kModeError, nullptr); \
    } while (0)
#define ErrorIfObject(condition, object)                                                  \
    do {                                                                                  \
        if (condition)                                                                    \
            KRELO_LOG_AT_CALLER("Error on expression: '" #condition "'", kModeError, object); \
    } while (0)

#define AssertString(message) KRELO_LOG_AT_CALLER(message, kModeAssert, nullptr)
#define AssertIf(condition)                                                                         \
    do {                                                                                            \
        if (condition)                                                                              \
            KRELO_LOG_AT_CALLER("Assertion failed on expression: '" #condition "'", kModeAssert, nullptr); \
    } while (0)
#define Assert(condition)                                                                           \
    do {                                                                                            \
        if (!(condition))                                                                           \
            KRELO_LOG_AT_CALLER("Assertion failed on expression: '" #condition "'", kModeAssert, nullptr); \
    } while (0)

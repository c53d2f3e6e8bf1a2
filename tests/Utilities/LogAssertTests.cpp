/*
 * Drives the logging functions and macros and checks both ends: the text that reaches standard
 * output, through StdoutCapture, and the arguments that reach the console callback, through
 * LogRecorder. Hooks are process-wide, so a test that registers one puts back nullptr before it
 * ends. Covered are the printed layouts, the macros' modes and positions, the hooks that rewrite
 * or relocate a message, the guard that drops messages logged from inside a hook, and logging from
 * two threads.
 */
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

namespace
{
// Gives a distinct context pointer to compare by address. The storage is an int, so nothing may
// read an Object through it.
Object const* FakeObject(int& storage)
{
    return reinterpret_cast<Object const*>(&storage);
}

struct FormatCase
{
    char const* message;
    int errorNum;
    int mode;
    char const* expected;
};

TEST(LogAssert, FormatsTheFourConsoleLines)
{
    // A newline anywhere in the message, even at its end, moves the place to a line of its own and
    // adds an empty line after it. A nonzero error number, negative or positive, puts "Error: n"
    // before the file name.
    FormatCase const cases[] = {
        {"abc", 0, kModeError, "abc (Filename: F Line: 12)\n"},
        {"abc", 0, kModeLog, "abc (Filename: F Line: 12)\n"},
        {"a\nb", 0, kModeError, "a\nb \n(Filename: F Line: 12)\n\n"},
        {"abc", -3, kModeError, "abc (Error: -3 Filename: F Line: 12)\n"},
        {"abc", 7, kModeLogConsole, "abc (Error: 7 Filename: F Line: 12)\n"},
        {"a\nb", -3, kModeError, "a\nb \n(Error: -3 Filename: F Line: 12)\n\n"},
        {"abc\n", 2147483647, kModeError, "abc\n \n(Error: 2147483647 Filename: F Line: 12)\n\n"},
        {"", 0, kModeCallbackOnly, " (Filename: F Line: 12)\n"}, // mode 8 without a callback prints
    };
    for (FormatCase const& c : cases)
    {
        StdoutCapture capture;
        DebugStringToFile(c.message, c.errorNum, "F", 12, c.mode);
        EXPECT_EQ(c.expected, capture.Finish()) << "message '" << c.message << "' error " << c.errorNum;
    }

    StdoutCapture capture;
    DebugStringToFile(std::string("from string"), 0, "G", -5, kModeError);
    // A null message and a null file both print as empty text, which leaves the two spaces after
    // "Filename:".
    DebugStringToFile(nullptr, 0, nullptr, 1, kModeError);
    printf_console("plain %d\n", 42);
    EXPECT_EQ("from string (Filename: G Line: -5)\n (Filename:  Line: 1)\nplain 42\n", capture.Finish());
}

TEST(LogAssert, MacrosPassTheCallersPositionAndMode)
{
    LogRecorder recorder;
    StdoutCapture capture;
    // The first macro call must stay on the very next line, or the expected line number is off.
    int const expectedLine = __LINE__ + 1;
    ErrorString("e");
    LogString(std::string("l"));
    int storage = 0;
    WarningStringObject("w", FakeObject(storage));
    // ErrorIf logs when its condition holds, so of these two only the first does, and five calls
    // give four messages.
    ErrorIf(1 + 1 == 2);
    ErrorIf(1 + 1 == 3);
    capture.Finish();

    std::vector<LoggedMessage> messages = recorder.Messages();
    ASSERT_EQ(4u, messages.size());
    EXPECT_EQ("e", messages[0].message);
    EXPECT_EQ(kModeError, messages[0].mode);
    EXPECT_EQ(expectedLine, messages[0].line);
    // The path is compared whole, so it depends on the macros reporting it relative to the source
    // root.
    EXPECT_EQ("tests/Utilities/LogAssertTests.cpp", messages[0].file);
    EXPECT_EQ(kModeLog, messages[1].mode);
    EXPECT_EQ(FakeObject(storage), messages[2].context);
    EXPECT_EQ("Error on expression: '1 + 1 == 2'", messages[3].message);
    EXPECT_EQ(kModeError, messages[3].mode);
}

TEST(LogAssert, AssertMacrosLogWithAssertMode)
{
    LogRecorder recorder;
    StdoutCapture capture;
    // The two macros have opposite senses: Assert logs when the condition is false, AssertIf when
    // it is true. Both use the same wording around the expression's text.
    Assert(2 < 1);
    AssertIf(1 < 2);
    AssertString("bad state");
    capture.Finish();

    std::vector<LoggedMessage> messages = recorder.Messages();
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ("Assertion failed on expression: '2 < 1'", messages[0].message);
    EXPECT_EQ("Assertion failed on expression: '1 < 2'", messages[1].message);
    EXPECT_EQ("bad state", messages[2].message);
    for (LoggedMessage const& m : messages)
        EXPECT_EQ(kModeAssert, m.mode);
}

// The mode also carries kModeLog, which does not bring the printing back. The callback still gets
// every argument unchanged, including the combined mode. With no callback the same flag lets the
// message print, as the format test shows.
TEST(LogAssert, CallbackOnlyModeIsNotPrintedWhileACallbackIsInstalled)
{
    LogRecorder recorder;
    StdoutCapture capture;
    int storage = 0;
    DebugStringToFile("quiet", 5, "F", 3, kModeCallbackOnly | kModeLog, FakeObject(storage), 77);
    EXPECT_EQ("", capture.Finish());

    std::vector<LoggedMessage> messages = recorder.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("quiet", messages[0].message);
    EXPECT_EQ(5, messages[0].errorNum);
    EXPECT_EQ("F", messages[0].file);
    EXPECT_EQ(3, messages[0].line);
    EXPECT_EQ(kModeCallbackOnly | kModeLog, messages[0].mode);
    EXPECT_EQ(FakeObject(storage), messages[0].context);
    EXPECT_EQ(77, messages[0].identifier);
}

int gPreprocessorCalls = 0;

// Logs from inside the hook before rewriting the arguments. That nested call must be dropped: if
// it were processed, it would enter this function again without end.
void RewritingPreprocessor(std::string& message, int, std::string& file, int* line, int, Object const*)
{
    ++gPreprocessorCalls;
    DebugStringToFile("nested from preprocessor", 0, "N", 1, kModeError);
    message = "rewritten " + message;
    file = "Script.js";
    *line = 99;
}

// The same trap on the callback side: each nested message that got through would call the callback
// again.
void NestingCallback(std::string const&, int, char const*, int, int, Object const*, int)
{
    DebugStringToFile("nested from callback", 0, "N", 2, kModeError);
}

TEST(LogAssert, PreprocessorRewritesAndNestedCallsAreDropped)
{
    gPreprocessorCalls = 0;
    RegisterLogPreprocessor(&RewritingPreprocessor);
    RegisterLogToConsole(&NestingCallback);
    StdoutCapture capture;
    DebugStringToFile("msg", 0, "F", 1, kModeError);
    // kModeDontPreprocess skips the preprocessor, so the text and place stay as given and the call
    // count ends at 1. The callback still runs for this message, and its nested one is dropped
    // too.
    DebugStringToFile("unchanged", 0, "F", 2, kModeError | kModeDontPreprocess);
    RegisterLogToConsole(nullptr);
    RegisterLogPreprocessor(nullptr);
    // The guard is released again: an ordinary call still prints.
    DebugStringToFile("after", 0, "F", 3, kModeError);

    EXPECT_EQ("rewritten msg (Filename: Script.js Line: 99)\n"
              "unchanged (Filename: F Line: 2)\n"
              "after (Filename: F Line: 3)\n",
              capture.Finish());
    EXPECT_EQ(1, gPreprocessorCalls);
}

bool gScriptFrameKnown = false;
// Stands in for the host's lookup. On false it leaves file and line untouched, and the message
// keeps its own place.
bool FakeScriptCaller(char const*& file, int& line)
{
    if (!gScriptFrameKnown)
        return false;
    file = "Scripts/Ball.cs";
    line = 12;
    return true;
}

// An engine error, assertion or warning takes the script's place from the host's hook; without a hook,
// or without a script frame, it keeps its own; messages of other modes (a script's log line, an
// exception, a signature error) keep the place they give. The text, mode and context stay as they are.
TEST(LogAssert, AnEngineMessageIsPlacedAtTheCallingScriptsLine)
{
    LogRecorder recorder;
    StdoutCapture capture;
    int storage = 0;
    DebugStringToFile("no host", 0, "Runtime/Engine.cpp", 7, kModeError);
    RegisterScriptCallerPlace(&FakeScriptCaller);
    DebugStringToFile("no frame", 0, "Runtime/Engine.cpp", 8, kModeError);
    gScriptFrameKnown = true;
    ErrorStringObject("from a script", FakeObject(storage));
    WarningStringObject(std::string("warned\nsecond line"), nullptr);
    AssertString("asserted");
    DebugStringToFile("script line", 0, "Own.cs", 3, 0x4400);
    DebugStringToFile("exception", 0, "Thrown.cs", 4, 0x124);
    DebugStringToFile("signature", 0, "Shape.cs", 5, 0x804);
    gScriptFrameKnown = false;
    RegisterScriptCallerPlace(nullptr);
    DebugStringToFile("host gone", 0, "Runtime/Engine.cpp", 9, kModeLog);
    EXPECT_EQ("no host (Filename: Runtime/Engine.cpp Line: 7)\n"
              "no frame (Filename: Runtime/Engine.cpp Line: 8)\n"
              "from a script (Filename: Scripts/Ball.cs Line: 12)\n"
              "warned\nsecond line \n(Filename: Scripts/Ball.cs Line: 12)\n\n"
              "asserted (Filename: Scripts/Ball.cs Line: 12)\n"
              "script line (Filename: Own.cs Line: 3)\n"
              "exception (Filename: Thrown.cs Line: 4)\n"
              "signature (Filename: Shape.cs Line: 5)\n"
              "host gone (Filename: Runtime/Engine.cpp Line: 9)\n",
              capture.Finish());
    std::vector<LoggedMessage> const messages = recorder.Messages();
    ASSERT_EQ(9u, messages.size());
    EXPECT_EQ(kModeError, messages[2].mode);
    EXPECT_EQ(FakeObject(storage), messages[2].context);
    EXPECT_EQ("Scripts/Ball.cs", messages[2].file);
    EXPECT_EQ(12, messages[2].line);
    // The warning is recorded with kModeLog, and it was still moved to the script's line.
    EXPECT_EQ(kModeLog, messages[3].mode);
}

void ThrowingPreprocessor(std::string&, int, std::string&, int*, int, Object const*)
{
    throw 1;
}

// A guard left held by the exception would make the next message look nested and drop it, so the
// last output would be empty. The capture starts after the throw and sees the second message only.
TEST(LogAssert, GuardIsReleasedWhenAHookThrows)
{
    RegisterLogPreprocessor(&ThrowingPreprocessor);
    EXPECT_THROW(DebugStringToFile("x", 0, "F", 1, kModeError), int);
    // Removed before the next call, which would otherwise throw as well.
    RegisterLogPreprocessor(nullptr);
    StdoutCapture capture;
    DebugStringToFile("y", 0, "F", 1, kModeError);
    EXPECT_EQ("y (Filename: F Line: 1)\n", capture.Finish());
}

int gRemovedIdentifier = 0;
void RecordRemoval(int identifier)
{
    gRemovedIdentifier = identifier;
}

TEST(LogAssert, RemoveByIdentifierCallsTheInstalledFunction)
{
    RemoveErrorWithIdentifierFromConsole(5); // none installed: nothing happens
    RegisterRemoveLog(&RecordRemoval);
    // The identifier must arrive unchanged, sign included.
    RemoveErrorWithIdentifierFromConsole(-1234);
    RegisterRemoveLog(nullptr);
    EXPECT_EQ(-1234, gRemovedIdentifier);
}

// The long padding makes each line over 300 characters, so output mixed between the threads shows
// up as a line that is not in the expected set. Name and counter make all 4000 lines distinct.
TEST(LogAssert, TwoThreadsLoggingAtOnceKeepEveryLineWhole)
{
    int const kLines = 2000;
    std::string const longText(300, 'x');
    LogRecorder recorder;
    StdoutCapture capture;
    // The lambda holds references to locals of the test, so both threads are joined before
    // anything is read or destroyed.
    auto logLines = [&](char const* name) {
        for (int i = 0; i < kLines; ++i)
            DebugStringToFile(std::string(name) + " " + std::to_string(i) + " " + longText, 0, name, i, kModeLog);
    };
    std::thread first(logLines, "A");
    std::thread second(logLines, "B");
    first.join();
    second.join();
    std::string output = capture.Finish();

    // A set, because the order in which the threads' lines mix is not fixed. The entries have no
    // newline, as getline strips it.
    std::set<std::string> expected;
    for (char const* name : {"A", "B"})
        for (int i = 0; i < kLines; ++i)
            expected.insert(std::string(name) + " " + std::to_string(i) + " " + longText + " (Filename: " + name +
                           " Line: " + std::to_string(i) + ")");
    std::istringstream lines(output);
    std::string line;
    std::set<std::string> seen;
    while (std::getline(lines, line))
    {
        EXPECT_EQ(1u, expected.count(line)) << "broken line: " << line.substr(0, 80);
        seen.insert(line);
    }
    // Each line was checked to be an expected one, so equal sizes mean that none is missing. The
    // recorder must have received all 4000 as well.
    EXPECT_EQ(expected.size(), seen.size());
    EXPECT_EQ(size_t(2 * kLines), recorder.Messages().size());
}
} // namespace

/*
 * Both helpers take over process-wide state for as long as they live: StdoutCapture replaces
 * descriptor 1, and LogRecorder holds the console callback. Only one LogRecorder may live at a
 * time, since its static pointer names a single instance and either destructor clears it.
 */
#pragma once

// Test helpers: capture what reaches standard output, and record what the logging hooks receive.

#include "Runtime/Utilities/LogAssert.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Redirects file descriptor 1 to a temporary file until Finish.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        // Text still buffered from before belongs to the old output, so it is flushed before the
        // switch.
        fflush(stdout);
        m_File = tmpfile();
        m_Saved = dup(1);
        dup2(fileno(m_File), 1);
    }
    ~StdoutCapture() { Finish(); }

    std::string Finish()
    {
        // A null file marks a finished capture, so a later call, such as the destructor's, returns
        // the same text.
        if (m_File == nullptr)
            return m_Text;
        // Buffered text must reach the temporary file before descriptor 1 is restored.
        fflush(stdout);
        dup2(m_Saved, 1);
        close(m_Saved);
        rewind(m_File);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            m_Text.append(buffer, n);
        fclose(m_File);
        m_File = nullptr;
        return m_Text;
    }

private:
    FILE* m_File = nullptr;
    int m_Saved = -1;
    std::string m_Text;
};

struct LoggedMessage
{
    std::string message;
    int errorNum;
    std::string file;
    int line;
    int mode;
    Object const* context;
    int identifier;
};

// Installs a console callback that records every message while it lives.
class LogRecorder
{
public:
    LogRecorder()
    {
        Instance() = this;
        RegisterLogToConsole(&Record);
    }
    ~LogRecorder()
    {
        RegisterLogToConsole(nullptr);
        Instance() = nullptr;
    }

    std::vector<LoggedMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages;
    }

private:
    // The callback is a plain function pointer without an object, so Record finds its recorder
    // here.
    static LogRecorder*& Instance()
    {
        static LogRecorder* instance = nullptr;
        return instance;
    }
    static void Record(std::string const& message, int errorNum, char const* file, int line, int mode,
                       Object const* context, int identifier)
    {
        LogRecorder* self = Instance();
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Messages.push_back({message, errorNum, file, line, mode, context, identifier});
    }

    std::mutex m_Mutex;
    std::vector<LoggedMessage> m_Messages;
};

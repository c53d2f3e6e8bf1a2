#pragma once

// The game's high-score service (services/highscores) or its fault harness as a process of a test, on an
// ephemeral loopback port.

#include <cerrno>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A Python server of services/highscores started on an ephemeral loopback port; stopped (SIGTERM) when
// it goes.
class ServerProcess
{
public:
    explicit ServerProcess(std::vector<std::string> const& arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> all = {KRELO_PYTHON};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int spawned = posix_spawnp(&m_Pid, KRELO_PYTHON, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0)
        {
            m_Pid = -1;
            close(out[0]);
            return;
        }
        // "listening on 127.0.0.1:PORT", or the end of its output if it stops first: a busy machine may take
        // many seconds to start it, and a server that never answers is the test's time-out.
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos)
        {
            ssize_t got = read(out[0], &c, 1);
            if (got == 1)
                line += c;
            else if (got == 0 || errno != EINTR)
                break;
        }
        close(out[0]);
        std::smatch port;
        if (std::regex_search(line, port, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)")))
            m_Port = std::stoi(port[1]);
    }

    ~ServerProcess() { Stop(); }

    void Stop()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(m_Pid, &status, WNOHANG) == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(m_Pid, &status, WNOHANG) == 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, &status, 0);
        }
        m_Pid = -1;
    }

    int Port() const { return m_Port; }
    std::string Address(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};

inline std::string ServiceFolder() { return std::string(KRELO_SOURCE_ROOT) + "/services/highscores"; }

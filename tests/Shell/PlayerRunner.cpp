// Runs the player as a child process through the shell and reads all it prints; reads PNG frames.

#include "tests/Shell/PlayerRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string AddressCheckerOptions(std::string const& options)
{
    return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}" + options + "\"";
}

std::string NoLeakCheck()
{
    // The suite keeps the driver's shader cache off for the leak checker's sake (its exit scan once
    // crashed on the cache's writer thread). Without the check a run may use it: its start then takes
    // the draw states that earlier runs compiled from the cache.
    return AddressCheckerOptions("detect_leaks=0") + " MESA_SHADER_CACHE_DISABLE=false MESA_SHADER_CACHE_DIR='" KRELO_DRIVER_CACHE_DIR "'";
}

PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix)
{
    return RunProgram(KRELO_PLAYER_PATH, arguments, prefix);
}

namespace
{
// The command through the shell, with its output read until it ends or, when killAt is not empty,
// until the output holds killAt: then the program, which replaced the shell (the prefix may only set
// the environment then), is killed.
PlayerRun RunCommand(std::string const& program, std::string const& arguments, std::string const& prefix,
                     std::string killAt)
{
    std::string command = prefix + (killAt.empty() ? " '" : " exec '") + program + "' " + arguments + " 2>&1";
    PlayerRun run;
    // The command runs in a shell whose standard output is the pipe; its usage is taken when it ends.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    char const* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) != 0;)
    {
        if (got > 0)
        {
            run.output.append(buffer, static_cast<size_t>(got));
            if (!killAt.empty() && run.output.find(killAt) != std::string::npos)
            {
                kill(child, SIGKILL);
                killAt.clear();
            }
        }
        else if (errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    struct rusage usage = {};
    pid_t waited;
    while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR)
    {
    }
    if (waited != child)
        return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}
} // namespace

PlayerRun RunProgram(std::string const& program, std::string const& arguments, std::string const& prefix)
{
    return RunCommand(program, arguments, prefix, std::string());
}

PlayerRun RunPlayerUntil(std::string const& text, std::string const& arguments, std::string const& prefix)
{
    return RunCommand(KRELO_PLAYER_PATH, arguments, prefix, text);
}

std::vector<UInt8> ReadPNG(std::string const& path, int* width, int* height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<UInt8> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

std::string RunReport(PlayerRun const& run)
{
    std::string const& out = run.output;
    std::string report = "exit status " + std::to_string(run.status) + "\n";
    // A sanitizer's report, else the player's first message of its own; up to 60 lines of it.
    size_t cause = std::min(out.find("Sanitizer"), out.find("runtime error:"));
    if (cause == std::string::npos)
        cause = out.find("krelo-player: ");
    if (cause != std::string::npos)
    {
        size_t begin = out.rfind('\n', cause);
        begin = begin == std::string::npos ? 0 : begin + 1;
        size_t end = begin;
        for (int lines = 0; lines < 60 && end != std::string::npos; ++lines)
            end = out.find('\n', end + 1);
        report += "-- cause --\n" + out.substr(begin, end == std::string::npos ? std::string::npos : end - begin) + "\n";
    }
    // The last 40 lines.
    size_t tail = out.size();
    for (int lines = 0; lines < 40 && tail != 0 && tail != std::string::npos; ++lines)
        tail = out.rfind('\n', tail - 1);
    tail = tail == std::string::npos ? 0 : tail;
    report += "-- last lines --\n" + out.substr(tail) + "\n-- whole output --\n" + out;
    return report;
}

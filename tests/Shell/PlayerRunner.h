#pragma once

// Runs the krelo-player executable (or another program of the build) with arguments and collects its exit status and its output
// (standard output and error together).

#include <string>

struct PlayerRun
{
    int status = -1;
    std::string output;
};

// prefix goes before the command (environment settings, a wrapper such as xvfb-run, a cd).
PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix = std::string());
// Any program of the build (kdata, say) run the same way.
PlayerRun RunProgram(std::string const& program, std::string const& arguments, std::string const& prefix = std::string());

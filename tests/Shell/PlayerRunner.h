#pragma once

// Runs the krelo-player executable with arguments and collects its exit status and its output
// (standard output and error together).

#include <string>

struct PlayerRun
{
    int status = -1;
    std::string output;
};

// prefix goes before the command (environment settings, a wrapper such as xvfb-run, a cd).
PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix = std::string());

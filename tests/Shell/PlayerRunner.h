#pragma once

// Runs the krelo-player executable with arguments and collects its exit status and its output
// (standard output and error together); reads the frames it writes.

#include "Runtime/Utilities/Types.h"

#include <string>
#include <vector>

struct PlayerRun
{
    int status = -1;
    std::string output;
};

// prefix goes before the command (environment settings, a wrapper such as xvfb-run, a cd).
PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix = std::string());

// RGB pixels of a PNG file, rows top first; empty when it can't be read.
std::vector<UInt8> ReadPNG(std::string const& path, int* width, int* height);

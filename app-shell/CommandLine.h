#pragma once

// The player's command line:
//     krelo-player [--headless] [--frames N] [--input FILE] [--shots DIR] [--every K] [--size WxH] BUNDLE

#include <string>

struct CommandLine
{
    bool headless = false;
    long frames = -1; // -1: until quit (headless: 300)
    std::string inputScript;
    std::string shotsFolder;
    long every = 1;
    int width = 320;
    int height = 480;
    std::string bundle;
};

// False with a message on a malformed line.
bool ParseCommandLine(int argc, char const* const* argv, CommandLine* out, std::string* error);
extern char const kUsage[];

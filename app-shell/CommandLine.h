#pragma once

// The player's command line:
//     krelo-player [--headless] [--frames N] [--input FILE] [--shots DIR] [--every K] [--size WxH] [--audio-out FILE.wav]
//                  [--draw-every-frame] [--strict] BUNDLE
//     krelo-player --help

#include <string>

struct CommandLine
{
    bool help = false; // print kHelp and exit
    bool headless = false;
    long frames = -1; // -1: until quit (headless: 300)
    std::string inputScript;
    std::string shotsFolder;
    // Headless: the run's mix as a 16-bit stereo 44.1 kHz WAV file.
    std::string audioOut;
    long every = 1;
    // Headless: every frame is drawn, not only those written (a window draws every frame anyway).
    bool drawEveryFrame = false;
    // A run in which scripts raised an exception or logged an error ends with status 1.
    bool strict = false;
    int width = 320;
    int height = 480;
    std::string bundle;
};

// False with a message naming the wrong argument on a malformed line; --help alone needs no bundle.
bool ParseCommandLine(int argc, char const* const* argv, CommandLine* out, std::string* error);
// The synopsis, printed after an argument error.
extern char const kUsage[];
// The synopsis with every option's meaning and default (--help).
extern char const kHelp[];

#pragma once

// Runs the krelo-player executable (or another program of the build) with arguments and collects its exit
// status, its output (standard output and error together) and its peak resident size; reads the frames
// it writes.

#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

struct PlayerRun
{
    int status = -1;
    std::string output;
    // The most memory the command held resident at once (its shell and the program it ran), in KiB.
    long peakKilobytes = 0;
};

// The address checker's options of a program the tests run, as the shell assignment of a command's
// prefix: the test's own (the suite's, which `make test` sets) followed by options, which win.
std::string AddressCheckerOptions(std::string const& options);
// Those with the leak check off, and the driver's shader cache on (in the build's test folder).
std::string NoLeakCheck();

// prefix goes before the command (environment settings, a wrapper such as xvfb-run, a cd).
PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix = std::string());
// The player run until its output holds text, then killed at once (SIGKILL, no clean-up); status is -1
// when it was killed, else its exit status.
PlayerRun RunPlayerUntil(std::string const& text, std::string const& arguments, std::string const& prefix = std::string());
// Any program of the build (kdata, say) run the same way.
PlayerRun RunProgram(std::string const& program, std::string const& arguments, std::string const& prefix = std::string());

// What a failed run printed, cause first: a sanitizer's report or the player's own error lines, then the
// last lines, then the whole output (a log's excerpt may show only its head).
std::string RunReport(PlayerRun const& run);

// RGB pixels of a PNG file, rows as the file stores them; empty when it can't be read.
std::vector<UInt8> ReadPNG(std::string const& path, int* width, int* height);

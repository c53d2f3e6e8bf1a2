#pragma once

// What a course's play tells in a run's log, read by the tests of several plays: its play lines, the
// screens it showed and the time a time-mode run of it shows.

#include "tests/Shell/GameScriptFixture.h"

#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The lines of a run's log that tell its play: shots, pins down, tallies and the result, without their
// log places (those are relative to the folder of every game assembly the bundle loads, so a bundle with
// test behaviours names the same script from a folder higher up).
inline std::vector<std::string> PlayLines(std::string const& output)
{
    std::vector<std::string> lines;
    std::regex play("^(shot \\d+ (fired|over|prepared)|pin down|section \\d+|group of|power-up|tunnel|course \\d+).*$");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, play))
            lines.push_back(line.substr(0, line.find(" (Filename: ")));
    return lines;
}

// The frame numbers at which the run's screens begin, in order: "screen playing at frame 12" and so on.
inline std::vector<std::pair<std::string, int>> Screens(std::string const& output)
{
    std::vector<std::pair<std::string, int>> screens;
    std::regex shown("screen (\\w+( \\w+)?) at frame (\\d+)");
    for (std::sregex_iterator it(output.begin(), output.end(), shown), end; it != end; ++it)
        screens.emplace_back((*it)[1], std::stoi((*it)[3]));
    return screens;
}

// The time in hundredths that a time-mode run with a play's log would show, its score given: the game time
// of the playing screens (time stands still on the others) less the credit of the score's points (the
// shown time is truncated after adding half a hundredth, the stored one rounded, the credit summed point
// by point in single precision: within 2 of it).
inline double TimeOfPlay(std::string const& output, int score)
{
    int playing = 0;
    std::vector<std::pair<std::string, int>> screens = Screens(output);
    for (size_t i = 0; i + 1 < screens.size(); i++)
        if (screens[i].first == "playing")
            playing += screens[i + 1].second - screens[i].second;
    double credit = score * std::stod(ScriptValue("gameplay/PlayerData.cs", "float", "creditPerPoint"));
    return (playing / 60.0 - credit) * 100.0;
}

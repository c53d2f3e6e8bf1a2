#pragma once

// Player runs that several tests assert on, each played once and kept in the build's test folder
// (shared-plays/NAME: the run's status and output, and whatever it wrote into its folder there): the
// first test that asks for a play plays it, the others read what it kept. A lock makes tests that ask at
// once wait for the one play; a kept play is played again once the player, the test program, the game's
// test behaviours, the generated content or the course bundles are newer than it. ctest plays each in a
// fixture test of its own (SharedPlayTest.*) before the tests that read it (tests/Shell/LongTests.cmake).
//
// A new assertion on a play: read the play (CourseOnePlay() and so on) in the test, assert on its
// run.output, its frames (File("frames/frame-NNNNNN.png")) where it writes them, its store or its sound
// (File("mix.wav")), and give the test the play's fixture in LongTests.cmake. A new play: a function
// below, its fixture test in SharedPlayTests.cpp and its fixture name in LongTests.cmake.

#include "tests/Shell/PlayerRunner.h"

#include <functional>
#include <string>

struct SharedPlay
{
    PlayerRun run;
    // The play's own folder: what the run wrote.
    std::string folder;
    std::string File(std::string const& name) const { return folder + "/" + name; }
};

// The kept play of name, played by play (into the folder it is given, made empty) when none is kept or
// it is older than the build; with fresh, played anew in any case.
SharedPlay KeptPlay(std::string const& name, std::function<PlayerRun(std::string const& folder)> const& play, bool fresh = false);

// Course 1 alone from its input script for CourseOnePlayFrames() frames (to a second after its result)
// on the small surface, its sound written to mix.wav; the store in prefs/.
int CourseOnePlayFrames();
SharedPlay CourseOnePlay(bool fresh = false);

// The whole game from its splash (game/content/play-input.txt) against a fresh high-score service for
// kWholeGamePlayFrames frames under the leak checker, with a C library heap that keeps no per-thread
// cache, every kWholeGamePlayEvery-th frame written to frames/ and its sound to mix.wav; the store in
// prefs/, the service's stored results (its SELECT of course and value) in stored.txt.
int const kWholeGamePlayFrames = 5060;
int const kWholeGamePlayEvery = 50;
SharedPlay WholeGamePlay(bool fresh = false);

// Every generated scene in one bundle (bundle/, kdata's output in bundle.log) behind a cycler that loads
// each in turn for kAllScenesFramesPerLevel frames, each scene with a census and each course's with its
// track checks (tests/Shell/GameContentTests.cpp, whose scene helpers make them); one headless run on
// the small surface. A bundle kdata refused leaves its run as the play's.
int const kAllScenesFramesPerLevel = 8;
SharedPlay AllScenesPlay(bool fresh = false);

// Not a play but a kept bundle (bundle/; the run is kdata's): course 1 of the generated game with the
// replay checks in its scene, their scenario chosen by each run's KRELO_REPLAY_SCENARIO
// (tests/Shell/GameReplayTests.cpp).
SharedPlay ReplayCourseBundle(bool fresh = false);

// A play of the generated game's bundle (its scenes up to course 1) against a fresh high-score service,
// as WholeGamePlay plays it, into folder: input for frames frames with the extra player arguments and
// environment; with checkLeaks under the leak checker (a run whose checker gave up at exit is played once
// more).
PlayerRun PlayAgainstService(std::string const& folder, std::string const& input, int frames, std::string const& arguments,
                             bool checkLeaks, std::string const& environment = std::string());

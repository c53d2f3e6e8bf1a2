// The kept plays: a folder per play under the build's test folder, its run's status and output beside
// what it wrote, and a stamp file written last (a play cut short keeps none and is played again).

#include "tests/Shell/SharedPlay.h"

#include "tests/Shell/GeneratedGame.h"
#include "tests/Shell/HighScoreService.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace
{
std::string PlaysFolder()
{
    return std::string(KRELO_SHARED_PLAYS_DIR);
}

std::string CourseOneInput()
{
    return KRELO_SOURCE_ROOT "/game/content/course01-input.txt";
}

// The newest of the files a kept play depends on: the player, this test program, the game's test
// behaviours and the stamps of the generated content and of the course bundles.
std::filesystem::file_time_type NewestInput()
{
    std::vector<std::string> inputs = {KRELO_PLAYER_PATH, "/proc/self/exe", KRELO_MANAGED_DIR "/KreloGameTests.dll",
                                       std::string(KRELO_GENERATED_CONTENT) + ".stamp"};
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(KRELO_GENERATED_BUNDLES, error))
        if (entry.path().extension() == ".stamp")
            inputs.push_back(entry.path().string());
    std::filesystem::file_time_type newest = std::filesystem::file_time_type::min();
    for (std::string const& input : inputs)
    {
        std::filesystem::path resolved = std::filesystem::canonical(input, error);
        if (error)
            continue;
        newest = std::max(newest, std::filesystem::last_write_time(resolved, error));
    }
    return newest;
}

// Holds an exclusive lock on a file while it lives.
class FileLock
{
public:
    explicit FileLock(std::string const& path) : m_File(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_File >= 0)
            while (flock(m_File, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~FileLock()
    {
        if (m_File >= 0)
            close(m_File);
    }
    FileLock(FileLock const&) = delete;
    FileLock& operator=(FileLock const&) = delete;

private:
    int m_File;
};
} // namespace

SharedPlay KeptPlay(std::string const& name, std::function<PlayerRun(std::string const& folder)> const& play, bool fresh)
{
    std::filesystem::create_directories(PlaysFolder());
    FileLock lock(PlaysFolder() + "/" + name + ".lock");
    SharedPlay kept;
    kept.folder = PlaysFolder() + "/" + name;
    std::string const stamp = PlaysFolder() + "/" + name + ".stamp";
    std::error_code error;
    bool const current = !fresh && std::filesystem::exists(stamp, error) && std::filesystem::last_write_time(stamp, error) > NewestInput();
    if (current)
    {
        kept.run.status = std::stoi(ReadText(kept.folder + ".status"));
        kept.run.output = ReadText(kept.folder + ".log");
        return kept;
    }
    std::filesystem::remove(stamp, error);
    std::filesystem::remove_all(kept.folder, error);
    std::filesystem::create_directories(kept.folder);
    kept.run = play(kept.folder);
    std::string const status = std::to_string(kept.run.status);
    kdata::WriteBinaryFile(kept.folder + ".status", std::vector<UInt8>(status.begin(), status.end()));
    kdata::WriteBinaryFile(kept.folder + ".log", std::vector<UInt8>(kept.run.output.begin(), kept.run.output.end()));
    kdata::WriteBinaryFile(stamp, std::vector<UInt8>());
    return kept;
}

int CourseOnePlayFrames() { return FramesOfScriptedPlay(CourseOneInput()); }

SharedPlay CourseOnePlay(bool fresh)
{
    return KeptPlay(
        "course01",
        [](std::string const& folder) {
            CopyCourseBundle("course01", folder + "/bundle");
            std::filesystem::create_directories(folder + "/prefs");
            return RunPlayer("--headless --frames " + std::to_string(CourseOnePlayFrames()) + " " + kSmallSurface + " --input '" +
                                 CourseOneInput() + "' --audio-out '" + folder + "/mix.wav' '" + folder + "/bundle'",
                             "KRELO_PREFS_DIR='" + folder + "/prefs' " + NoLeakCheck());
        },
        fresh);
}

SharedPlay WholeGamePlay(bool fresh)
{
    return KeptPlay(
        "whole-game",
        [](std::string const& folder) {
            return PlayAgainstService(folder, KRELO_SOURCE_ROOT "/game/content/play-input.txt", kWholeGamePlayFrames,
                                      "--shots '" + folder + "/frames' --every " + std::to_string(kWholeGamePlayEvery) + " --audio-out '" +
                                          folder + "/mix.wav'",
                                      true, "GLIBC_TUNABLES=glibc.malloc.tcache_count=0");
        },
        fresh);
}

PlayerRun PlayAgainstService(std::string const& folder, std::string const& input, int frames, std::string const& arguments,
                             bool checkLeaks, std::string const& environment)
{
    // The plays go from the splash through the menu into course 1 and back: the further courses stay out.
    GeneratedGame game(folder);
    game.KeepLevelsThrough("Course1");
    std::string const scores = folder + "/scores.sqlite", prefs = folder + "/prefs";
    PlayerRun run;
    // The leak checker's own failure to stop the player's threads at exit (no report of a leak, the
    // checker gave up) gets one more play from the start: it says nothing of the run.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::error_code ignored;
        std::filesystem::remove(scores, ignored);
        std::filesystem::remove_all(prefs, ignored);
        std::filesystem::remove_all(folder + "/frames", ignored);
        std::filesystem::create_directories(prefs);
        std::filesystem::create_directories(folder + "/frames");
        std::unique_ptr<ServerProcess> service(new ServerProcess({ServiceFolder() + "/highscores.py", "--port", "0", "--db", scores}));
        if (service->Port() == 0)
        {
            run.status = -1;
            run.output = "the high-score service did not start";
            return run;
        }
        // The game's high-score settings point at this service.
        game.SetBehaviourFields("NetHighScore", Json{{"submitAddress", service->Address("/submit")}, {"tableAddress", service->Address("/table")}});
        game.Build();
        run = RunPlayer("--headless --frames " + std::to_string(frames) + " --input '" + input + "' " + arguments + " '" + game.Bundle() + "'",
                        "KRELO_PREFS_DIR='" + prefs + "' " + AddressCheckerOptions(checkLeaks ? "detect_leaks=1" : "detect_leaks=0") +
                            " LSAN_OPTIONS=suppressions='" KRELO_SOURCE_ROOT "/scripts/lsan.supp' no_proxy='*' NO_PROXY='*' " + environment);
        if (attempt == 0 && run.status != 0 && run.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos)
        {
            std::cerr << "the leak checker failed at the player's exit; played again:\n" << RunReport(run) << "\n";
            continue;
        }
        break;
    }
    std::string const stored = RunProgram("python3", "-c 'import sqlite3; print(sqlite3.connect(\"" + scores +
                                                         "\").execute(\"SELECT course, value FROM results\").fetchall())'")
                                   .output;
    kdata::WriteBinaryFile(folder + "/stored.txt", std::vector<UInt8>(stored.begin(), stored.end()));
    return run;
}

// The player's process: reads the command line, registers the engine classes, installs the script
// runtime, checks the bundle and the frames folder, reads the input script, and runs the windowed
// driver when a display is there (headless otherwise, or when asked).

#include "app-shell/CommandLine.h"
#include "app-shell/HeadlessDriver.h"
#include "app-shell/InputScript.h"
#include "app-shell/WindowedDriver.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// The absolute form of an existing path (the engine's file layer resolves relative paths against the
// bundle); the path itself when it does not exist.
std::string AbsolutePath(std::string const& path)
{
    char* absolute = realpath(path.c_str(), nullptr);
    if (absolute == nullptr)
        return path;
    std::string result = absolute;
    free(absolute);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    // The command line first: help and argument errors print nothing else.
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, &line, &error))
    {
        fprintf(stderr, "krelo-player: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (line.help)
    {
        fputs(kHelp, stdout);
        return 0;
    }
    // The mix goes over a regular file or a new name in a folder that takes it: a device, a pipe or a folder
    // is not replaced, and a missing folder fails now, not after the run.
    if (!line.audioOut.empty() && !CanWriteWavFileAt(line.audioOut, &error))
    {
        fprintf(stderr, "krelo-player: --audio-out: %s\n", error.c_str());
        return 2;
    }
    // The engine's classes and hooks, before anything else runs.
    PreparePlayerProcess();

    // The engine is given the bundle's absolute path, as the platform gives an application its bundle;
    // one line says what is wrong with a bundle before the start-up stages report it.
    line.bundle = AbsolutePath(line.bundle);
    if (!IsDirectoryCreated(line.bundle + "/Data"))
        fprintf(stderr, "krelo-player: '%s' is not a bundle: it has no Data folder (kdata bundle DESCRIPTION.json -o %s builds one)\n",
                line.bundle.c_str(), line.bundle.c_str());
    // Frames go where the command line says; the folder is made when missing.
    if (!line.shotsFolder.empty())
    {
        if (!CreateDirectoryRecursive(line.shotsFolder))
        {
            fprintf(stderr, "krelo-player: can't make the frames folder '%s': %s\n", line.shotsFolder.c_str(),
                    strerror(errno));
            return 1;
        }
        line.shotsFolder = AbsolutePath(line.shotsFolder);
    }
    // The input script is checked whole before the player starts (it is read again as the run goes).
    InputScript script;
    if (!line.inputScript.empty() && !script.Load(line.inputScript, &error))
    {
        fprintf(stderr, "krelo-player: %s\n", error.c_str());
        return 2;
    }
    if (!script.OrderWarning().empty())
        fprintf(stderr, "krelo-player: warning: %s\n", script.OrderWarning().c_str());
    // The windowed driver when a display is named, else the headless one.
    char const* display = getenv("DISPLAY");
    char const* wayland = getenv("WAYLAND_DISPLAY");
    char const* videoDriver = getenv("SDL_VIDEODRIVER");
    bool hasDisplay = (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0') ||
                      (videoDriver != nullptr && *videoDriver != '\0');
    std::unique_ptr<ShellDriver> driver;
    if (line.headless || !hasDisplay)
    {
        // Headless runs mix through the loopback device, frame by frame, so a run sounds the same every time.
        SetAudioOutputKind(AudioOutputKind::kLoopback);
        std::string const unreached = script.EventsAfter(line.frames < 0 ? 300 : line.frames);
        if (!unreached.empty())
            fprintf(stderr, "krelo-player: warning: %s\n", unreached.c_str());
        driver.reset(new HeadlessDriver(line, script));
    }
    else
    {
        // A window plays through the default device.
        SetAudioOutputKind(AudioOutputKind::kDefaultDevice);
        driver.reset(new WindowedDriver(line, script));
    }
    // The run; one that could not write a frame it was asked for fails.
    int status = driver->Run();
    if (status == 0 && driver->ShotFailed())
        status = 1;
    // A strict run fails on any script mistake and on any error the engine logged (a script's wrong call
    // to it, say), once the whole run is played.
    int const scriptErrors = GetScriptErrorCount();
    int const loggedErrors = GetLoggedErrorCount();
    if (status == 0 && line.strict && (scriptErrors > 0 || loggedErrors > 0))
    {
        if (scriptErrors > 0)
            fprintf(stderr, "krelo-player: --strict: the scripts went wrong %d time%s (exceptions, logged errors or unusable scripts)\n",
                    scriptErrors, scriptErrors == 1 ? "" : "s");
        if (loggedErrors > 0)
            fprintf(stderr, "krelo-player: --strict: the engine logged %d error%s\n", loggedErrors, loggedErrors == 1 ? "" : "s");
        status = 1;
    }
    fflush(stdout);
    return status;
}

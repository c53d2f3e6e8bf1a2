// The player's process: registers the engine classes, installs the script runtime, reads the command
// line and the input script, and runs the windowed driver when a display is there (headless
// otherwise, or when asked).

#include "app-shell/CommandLine.h"
#include "app-shell/HeadlessDriver.h"
#include "app-shell/InputScript.h"
#include "app-shell/WindowedDriver.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Misc/GarbageCollectorOld.h"
#include "Runtime/Export/Generated/ScriptBindings.h"
#include "Runtime/Misc/Player/Player.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    // Every engine class registers before anything else runs.
    RegisterEngineClasses();
    puts("-> registered krelo classes");
    // The script host and its bindings, before the start-up stages run.
    InstallScriptRuntime();
    // Touches and tilt, and the collection of unreferenced assets after level loads.
    InstallTouchInput();
    InstallAssetCollection();

    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, &line, &error))
    {
        fprintf(stderr, "krelo-player: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The engine is given the bundle's absolute path, as the platform gives an application its bundle.
    if (char* absolute = realpath(line.bundle.c_str(), nullptr))
    {
        line.bundle = absolute;
        free(absolute);
    }
    // Frames go where the command line says: the engine's file layer resolves relative paths
    // against the bundle.
    if (!line.shotsFolder.empty())
        if (char* absolute = realpath(line.shotsFolder.c_str(), nullptr))
        {
            line.shotsFolder = absolute;
            free(absolute);
        }
    InputScript script;
    if (!line.inputScript.empty() && !script.Load(line.inputScript, &error))
    {
        fprintf(stderr, "krelo-player: %s\n", error.c_str());
        return 2;
    }
    char const* display = getenv("DISPLAY");
    char const* wayland = getenv("WAYLAND_DISPLAY");
    char const* videoDriver = getenv("SDL_VIDEODRIVER");
    bool hasDisplay = (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0') ||
                      (videoDriver != nullptr && *videoDriver != '\0');
    std::unique_ptr<ShellDriver> driver;
    if (line.headless || !hasDisplay)
        driver.reset(new HeadlessDriver(line, script));
    else
        driver.reset(new WindowedDriver(line, script));
    int status = driver->Run();
    fflush(stdout);
    return status;
}

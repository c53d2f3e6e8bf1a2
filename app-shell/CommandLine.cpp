// The player's command line: options, their defaults and the help text.

#include "app-shell/CommandLine.h"

#include "Platform/EGLHeadless/HeadlessGLContext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

char const kUsage[] =
    "usage: krelo-player [--headless] [--frames N] [--input FILE] [--shots DIR] [--every K] [--size WxH] [--audio-out FILE.wav] [--draw-every-frame] [--strict] BUNDLE\n"
    "Try 'krelo-player --help' for the options.\n";

// The defaults and limits in this text are typed by hand and must follow the code: 300 frames
// comes from HeadlessDriver::Run, 320x480 and the step of 1 from CommandLine's initialisers, and
// the largest side from HeadlessGLContext.
char const kHelp[] =
    "usage: krelo-player [OPTION]... BUNDLE\n"
    "Runs the game in BUNDLE, the folder that holds Data/ (kdata bundle DESCRIPTION.json -o BUNDLE builds one):\n"
    "in a window when a display is there (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER set), else headless\n"
    "with a virtual clock of exactly 1/60 s a frame.\n"
    "\n"
    "  --headless      run without a window even when a display is there\n"
    "  --frames N      stop after N frames (default: 300 headless, windowed until the window is closed)\n"
    "  --input FILE    deliver the timed events of FILE before each frame, one a line:\n"
    "                  'F touch ID PHASE X Y' (PHASE: began, moved, stationary, ended, cancelled; X, Y in\n"
    "                  points from the top left), 'F tilt X Y Z' (in g), 'F pause', 'F resume', 'F quit'\n"
    "  --shots DIR     write frames as DIR/frame-NNNNNN.png (DIR is made when missing; default: none)\n"
    "  --every K       with --shots, write frames 0, K, 2K ... and always the run's last (default: 1)\n"
    "  --audio-out F   headless: write what the run played to F as a 16-bit stereo 44.1 kHz WAV file\n"
    "  --draw-every-frame\n"
    "                  headless: draw every frame (default: only the frames --shots writes are drawn; the\n"
    "                  others run every step but the driver's drawing, and written frames are the same)\n"
    "  --size WxH      the drawing surface in pixels, 1 to 4096 each (default: 320x480); the screen's\n"
    "                  320x480 points fill it\n"
    "  --strict        end with status 1 when a script raised an exception, logged an error (Debug.LogError)\n"
    "                  or could not be used (a wrong message signature), or the engine logged an error (a\n"
    "                  script's wrong call: a missing coroutine, clip or level, say), after the whole run\n"
    "  -h, --help      print this help and exit\n"
    "\n"
    "In the window the left mouse button is a finger (shift or ctrl adds a mirrored second finger), the\n"
    "arrow keys and the mouse wheel tilt the device; closing the window (or Ctrl+C in the terminal) quits.\n"
    "\n"
    "Exit status: 0 after a complete run; 1 when start-up fails, a frame could not be written or, with\n"
    "--strict, a script went wrong or an error was logged; 2 for a bad command line or input script.\n";

namespace
{
// The largest side of a drawing surface.
long const kLargestSide = HeadlessGLContext::kLargestSide;

// Reads the whole text as one decimal number between low and high, both included. On failure out
// keeps its value.
bool ParseCount(char const* text, long low, long high, long* out)
{
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    long value = strtol(text, &end, 10);
    // end == text means no digits were found, and a character left at end means trailing text:
    // "12x" fails. strtol itself skips leading white space and takes a plus sign, so "+5" passes
    // as 5.
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}
} // namespace

// Works through the arguments once, from left to right, and stops at the first bad one. A repeated
// option overwrites its earlier value, while a second bundle is an error.
bool ParseCommandLine(int argc, char const* const* argv, CommandLine* out, std::string* error)
{
    // Options collect in a local copy, so a failed parse leaves out untouched.
    CommandLine line;
    for (int i = 1; i < argc; i++)
    {
        std::string option = argv[i];
        // Options listed here are checked for a following argument before their branch runs,
        // because value() does no bounds check. A new option that calls value() must be added to
        // this list.
        bool const takesValue =
            option == "--frames" || option == "--every" || option == "--input" || option == "--shots" || option == "--size" ||
            option == "--audio-out";
        // The comma operator stores the message first, then false is returned.
        if (takesValue && i + 1 >= argc)
            return *error = option + " needs a value", false;
        // Advancing i makes the loop step over the value, so a branch may call this only once. The
        // value is taken whatever it looks like: in "--shots --strict" the folder is named
        // "--strict".
        auto value = [&]() -> char const* { return argv[++i]; };
        if (option == "--help" || option == "-h")
        {
            // Help ends the parse at once and sets only this flag in out. Arguments after it are
            // not looked at, but a mistake before it still fails: "--frames x --help" reports the
            // frame count.
            out->help = true;
            return true;
        }
        if (option == "--headless")
            line.headless = true;
        else if (option == "--strict")
            line.strict = true;
        else if (option == "--draw-every-frame")
            line.drawEveryFrame = true;
        else if (option == "--frames")
        {
            char const* text = value();
            // 0 is a valid count, distinct from the default -1, which means no limit was given.
            if (!ParseCount(text, 0, 100000000, &line.frames))
                return *error = "--frames needs a number of frames (0 to 100000000), not '" + std::string(text) + "'", false;
        }
        else if (option == "--every")
        {
            char const* text = value();
            // The lower bound is 1, as a step of 0 gives no series 0, K, 2K.
            if (!ParseCount(text, 1, 100000000, &line.every))
                return *error = "--every needs a positive number of frames, not '" + std::string(text) + "'", false;
        }
        else if (option == "--input")
            line.inputScript = value();
        else if (option == "--shots")
            line.shotsFolder = value();
        else if (option == "--audio-out")
            line.audioOut = value();
        else if (option == "--size")
        {
            char const* text = value();
            char const* x = strchr(text, 'x');
            long width = 0, height = 0;
            // For "640x480" the width is parsed from a copy that ends before the x, since
            // ParseCount accepts nothing after the digits, and the height from the text behind it.
            // "640x" fails on the empty height and "1x2x3" on the second x. The null test must
            // come first, as the other two use x.
            if (x == nullptr || !ParseCount(std::string(text, x).c_str(), 1, kLargestSide, &width) ||
                !ParseCount(x + 1, 1, kLargestSide, &height))
                return *error = "--size needs WIDTHxHEIGHT (1 to " + std::to_string(kLargestSide) + " each), not '" + std::string(text) + "'", false;
            line.width = static_cast<int>(width);
            line.height = static_cast<int>(height);
        }
        else if (option.size() > 1 && option[0] == '-')
            return *error = "unknown option '" + option + "'", false;
        else if (line.bundle.empty())
            line.bundle = option;
        else
            return *error = "one bundle folder only: '" + line.bundle + "' and '" + option + "'", false;
    }
    // An empty argument leaves the bundle name empty and so ends here too. A lone "-" is not
    // treated as an option and counts as a bundle name.
    if (line.bundle.empty())
        return *error = "no bundle folder given", false;
    *out = line;
    // Reached only when every argument was accepted.
    return true;
}

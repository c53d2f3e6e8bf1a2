// The windowed driver as a person sees it, on an X server of the test's own: a landscape game opens in
// a window turned to landscape, whole in the middle of the screen, with the picture upright (a marker
// drawn at the GUI's top left shows at the window's top left, read back from the X server), and a click
// on a button where the window shows it presses it (sent through the server's test extension); closing
// the window, by its close button or by the window manager's destroying it, ends the run whole.

#include "tests/Shell/GameScriptFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

extern char** environ;

namespace
{
// Xvfb on the first free display, ended with the test.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        std::string const fd = std::to_string(ends[1]);
        char const* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&m_Server, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            m_Server = 0;
        close(ends[1]);
        // The server writes its display number once it listens.
        char number[16] = {};
        ssize_t got = m_Server != 0 ? read(ends[0], number, sizeof(number) - 1) : 0;
        close(ends[0]);
        if (got > 0)
            m_Name = ":" + std::to_string(std::atoi(number));
    }
    ~VirtualDisplay()
    {
        if (m_Server == 0)
            return;
        kill(m_Server, SIGTERM);
        waitpid(m_Server, nullptr, 0);
    }
    std::string const& Name() const { return m_Name; }

private:
    pid_t m_Server = 0;
    std::string m_Name;
};

// The one mapped top-level window of the display and its place on the screen.
bool FindWindow(Display* display, Window* found, XWindowAttributes* attributes)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool any = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0)
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable && a.width > 1)
            {
                *found = children[i];
                *attributes = a;
                any = true;
            }
        }
    if (children != nullptr)
        XFree(children);
    return any;
}

// The colour at a point of a window, as 8-bit red, green, blue.
std::vector<int> PixelAt(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {-1, -1, -1};
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}
} // namespace

TEST_F(GameScriptTest, TheWindowShowsALandscapeGameUprightAndTakesClicksWhereItShowsThem)
{
    if (system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    typedef int (*FakeButton)(Display*, unsigned, int, unsigned long);
    typedef int (*FakeMotion)(Display*, int, int, int, unsigned long);
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtest == nullptr)
        GTEST_SKIP() << "the X test extension's library is not installed";
    FakeButton fakeButton = reinterpret_cast<FakeButton>(dlsym(xtest, "XTestFakeButtonEvent"));
    FakeMotion fakeMotion = reinterpret_cast<FakeMotion>(dlsym(xtest, "XTestFakeMotionEvent"));
    ASSERT_TRUE(fakeButton != nullptr && fakeMotion != nullptr);

    BuildCheckBundle("ScreenCorners", Json{{"landscape", true}});
    ASSERT_FALSE(HasFatalFailure());
    VirtualDisplay server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    Display* display = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(nullptr, display);
    // The window runs in real time until the test closes it; its frame count (5 min of frames) is only a
    // bound for a close that fails.
    int const kFrames = 18000;
    std::future<PlayerRun> run;
    auto start = [&] {
        run = std::async(std::launch::async, [&] {
            return RunPlayer("--frames " + std::to_string(kFrames) + " '" + Bundle() + "'",
                             environment + " DISPLAY=" + server.Name() + " SDL_VIDEODRIVER=x11");
        });
    };

    // The waits below end on what they wait for or on the run's end, never on a time: a start under the
    // sanitizers on a loaded machine may take minutes (ctest's limit bounds a window that never shows).
    auto running = [&run] { return run.wait_for(std::chrono::seconds(0)) != std::future_status::ready; };

    // 1. The window turns to 480 x 320 and shows the red marker at its top left, the green button at its
    //    bottom right.
    auto isRed = [](std::vector<int> const& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; };
    auto isGreen = [](std::vector<int> const& p) { return p[0] < 40 && p[1] > 200 && p[2] < 40; };
    Window window = 0;
    XWindowAttributes placed = {};
    auto waitShown = [&] {
        bool shown = false;
        while (!shown && running())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            shown = FindWindow(display, &window, &placed) && placed.width == 480 && placed.height == 320 &&
                    isRed(PixelAt(display, window, 3, 3)) && isRed(PixelAt(display, window, 36, 26)) &&
                    isGreen(PixelAt(display, window, 440, 280));
        }
        return shown;
    };
    // Each close ends the run whole: status 0, its quit logged before the frame count and stored.
    auto expectQuit = [&](PlayerRun const& played, char const* how) {
        ASSERT_EQ(0, played.status) << how << ": " << played.output;
        std::smatch quit;
        ASSERT_TRUE(std::regex_search(played.output, quit, std::regex("corners quit at frame (\\d+)"))) << how << ": " << played.output;
        EXPECT_LT(std::stoi(quit[1]), kFrames) << how << ": the run ended at its frame count, not at the close";
        bool whole = false;
        EXPECT_EQ(quit[1].str(), ParseStore(StorePath(), &whole)["corners.quit"].text) << how;
        EXPECT_TRUE(whole) << how;
    };
    start();
    ASSERT_TRUE(waitShown()) << "window " << placed.width << "x" << placed.height;
    // Turned, it stands whole in the middle of the 800 x 600 screen, with no window manager to place it.
    EXPECT_EQ(160, placed.x);
    EXPECT_EQ(140, placed.y);
    EXPECT_FALSE(isRed(PixelAt(display, window, 60, 50)));
    EXPECT_FALSE(isRed(PixelAt(display, window, 476, 3))) << "nothing at the top right";
    EXPECT_FALSE(isGreen(PixelAt(display, window, 40, 280))) << "nothing at the bottom left";

    // 2. A click on the button's middle as the window shows it.
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 440, 280, &rootX, &rootY, &child);
    fakeMotion(display, DefaultScreen(display), rootX, rootY, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fakeButton(display, 1, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fakeButton(display, 1, False, 0);
    XSync(display, False);

    // 3. A window resized to another shape keeps the picture's: wider, the picture stays 480 x 320 in the
    //    middle, black bars left and right (the window kept on the server's screen, where it can be read).
    // A read while the server has not yet resized the window is outside it: an X error to pass over.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XMoveResizeWindow(display, window, 0, 0, 720, 320);
    XSync(display, False);
    bool boxed = false;
    while (!boxed && running())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        boxed = XGetWindowAttributes(display, window, &placed) != 0 && placed.width == 720 && isRed(PixelAt(display, window, 123, 3)) &&
                isGreen(PixelAt(display, window, 560, 280));
    }
    EXPECT_TRUE(boxed) << "window " << placed.width << "x" << placed.height;
    std::vector<int> const bar = PixelAt(display, window, 3, 3);
    EXPECT_TRUE(bar[0] >= 0 && bar[0] < 20 && bar[1] < 20 && bar[2] < 20) << "a black bar at the left, not the stretched marker";

    // 4. Closing the window, as its title bar's button asks a window manager to, ends the run whole.
    XEvent closing = {};
    closing.xclient.type = ClientMessage;
    closing.xclient.window = window;
    closing.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    closing.xclient.format = 32;
    closing.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    closing.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &closing);
    XSync(display, False);
    PlayerRun played = run.get();
    EXPECT_NE(std::string::npos, played.output.find("corners screen 480x320")) << played.output;
    EXPECT_NE(std::string::npos, played.output.find("corner button pressed")) << played.output;
    expectQuit(played, "closed");

    // 5. A window the window manager destroys (as `xdotool windowclose` does) ends its run the same way,
    //    with no X error.
    std::filesystem::remove(StorePath());
    start();
    ASSERT_TRUE(waitShown()) << "window " << placed.width << "x" << placed.height;
    XDestroyWindow(display, window);
    XSync(display, False);
    played = run.get();
    XCloseDisplay(display);
    dlclose(xtest);
    EXPECT_EQ(std::string::npos, played.output.find("X Error")) << played.output;
    expectQuit(played, "destroyed");
}

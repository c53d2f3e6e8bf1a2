// The windowed driver: an SDL2 window with an OpenGL ES 1.1 context on the display the environment
// names, SDL input mapped to touches and tilt, frames paced at 1/60 s.

#include "app-shell/WindowedDriver.h"

#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Math/Random.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
double const kFrameInterval = 1.0 / 60.0;

double Seconds()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// A window of the size put in the middle of its display's usable part, its top left on it where the
// window is larger: without a window manager nothing else places a turned window.
void PlaceWhole(SDL_Window* window, int width, int height)
{
    int const display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0)
        return;
    SDL_SetWindowPosition(window, bounds.x + std::max(0, (bounds.w - width) / 2), bounds.y + std::max(0, (bounds.h - height) / 2));
}

// A window the window manager destroyed (rather than asked to close) ends the run as a close does. On
// X11 its destruction comes as an event, and requests on it that were already under way (SDL's own,
// on either of its display connections) come back as errors, which would otherwise end the process:
// errors about the window are passed over. The filter goes in before SDL starts, so that SDL's own
// handler, and the one SDL puts back as it quits, pass every other error on to it.
#if defined(SDL_VIDEO_DRIVER_X11)
Window gWatchedWindow = 0;
XErrorHandler gOtherErrors = nullptr;
bool gFiltering = false;

int PassOverTheWatchedWindow(Display* display, XErrorEvent* error)
{
    if (gWatchedWindow != 0 && error->resourceid == gWatchedWindow)
        return 0;
    return gOtherErrors != nullptr ? gOtherErrors(display, error) : 0;
}

void FilterWindowErrors()
{
    if (gFiltering)
        return;
    gOtherErrors = XSetErrorHandler(&PassOverTheWatchedWindow);
    gFiltering = true;
}

void WatchWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    gWatchedWindow = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsWatchedWindowDestroyed(SDL_Event const& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    XEvent const& x = event.syswm.msg->msg.x11.event;
    return gWatchedWindow != 0 && x.type == DestroyNotify && x.xdestroywindow.window == gWatchedWindow;
}

// Once SDL has quit (its connections closed, their errors in): the handler from before is back.
void StopFilteringWindowErrors()
{
    if (!gFiltering)
        return;
    XSetErrorHandler(gOtherErrors);
    gWatchedWindow = 0;
    gOtherErrors = nullptr;
    gFiltering = false;
}
#else
void FilterWindowErrors() {}
void WatchWindow(SDL_Window*) {}
bool IsWatchedWindowDestroyed(SDL_Event const&) { return false; }
void StopFilteringWindowErrors() {}
#endif

// The mapped input goes to the delegate.
class DelegateInput : public WindowInputSink
{
public:
    explicit DelegateInput(ShellDelegate& shell) : m_Shell(shell) {}
    void Touch(long id, int phase, float x, float y, double timestamp) override { m_Shell.Touch(id, phase, x, y, timestamp); }
    void Accelerate(float x, float y, float z, double timestamp) override { m_Shell.DidAccelerate(x, y, z, timestamp); }

private:
    ShellDelegate& m_Shell;
};
// The displays the environment names, as "DISPLAY=:0".
std::string DisplayNames()
{
    std::string names;
    for (char const* name : {"WAYLAND_DISPLAY", "DISPLAY"})
    {
        char const* value = getenv(name);
        if (value != nullptr && *value != '\0')
            names += (names.empty() ? "" : ", ") + std::string(name) + "=" + value;
    }
    return names;
}

// The video drivers of the displays the environment names ("wayland,x11"); empty when SDL_VIDEODRIVER
// chooses.
std::string DisplayDrivers()
{
    auto set = [](char const* name) {
        char const* value = getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("SDL_VIDEODRIVER"))
        return std::string();
    std::string drivers;
    if (set("WAYLAND_DISPLAY"))
        drivers = "wayland";
    if (set("DISPLAY"))
        drivers += drivers.empty() ? "x11" : ",x11";
    return drivers;
}
} // namespace

void WindowedDriver::ApplyIdleTimer(bool enabled)
{
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

WindowedDriver::~WindowedDriver()
{
    if (m_GLContext != nullptr && SDL_GL_MakeCurrent(m_Window, m_GLContext) == 0)
        m_Presenter.Destroy();
    if (m_GLContext != nullptr)
        SDL_GL_DeleteContext(m_GLContext);
    if (m_Window != nullptr)
        SDL_DestroyWindow(m_Window);
    SDL_Quit();
    StopFilteringWindowErrors();
}

bool WindowedDriver::OpenSurface(int* width, int* height)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_Window = SDL_CreateWindow("Krelo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_Line.width, m_Line.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (m_Window == nullptr)
    {
        printf("Failed to create the window: %s\n", SDL_GetError());
        return false;
    }
    m_GLContext = SDL_GL_CreateContext(m_Window);
    if (m_GLContext == nullptr || SDL_GL_MakeCurrent(m_Window, m_GLContext) != 0)
    {
        printf("Failed to create the OpenGL ES 1.1 context: %s\n", SDL_GetError());
        return false;
    }
    if (!LoadGLESFunctions())
    {
        printf("Failed to load the OpenGL ES entry points\n");
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    // The device's surface at the command line's size, bound for the device to draw into.
    m_Width = m_Line.width;
    m_Height = m_Line.height;
    if (!m_Presenter.Create(m_Width, m_Height))
    {
        printf("Failed to create the drawing surface of %dx%d\n", m_Width, m_Height);
        return false;
    }
    m_Input = WindowInputMapper(m_Width, m_Height);
    WatchWindow(m_Window);
    if (ReportGLError("CreateWindowSurface"))
        return false;
    *width = m_Width;
    *height = m_Height;
    return true;
}

void WindowedDriver::PresentSurface()
{
    ReportGLError("PresentSurface");
    // 1. The shot reads the device's surface.
    WriteShot(m_Width, m_Height);
    // 2. The surface into the window, as the device is held; the device's state cache no longer holds.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_Window, &width, &height);
    m_Presenter.Present(width, height, m_Turned);
    if (IsGfxDeviceCreated())
        GetGfxDevice().InvalidateState();
    SDL_GL_SwapWindow(m_Window);
    // 3. The next frame starts cleared.
    ClearSurface();
}

void WindowedDriver::FollowOrientation()
{
    int width = 0, height = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    const bool turned = !GetScreenManager().m_Portrait;
    if (turned != m_Turned)
    {
        m_Turned = turned;
        // A window of the screen's shape keeps it at the same scale.
        if ((width < height) == turned)
        {
            std::swap(width, height);
            SDL_SetWindowSize(m_Window, width, height);
            PlaceWhole(m_Window, width, height);
        }
    }
    m_Input.SetView(width, height, m_Turned);
}

bool WindowedDriver::HandleEvent(SDL_Event const& event, double now)
{
    switch (event.type)
    {
    case SDL_QUIT: return false;
    case SDL_SYSWMEVENT: return !IsWatchedWindowDestroyed(event);
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            m_Delegate.WillResignActive();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            m_Delegate.DidBecomeActive();
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return false;
        break;
    default:
    {
        DelegateInput sink(m_Delegate);
        m_Input.MapEvent(event, SDL_GetModState(), now, sink);
        break;
    }
    }
    return true;
}

int WindowedDriver::Run()
{
    // An OpenGL ES context through EGL, so the extension entry points load as on the headless path.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Only the display the environment names: SDL would otherwise fall back to a window nobody sees.
    std::string const drivers = DisplayDrivers();
    if (!drivers.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    FilterWindowErrors();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        fprintf(stderr, "krelo-player: SDL could not start: %s%s%s%s\n", SDL_GetError(),
                drivers.empty() ? "" : " (the display: ", drivers.empty() ? "" : DisplayNames().c_str(),
                drivers.empty() ? "" : ")");
        return 1;
    }
    // SDL holds the screen saver off by default; the idle timer starts enabled.
    ApplyIdleTimer(iphone::IsIdleTimerEnabled());
    iphone::SetIdleTimerFunction(&ApplyIdleTimer);
    InstallShellCallbacks();
    // A person's runs draw other random numbers each time.
    gScriptingRand.SetSeed(UInt32(std::time(nullptr)));
    m_Delegate.DidFinishLaunching(m_Line.bundle);
    if (m_Window != nullptr)
        FollowOrientation();
    double next = Seconds() + kFrameInterval;
    bool running = true;
    for (long frame = 0; running && (m_Line.frames < 0 || frame < m_Line.frames);)
    {
        double now = Seconds();
        int timeout = static_cast<int>(std::max(0.0, (next - now) * 1000.0));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeout) != 0)
        {
            running = HandleEvent(event, now);
            continue;
        }
        if (Seconds() < next)
            continue;
        next += kFrameInterval;
        if (next < Seconds())
            next = Seconds() + kFrameInterval; // fell behind: no burst of catch-up frames
        if (!DeliverScript(frame, now))
            break;
        // The tilt keys stand in for the accelerometer: one sample per frame once used.
        DelegateInput sink(m_Delegate);
        m_Input.EndFrame(now, sink);
        m_Delegate.Repaint();
        FollowOrientation();
        frame++;
    }
    m_Delegate.WillTerminate();
    iphone::SetIdleTimerFunction(nullptr);
    return 0;
}

#pragma once

// The driver with a window: SDL2 with an OpenGL ES 1.1 context, the default framebuffer as the drawing
// surface, and a loop woken by events or every 1/60 s. Mouse, wheel and arrow keys become touches and
// tilt (WindowInputMapper), focus loss and gain resign and become active, closing the window or
// SIGTERM terminates; the idle-timer flag lets the desktop's screen saver run or holds it off.

#include "app-shell/ShellDriver.h"
#include "app-shell/WindowInputMapper.h"

struct SDL_Window;

class WindowedDriver : public ShellDriver
{
public:
    using ShellDriver::ShellDriver;
    ~WindowedDriver() override;
    int Run() override;

    // The idle timer on: the screen saver may run; off: it is held off (SDL's video must be up).
    static void ApplyIdleTimer(bool enabled);

protected:
    bool OpenSurface(int* width, int* height) override;
    void PresentSurface() override;

private:
    // One SDL event; false when it ends the run.
    bool HandleEvent(union SDL_Event const& event, double now);

    SDL_Window* m_Window = nullptr;
    void* m_GLContext = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    WindowInputMapper m_Input{0, 0};
};

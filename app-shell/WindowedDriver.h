#pragma once

// The driver with a window: SDL2 with an OpenGL ES 1.1 context, an offscreen framebuffer as the device's
// drawing surface shown in the window as the device is held (WindowPresenter: a landscape game upright
// in a window turned to landscape; the window can be resized), and a loop woken by events or every
// 1/60 s. Mouse, wheel and arrow keys become touches and tilt on the screen as shown
// (WindowInputMapper), focus loss and gain resign and become active, closing the window (by its close
// button or by the window manager destroying it) or SIGTERM terminates; the idle-timer flag lets the desktop's screen saver run or holds it off.

#include "app-shell/ShellDriver.h"
#include "app-shell/WindowInputMapper.h"
#include "app-shell/WindowPresenter.h"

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
    // The window follows the screen's orientation (turned a quarter when it changes) and the input its
    // size.
    void FollowOrientation();

    SDL_Window* m_Window = nullptr;
    void* m_GLContext = nullptr;
    // The device's surface in pixels.
    int m_Width = 0;
    int m_Height = 0;
    bool m_Turned = false;
    WindowPresenter m_Presenter;
    WindowInputMapper m_Input{0, 0};
};

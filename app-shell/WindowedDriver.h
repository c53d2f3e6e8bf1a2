#pragma once

// The driver with a window: SDL2 with an OpenGL ES 1.1 context, the default framebuffer as the drawing
// surface, and a loop woken by events or every 1/60 s. The left mouse button is finger 0 (a held
// shift or ctrl key adds a mirrored finger 1), the arrow keys and the mouse wheel tilt the device,
// focus loss and gain resign and become active, closing the window or SIGTERM terminates.

#include "app-shell/ShellDriver.h"

struct SDL_Window;

class WindowedDriver : public ShellDriver
{
public:
    using ShellDriver::ShellDriver;
    ~WindowedDriver() override;
    int Run() override;

protected:
    bool OpenSurface(int* width, int* height) override;
    void PresentSurface() override;

private:
    // One SDL event; false when it ends the run.
    bool HandleEvent(union SDL_Event const& event, double now);
    void MouseTouches(int x, int y, int phase, double now);

    SDL_Window* m_Window = nullptr;
    void* m_GLContext = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    bool m_MouseDown = false;
    bool m_Mirrored = false;
    float m_TiltX = 0.0f;
    float m_TiltY = 0.0f;
    bool m_Tilted = false;
};

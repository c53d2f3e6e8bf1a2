#pragma once

// The windowed driver's input: SDL's mouse, wheel and arrow keys turned into the phone's touches and
// accelerometer samples. The left button is finger 0; a shift or ctrl key held when it goes down adds
// finger 1 mirrored through the window's centre for that press. The arrow keys tilt the device by half
// a g on their axis while held, the wheel tilts the y axis in steps of 0.1 g (kept within 1 g); once
// either was used, every frame carries one sample of the current tilt.

union SDL_Event;

// Where the mapped input goes (the delegate in the player, a recorder in tests).
class WindowInputSink
{
public:
    virtual ~WindowInputSink() {}
    virtual void Touch(long id, int phase, float x, float y, double timestamp) = 0;
    virtual void Accelerate(float x, float y, float z, double timestamp) = 0;
};

class WindowInputMapper
{
public:
    WindowInputMapper(int width, int height) : m_Width(width), m_Height(height) {}

    // Maps one event; modifiers is the keyboard's modifier state (SDL_GetModState) when it arrived.
    // False when the event is not input of this mapper.
    bool MapEvent(SDL_Event const& event, unsigned modifiers, double now, WindowInputSink& sink);
    // The frame's accelerometer sample, once the tilt was used.
    void EndFrame(double now, WindowInputSink& sink);

private:
    void MouseTouches(int x, int y, int phase, unsigned modifiers, double now, WindowInputSink& sink);

    int m_Width;
    int m_Height;
    bool m_MouseDown = false;
    bool m_Mirrored = false;
    float m_TiltX = 0.0f;
    float m_TiltY = 0.0f;
    bool m_Tilted = false;
};

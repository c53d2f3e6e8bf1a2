#pragma once

// The windowed driver's input: SDL's mouse, wheel and arrow keys turned into the phone's touches and
// accelerometer samples. The window shows the device's screen as the device is held: upright, or turned
// a quarter when the game is in landscape, scaled to fit the window (ScreenInWindow); a mouse position
// becomes the device point it is shown at. The left button is finger 0; a shift or ctrl key held when it
// goes down adds finger 1 mirrored through the screen's centre for that press. The arrow keys tilt the
// device by half a g toward the side of the shown screen they name while held, the wheel tilts it toward
// the shown screen's top in steps of 0.1 g (kept within 1 g); once either was used, every frame carries
// one sample of the current tilt. A release in the frame of its press (a click shorter than a frame) is
// held for the next frame, so that the frame sees the finger down before it sees it lifted.

union SDL_Event;

// Where the mapped input goes (the delegate in the player, a recorder in tests).
class WindowInputSink
{
public:
    virtual ~WindowInputSink() {}
    virtual void Touch(long id, int phase, float x, float y, double timestamp) = 0;
    virtual void Accelerate(float x, float y, float z, double timestamp) = 0;
};

// The device's screen (320 x 480 points, portrait) as a window of the given size shows it: the largest
// rectangle of its shape, upright or turned, centred in the window (x, y from the top left).
struct ShownScreen
{
    float x, y, width, height;
};
ShownScreen ScreenInWindow(int windowWidth, int windowHeight, bool turned);

class WindowInputMapper
{
public:
    WindowInputMapper(int width, int height) { SetView(width, height, false); }

    // The window's size and whether the screen is shown turned (the game in landscape).
    void SetView(int width, int height, bool turned);
    // Maps one event; modifiers is the keyboard's modifier state (SDL_GetModState) when it arrived.
    // False when the event is not input of this mapper.
    bool MapEvent(SDL_Event const& event, unsigned modifiers, double now, WindowInputSink& sink);
    // The end of the events before a frame: a release held from the frame before, then the frame's
    // accelerometer sample, once the tilt was used.
    void EndFrame(double now, WindowInputSink& sink);

private:
    void MouseTouches(int x, int y, int phase, unsigned modifiers, double now, WindowInputSink& sink);
    void DeliverHeldRelease(double now, WindowInputSink& sink);

    ShownScreen m_Shown = {0, 0, 0, 0};
    bool m_Turned = false;
    bool m_MouseDown = false;
    bool m_Mirrored = false;
    // The button went down since the last frame; a release then is held (where, and whether a frame
    // has seen the press since).
    bool m_PressedThisFrame = false;
    bool m_ReleaseHeld = false;
    bool m_HeldPressSeen = false;
    int m_HeldX = 0, m_HeldY = 0;
    // Toward the shown screen's right and top.
    float m_TiltRight = 0.0f;
    float m_TiltUp = 0.0f;
    bool m_Tilted = false;
};

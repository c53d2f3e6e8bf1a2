#pragma once

// The event record of the immediate-mode GUI, and the per-frame turning of the touch-simulated mouse
// into GUI events. The GUI owns the event queue; it installs its queue function here at start-up
// (until then events are dropped).

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/Types.h"

class InputEvent
{
public:
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11
    };

    InputEvent();
    InputEvent(InputEvent const& other);
    InputEvent& operator=(InputEvent const& other);
    ~InputEvent();

    // Type 11, every field zero but the two reserved groups; the text is released.
    void Init();
    // Init, then type 7.
    void EmptyRepaintEvent();
    // Gives the event its own copy of name (null for none), freeing the previous one.
    void SetCommandName(char const* name);
    char const* GetCommandName() const { return commandName; }

    SInt32 type;
    Vector2f mousePosition;
    Vector2f delta;
    float reservedA[6];
    float reservedB[6];
    SInt32 button;
    SInt32 modifiers;
    float pressure;
    SInt32 clickCount;
    SInt32 reserved;
    UInt16 character;
    UInt16 keycode;

private:
    char* commandName;
};

// Where events go: the GUI manager's queue, which keeps its own copy.
typedef void InputEventQueueFunction(InputEvent const& event);
void SetInputEventQueueFunction(InputEventQueueFunction* function);

// Init, then the mouse-capture values and the simulated mouse position in top-left-origin pixels.
void CaptureEventMousePosition(InputEvent& event);
// Queues a move or drag event when the simulated mouse moved, then a down or up event for each of
// buttons 0 and 1 that changed since the last call.
void SimulateInputEvents();
// Forgets the button states of the last call (start-up and tests).
void ResetSimulatedInputEvents();

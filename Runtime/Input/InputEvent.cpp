/*
 * Turns the input manager's current mouse state into events and hands them to one registered queue
 * function; while none is set, events are dropped. SimulateInputEvents starts each event from
 * CaptureEventMousePosition, then fills in type and button. The last seen button states are shared
 * by the whole file, so presses and releases are found by comparing one call with the next.
 */
#include "Runtime/Input/InputEvent.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"

#include <cstdlib>
#include <cstring>

namespace
{
InputEventQueueFunction* gQueue = nullptr;
bool gLastMouseB0 = false;
bool gLastMouseB1 = false;

char* CopyText(char const* text)
{
    // strdup allocates with malloc, which is why the name is released with free and not delete.
    return text != nullptr ? strdup(text) : nullptr;
}

void Queue(InputEvent const& event)
{
    if (gQueue != nullptr)
        gQueue(event);
}
} // namespace

InputEvent::InputEvent() : commandName(nullptr)
{
    // Init leaves these two arrays alone, so they are cleared here once.
    std::memset(reservedA, 0, sizeof(reservedA));
    std::memset(reservedB, 0, sizeof(reservedB));
    Init();
}

// The name must be null before the assignment, which frees whatever pointer it finds there.
InputEvent::InputEvent(InputEvent const& other) : commandName(nullptr)
{
    *this = other;
}

InputEvent& InputEvent::operator=(InputEvent const& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    std::memcpy(reservedA, other.reservedA, sizeof(reservedA));
    std::memcpy(reservedB, other.reservedB, sizeof(reservedB));
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    reserved = other.reserved;
    character = other.character;
    keycode = other.keycode;
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    free(commandName);
}

void InputEvent::Init()
{
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    reserved = 0;
    character = 0;
    keycode = 0;
    SetCommandName(nullptr);
}

void InputEvent::EmptyRepaintEvent()
{
    Init();
    type = kRepaint;
}

void InputEvent::SetCommandName(char const* name)
{
    // Copied before the old name is freed, so passing the event's own commandName still works.
    char* copy = CopyText(name);
    free(commandName);
    commandName = copy;
}

void SetInputEventQueueFunction(InputEventQueueFunction* function)
{
    gQueue = function;
}

void CaptureEventMousePosition(InputEvent& event)
{
    event.Init();
    for (int i = 0; i < 6; i++)
        event.reservedA[i] = event.reservedB[i] = i == 5 ? 1.0f : 0.0f;
    event.pressure = 1.0f;
    event.clickCount = 1;
    event.reserved = 0;
    InputManager* input = GetInputManager();
    Vector2f mouse = input != nullptr ? input->m_MousePos : Vector2f(0.0f, 0.0f);
    // Flips the vertical axis: at a screen height of 600, a mouse y of 100 becomes 500.
    event.mousePosition = Vector2f(mouse.x, static_cast<float>(GetScreenManager().GetHeight()) - mouse.y);
}

void SimulateInputEvents()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    // 1. Moved: a move, or a drag while button 0 or 1 is held.
    Vector3f const& delta = input->m_MouseDelta;
    // Compares squared length, so only moves longer than about 0.001 count.
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 1e-6f)
    {
        InputEvent event;
        CaptureEventMousePosition(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (input->GetKey(323))
            event.type = InputEvent::kMouseDrag;
        // Tested second, so with both buttons held the drag carries button 1; with 323 alone it
        // stays 0.
        if (input->GetKey(324))
        {
            event.type = InputEvent::kMouseDrag;
            event.button |= 1;
        }
        Queue(event);
    }
    // 2. Buttons 0 and 1 that changed since the last frame, in that order.
    struct Button
    {
        int code;
        int number;
        bool* last;
    };
    Button const buttons[] = {{323, 0, &gLastMouseB0}, {324, 1, &gLastMouseB1}};
    for (Button const& b : buttons)
    {
        bool held = input->GetKey(b.code);
        // A held button gives one down event, then nothing until its release. The state is updated
        // even when no queue function is set.
        if (held == *b.last)
            continue;
        InputEvent event;
        CaptureEventMousePosition(event);
        event.button = b.number;
        event.type = held ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        Queue(event);
        *b.last = held;
    }
}

void ResetSimulatedInputEvents()
{
    // A button still held after this is reported as a new press by the next SimulateInputEvents.
    gLastMouseB0 = gLastMouseB1 = false;
}

// Keys, buttons, axes and the touch-driven mouse for scripts, and the time manager's clocks.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/SubsystemHooks.h"

namespace
{
// Turns script calls into queries on the input manager and the time manager, which are looked up
// afresh at each use and not kept here. Input queries run inside InvokeBinding, directly or by way
// of Flag, with the manager lookup and the key checks in the wrapped body, so a missing manager or
// a bad key raises from within it. A key code, key name or mouse button is first reduced to one
// key code, and the manager is then asked about that. Time calls skip InvokeBinding and answer a
// missing manager with a fallback value. The input reset goes through a subsystem hook.
InputManager& Input()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        RaiseNullException("The input manager is not loaded.");
    return *input;
}

// Unlike Input(), this may return null, so callers test it before use: getters then answer a fixed
// value and setters drop the new one.
TimeManager* Time()
{
    return GetTimeManager();
}

// A key code from a script: 1 to 529.
int CheckedKey(int code)
{
    // The upper bound is exclusive. Code 0 is refused as well, since StringToKey uses it for "no
    // such key".
    if (code < 1 || code >= kKeyCodeCount)
        RaiseMonoException("Invalid KeyCode enum.");
    return code;
}

// Resolves a key name to its code. The text is kept in a local because the error message quotes it
// when the lookup gives 0.
int CheckedKeyName(MonoString* name)
{
    std::string text = MonoStringToCpp(name);
    int code = StringToKey(text);
    if (code == 0)
        RaiseMonoException(("Input Key named: " + text + " is unknown").c_str());
    return code;
}

// Mouse button b is key code 323 + b; buttons beyond the key codes read as not held.
int MouseKey(int button)
{
    // With key codes ending at 529, button 0 gives 323 and button 206 gives 529, while 207 or -1
    // gives 0. A bad button therefore raises nothing, unlike a bad key code.
    return button >= 0 && button < kKeyCodeCount - 323 ? 323 + button : 0;
}

// Wraps a yes/no query for scripts: whatever truth value the body gives leaves as exactly 1 or 0.
template <class Body> MonoBoolean Flag(Body&& body)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(body() ? 1 : 0); });
}
} // namespace

KRELO_BINDING MonoBoolean Input_CUSTOM_GetKeyInt(int key)
{
    return Flag([&] { return Input().GetKey(CheckedKey(key)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetKeyDownInt(int key)
{
    return Flag([&] { return Input().GetKeyDown(CheckedKey(key)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetKeyUpInt(int key)
{
    return Flag([&] { return Input().GetKeyUp(CheckedKey(key)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetKeyString(MonoString* name)
{
    return Flag([&] { return Input().GetKey(CheckedKeyName(name)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetKeyDownString(MonoString* name)
{
    return Flag([&] { return Input().GetKeyDown(CheckedKeyName(name)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetKeyUpString(MonoString* name)
{
    return Flag([&] { return Input().GetKeyUp(CheckedKeyName(name)); });
}

// Mouse buttons share the key state, so this is GetKey on the mapped code. CheckedKey is left out
// because it would raise on the 0 that MouseKey gives for an unknown button.
KRELO_BINDING MonoBoolean Input_CUSTOM_GetMouseButton(int button)
{
    return Flag([&] { return Input().GetKey(MouseKey(button)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetMouseButtonDown(int button)
{
    return Flag([&] { return Input().GetKeyDown(MouseKey(button)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetMouseButtonUp(int button)
{
    return Flag([&] { return Input().GetKeyUp(MouseKey(button)); });
}

KRELO_BINDING Vector3f Input_Get_Custom_PropMousePosition()
{
    return InvokeBinding<Vector3f>([&] {
        Vector2f const& mouse = Input().m_MousePos;
        // The manager holds a 2D position; z is filled with 0 to make the vector scripts receive.
        return Vector3f(mouse.x, mouse.y, 0.0f);
    });
}

KRELO_BINDING MonoBoolean Input_Get_Custom_PropAnyKey()
{
    return Flag([&] { return Input().GetAnyKey(); });
}

KRELO_BINDING MonoBoolean Input_Get_Custom_PropAnyKeyDown()
{
    return Flag([&] { return Input().GetAnyKeyDown(); });
}

KRELO_BINDING MonoString* Input_Get_Custom_PropInputString()
{
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(Input().m_InputString); });
}

KRELO_BINDING float Input_CUSTOM_GetAxis(MonoString* name)
{
    return InvokeBinding<float>([&] { return Input().GetAxis(MonoStringToCpp(name)); });
}

KRELO_BINDING float Input_CUSTOM_GetAxisRaw(MonoString* name)
{
    return InvokeBinding<float>([&] { return Input().GetAxisRaw(MonoStringToCpp(name)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetButton(MonoString* name)
{
    return Flag([&] { return Input().GetButton(MonoStringToCpp(name)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetButtonDown(MonoString* name)
{
    return Flag([&] { return Input().GetButtonDown(MonoStringToCpp(name)); });
}

KRELO_BINDING MonoBoolean Input_CUSTOM_GetButtonUp(MonoString* name)
{
    return Flag([&] { return Input().GetButtonUp(MonoStringToCpp(name)); });
}

KRELO_BINDING void Input_CUSTOM_ResetInputAxes()
{
    // Needs no loaded input manager at this point, since the call goes to the hook and not through
    // Input().
    CALL_SUBSYSTEM_HOOK(resetInput);
}

KRELO_BINDING float Time_Get_Custom_PropTime()
{
    return Time() != nullptr ? static_cast<float>(Time()->GetCurTime()) : 0.0f;
}

KRELO_BINDING float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    return Time() != nullptr ? static_cast<float>(Time()->GetTimeSinceLevelLoad()) : 0.0f;
}

KRELO_BINDING float Time_Get_Custom_PropDeltaTime()
{
    return Time() != nullptr ? Time()->GetDeltaTime() : 0.0f;
}

KRELO_BINDING float Time_Get_Custom_PropFixedTime()
{
    return Time() != nullptr ? static_cast<float>(Time()->GetFixedTime()) : 0.0f;
}

KRELO_BINDING float Time_Get_Custom_PropFixedDeltaTime()
{
    return Time() != nullptr ? Time()->GetFixedDeltaTime() : 0.0f;
}

KRELO_BINDING void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    if (Time() != nullptr)
        Time()->SetFixedDeltaTime(value);
}

KRELO_BINDING float Time_Get_Custom_PropSmoothDeltaTime()
{
    return Time() != nullptr ? Time()->GetSmoothDeltaTime() : 0.0f;
}

KRELO_BINDING float Time_Get_Custom_PropTimeScale()
{
    // The fallback is 1, not 0 as in the other getters, so that without a time manager scripts see
    // normal speed and not a stopped clock.
    return Time() != nullptr ? Time()->GetTimeScale() : 1.0f;
}

KRELO_BINDING void Time_Set_Custom_PropTimeScale(float value)
{
    if (Time() != nullptr)
        Time()->SetTimeScale(value);
}

KRELO_BINDING int Time_Get_Custom_PropFrameCount()
{
    return Time() != nullptr ? Time()->GetFrameCount() : 0;
}

KRELO_BINDING int Time_Get_Custom_PropRenderedFrameCount()
{
    return Time() != nullptr ? Time()->GetRenderedFrameCount() : 0;
}

KRELO_BINDING float Time_Get_Custom_PropRealtimeSinceStartup()
{
    return Time() != nullptr ? static_cast<float>(Time()->GetRealtime()) : 0.0f;
}

KRELO_BINDING int Time_Get_Custom_PropCaptureFramerate()
{
    return Time() != nullptr ? Time()->GetCaptureFramerate() : 0;
}

KRELO_BINDING void Time_Set_Custom_PropCaptureFramerate(int value)
{
    // Without a time manager the value is lost; it is not stored for a later one.
    if (Time() != nullptr)
        Time()->SetCaptureFramerate(value);
}

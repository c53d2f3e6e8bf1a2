/*
 * Turns raw key, mouse, window and joystick state into named axis and button values. SetKeyState
 * records held keys and this-frame press and release edges; ProcessInput then steps each
 * InputAxis, which reads that state back from the manager and integrates or scales it; GetAxis,
 * GetButton and their variants search the axes by name. InputEndFrame wipes the edges and movement
 * deltas, so it must come after ProcessInput and after any query that needs them. Two lookup
 * tables, built once, translate between key codes and names for the default axes and for
 * serialization.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
// Function-local statics are built at first use, so a name lookup made during another file's
// static initialization still finds a constructed map.
std::map<int, std::string>& KeyToName()
{
    static std::map<int, std::string> map;
    return map;
}
std::map<std::string, int>& NameToKey()
{
    static std::map<std::string, int> map;
    return map;
}

// Without a time manager the step is zero, so key axes neither ramp nor decay.
float DeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

void SetupKeyNameMapping()
{
    std::map<int, std::string>& names = KeyToName();
    // A filled table means the work is done, which makes the repeated calls from the lookups
    // cheap.
    if (!names.empty())
        return;
    static char const* const plain[][2] = {{"\b", "backspace"}, {"\t", "tab"}, {"\f", "clear"}, {"\r", "return"},
                                           {"\x13", "pause"},  {"\x1b", "escape"}, {" ", "space"}};
    for (auto const& entry : plain)
        names[static_cast<unsigned char>(entry[0][0])] = entry[1];
    // Printable characters use their own character as name, except code 37, which gets no entry.
    // Upper-case letters, 65 to 90, are left out too, so letter keys are known by their lower-case
    // codes.
    for (int c = 33; c <= 64; c++)
        if (c != 37)
            names[c] = std::string(1, static_cast<char>(c));
    for (int c = 91; c <= 122; c++)
        names[c] = std::string(1, static_cast<char>(c));
    names[127] = "delete";
    for (int i = 0; i < 96; i++)
        names[160 + i] = Format("world %d", i);
    for (int i = 0; i < 10; i++)
        names[256 + i] = Format("[%d]", i);
    static char const* const keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right",
                                         "left", "insert", "home", "end", "page up", "page down"};
    for (int i = 0; i < 16; i++)
        names[266 + i] = keypad[i];
    for (int i = 0; i < 15; i++)
        names[282 + i] = Format("f%d", i + 1);
    static char const* const modifiers[] = {"numlock", "caps lock", "scroll lock", "right shift", "left shift",
                                            "right ctrl", "left ctrl", "right alt", "left alt", "right cmd",
                                            "left cmd", "left super", "right super", "alt gr", "compose", "help",
                                            "print screen", "sys req", "break", "menu", "power", "euro", "undo"};
    for (int i = 0; i < 23; i++)
        names[300 + i] = modifiers[i];
    for (int i = 0; i < 7; i++)
        names[323 + i] = Format("mouse %d", i);
    for (int b = 0; b < 20; b++)
        names[330 + b] = Format("joystick button %d", b);
    // Each joystick owns a block of 20 codes after the shared block at 330. Joystick 2 button 3 is
    // 330 + 40 + 3 = 373, and the last code, joystick 9 button 19, is 529, just below
    // kKeyCodeCount. Adding joysticks or buttons means raising that limit.
    for (int j = 1; j <= 9; j++)
        for (int b = 0; b < 20; b++)
            names[330 + 20 * j + b] = Format("joystick %d button %d", j, b);
    // Codes in ascending order: a name given twice maps to the higher code.
    std::map<std::string, int>& codes = NameToKey();
    codes.clear();
    for (auto const& entry : names)
        codes[entry.second] = entry.first;
}

// The 0 returned for an unknown name is a code that ValidKey rejects, so an axis holding it acts
// as if the button were not assigned.
int StringToKey(std::string const& name)
{
    SetupKeyNameMapping();
    auto found = NameToKey().find(name);
    return found != NameToKey().end() ? found->second : 0;
}

std::string KeyToString(int code)
{
    SetupKeyNameMapping();
    auto found = KeyToName().find(code);
    return found != KeyToName().end() ? found->second : std::string();
}

// Button codes of 0 mean no button. The Make functions overwrite only the fields their kind of
// axis needs and leave the rest, joyNum included, as set here.
InputAxis::InputAxis(std::string const& name)
    : m_Name(name), positiveButton(0), negativeButton(0), altPositiveButton(0), altNegativeButton(0), joyNum(0),
      type(kKeyOrButton), m_Value(0.0f), m_RawValue(0.0f), axis(0), gravity(0.0f), dead(0.001f), sensitivity(0.1f),
      snap(false), invert(false)
{
}

// At 3 units per second a held key takes a third of a second to move the value from 0 to 1, and
// releasing it takes as long to return; with a 0.02 s frame each step is 0.06.
void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrButton;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

// The huge rates make the axis act as a switch: one 0.02 s frame adds 20, which Step cuts to 1,
// and gravity removes it just as fast on release.
void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = altNegativeButton = 0;
    type = kKeyOrButton;
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouse(int sourceAxis)
{
    type = kMouseMovement;
    dead = 0.0f;
    axis = sourceAxis;
    sensitivity = 0.1f;
}

void InputAxis::MakeWindowMovement(int sourceAxis)
{
    type = kWindowMovement;
    dead = 0.0f;
    axis = sourceAxis;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystick(int sourceAxis)
{
    type = kJoystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    axis = sourceAxis;
    snap = false;
    invert = false;
}

// Moves the value towards zero and stops there, so a large step cannot flip the sign: 0.04 with
// gravity 3 and a 0.02 s frame would lose 0.06 but ends at 0. Zero gravity keeps the value where
// it is.
void InputAxis::DoGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    float step = gravity * dt;
    if (m_Value > 0.0f)
        m_Value = std::max(0.0f, m_Value - step);
    else if (m_Value < 0.0f)
        m_Value = std::min(0.0f, m_Value + step);
}

void InputAxis::Update()
{
    if (InputManager* input = GetInputManager())
        Step(*input, DeltaTime());
}

// Computes one frame of the axis from the manager's current state. Key axes build on the previous
// value, while the mouse, window and joystick cases replace it, so only key axes depend on dt.
void InputAxis::Step(InputManager const& manager, float dt)
{
    InputManager const* input = &manager;
    // The stored value is already inverted from the last frame. It is turned back first so that
    // the ramp, snap and gravity below work in the button's own direction; the block at the end
    // inverts it again.
    if (invert)
        m_Value = -m_Value;
    switch (type)
    {
    case kKeyOrButton:
    {
        bool pos = input->GetKey(positiveButton) || input->GetKey(altPositiveButton);
        bool neg = input->GetKey(negativeButton) || input->GetKey(altNegativeButton);
        m_RawValue = 0.0f;
        // Opposite keys cancel: the raw value is 0 but the smoothed value freezes, without
        // gravity. The break leaves only the switch, so the final inversion still happens.
        if (pos && neg)
            break;
        if (pos)
        {
            // Snapping spends this frame on the jump to zero; the climb starts with the next one.
            if (snap && m_Value < 0.0f)
                m_Value = 0.0f;
            else
            {
                // Without snap, a value on the opposite side comes back with sensitivity and
                // gravity combined until it crosses zero. From -0.5 with both at 3 and a 0.1 s
                // frame it goes to -0.2, then to 0.1.
                m_Value += sensitivity * dt;
                if (m_Value < 0.0f)
                    m_Value += gravity * dt;
            }
            m_Value = std::min(m_Value, 1.0f);
            m_RawValue = 1.0f;
        }
        else if (neg)
        {
            if (snap && m_Value > 0.0f)
                m_Value = 0.0f;
            else
            {
                m_Value -= sensitivity * dt;
                if (m_Value > 0.0f)
                    m_Value -= gravity * dt;
            }
            m_Value = std::max(m_Value, -1.0f);
            m_RawValue = -1.0f;
        }
        else
            DoGravity(dt);
        break;
    }
    case kMouseMovement:
    {
        // The delta is already the movement of this frame, so it is scaled by sensitivity but not
        // by dt. Any axis other than 0 and 1 reads the z component.
        float r = axis == 0 ? input->m_MouseDelta.x : axis == 1 ? input->m_MouseDelta.y : input->m_MouseDelta.z;
        m_RawValue = r;
        m_Value = r * sensitivity;
        break;
    }
    case kJoystickAxis:
    {
        float p = input->GetJoystickPosition(joyNum, axis);
        m_RawValue = p;
        float v = p * sensitivity;
        // Full deflection is cut to exactly 1 before the dead zone is considered. What lies
        // between is stretched so that output starts at 0 on the edge of the dead zone instead of
        // jumping: with dead 0.19, an input of 0.595 gives 0.405 / 0.81 = 0.5.
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if (v > -dead && v < dead)
            m_Value = 0.0f;
        else if (v > 0.0f)
            m_Value = (v - dead) / (1.0f - dead);
        else
            m_Value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kWindowMovement:
    {
        float r = axis == 0 ? input->m_WindowMovement.x : input->m_WindowMovement.y;
        m_RawValue = r;
        m_Value = r * sensitivity;
        break;
    }
    default: break;
    }
    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

// The bit sets are sized to kKeyCodeCount here, and ValidKey checks codes against the same
// constant before they are used as indexes.
InputManager::InputManager(ObjectCreationMode mode)
    : Super(mode), m_MouseDelta(0.0f, 0.0f, 0.0f), m_MousePos(0.0f, 0.0f), m_WindowMovement(0.0f, 0.0f),
      m_ShouldQuit(false)
{
    SetupKeyNameMapping();
    MakeDefault();
    m_CurrentKeyState.resize(kKeyCodeCount, false);
    m_ThisFrameKeyDown.resize(kKeyCodeCount, false);
    m_ThisFrameKeyUp.resize(kKeyCodeCount, false);
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
}

// Appends the default axes without clearing the list, so a caller refilling it must empty it
// first, as Reset does. Names may repeat: "Horizontal" has a key row and a joystick row, and the
// queries combine the two.
void InputManager::MakeDefault()
{
    struct Row
    {
        char const* name;
        char kind; // a analog key, b button, m mouse, w window, j joystick
        char const* buttons[4];
        int axis;
        bool invert;
    };
    static Row const rows[] = {
        {"Horizontal", 'a', {"right", "left", "d", "a"}, 0, false},
        {"Vertical", 'a', {"up", "down", "w", "s"}, 0, false},
        {"Fire1", 'b', {"left ctrl", "mouse 0"}, 0, false},
        {"Fire2", 'b', {"left alt", "mouse 1"}, 0, false},
        {"Fire3", 'b', {"left cmd", "mouse 2"}, 0, false},
        {"Jump", 'b', {"space", ""}, 0, false},
        {"Mouse X", 'm', {}, 0, false},
        {"Mouse Y", 'm', {}, 1, false},
        {"Mouse ScrollWheel", 'm', {}, 2, false},
        {"Window Shake X", 'w', {}, 0, false},
        {"Window Shake Y", 'w', {}, 1, false},
        {"Horizontal", 'j', {}, 0, false},
        {"Vertical", 'j', {}, 1, true},
        {"Fire1", 'b', {"joystick button 0", ""}, 0, false},
        {"Fire2", 'b', {"joystick button 1", ""}, 0, false},
        {"Fire3", 'b', {"joystick button 2", ""}, 0, false},
        {"Jump", 'b', {"joystick button 3", ""}, 0, false},
    };
    // Button slots that a row leaves out are null pointers and become code 0, no button.
    auto key = [](char const* name) { return name != nullptr ? StringToKey(name) : 0; };
    for (Row const& row : rows)
    {
        InputAxis axis(row.name);
        switch (row.kind)
        {
        case 'a': axis.MakeAnalogKey(key(row.buttons[0]), key(row.buttons[1]), key(row.buttons[2]), key(row.buttons[3])); break;
        case 'b': axis.MakeButton(key(row.buttons[0]), key(row.buttons[1])); break;
        case 'm': axis.MakeMouse(row.axis); break;
        case 'w': axis.MakeWindowMovement(row.axis); break;
        default: axis.MakeJoystick(row.axis); break;
        }
        // Applied after the Make call, because MakeJoystick sets invert to false.
        if (row.invert)
            axis.invert = true;
        m_Axes.push_back(axis);
    }
}

void InputManager::Reset()
{
    Super::Reset();
    m_Axes.clear();
    MakeDefault();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

// Code 0 is excluded because it stands for an unassigned button, so empty slots never read as
// pressed.
static bool ValidKey(int code)
{
    return code > 0 && code < kKeyCodeCount;
}

// The press bit counts as held as well, so a key pressed and released within one frame is still
// seen by axes and buttons until InputEndFrame.
bool InputManager::GetKey(int code) const
{
    return ValidKey(code) && (m_CurrentKeyState[code] || m_ThisFrameKeyDown[code]);
}

bool InputManager::GetKeyDown(int code) const
{
    return ValidKey(code) && m_ThisFrameKeyDown[code];
}

bool InputManager::GetKeyUp(int code) const
{
    return ValidKey(code) && m_ThisFrameKeyUp[code];
}

// Edges are recorded only when the state changes, so repeated down calls for a held key give a
// single press. A press and release in the same frame leave both edge bits set.
void InputManager::SetKeyState(int code, bool down)
{
    if (!ValidKey(code))
        return;
    bool held = m_CurrentKeyState[code];
    if (down && !held)
        m_ThisFrameKeyDown.set(code);
    if (!down && held)
        m_ThisFrameKeyUp.set(code);
    m_CurrentKeyState.set(code, down);
}

namespace
{
// Tests whole storage blocks instead of single bits.
bool AnyBit(dynamic_bitset const& bits)
{
    for (dynamic_bitset::size_type i = 0; i < bits.num_blocks(); i++)
        if (bits.blocks()[i] != 0)
            return true;
    return false;
}
} // namespace

bool InputManager::GetAnyKey() const
{
    return AnyBit(m_CurrentKeyState) || AnyBit(m_ThisFrameKeyDown);
}

bool InputManager::GetAnyKeyDown() const
{
    return AnyBit(m_ThisFrameKeyDown);
}

// Accepts an axis of any type, unlike GetButtonDown and GetButtonUp, which look only at
// key-or-button axes. Axes sharing the name are combined: one pressed button is enough.
bool InputManager::GetButton(std::string const& name) const
{
    for (InputAxis const& axis : m_Axes)
        if (axis.m_Name == name && (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) ||
                                    GetKey(axis.altPositiveButton) || GetKey(axis.altNegativeButton)))
            return true;
    return false;
}

namespace
{
// Whether a key-or-button axis called name has one of its buttons set in bits.
bool AnyButtonBit(std::vector<InputAxis> const& axes, std::string const& name, dynamic_bitset const& bits)
{
    // Axis button codes are public fields, so the range is checked before the bit set is indexed.
    auto set = [&bits](int code) { return code > 0 && code < kKeyCodeCount && bits[code]; };
    for (InputAxis const& axis : axes)
        if (axis.m_Name == name && axis.type == InputAxis::kKeyOrButton &&
            (set(axis.positiveButton) || set(axis.negativeButton) || set(axis.altPositiveButton) ||
             set(axis.altNegativeButton)))
            return true;
    return false;
}
} // namespace

bool InputManager::GetButtonDown(std::string const& name) const
{
    return AnyButtonBit(m_Axes, name, m_ThisFrameKeyDown);
}

bool InputManager::GetButtonUp(std::string const& name) const
{
    return AnyButtonBit(m_Axes, name, m_ThisFrameKeyUp);
}

// Among axes of the same name the one furthest from zero wins and keeps its sign: -0.5 from keys
// and 0.3 from a joystick give -0.5. On a tie the earlier axis stays, and an unknown name gives 0.
float InputManager::GetAxis(std::string const& name) const
{
    float value = 0.0f;
    for (InputAxis const& axis : m_Axes)
        if (axis.m_Name == name && std::fabs(axis.GetValue()) > std::fabs(value))
            value = axis.GetValue();
    return value;
}

float InputManager::GetAxisRaw(std::string const& name) const
{
    float value = 0.0f;
    for (InputAxis const& axis : m_Axes)
        if (axis.m_Name == name && std::fabs(axis.GetValueRaw()) > std::fabs(value))
            value = axis.GetValueRaw();
    return value;
}

// Out-of-range joystick or axis numbers read as centred, which matters because both come from
// serialized axis fields.
float InputManager::GetJoystickPosition(int joyNum, int axis) const
{
    if (joyNum < 0 || joyNum >= kMaxJoysticks || axis < 0 || axis >= kMaxJoystickAxes)
        return 0.0f;
    return m_JoystickPos[joyNum][axis];
}

void InputManager::ProcessInput()
{
    for (InputAxis& axis : m_Axes)
        axis.Update();
}

// Held keys and joystick positions survive, since they describe a lasting state; what is cleared
// belongs to one frame and would otherwise be counted again in the next.
void InputManager::InputEndFrame()
{
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_WindowMovement = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

// Held bits go too, so a key still physically down reads as released, and its later release gives
// no up edge because SetKeyState no longer sees it as held.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_WindowMovement = Vector2f(0.0f, 0.0f);
}

// Only the axes are stored; key, mouse and joystick state is runtime data.
template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", 2048);
}

DEFINE_MANAGER_ACCESSOR(GetInputManager, InputManager, ManagerContext::kInputManager)

IMPLEMENT_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

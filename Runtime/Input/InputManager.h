#pragma once

// The engine's view of keys, buttons, mouse and named axes: three bit sets of key states (held, down
// this frame, up this frame) by key code, a simulated mouse, and the named axes stored in the main
// data file. Key codes have names ("space", "mouse 0", ...); axes store their buttons by name.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_bitset.h"

#include <string>
#include <type_traits>
#include <vector>

enum
{
    kKeyCodeCount = 530,
    kMaxJoysticks = 10,
    kMaxJoystickAxes = 20
};

// The code of a key name, 0 for an unknown name; the name of a code, empty when it has none.
int StringToKey(std::string const& name);
std::string KeyToString(int code);
void SetupKeyNameMapping();

class InputManager;

class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
        kWindowMovement = 3
    };

    explicit InputAxis(std::string const& name = std::string());
    virtual ~InputAxis() {}
    // Advances the value by one frame of the time manager's delta time.
    virtual void Update();
    void Step(InputManager const& input, float dt);

    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int sourceAxis);
    void MakeWindowMovement(int sourceAxis);
    void MakeJoystick(int sourceAxis);

    float GetValue() const { return m_Value; }
    float GetValueRaw() const { return type == kKeyOrButton ? m_RawValue : m_Value; }
    std::string const& GetName() const { return m_Name; }
    void ResetValue() { m_Value = m_RawValue = 0.0f; }
    void DoGravity(float dt);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton;
    int negativeButton;
    int altPositiveButton;
    int altNegativeButton;
    int joyNum;
    int type;
    float m_Value;
    float m_RawValue;
    int axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;

    DECLARE_SERIALIZE(InputAxis)
};

class InputManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit InputManager(ObjectCreationMode mode);
    ~InputManager() override {}
    // Clears the axis values and key states.
    void CheckConsistency() override;
    // The default table of 17 axes.
    void Reset() override;
    void MakeDefault();

    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    void SetKeyState(int code, bool down);
    // Any key held or gone down this frame; any key gone down this frame.
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;
    bool GetButton(std::string const& name) const;
    bool GetButtonDown(std::string const& name) const;
    bool GetButtonUp(std::string const& name) const;
    float GetAxis(std::string const& name) const;
    float GetAxisRaw(std::string const& name) const;
    float GetJoystickPosition(int joyNum, int axis) const;

    // Updates every axis in order (once per frame while the world plays).
    void ProcessInput();
    // Clears the per-frame bits and deltas (the last step of every frame).
    void InputEndFrame();
    void ResetInputAxes();

    std::vector<InputAxis> m_Axes;
    dynamic_bitset m_CurrentKeyState;
    dynamic_bitset m_ThisFrameKeyDown;
    dynamic_bitset m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePos;
    Vector2f m_WindowMovement;
    float m_JoystickPos[kMaxJoysticks][kMaxJoystickAxes];
    std::string m_InputString;
    bool m_ShouldQuit;
};

InputManager* GetInputManager();

namespace input_detail
{
template<class T> struct IsReading : std::false_type {};
template<> struct IsReading<SafeBinaryRead> : std::true_type {};
template<bool kSwap> struct IsReading<StreamedBinaryRead<kSwap>> : std::true_type {};

// A key code stored as its name.
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, char const* name, int metaFlags)
{
    std::string text = KeyToString(code);
    transfer.Transfer(text, name, metaFlags);
    if (IsReading<TransferFunction>::value)
        code = StringToKey(text);
}
} // namespace input_detail

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    input_detail::TransferKeyName(transfer, negativeButton, "negativeButton", 2048);
    input_detail::TransferKeyName(transfer, positiveButton, "positiveButton", 2048);
    input_detail::TransferKeyName(transfer, altNegativeButton, "altNegativeButton", 0);
    input_detail::TransferKeyName(transfer, altPositiveButton, "altPositiveButton", 0);
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 2048);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", 2048);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

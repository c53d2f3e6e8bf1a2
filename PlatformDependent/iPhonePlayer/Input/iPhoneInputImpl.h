#pragma once

// Touch and accelerometer input: the shell's touch events kept in 16 slots stamped with the input frame
// of their last change, the accelerometer samples of the latest input frame that received any, the
// touch-simulated mouse of the input manager, the orientation switch and the multiple-touch flag.
// Main thread only.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Utilities/Types.h"

namespace iphone
{
enum
{
    kMaxTouches = 16
};

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4
};

// The record scripts read (32 bytes, copied whole into the managed value).
struct Touch
{
    SInt32 fingerId;
    Vector2f position;
    Vector2f deltaPosition;
    float deltaTime;
    SInt32 tapCount;
    SInt32 phase;
};

// One sample (16 bytes, copied whole into the managed value).
struct Acceleration
{
    Vector3f acceleration;
    float deltaTime;
};

// The shell's touch events: the changed touches and every touch of the event.
void OnProcessTouchEvents(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount);
void OnDidAccelerate(Vector3f const& acceleration, double timestamp);

// Once per frame before the loop pass: stationary touches, the next input frame, the simulated mouse.
void InputProcess();
void InputInit();
void InputShutdown();
// Nothing to do on this platform.
void ResetInput();
void ResetInputAfterPause();

// The touches of the input frame just processed, in slot order.
int GetTouchCount();
bool GetTouch(unsigned index, Touch& out);
unsigned GetAccelerationCount();
// The caller checks the index.
void GetAcceleration(unsigned index, Acceleration& out);
Vector3f GetAcceleration();

// The device orientation code (0 unknown: this machine has no orientation sensor); switches the
// orientation reports on.
int GetOrientation();
void ShutdownDeviceOrientation();
bool IsOrientationReporting();
// While off, a touch that starts with another one down is not delivered.
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);

// Portrait (320 x 480) or landscape (480 x 320) form of the screen.
bool IsVerticalOrientation();
void SetVerticalOrientation(bool vertical);
} // namespace iphone

// Installs the touch and accelerometer entries of the player's subsystem hooks.
void InstallTouchInput();

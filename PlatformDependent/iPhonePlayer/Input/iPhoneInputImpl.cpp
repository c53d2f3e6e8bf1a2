#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace iphone
{
namespace
{
struct TouchSlot
{
    Touch touch;
    bool claimed;       // the slot holds a platform touch
    long platformTouch; // the shell's identity of the touch
    UInt32 eventFrame;
    float timestamp;
    Vector2f location; // the last location in view points: the start of the next event's movement
};

TouchSlot gTouches[kMaxTouches];
UInt32 gEventFrame = 0;
std::vector<Acceleration> gAccelerations;
Vector3f gLastAcceleration(0.0f, 0.0f, 0.0f);
double gLastAccelerationTimestamp = 0.0;
UInt32 gLastAccelerationEventFrame = 0;
unsigned gPrevTouchPointCount = 0;
Vector2f gPrevMousePos(0.0f, 0.0f);
bool gMultiTouchEnabled = true;
bool gOrientationReporting = false;

bool IsEndPhase(int phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

bool IsLive(TouchSlot const& slot)
{
    return slot.claimed && !IsEndPhase(slot.touch.phase);
}

bool IsVisible(TouchSlot const& slot)
{
    return slot.claimed && slot.eventFrame + 1 == gEventFrame;
}

int LiveTouchCount()
{
    int count = 0;
    for (TouchSlot const& slot : gTouches)
        count += IsLive(slot) ? 1 : 0;
    return count;
}

// Portrait: y grows upward from the bottom; landscape: the two coordinates exchanged.
Vector2f AdaptTouchPosition(float x, float y)
{
    ScreenManager const& screen = GetScreenManager();
    if (screen.m_Portrait)
        return Vector2f(x, static_cast<float>(screen.GetHeight()) - y);
    return Vector2f(y, x);
}

void ResetSlotsAndSamples()
{
    for (int i = 0; i < kMaxTouches; i++)
    {
        TouchSlot& slot = gTouches[i];
        slot = TouchSlot();
        slot.touch.fingerId = i;
        slot.touch.phase = kTouchCancelled;
        slot.claimed = false;
        slot.eventFrame = 0;
    }
    gAccelerations.clear();
    gLastAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    gLastAccelerationTimestamp = 0.0;
    gLastAccelerationEventFrame = 0;
    gPrevTouchPointCount = 0;
    gPrevMousePos = Vector2f(0.0f, 0.0f);
}

// The slot of a platform touch in an input frame. A slot that ended in this same frame is passed over,
// so a reused touch identity starts a new slot. A new touch claims the first free slot unless it only
// reports its end (it never began here), all 16 are taken, or it is a second touch while multiple
// touches are off.
TouchSlot* FindTouch(KreloTouch const& touch, UInt32 frame)
{
    for (TouchSlot& slot : gTouches)
        if (slot.claimed && slot.platformTouch == touch.id && !(slot.eventFrame >= frame && IsEndPhase(slot.touch.phase)))
            return &slot;
    if (IsEndPhase(touch.phase))
        return nullptr;
    if (!gMultiTouchEnabled && LiveTouchCount() > 0)
        return nullptr;
    for (TouchSlot& slot : gTouches)
        if (!slot.claimed)
        {
            slot.claimed = true;
            slot.platformTouch = touch.id;
            slot.location = Vector2f(touch.x, touch.y);
            slot.timestamp = static_cast<float>(touch.timestamp);
            return &slot;
        }
    return nullptr;
}

bool UpdateTouchData(KreloTouch const& event, UInt32 frame)
{
    TouchSlot* slot = FindTouch(event, frame);
    if (slot == nullptr)
        return false;
    Touch& touch = slot->touch;
    // 1. The first event of a frame (or a began) restarts the frame's sums; later ones change the phase
    //    only to an end, or from stationary to moved.
    if (event.phase == kTouchBegan || slot->eventFrame < frame)
    {
        touch.tapCount = 0;
        touch.deltaPosition = Vector2f(0.0f, 0.0f);
        touch.deltaTime = 0.0f;
        touch.phase = event.phase;
    }
    else if (IsEndPhase(event.phase) || (event.phase == kTouchMoved && touch.phase == kTouchStationary))
        touch.phase = event.phase;
    // 2. Position and movement in screen coordinates.
    touch.position = AdaptTouchPosition(event.x, event.y);
    touch.deltaPosition += touch.position - AdaptTouchPosition(slot->location.x, slot->location.y);
    slot->location = Vector2f(event.x, event.y);
    // 3. Taps as the platform counts them.
    touch.tapCount = event.tapCount;
    // 4. Time since the touch's previous event, never negative.
    float elapsed = static_cast<float>(event.timestamp - static_cast<double>(slot->timestamp));
    touch.deltaTime += elapsed >= 0.0f ? elapsed : 0.0f;
    // 5. Stamped with the frame.
    slot->eventFrame = frame;
    slot->timestamp = static_cast<float>(event.timestamp);
    if (touch.deltaTime < 0.0f)
        touch.deltaTime = 0.0f;
    if (slot->timestamp < 0.0f)
        slot->timestamp = 0.0f;
    return true;
}

void FreeExpiredTouches(UInt32 frame)
{
    for (TouchSlot& slot : gTouches)
        if (slot.claimed && slot.eventFrame < frame && IsEndPhase(slot.touch.phase))
            slot.claimed = false;
}

// A live touch the platform no longer lists is cancelled, and seen so in the coming frame.
void AssertNoStaleTouches(KreloTouch const* all, int allCount, UInt32 frame)
{
    for (TouchSlot& slot : gTouches)
    {
        if (!IsLive(slot))
            continue;
        bool listed = false;
        for (int i = 0; i < allCount && !listed; i++)
            listed = all[i].id == slot.platformTouch;
        if (!listed)
        {
            slot.touch.phase = kTouchCancelled;
            slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
            slot.eventFrame = frame;
            DebugStringToFile("Stale touch detected!", 0, "PlatformDependent/iPhonePlayer/iPhoneInputImpl", __LINE__,
                              kModeError);
        }
    }
}

void UpdateStationaryTouches(UInt32 frame)
{
    for (TouchSlot& slot : gTouches)
        if (IsLive(slot) && slot.eventFrame < frame)
        {
            slot.touch.phase = kTouchStationary;
            slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
            slot.eventFrame = frame;
        }
}

// Buttons 0 to 2 held while more than 0, 1 or 2 touches are down; the mouse at their mean position.
void SimulateMouseInput()
{
    InputManager* input = GetInputManager();
    unsigned count = static_cast<unsigned>(LiveTouchCount());
    if (input != nullptr)
    {
        for (unsigned i = 0; i < 3; i++)
        {
            if (i < count)
                input->SetKeyState(323 + static_cast<int>(i), true);
            else if (i < gPrevTouchPointCount)
                input->SetKeyState(323 + static_cast<int>(i), false);
        }
    }
    gPrevTouchPointCount = count;
    if (count > 0)
    {
        Vector2f sum(0.0f, 0.0f);
        for (TouchSlot const& slot : gTouches)
            if (IsLive(slot))
                sum += slot.touch.position;
        Vector2f mean = sum * (1.0f / static_cast<float>(count));
        if (input != nullptr)
        {
            input->m_MousePos = mean;
            input->m_MouseDelta = Vector3f(mean.x - gPrevMousePos.x, mean.y - gPrevMousePos.y, 0.0f);
        }
        gPrevMousePos = mean;
    }
    SimulateInputEvents();
}
} // namespace

void OnProcessTouchEvents(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount)
{
    FreeExpiredTouches(gEventFrame);
    for (int i = 0; i < changedCount; i++)
        UpdateTouchData(changed[i], gEventFrame);
    AssertNoStaleTouches(all, allCount, gEventFrame);
}

void OnDidAccelerate(Vector3f const& acceleration, double timestamp)
{
    // A new frame's first sample replaces the previous frame's list.
    if (gLastAccelerationEventFrame != gEventFrame)
    {
        gAccelerations.clear();
        gLastAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    }
    Acceleration sample;
    sample.acceleration = acceleration;
    sample.deltaTime = gLastAccelerationTimestamp > 0.0 ? static_cast<float>(timestamp - gLastAccelerationTimestamp) : 0.0f;
    gAccelerations.push_back(sample);
    gLastAcceleration = acceleration;
    gLastAccelerationTimestamp = timestamp;
    gLastAccelerationEventFrame = gEventFrame;
}

void InputProcess()
{
    // 1. Every live touch takes part in this frame.
    UpdateStationaryTouches(gEventFrame);
    // 2. Touches updated so far are the visible ones; later events wait for the next frame.
    gEventFrame++;
    // 3. The simulated mouse and its GUI events.
    SimulateMouseInput();
}

void InputInit()
{
    gEventFrame = 1;
    ResetSlotsAndSamples();
    ResetSimulatedInputEvents();
}

void InputShutdown()
{
    ResetSlotsAndSamples();
    ShutdownDeviceOrientation();
}

void ResetInput() {}

void ResetInputAfterPause() {}

int GetTouchCount()
{
    int count = 0;
    for (TouchSlot const& slot : gTouches)
        count += IsVisible(slot) ? 1 : 0;
    return count;
}

bool GetTouch(unsigned index, Touch& out)
{
    unsigned seen = 0;
    for (TouchSlot const& slot : gTouches)
    {
        if (!IsVisible(slot))
            continue;
        if (seen++ == index)
        {
            out = slot.touch;
            return true;
        }
    }
    return false;
}

unsigned GetAccelerationCount()
{
    return static_cast<unsigned>(gAccelerations.size());
}

void GetAcceleration(unsigned index, Acceleration& out)
{
    if (index < gAccelerations.size())
        out = gAccelerations[index];
}

Vector3f GetAcceleration()
{
    return gLastAcceleration;
}

int GetOrientation()
{
    gOrientationReporting = true;
    return 0;
}

void ShutdownDeviceOrientation()
{
    gOrientationReporting = false;
}

bool IsOrientationReporting()
{
    return gOrientationReporting;
}

bool IsMultiTouchEnabled()
{
    return gMultiTouchEnabled;
}

void SetMultiTouchEnabled(bool enabled)
{
    gMultiTouchEnabled = enabled;
}

bool IsVerticalOrientation()
{
    return GetScreenManager().m_Portrait;
}

void SetVerticalOrientation(bool vertical)
{
    ScreenManager& screen = GetScreenManager();
    if (screen.m_Portrait == vertical)
        return;
    screen.SetResolution(screen.GetHeight(), screen.GetWidth(), true, 0);
}
} // namespace iphone

void InstallTouchInput()
{
    SubsystemHooks& hooks = GetSubsystemHooks();
    hooks.inputInit = &iphone::InputInit;
    hooks.inputProcess = &iphone::InputProcess;
    hooks.touchEvents = &iphone::OnProcessTouchEvents;
    hooks.didAccelerate = &iphone::OnDidAccelerate;
    hooks.inputShutdown = &iphone::InputShutdown;
    hooks.resetInput = &iphone::ResetInput;
    hooks.resetInputAfterPause = &iphone::ResetInputAfterPause;
}

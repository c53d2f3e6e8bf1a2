#pragma once

// One pass of the player loop is one frame of the whole engine, in a fixed order that scripts rely on;
// the player's pause state and the per-frame statistics live here too.

#include "Runtime/Utilities/Types.h"

// Per-frame sums of statistics ticks (GetStatisticsTicks: of no fixed length) and the fixed-step count.
struct FrameStats
{
    UInt64 fixedBehaviourTicks;
    UInt64 physicsTicks;
    UInt64 behaviourTicks;
    UInt64 delayedCallTicks;
    UInt64 skinningTicks;
    UInt64 animationTicks;
    UInt64 renderTicks;
    UInt32 fixedStepCount;

    void reset() { *this = FrameStats(); }
};

// What the loop calls of the graphics device; the device glue installs it, tests install fakes. An
// empty entry does nothing (beginFrame then answers false).
struct PlayerDevice
{
    bool (*initialize)() = nullptr;
    bool (*beginFrame)() = nullptr;
    void (*endFrame)() = nullptr;
    void (*presentFrame)() = nullptr;
    void (*resetFrameStats)() = nullptr;
};
void SetPlayerDevice(PlayerDevice const& device);
PlayerDevice const& GetPlayerDevice();

extern bool gPlayerPause;

// One frame. Batch mode skips the cursor update, the present and all rendering. Always true.
bool PlayerLoop(bool batchMode);
FrameStats* GetFrameStats();
bool GetPlayerPause();
// Pauses or resumes audio, time, the cursor and input, and tells every game object.
void SetPlayerPause(bool pause);
void ProcessMouseInWindow();
// The next pass is treated as the first again (tests and restarts).
void ResetPlayerLoopForFirstFrame();

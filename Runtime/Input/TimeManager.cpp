/*
 * Keeps a frame clock that follows real time, a fixed clock that catches up with it in equal
 * steps, and an active clock, a copy of one of the two, which getters such as GetCurTime read.
 * Each frame Update moves the frame clock; the caller then loops on StepFixedTime until it returns
 * false, which makes the frame clock active again. m_ZeroTime ties the frame clock to the
 * real-time source: real time minus m_ZeroTime is frame time.
 */
#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformTime.h"

#include <cmath>

namespace
{
const float kMinimumDeltaTime = 1e-5f;
const float kDefaultFixedTimestep = 0.02f;
// The advance of the first frame after a reset or a pause, before the time scale.
const float kStepAfterPause = 0.02f;
const float kMinimumFixedTimestep = 1e-4f;
const float kMaximumFixedTimestep = 10.0f;
const float kMaximumTimeScale = 100.0f;
const int kStoredFieldMetaFlags = 2048;

TimeManager::RealtimeFunction* gRealtimeFunction = nullptr;

// A step that is not a number would make StepFixedTime run forever: it clamps to the minimum.
float ClampFixedTimestep(float step)
{
    // Negated so that a NaN, which fails every comparison, takes this branch.
    if (!(step >= kMinimumFixedTimestep))
        return kMinimumFixedTimestep;
    if (step > kMaximumFixedTimestep)
        return kMaximumFixedTimestep;
    return step;
}

void UpdateInverseAndSmooth(TimeManager::TimeClock& clock)
{
    // A delta of 0, as time scale 0 gives, must not be divided by; the inverse is then 1.
    clock.m_InvDeltaTime = clock.m_DeltaTime > kMinimumDeltaTime ? 1.0f / clock.m_DeltaTime : 1.0f;
    // A smoothed delta of 0 means no sample yet, so the first delta seeds it. After that a
    // smoothed 0.02 and a new delta of 0.03 give 0.016 + 0.006 = 0.022.
    if (clock.m_SmoothDeltaTime == 0.0f)
        clock.m_SmoothDeltaTime = clock.m_DeltaTime;
    else
        clock.m_SmoothDeltaTime = clock.m_SmoothDeltaTime * 0.8f + clock.m_DeltaTime * 0.2f;
}
} // namespace

TimeManager::TimeManager(ObjectCreationMode mode)
    : Super(mode), m_FixedClock(), m_DynamicClock(), m_ActiveClock(), m_FirstFrame(true), m_StepAfterPause(true),
      m_FirstFixedStep(true), m_FrameCount(0), m_RenderedFrameCount(0), m_CaptureFramerate(0), m_ZeroTime(0.0),
      m_RealtimeStartTime(0.0), m_LevelLoadOffset(0.0), m_InsideFixedStep(false), m_ActiveTimeScale(1.0f),
      m_TimeScale(1.0f), m_FixedTimestep(kDefaultFixedTimestep)
{
    // ResetTime does not touch the fixed clock's smoothed delta, so it is set here.
    m_FixedClock.m_SmoothDeltaTime = kDefaultFixedTimestep;
    ResetTime();
}

void TimeManager::SetRealtimeFunction(RealtimeFunction* function)
{
    gRealtimeFunction = function;
}

double TimeManager::Now()
{
    return gRealtimeFunction != nullptr ? gRealtimeFunction() : GetTimeSinceStartup();
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_ActiveTimeScale = m_TimeScale;
    float step = ClampFixedTimestep(m_FixedTimestep);
    // The clamped step is written back because ResetTime copies and inverts the stored one without
    // a check.
    m_FixedTimestep = step;
    m_FixedClock.m_DeltaTime = step;
    m_FixedClock.m_SmoothDeltaTime = step;
    m_FixedClock.m_InvDeltaTime = 1.0f / step;
}

void TimeManager::SetTime(double time)
{
    m_DynamicClock.m_LastFrameTime = m_DynamicClock.m_CurFrameTime;
    m_DynamicClock.m_CurFrameTime = time;
    m_DynamicClock.m_DeltaTime = static_cast<float>(time - m_DynamicClock.m_LastFrameTime);
    UpdateInverseAndSmooth(m_DynamicClock);
    m_ActiveClock = m_DynamicClock;
    // Moves the anchor so that the next Update measures from the time just set. Real time dropped
    // by a clamp or changed by the scale is therefore not made up later.
    m_ZeroTime = Now() - m_DynamicClock.m_CurFrameTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    double current = m_DynamicClock.m_CurFrameTime;
    float scale = m_ActiveTimeScale;
    if (m_CaptureFramerate > 0)
    {
        // While capturing, the advance does not depend on real time: at 25 frames per second and
        // scale 1 each frame adds 0.04.
        SetTime(current + static_cast<double>(scale * (1.0f / static_cast<float>(m_CaptureFramerate))));
        return;
    }
    // The first frame after a reset stays at time 0. The reset also set m_StepAfterPause, so the
    // second frame takes the fixed advance below, and its SetTime drops the real time spent so
    // far.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    if (m_StepAfterPause)
    {
        m_StepAfterPause = false;
        SetTime(current + static_cast<double>(scale * kStepAfterPause));
        return;
    }

    double realtime = Now() - m_ZeroTime;
    double elapsed = realtime - current;
    // A stall of 2 seconds at scale 1 advances the clock by a third of a second only. In the next
    // branch, a source that stands still or runs backwards still moves the clock forward by the
    // minimum, unscaled.
    if (elapsed > static_cast<double>(MathConstants::kOneThird))
        SetTime(current + static_cast<double>(scale * MathConstants::kOneThird));
    else if (elapsed < static_cast<double>(kMinimumDeltaTime))
        SetTime(current + static_cast<double>(kMinimumDeltaTime));
    else if (std::fabs(scale - 1.0f) < 1e-6f)
    {
        // At scale 1 the frame clock is the real time since the reset, pauses excluded.
        m_DynamicClock.m_LastFrameTime = current;
        // Taken straight from the source with m_ZeroTime left alone, so float rounding of the
        // deltas does not build up in the clock.
        m_DynamicClock.m_CurFrameTime = realtime;
        m_DynamicClock.m_DeltaTime = static_cast<float>(elapsed);
        UpdateInverseAndSmooth(m_DynamicClock);
        m_ActiveClock = m_DynamicClock;
    }
    else
        SetTime(current + static_cast<double>(scale * static_cast<float>(elapsed)));
}

bool TimeManager::StepFixedTime()
{
    double next = m_FixedClock.m_CurFrameTime + static_cast<double>(m_FixedClock.m_DeltaTime);
    // The first step after a reset is due at once and runs at time 0. With a step of 0.02 and
    // frame time 0.05 the steps run at 0, 0.02 and 0.04; then 0.06 is past the frame time and the
    // loop ends.
    if (next > m_DynamicClock.m_CurFrameTime && !m_FirstFixedStep)
    {
        // Leaving the caller's loop before this point would keep the getters on fixed time.
        m_ActiveClock = m_DynamicClock;
        m_InsideFixedStep = false;
        return false;
    }
    m_FixedClock.m_LastFrameTime = m_FixedClock.m_CurFrameTime;
    if (!m_FirstFixedStep)
        m_FixedClock.m_CurFrameTime = next;
    m_ActiveClock = m_FixedClock;
    m_FirstFixedStep = false;
    m_InsideFixedStep = true;
    return true;
}

void TimeManager::ResetTime()
{
    // Scale and step return to their stored values: SetTimeScale and SetFixedDeltaTime change only
    // the running ones.
    m_ActiveTimeScale = m_TimeScale;
    m_FixedClock.m_DeltaTime = m_FixedTimestep;
    m_DynamicClock.m_CurFrameTime = m_DynamicClock.m_LastFrameTime = 0.0;
    m_FixedClock.m_CurFrameTime = m_FixedClock.m_LastFrameTime = 0.0;
    m_FixedClock.m_InvDeltaTime = 1.0f / m_FixedClock.m_DeltaTime;
    m_FrameCount = m_RenderedFrameCount = 0;
    if (IsWorldPlaying())
    {
        m_DynamicClock.m_DeltaTime = 0.02f;
        m_DynamicClock.m_InvDeltaTime = 50.0f;
    }
    else
    {
        m_DynamicClock.m_DeltaTime = 0.0f;
        m_DynamicClock.m_InvDeltaTime = 0.0f;
    }
    m_DynamicClock.m_SmoothDeltaTime = 0.0f;
    m_ActiveClock = m_DynamicClock;
    m_FirstFrame = m_StepAfterPause = m_FirstFixedStep = true;
    m_LevelLoadOffset = 0.0;
    m_CaptureFramerate = 0;
    // One reading serves both, so frame time and GetRealtime start from the same instant.
    m_ZeroTime = m_RealtimeStartTime = Now();
}

void TimeManager::SetPause(bool)
{
    m_StepAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    // GetTimeSinceLevelLoad adds this offset: a level loaded at 12 gives -12, so at 15 it returns
    // 3.
    m_LevelLoadOffset = -m_DynamicClock.m_CurFrameTime;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale < kMaximumTimeScale)
    {
        m_ActiveTimeScale = scale;
        SetDirty();
    }
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0.01 and 100.");
}

void TimeManager::SetFixedDeltaTime(float step)
{
    step = ClampFixedTimestep(step);
    m_FixedClock.m_DeltaTime = step;
    m_FixedClock.m_SmoothDeltaTime = step;
    m_FixedClock.m_InvDeltaTime = 1.0f / step;
}

double TimeManager::GetRealtime() const
{
    return Now() - m_RealtimeStartTime;
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    // Only the starting scale and step are stored, not the clocks or the active scale.
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep", kStoredFieldMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kStoredFieldMetaFlags);
}

DEFINE_MANAGER_ACCESSOR(GetTimeManager, TimeManager, ManagerContext::kTimeManager)

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

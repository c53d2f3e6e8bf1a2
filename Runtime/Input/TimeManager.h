#pragma once

// The game clock. Once per pass of the player loop Update advances the frame clock from the platform's
// monotonic clock, scaled by the time scale and clamped against stalls; StepFixedTime drives the fixed
// steps; the manager counts frames and answers every question about the current time.

#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    struct TimeClock
    {
        double m_CurFrameTime;
        double m_LastFrameTime;
        float m_DeltaTime;
        float m_SmoothDeltaTime;
        float m_InvDeltaTime;
    };

    // The real-time source; GetTimeSinceStartup unless a driver installs another (a virtual clock).
    typedef double RealtimeFunction();

    // Stored scale 1, stored fixed step 0.02, then ResetTime.
    explicit TimeManager(ObjectCreationMode mode);
    virtual ~TimeManager() override {}

    // Takes the stored scale and the stored fixed step, clamped to [1e-4, 10].
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Advances the clocks for a new frame.
    void Update();
    // Runs one fixed step if one is due: while it returns true the caller runs the fixed-step work.
    bool StepFixedTime();
    void SetTime(double time);
    // Restarts every clock at 0.
    void ResetTime();
    // Every change of the pause state: the next frame advances by a fixed step of 0.02 (scaled).
    void SetPause(bool pause);
    void DidFinishLoadingLevel();
    // Values of 100 and more (and non-numbers) are refused with an error.
    void SetTimeScale(float scale);
    // Clamped to [1e-4, 10]; the stored step is kept for the next reset.
    void SetFixedDeltaTime(float step);
    // Real seconds since the last reset.
    double GetRealtime() const;

    double GetCurTime() const { return m_ActiveClock.m_CurFrameTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveClock.m_CurFrameTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveClock.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveClock.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveClock.m_InvDeltaTime; }
    double GetFixedTime() const { return m_FixedClock.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedClock.m_DeltaTime; }
    float GetTimeScale() const { return m_ActiveTimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int framerate) { m_CaptureFramerate = framerate; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }

    // Null restores GetTimeSinceStartup.
    static void SetRealtimeFunction(RealtimeFunction* function);

private:
    static double Now();

    TimeClock m_FixedClock;
    TimeClock m_DynamicClock;
    TimeClock m_ActiveClock;
    bool m_FirstFrame;
    bool m_StepAfterPause;
    bool m_FirstFixedStep;
    int m_FrameCount;
    int m_RenderedFrameCount;
    int m_CaptureFramerate;
    double m_ZeroTime;
    double m_RealtimeStartTime;
    double m_LevelLoadOffset;
    bool m_InsideFixedStep;
    float m_ActiveTimeScale;
    float m_TimeScale;
    float m_FixedTimestep;
};

/*
 * Drives a TimeManager on a hand-moved clock and checks its frame clock, its fixed-step clock, the
 * limits on its settings and its serialized form. The fixture makes TimeManager read FakeNow, so
 * real time passes only when a test adds to gNow, and log messages are gathered in gTimeLog. A
 * frame is simulated by moving gNow, calling Update and then reading the clock. The first two
 * updates after a reset ignore the real clock, so a test that wants measured frames has to get
 * past them first. Both hooks are global to the process, so the fixture installs them before each
 * test and withdraws them afterwards.
 */
#include "Runtime/Input/TimeManager.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
double gNow = 100.0;
double FakeNow()
{
    return gNow;
}

std::vector<std::string> gTimeLog;
// Keeps only the message text. The unused parameters are there because the signature must match
// the callback type that RegisterLogToConsole takes.
void CaptureTimeLog(std::string const& message, int, char const*, int, int, Object const*, int)
{
    gTimeLog.push_back(message);
}

// Lets unique_ptr end the manager's life through DestroyObject instead of a plain delete.
struct TimeManagerDestroyer
{
    void operator()(Object* object) const { DestroyObject(object); }
};

// A time manager on the fake clock, reset while the world plays.
class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 100.0;
        // The clock is installed before the manager is built, so a time read during construction
        // already comes from gNow.
        TimeManager::SetRealtimeFunction(&FakeNow);
        RegisterLogToConsole(&CaptureTimeLog);
        gTimeLog.clear();
        time.reset(new TimeManager(kObjectCreationDefault));
    }
    void TearDown() override
    {
        // The manager goes first, while the hooks are still in place. The hooks outlive the
        // fixture object, so they are then set to null instead of being left on this file's
        // functions.
        time.reset();
        TimeManager::SetRealtimeFunction(nullptr);
        RegisterLogToConsole(nullptr);
    }
    // The first two frames after a reset: counts only, then a fixed 0.02 scaled.
    void SkipStartFrames()
    {
        time->Update();
        time->Update();
    }

    std::unique_ptr<TimeManager, TimeManagerDestroyer> time;
};

// Widens a value already rounded to float. 0.02f and 0.02 differ as doubles, so exact comparisons
// with the double clock need the float's own value.
double Float(float f)
{
    return static_cast<double>(f);
}
} // namespace

TEST_F(TimeManagerTest, FirstFramesAfterAReset)
{
    EXPECT_EQ(time->GetCurTime(), 0.0);
    // This frame only counts: the time stays 0, yet the delta already reads 0.02 and its inverse
    // 50.
    time->Update();
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetInvDeltaTime(), 50.0f);
    EXPECT_EQ(time->GetFrameCount(), 1);

    // Five real seconds pass, but the second frame adds only 0.5 * 0.02 = 0.01.
    gNow += 5.0;
    time->SetTimeScale(0.5f);
    time->Update();
    EXPECT_EQ(time->GetCurTime(), Float(0.5f * 0.02f)) << "a fixed step, scaled, whatever the real time";
    EXPECT_EQ(time->GetFrameCount(), 2);
    EXPECT_EQ(time->GetRenderedFrameCount(), 2);
    EXPECT_EQ(time->GetDeltaTime(), static_cast<float>(Float(0.5f * 0.02f)));
}

TEST_F(TimeManagerTest, MeasuredFramesClampStallsAndTinySteps)
{
    SkipStartFrames();
    double start = time->GetCurTime();

    // At scale 1 the frame clock is the real time since the reset.
    gNow += 0.05;
    time->Update();
    // Compared with a tolerance because 100.05 - 100.0 is not exactly 0.05 in binary.
    EXPECT_NEAR(time->GetCurTime(), start + 0.05, 1e-9);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(time->GetRealtime(), 0.05, 1e-9);

    // A stall of 2 s advances a third of a second, scaled.
    struct Case
    {
        float scale;
        double advance;
    };
    // The stall is clamped before it is scaled: at scale 0.5, 2 s become 1/3 s and then about
    // 0.167 s. Scaling first would give 1 s, clamped to 1/3 s.
    Case const cases[] = {{1.0f, Float(MathConstants::kOneThird)}, {0.5f, Float(0.5f * MathConstants::kOneThird)}};
    for (Case const& c : cases)
    {
        time->SetTimeScale(c.scale);
        double before = time->GetCurTime();
        gNow += 2.0;
        time->Update();
        EXPECT_DOUBLE_EQ(time->GetCurTime(), before + c.advance) << c.scale;
    }

    // Two updates within 1e-5 s: exactly 1e-5, unscaled.
    time->SetTimeScale(3.0f);
    double before = time->GetCurTime();
    // gNow has not moved since the last Update, so the measured step is 0. The scale of 3 is left
    // out: the clock gains 1e-5, not 3e-5.
    time->Update();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), before + Float(1e-5f));

    // Any other scale: the scaled real advance.
    before = time->GetCurTime();
    gNow += 0.1;
    time->Update();
    EXPECT_NEAR(time->GetCurTime(), before + 0.3, 1e-6);
    EXPECT_GT(time->GetSmoothDeltaTime(), 0.0f);
}

TEST_F(TimeManagerTest, CaptureFramerateAndPause)
{
    // With a capture rate of 30 each frame advances by 1/30 s although gNow stands still, so two
    // frames give 1/15 s. The start frames do not apply either.
    time->SetCaptureFramerate(30);
    time->Update();
    time->Update();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), 2 * Float(1.0f / 30.0f));
    // The first-frame flag was not consumed: the next frame without capture only counts.
    time->SetCaptureFramerate(0);
    double before = time->GetCurTime();
    gNow += 1.0;
    time->Update();
    EXPECT_EQ(time->GetCurTime(), before);

    SkipStartFrames();
    // A pause of an hour never reaches game time: the next frame advances by 0.02.
    time->SetPause(true);
    gNow += 3600.0;
    time->SetPause(false);
    // Read after the pause has ended, so the check below covers exactly what the next Update adds:
    // 0.02 instead of 3600.
    before = time->GetCurTime();
    time->Update();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), before + Float(0.02f));
    // Measuring has resumed: 0.01 s of real time is now 0.01 s of game time.
    gNow += 0.01;
    time->Update();
    EXPECT_NEAR(time->GetCurTime(), before + Float(0.02f) + 0.01, 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleRange)
{
    struct Case
    {
        float scale;
        bool taken;
    };
    Case const cases[] = {{99.9f, true},
                          {0.0f, true},
                          {-2.0f, true},
                          {100.0f, false},
                          {1e9f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (Case const& c : cases)
    {
        time->SetTimeScale(1.5f);
        // Drops whatever earlier calls logged, so the size below counts only the messages of the
        // call under test.
        gTimeLog.clear();
        time->SetTimeScale(c.scale);
        // No case uses 1.5, so equality with the case's value tells whether it was stored. NaN
        // never equals itself and so reads as not taken, as expected. The upper bound is
        // exclusive: 99.9 is taken, 100 is not.
        EXPECT_EQ(time->GetTimeScale() == c.scale, c.taken) << c.scale;
        // A refused value logs one message and leaves the previous 1.5 in force; an accepted one
        // logs nothing.
        EXPECT_EQ(gTimeLog.size(), c.taken ? 0u : 1u) << c.scale;
        if (!c.taken)
        {
            EXPECT_EQ(gTimeLog[0], "Time.timeScale is out of range. Needs to be between 0.01 and 100.");
            EXPECT_EQ(time->GetTimeScale(), 1.5f);
        }
    }
    // The stored scale returns with the next reset.
    time->ResetTime();
    EXPECT_EQ(time->GetTimeScale(), 1.0f);
}

TEST_F(TimeManagerTest, FixedStepClamp)
{
    struct Case
    {
        float step;
        float expected;
    };
    // Steps are held between 1e-4 and 10, and NaN ends at the lower limit. 0.05 lies inside the
    // range and passes unchanged.
    Case const cases[] = {{0.0f, 1e-4f}, {20.0f, 10.0f}, {0.05f, 0.05f}, {std::numeric_limits<float>::quiet_NaN(), 1e-4f}};
    for (Case const& c : cases)
    {
        time->SetFixedDeltaTime(c.step);
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expected) << c.step;
    }
    // The stored step returns with the next reset.
    time->ResetTime();
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.02f);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameClock)
{
    // With a step of 0.02 the steps at 0, 0.02 and 0.04 are due by 0.05 and the one at 0.06 is
    // not, so the loop runs three times.
    time->SetTime(0.05);
    std::vector<double> fixedTimes;
    while (time->StepFixedTime())
    {
        // Ends the test if StepFixedTime keeps returning true, which would otherwise loop forever.
        ASSERT_LT(fixedTimes.size(), 10u);
        fixedTimes.push_back(time->GetFixedTime());
        EXPECT_TRUE(time->IsInsideFixedStep());
        // Inside a step the general getters report the fixed clock, so the same query works in
        // frame and fixed code.
        EXPECT_EQ(time->GetCurTime(), time->GetFixedTime());
        EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    }
    ASSERT_EQ(fixedTimes.size(), 3u);
    EXPECT_EQ(fixedTimes[0], 0.0);
    EXPECT_NEAR(fixedTimes[1], 0.02, 1e-7);
    EXPECT_NEAR(fixedTimes[2], 0.04, 1e-7);
    EXPECT_FALSE(time->IsInsideFixedStep());
    // The call that returned false has put the frame time back in place of the last step's 0.04.
    EXPECT_EQ(time->GetCurTime(), 0.05);

    // An exact match of the frame time counts as due.
    time->SetFixedDeltaTime(0.01f);
    // Puts the frame time exactly one step past the last fixed time: one step is due, and a second
    // would lie beyond it.
    time->SetTime(time->GetFixedTime() + Float(0.01f));
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_FALSE(time->StepFixedTime());
}

TEST_F(TimeManagerTest, TimeSinceLevelLoad)
{
    // Finishing the load makes the current 3.0 the new origin, so at 3.25 the answer is 0.25.
    time->SetTime(3.0);
    time->DidFinishLoadingLevel();
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    time->SetTime(3.25);
    EXPECT_DOUBLE_EQ(time->GetTimeSinceLevelLoad(), 0.25);
}

TEST_F(TimeManagerTest, StoredForm)
{
    TypeTree tree;
    // The proxy goes through the same transfer entry point as the reader and writer below, but
    // records names and types in the tree. The order found here is therefore the byte order used
    // below: fixed step, then scale.
    ProxyTransfer proxy(tree, 0, time.get(), static_cast<int>(sizeof(TimeManager)));
    time->VirtualRedirectTransfer(proxy);
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_EQ(tree.m_TypeName, "TimeManager");
    EXPECT_EQ(tree.m_Children.front().m_Name, "Fixed Timestep");
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_TimeScale");
    for (TypeTree const& field : tree.m_Children)
    {
        EXPECT_EQ(field.m_TypeName, "float");
        EXPECT_EQ(field.m_MetaFlags, 2048);
    }

    // A stored fixed step of 0 is read back as 1e-4.
    float stored[2] = {0.0f, 0.25f};
    std::vector<UInt8> bytes(sizeof(stored));
    std::memcpy(bytes.data(), stored, sizeof(stored));
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    time->VirtualRedirectTransfer(reader);
    // Two 4-byte floats were consumed and nothing else, so the read position ends at 8.
    EXPECT_EQ(reader.GetCachedReader().End(), 8);
    time->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(time->GetFixedDeltaTime(), 1e-4f);
    EXPECT_EQ(time->GetTimeScale(), 0.25f);

    std::vector<UInt8> written;
    MemoryCacher out(written);
    StreamedBinaryWrite<false> writer;
    writer.GetCachedWriter().InitWrite(out, 0);
    time->VirtualRedirectTransfer(writer);
    // Ends the cached write, so the vector is examined only after this call.
    writer.GetCachedWriter().End();
    float back[2];
    ASSERT_EQ(written.size(), sizeof(back));
    std::memcpy(back, written.data(), sizeof(back));
    // The limited step is what gets saved, not the 0 that was loaded.
    EXPECT_EQ(back[0], 1e-4f);
    EXPECT_EQ(back[1], 0.25f);
}

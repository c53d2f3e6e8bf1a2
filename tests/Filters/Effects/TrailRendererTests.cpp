// The trail renderer: points recorded along a known motion, their expiry and the visibility that
// follows, the autodestruct states through the stored form, and unsafe positions.

#include "Runtime/Filters/Effects/TrailRenderer.h"

#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Filters/Effects/EffectsTestSupport.h"
#include "tests/Utilities/AllocationCounter.h"

namespace
{
class TrailRendererTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        GetManagerContext().m_Managers[ManagerContext::kTimeManager] = m_Time;
        m_Time->SetTime(0.0);
    }
    void TearDown() override
    {
        RenderTest::TearDown();
        GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
        DestroyObject(m_Time);
    }
    TrailRenderer* MakeTrail()
    {
        TrailRenderer* trail = MakeWithComponent<TrailRenderer>(m_Objects, "TrailRenderer", Vector3f(0, 0, 0));
        trail->Reset();
        trail->SetTime(1.0f);
        return trail;
    }
    // One frame at time frame / 60 with the object moved to the position.
    void Step(TrailRenderer* trail, int frame, const Vector3f& position)
    {
        trail->QueryComponent<Transform>()->SetPosition(position);
        Idle(frame);
    }
    // One frame at time frame / 60 with the object left where it is.
    void Idle(int frame)
    {
        m_Time->SetTime(double(frame) / 60.0);
        Renderer::UpdateAllRenderers();
    }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(TrailRendererTest, PointsFollowTheMotionAndExpireAfterTheirLifetime)
{
    TrailRenderer* trail = MakeTrail();
    // 0.06 a frame along x: one frame is nearer than the minimum distance (0.1), two are farther, so
    // every other position is recorded.
    for (int frame = 0; frame <= 20; ++frame)
        Step(trail, frame, Vector3f(0.06f * float(frame), 0, 0));
    const Vector3f rest(0.06f * 20.0f, 0, 0);
    ASSERT_EQ(trail->GetPointCount(), 11u);
    EXPECT_EQ(trail->GetPoints()[0], rest);
    EXPECT_EQ(trail->GetPoints()[10], Vector3f(0, 0, 0));
    EXPECT_TRUE(trail->GetVisible());

    // Standing still records nothing; points leave one by one once a second old, and under 3 the
    // trail is hidden.
    const struct
    {
        int frame;
        size_t points;
        bool visible;
    } cases[] = {{60, 11u, true}, {61, 10u, true}, {77, 2u, false}, {81, 0u, false}};
    for (const auto& c : cases)
    {
        Idle(c.frame);
        EXPECT_EQ(trail->GetPointCount(), c.points) << c.frame;
        EXPECT_EQ(trail->GetVisible(), c.visible) << c.frame;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TrailRendererTest, ALongMotionKeepsTheNewestPointsInOrderThroughEveryRefill)
{
    // A point a frame for a second's lifetime: the storage makes room before the newest point again and
    // again, and the points stay the last lifetime's, newest first. Past 200 frames the object slows to a
    // point every other frame (fewer points) and then stops (the trail empties and starts again).
    TrailRenderer* trail = MakeTrail();
    // Just under a second, so no point's expiry falls on a frame's time.
    trail->SetTime(0.99f);
    std::vector<float> xs;
    float x = 0.0f;
    for (int frame = 0; frame <= 400; ++frame)
    {
        const bool moves = frame < 200 || (frame < 300 && frame % 2 == 0) || frame >= 380;
        if (moves)
        {
            x += 0.2f;
            xs.push_back(x);
            Step(trail, frame, Vector3f(x, 0, 0));
        }
        else
            Idle(frame);
        // The recorded points: the positions of the moving frames of the last 60.
        size_t expected = 0;
        for (int f = frame, i = int(xs.size()) - 1; f >= 0 && f > frame - 60 && i >= 0; --f)
        {
            const bool moved = f < 200 || (f < 300 && f % 2 == 0) || f >= 380;
            if (!moved)
                continue;
            ASSERT_LT(expected, trail->GetPointCount()) << frame;
            ASSERT_EQ(trail->GetPoints()[expected], Vector3f(xs[size_t(i)], 0, 0)) << frame << " " << expected;
            ++expected;
            --i;
        }
        ASSERT_EQ(trail->GetPointCount(), expected) << frame;
    }
}

TEST_F(TrailRendererTest, AnObjectMovingOnRecordsAndForgetsPointsWithoutAllocating)
{
    if (!AllocationCounter::Available())
        GTEST_SKIP() << "allocations are counted in the sanitizer build";
    // A point a frame with a lifetime near the ball trail's 0.6 s (just under, so no expiry falls on a
    // frame's time), loaded: its storage is sized then.
    TrailRenderer* trail = MakeTrail();
    trail->SetTime(0.59f);
    trail->AwakeFromLoad(kDefaultAwakeFromLoad);
    int frame = 0;
    for (; frame < 60; ++frame)
        Step(trail, frame, Vector3f(0.2f * float(frame), 0, 0));
    const long allocations = AllocationCounter::During([&] {
        for (; frame < 600; ++frame)
            Step(trail, frame, Vector3f(0.2f * float(frame), 0, 0));
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(trail->GetPointCount(), 36u);
}

TEST_F(TrailRendererTest, ANonFinitePositionIsNotRecorded)
{
    TrailRenderer* trail = MakeTrail();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // First on an empty trail, then after a point.
    Step(trail, 0, Vector3f(nan, 0, 0));
    Step(trail, 1, Vector3f(0, 0, 0));
    Step(trail, 2, Vector3f(0, nan, 0));
    Step(trail, 3, Vector3f(1, 0, 0));
    ASSERT_EQ(trail->GetPointCount(), 2u);
    AABB bounds;
    trail->GetWorldAABB(bounds);
    EXPECT_TRUE(std::isfinite(bounds.m_Center.x) && std::isfinite(bounds.m_Extent.x));
}

TEST_F(TrailRendererTest, AutodestructArmsAtThreePointsAndReadsBackAsTheStoredFormSays)
{
    TrailRenderer* trail = MakeTrail();
    trail->SetAutodestruct(true);
    EXPECT_EQ(trail->GetAutodestructState(), TrailRenderer::kAutodestructOn);
    for (int frame = 0; frame < 3; ++frame)
        Step(trail, frame, Vector3f(float(frame), 0, 0));
    EXPECT_EQ(trail->GetAutodestructState(), TrailRenderer::kAutodestructArmed);

    // A stored true keeps an armed trail armed and turns an off one on; a stored false turns it off.
    std::vector<UInt8> on, off;
    WriteObjectToVector(*trail, &on);
    TrailRenderer* other = MakeTrail();
    WriteObjectToVector(*other, &off);
    const struct
    {
        bool armFirst;
        std::vector<UInt8>* bytes;
        int state;
    } cases[] = {{false, &on, TrailRenderer::kAutodestructOn},
                 {true, &on, TrailRenderer::kAutodestructArmed},
                 {true, &off, TrailRenderer::kAutodestructOff}};
    for (const auto& c : cases)
    {
        TrailRenderer* target = MakeTrail();
        if (c.armFirst)
        {
            target->SetAutodestruct(true);
            for (int frame = 3; frame < 6; ++frame)
                Step(target, frame, Vector3f(float(frame), 0, 0));
            ASSERT_EQ(target->GetAutodestructState(), TrailRenderer::kAutodestructArmed);
        }
        ReadThroughStoredTree(*target, StoredTreeOf(*target), *c.bytes, false);
        EXPECT_EQ(target->GetAutodestructState(), c.state) << c.armFirst;
    }
}

TEST_F(TrailRendererTest, AnArmedTrailThatDiesAwayDestroysItsGameObject)
{
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = calls;
    TrailRenderer* trail = MakeTrail();
    const int gameObject = trail->GetGameObject().GetInstanceID();
    trail->SetAutodestruct(true);
    // Two points never arm it; three do, and it goes once they have expired.
    Step(trail, 0, Vector3f(0, 0, 0));
    Step(trail, 1, Vector3f(1, 0, 0));
    Idle(100);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    ASSERT_NE(Object::IDToPointer(gameObject), nullptr);
    for (int frame = 101; frame < 104; ++frame)
        Step(trail, frame, Vector3f(float(frame), 0, 0));
    Idle(200);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(Object::IDToPointer(gameObject), nullptr);
    m_Objects.clear();
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = nullptr;
    DestroyObject(calls);
}

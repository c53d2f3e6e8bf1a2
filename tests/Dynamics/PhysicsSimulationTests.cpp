// Bodies in the real kit against the motion that physics predicts: free fall, rest and sleep, bounces,
// sliding friction, force modes, the angular limit, kinematic pushes and constant force; and a pile that
// falls the same however its bodies joined the world.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The size of gravity without its sign. The expected values here hold only while the test world
// falls at this rate.
float const g = 9.81f;

TEST_F(PhysicsTest, FreeFallFollowsTheParabolaBeforeContact)
{
    float const y0 = 50.0f;
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, y0, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f);
    Transform& transform = *ball.QueryComponent<Transform>();
    // Comparing after each step finds the first one that strays, and the assert ends the test
    // there. Stepwise integration may run ahead of the parabola by about half a step's worth of
    // speed: at 50 steps to the second that is some 0.2 after 100 steps, within the 0.3 that one
    // percent of 30.38 allows.
    for (int n = 1; n <= 100; ++n)
    {
        Step(1);
        float const t = n * kStep;
        float const expected = y0 - 0.5f * g * t * t;
        ASSERT_NEAR(expected, transform.GetPosition().y, 0.01f * std::fabs(expected)) << "after " << n << " steps";
    }
    EXPECT_NEAR(-g * 100 * kStep, body.GetVelocity().y, 0.01f * g * 100 * kStep);
}

TEST_F(PhysicsTest, SphereOnAPlaneComesToRestAndSleeps)
{
    MakeGround();
    // The centre starts one radius above the ground, so the ball is already touching and has only
    // to settle. The 150 steps give it time to fall asleep.
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 0.5f, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f);
    Step(150);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.01f);
    EXPECT_NEAR(0.5f, ball.QueryComponent<Transform>()->GetPosition().y, 0.05f);
}

// More bodies touching the ground at once than the world keeps contact manifolds and pair algorithms for
// in its pools (256 of each): the rest come from the heap and every body still lands and stays up.
TEST_F(PhysicsTest, MoreRestingBodiesThanTheContactPoolsHoldAllLandOnTheGround)
{
    MakeGround();
    std::vector<Transform*> balls;
    // 20 * 15 = 300 balls, more than 256. They stand 2 apart with a radius of 0.5, so neighbours
    // keep a gap of 1 and each ball's one contact is with the ground, which makes 300 pairs at
    // once.
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 15; ++z)
        {
            // The bottoms start 0.5 above the ground, a fall of about 0.32 seconds, so 50 steps
            // leave time to land and settle.
            Krelo::GameObject& ball = Make("Ball", Vector3f(2.0f * x - 20.0f, 1.0f, 2.0f * z - 15.0f));
            MakeBody(ball);
            AddSphere(ball, 0.5f);
            balls.push_back(ball.QueryComponent<Transform>());
        }
    Step(50);
    // Counting the balls gives a single failure that tells how many were lost, instead of up to
    // 300 messages.
    int resting = 0;
    for (Transform* ball : balls)
        resting += std::fabs(ball->GetPosition().y - 0.5f) < 0.05f ? 1 : 0;
    EXPECT_EQ(resting, 300);
}

// Impact speed grows with the root of the height and restitution scales the speed, so the height
// scales with its square: 0.6 * 0.6 * 2 = 0.72, accepted within 15 percent. Both surfaces share
// the material, so the two restitutions are equal.
TEST_F(PhysicsTest, BouncePeaksNearRestitutionSquaredTimesHeight)
{
    float const e = 0.6f;
    float const h = 2.0f;
    PhysicMaterial& bouncy = MakeMaterial(0.0f, e);
    MakeGround().SetMaterial(&bouncy);
    // Heights are measured at the ball's bottom, so the radius is added to make the drop exactly
    // h.
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, h + 0.25f, 0));
    MakeBody(ball);
    AddSphere(ball, 0.25f).SetMaterial(&bouncy);
    Transform& transform = *ball.QueryComponent<Transform>();
    bool bounced = false;
    float peak = 0.0f;
    for (int n = 0; n < 200; ++n)
    {
        Step(1);
        float const bottom = transform.GetPosition().y - 0.25f;
        // The ball covers more than 0.1 in a step near impact, so a pose exactly at contact may
        // not turn up. Anything under 0.05 counts as touching, and the peak is recorded only after
        // that, which keeps the starting height out of it.
        if (bottom < 0.05f)
            bounced = true;
        else if (bounced)
            peak = std::max(peak, bottom);
        // Once the ball has sunk 0.05 below its peak the first bounce is over, and later ones
        // would be lower.
        if (bounced && peak > 0.0f && bottom < peak - 0.05f)
            break;
    }
    ASSERT_TRUE(bounced);
    EXPECT_NEAR(e * e * h, peak, 0.15f * e * e * h);
}

// Friction slows the box by mu * g, so it slides v * v / (2 * mu * g) = 16 / 9.81, about 1.63, and
// may be off by a tenth of that.
TEST_F(PhysicsTest, SlidingBoxStopsNearTheFrictionDistance)
{
    float const mu = 0.5f;
    float const v = 4.0f;
    PhysicMaterial& rough = MakeMaterial(mu, 0.0f);
    MakeGround().SetMaterial(&rough);
    Krelo::GameObject& crate = Make("Crate", Vector3f(0, 0.5f, 0));
    Rigidbody& body = MakeBody(crate);
    AddBox(crate, Vector3f(1, 1, 1)).SetMaterial(&rough);
    // Friction acts at the bottom, half a unit below the centre, and would tip the box. With
    // rotation frozen it slides flat, as the formula assumes.
    body.SetFreezeRotation(true);
    // The contact settles before the push, and the start is read afterwards, so that the settling
    // does not count as sliding.
    Step(5);
    body.SetVelocity(Vector3f(v, 0, 0));
    float const start = crate.QueryComponent<Transform>()->GetPosition().x;
    // Stopping takes v / (mu * g), about 0.82 seconds or 41 steps. The rest shows that the box
    // stays stopped.
    Step(200);
    float const travelled = crate.QueryComponent<Transform>()->GetPosition().x - start;
    EXPECT_NEAR(v * v / (2.0f * mu * g), travelled, 0.1f * v * v / (2.0f * mu * g));
    EXPECT_LT(std::fabs(body.GetVelocity().x), 0.05f);
}

TEST_F(PhysicsTest, EveryForceModeGivesItsVelocityChange)
{
    struct Case
    {
        int mode;
        char const* name;
        float expected; // Δv of a push of 2 on a mass of 4 over one step
    };
    // Modes 0, 1 and 3 divide by the mass, and modes 0 and 5 are spread over time. At 50 steps to
    // the second, a force gives 2 / 4 * 0.02 = 0.01 and an acceleration 2 * 0.02 = 0.04. The
    // smooth modes match their plain ones after one step.
    Case const cases[] = {
        {0, "force", 2.0f / 4.0f * kStep}, {1, "impulse", 2.0f / 4.0f},      {2, "velocity change", 2.0f},
        {3, "smooth impulse", 2.0f / 4.0f}, {4, "smooth velocity change", 2.0f}, {5, "acceleration", 2.0f * kStep},
    };
    for (Case const& c : cases)
    {
        Krelo::GameObject& thing = Make(c.name, Vector3f(0, 10, 0));
        Rigidbody& body = MakeBody(thing);
        AddSphere(thing, 0.5f);
        body.SetUseGravity(false);
        // Drag would take a part of the velocity within the very step that is measured.
        body.SetDrag(0.0f);
        body.SetMass(4.0f);
        body.AddForce(Vector3f(2, 0, 0), c.mode);
        Step(1);
        EXPECT_NEAR(c.expected, body.GetVelocity().x, 1e-4f) << c.name;
        Destroy(&thing);
    }
}

TEST_F(PhysicsTest, ExplosionForceFallsOffWithDistanceAndLiftsWithTheUpwardsModifier)
{
    // A unit sphere (bounds 9.5..10.5 in y) and explosions of strength 2 on the x axis through its centre,
    // pushed as a velocity change so that the velocity is the applied force.
    struct Case
    {
        char const* name;
        Vector3f position;
        float radius;
        float upwards;
        Vector3f velocity;
        bool spins; // pushed off the centre of mass
    };
    // The upwards modifier lowers the centre by 1 for the direction only. The length stays 1
    // because the falloff still uses the distance from the real centre, 2.5 of 5. Measured from
    // the lowered centre the force would be about 0.98.
    Vector3f const lifted = Normalize(Vector3f(-2.5f, 0.5f, 0.0f)); // from (3, 9, 0) to the bounds' (0.5, 9.5, 0)
    // The falloff runs to the nearest point of the bounds, not to the body's centre. From (3, 10,
    // 0) that point is (0.5, 10, 0), 2.5 away, so radius 5 leaves 2 * (1 - 2.5 / 5) = 1, and
    // radius 2 does not reach it. A centre inside the bounds has no direction to push in, so the
    // full force goes straight up.
    Case const cases[] = {
        {"half way out", Vector3f(3, 10, 0), 5.0f, 0.0f, Vector3f(-1, 0, 0), false},
        {"from the other side", Vector3f(-3, 10, 0), 5.0f, 0.0f, Vector3f(1, 0, 0), false},
        {"radius 0 is full force", Vector3f(3, 10, 0), 0.0f, 0.0f, Vector3f(-2, 0, 0), false},
        {"beyond the radius", Vector3f(3, 10, 0), 2.0f, 0.0f, Vector3f(0, 0, 0), false},
        {"upwards modifier", Vector3f(3, 10, 0), 5.0f, 1.0f, lifted, true},
        {"inside the bounds", Vector3f(0, 10, 0), 5.0f, 0.0f, Vector3f(0, 2, 0), false},
    };
    for (Case const& c : cases)
    {
        Krelo::GameObject& thing = Make(c.name, Vector3f(0, 10, 0));
        Rigidbody& body = MakeBody(thing);
        AddSphere(thing, 0.5f);
        body.SetUseGravity(false);
        body.AddExplosionForce(2.0f, c.position, c.radius, c.upwards, 2);
        Step(1);
        EXPECT_NEAR(0.0f, Magnitude(body.GetVelocity() - c.velocity), 1e-4f)
            << c.name << ": (" << body.GetVelocity().x << ", " << body.GetVelocity().y << ", " << body.GetVelocity().z << ")";
        // The force acts at the nearest point of the bounds. In the level cases its line runs
        // through the centre and nothing turns; the lifted push at (0.5, 9.5, 0) passes beside the
        // centre.
        EXPECT_EQ(c.spins, Magnitude(body.GetAngularVelocity()) > 1e-3f) << c.name;
        Destroy(&thing);
    }
}

TEST_F(PhysicsTest, ExplosionForceActsInEveryForceModeAndNotOnKinematicBodies)
{
    // Strength 2, half way out of radius 5, on a mass of 4 over one step.
    struct Case
    {
        int mode;
        bool kinematic;
        float expected;
    };
    // Half way out the strength 2 becomes 1, which the mode then divides by the mass of 4, spreads
    // over the step, or both. Mode 5 ignores the mass and so gives kStep itself.
    Case const cases[] = {
        {0, false, 1.0f / 4.0f * kStep}, {1, false, 1.0f / 4.0f}, {2, false, 1.0f}, {3, false, 1.0f / 4.0f},
        {4, false, 1.0f},                {5, false, kStep},       {2, true, 0.0f},
    };
    for (Case const& c : cases)
    {
        Krelo::GameObject& thing = Make("Thing", Vector3f(0, 10, 0));
        Rigidbody& body = MakeBody(thing);
        AddSphere(thing, 0.5f);
        body.SetUseGravity(false);
        body.SetMass(4.0f);
        body.SetIsKinematic(c.kinematic);
        body.AddExplosionForce(2.0f, Vector3f(3, 10, 0), 5.0f, 0.0f, c.mode);
        Step(1);
        // The explosion sits on the positive x side, so the push goes towards negative x.
        EXPECT_NEAR(-c.expected, body.GetVelocity().x, 1e-5f) << "mode " << c.mode << (c.kinematic ? " kinematic" : "");
        if (c.kinematic)
        {
            EXPECT_NEAR(0.0f, thing.QueryComponent<Transform>()->GetPosition().x, 1e-6f);
        }
        Destroy(&thing);
    }
}

TEST_F(PhysicsTest, TorqueVelocityChangeIsHeldAtTheMaximumAngularVelocity)
{
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 10, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f);
    body.SetUseGravity(false);
    // Angular drag would pull the readings below 10 and 25, which are compared to within a
    // thousandth.
    body.SetAngularDrag(0.0f);
    body.SetMaxAngularVelocity(25.0f);
    body.AddTorque(Vector3f(0, 0, 10), 2);
    Step(1);
    EXPECT_NEAR(10.0f, body.GetAngularVelocity().z, 1e-3f);
    // Each push adds 10, so the speed goes 10, 20, then 25 and stays there. Without the limit the
    // eleven pushes would reach 110.
    for (int i = 0; i < 10; ++i)
    {
        body.AddTorque(Vector3f(0, 0, 10), 2);
        Step(1);
        EXPECT_LE(Magnitude(body.GetAngularVelocity()), 25.0f + 1e-3f);
    }
    EXPECT_NEAR(25.0f, Magnitude(body.GetAngularVelocity()), 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesAndMovedByItsTransformPushesADynamicOne)
{
    MakeGround();
    Krelo::GameObject& pusher = Make("Pusher", Vector3f(-2, 0.5f, 0));
    Rigidbody& kinematic = MakeBody(pusher);
    AddBox(pusher, Vector3f(1, 1, 1));
    kinematic.SetIsKinematic(true);
    // Mode 2 ignores the mass, so a body that took this push would move at 100 and could not pass
    // as still.
    kinematic.AddForce(Vector3f(100, 0, 0), 2);
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 0.5f, 0));
    Rigidbody& dynamic = MakeBody(ball);
    AddSphere(ball, 0.5f);
    Step(10);
    EXPECT_NEAR(0.0f, kinematic.GetVelocity().x, 1e-5f);
    Transform& pushed = *pusher.QueryComponent<Transform>();
    for (int i = 0; i < 60; ++i)
    {
        // 60 moves of 0.05 take the box from -2 to 1. The moves are small beside the ball's radius
        // of 0.5, so the box meets the ball instead of skipping past it. Its front face ends at
        // 1.5, which puts the ball's centre near 2 or beyond; the check at 1.4 leaves slack.
        pushed.SetPosition(pushed.GetPosition() + Vector3f(0.05f, 0, 0));
        Step(1);
    }
    // The pusher stays where its Transform put it; the ball went ahead of it.
    EXPECT_NEAR(1.0f, pushed.GetPosition().x, 1e-4f);
    EXPECT_GT(ball.QueryComponent<Transform>()->GetPosition().x, 1.4f);
    EXPECT_GT(dynamic.GetVelocity().x, 0.0f);
}

TEST_F(PhysicsTest, ConstantForceAddsItsForceInEveryStep)
{
    Krelo::GameObject& thing = Make("Rocket", Vector3f(0, 10, 0));
    Rigidbody& body = MakeBody(thing);
    AddSphere(thing, 0.5f);
    body.SetUseGravity(false);
    body.SetMass(2.0f);
    std::string error;
    ConstantForce& push = *static_cast<ConstantForce*>(AddComponent(thing, ClassID(ConstantForce), nullptr, &error));
    push.SetForce(Vector3f(4, 0, 0));
    for (int i = 0; i < 10; ++i)
    {
        // The force lasts for one step, so it is added again before each one. Ten steps of 4 / 2 *
        // kStep build up the expected speed.
        push.FixedUpdate();
        Step(1);
    }
    EXPECT_NEAR(4.0f / 2.0f * 10 * kStep, body.GetVelocity().x, 1e-3f);
}
} // namespace

namespace
{
// The clock function takes no arguments, so the test sets the time through this variable.
double gClock = 0.0;
double VirtualClock()
{
    return gClock;
}

TEST_F(PhysicsTest, InterpolatedBodyIsDrawnBetweenItsLastTwoFixedStepPoses)
{
    // A virtual clock that runs half a fixed step per frame, and the loop's physics calls around it.
    TimeManager::SetRealtimeFunction(&VirtualClock);
    // Set before ResetTime, so that the manager starts counting from zero.
    gClock = 0.0;
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time->AwakeFromLoad(kDefaultAwakeFromLoad);
    time->ResetTime();
    // The physics calls find the fixed and current time through this slot, so it has to be filled
    // before the first frame.
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;

    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 10, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f);
    body.SetUseGravity(false);
    body.SetInterpolation(Rigidbody::kInterpolate);
    body.SetVelocity(Vector3f(1, 0, 0));
    Transform& transform = *ball.QueryComponent<Transform>();
    int checked = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        // Two frames make one fixed step, so a step falls due in about every other frame and the
        // frames between are drawn part of the way.
        gClock += 0.5 * time->GetFixedDeltaTime();
        time->Update();
        bool first = true;
        while (time->StepFixedTime())
        {
            // Before a frame's first step the Transform goes back from the drawn pose to the
            // body's own, so that the step does not start from a pose made for drawing. Further
            // steps in the same frame have no new drawn pose to undo.
            if (first)
                Manager().ResetInterpolatedTransformPosition();
            first = false;
            Manager().FixedUpdate();
        }
        Manager().DynamicUpdate();
        // The part of a step that has passed since the last fixed time, held between 0 and 1. Half
        // a step later it is 0.5, and the drawn pose is then half a step's travel behind the body.
        float const fraction = std::max(0.0f, std::min(1.0f, static_cast<float>(time->GetCurTime() - time->GetFixedTime()) /
                                                                 time->GetFixedDeltaTime()));
        // Blending needs two fixed-step poses, and the first four frames, two steps long, are left
        // to gather them.
        if (frame < 4)
            continue;
        // Moving at 1 unit per second, the drawn pose trails the body by the part of the step not yet shown.
        EXPECT_NEAR(body.GetPosition().x - (1.0f - fraction) * time->GetFixedDeltaTime(), transform.GetPosition().x, 1e-4f)
            << "frame " << frame;
        // Counts the frames drawn strictly between two poses. Without it the test could pass on
        // fractions of 0 and 1 alone, with no blending seen.
        checked += fraction > 0.0f && fraction < 1.0f ? 1 : 0;
    }
    EXPECT_GT(checked, 5);
    // The slot is emptied before the manager is destroyed, so nothing can reach it through the
    // context afterwards.
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(time);
    TimeManager::SetRealtimeFunction(nullptr);
}
} // namespace

namespace
{
TEST_F(PhysicsTest, ADestroyedInterpolatedBodyLeavesTheInterpolationList)
{
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 10, 0));
    MakeBody(ball).SetInterpolation(Rigidbody::kInterpolate);
    AddSphere(ball, 0.5f);
    // The list must hold the body first, or finding it empty later would prove nothing.
    ASSERT_FALSE(Manager().GetInterpolatedBodies().empty());
    Destroy(&ball);
    // The ball was the only object made, so its stale id is dropped here instead of being left for
    // the fixture's cleanup.
    m_Made.clear();
    EXPECT_TRUE(Manager().GetInterpolatedBodies().empty());
    Step(1); // reads the list
}
} // namespace

namespace
{
// The poses of a pile of boxes dropped on the ground after a second, with the first box turned kinematic
// and back before the first step when asked (it leaves the world and joins it again, last).
std::vector<float> DropPile(std::function<Krelo::GameObject&(Vector3f const&)> const& make,
                            std::function<void(int)> const& step, bool rejoin)
{
    // Two rows of three. With unit boxes, neighbours in a row start only 0.3 apart in x and 0.2 in
    // y, so they overlap and push on one another from the first step. Many linked contacts make
    // the result depend on the order they are solved in.
    std::vector<Krelo::GameObject*> boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(&make(Vector3f(0.3f * (i % 3) - 0.3f, 0.6f + 1.05f * (i / 3) + 0.2f * i, 0.1f * i)));
    if (rejoin)
    {
        Rigidbody& first = *boxes[0]->QueryComponent<Rigidbody>();
        first.SetIsKinematic(true);
        first.SetIsKinematic(false);
    }
    step(50);
    // Seven values per box, position and then rotation, in the order the boxes were made. The
    // caller relies on this to name a mismatch.
    std::vector<float> poses;
    for (Krelo::GameObject* box : boxes)
    {
        Transform const& transform = *box->QueryComponent<Transform>();
        Vector3f const p = transform.GetPosition();
        Quaternionf const q = transform.GetRotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}
} // namespace

TEST_F(PhysicsTest, APileFallsTheSameWhenABodyLeftAndRejoinedTheWorld)
{
    MakeGround();
    // Ids and not pointers, looked up again when the pile is cleared.
    std::vector<SInt32> made;
    auto make = [&](Vector3f const& position) -> Krelo::GameObject& {
        Krelo::GameObject& box = Make("Box", position);
        MakeBody(box);
        AddBox(box, Vector3f(1, 1, 1));
        made.push_back(box.GetInstanceID());
        return box;
    };
    auto step = [&](int steps) { Step(steps); };
    auto clear = [&] {
        for (SInt32 id : made)
            Destroy(Object::IDToPointer(id));
        made.clear();
    };
    std::vector<float> const plain = DropPile(make, step, false);
    // The first pile has to be gone before the second is dropped in the same place. Only the
    // ground is shared by both runs.
    clear();
    std::vector<float> const rejoined = DropPile(make, step, true);
    clear();
    // The same order of bodies, pairs and contacts: the same poses to the bit.
    ASSERT_EQ(plain.size(), rejoined.size());
    // Compared without a tolerance, because a changed solving order may show only in the last
    // bits. Index 16, for example, is box 2, value 2, its z position.
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(plain[i], rejoined[i]) << "box " << i / 7 << " value " << i % 7;
}

// What the step leaves alone must still be where the engine put it: trigger shapes follow their actors
// however the actors move (the step, a wake-up, a kinematic move, a script's move of a static collider), and
// static colliders moved, resized or switched between trigger and solid are met at their new place; a
// sleeping body a script places takes its Transform along.

#include "Runtime/BaseClasses/Transform.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{
Transform& TransformOf(Krelo::GameObject& gameObject)
{
    return *gameObject.QueryComponent<Transform>();
}

size_t Count(MessageProbe const& probe, std::string const& message)
{
    size_t n = 0;
    for (MessageProbe::Received const& r : probe.received)
        n += r.message == message ? 1 : 0;
    return n;
}

// The fixture's builders, for the cases' lambdas.
class TriggerFollowTest : public PhysicsTest
{
public:
    using PhysicsTest::AddBox;
    using PhysicsTest::AddProbe;
    using PhysicsTest::AddSphere;
    using PhysicsTest::Make;
    using PhysicsTest::MakeBody;
    using PhysicsTest::MakeGround;
};

// A trigger is carried by an actor that moves in one way; a probe at the place it moves to hears it arrive,
// and nothing is heard while the actor has not moved yet.
struct TriggerMove
{
    char const* name;
    // Builds the trigger's carrier and the probe's object, and returns the move.
    std::function<std::function<void()>(TriggerFollowTest&, MessageProbe*&)> build;
};

TEST_F(TriggerFollowTest, TriggersAreMetWhereTheirActorsWereMoved)
{
    // A static marker at (4, 3, 0) that the trigger reaches only once its actor has moved.
    auto marker = [](TriggerFollowTest& t) -> MessageProbe& {
        Krelo::GameObject& go = t.Make("Marker", Vector3f(4, 3, 0));
        t.AddBox(go, Vector3f(0.5f, 0.5f, 0.5f));
        return t.AddProbe(go);
    };
    // A ball asleep on the ground at (4, 0.25, 0), for triggers that need a body on the other side.
    auto restingBall = [](TriggerFollowTest& t) -> MessageProbe& {
        t.MakeGround();
        Krelo::GameObject& go = t.Make("Ball", Vector3f(4, 0.25f, 0));
        t.MakeBody(go).Sleep();
        t.AddSphere(go, 0.25f);
        return t.AddProbe(go);
    };
    // A body at (0, 8, 0) with a trigger child four metres to its side, asleep and without gravity.
    auto carrier = [](TriggerFollowTest& t) -> Rigidbody& {
        Krelo::GameObject& body = t.Make("Carrier", Vector3f(0, 8, 0));
        Rigidbody& rigidbody = t.MakeBody(body);
        rigidbody.SetUseGravity(false);
        t.AddSphere(body, 0.25f);
        Krelo::GameObject& side = t.Make("Side", Vector3f(4, 8, 0));
        TransformOf(side).SetParent(&TransformOf(body));
        t.AddBox(side, Vector3f(1, 1, 1)).SetIsTrigger(true);
        rigidbody.Sleep();
        return rigidbody;
    };
    TriggerMove const cases[] = {
        {"a body carried down by its own velocity",
         [&](TriggerFollowTest& t, MessageProbe*& probe) -> std::function<void()> {
             probe = &marker(t);
             Rigidbody& body = carrier(t);
             return [&body] {
                 body.WakeUp();
                 body.SetVelocity(Vector3f(0, -5, 0));
             };
         }},
        {"a sleeping body woken by gravity",
         [&](TriggerFollowTest& t, MessageProbe*& probe) -> std::function<void()> {
             probe = &marker(t);
             Rigidbody& body = carrier(t);
             return [&body] { body.SetUseGravity(true); };
         }},
        {"a kinematic body moved by its Transform",
         [&](TriggerFollowTest& t, MessageProbe*& probe) -> std::function<void()> {
             probe = &restingBall(t);
             Krelo::GameObject& go = t.Make("Kinematic", Vector3f(0, 8, 0));
             t.MakeBody(go).SetIsKinematic(true);
             t.AddBox(go, Vector3f(1, 1, 1)).SetIsTrigger(true);
             return [&go] { TransformOf(go).SetPosition(Vector3f(4, 0.5f, 0)); };
         }},
        {"a static trigger moved by a script",
         [&](TriggerFollowTest& t, MessageProbe*& probe) -> std::function<void()> {
             probe = &restingBall(t);
             Krelo::GameObject& go = t.Make("Zone", Vector3f(0, 8, 0));
             t.AddBox(go, Vector3f(1, 1, 1)).SetIsTrigger(true);
             return [&go] { TransformOf(go).SetPosition(Vector3f(4, 0.5f, 0)); };
         }},
    };
    for (TriggerMove const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageProbe* probe = nullptr;
        std::function<void()> move = c.build(*this, probe);
        Step(30);
        EXPECT_EQ(0u, Count(*probe, "OnTriggerEnter"));
        move();
        Step(60);
        EXPECT_EQ(1u, Count(*probe, "OnTriggerEnter"));
        TearDown();
    }
}

// A ball dropped at x = 4 lands on the ground unless a static platform, changed by a script after a few
// steps, now lies under it.
struct PlatformChange
{
    char const* name;
    std::function<void(BoxCollider&)> change;
    float restingHeight; // of the ball's centre
};

TEST_F(PhysicsTest, StaticCollidersChangedByAScriptAreMetWhereTheyNowAre)
{
    PlatformChange const cases[] = {
        {"moved under the ball", [](BoxCollider& box) { box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(4, 1.5f, 0)); },
         2.25f},
        {"grown under the ball", [](BoxCollider& box) { box.SetSize(Vector3f(12, 1, 2)); }, 2.25f},
        {"centre moved under the ball", [](BoxCollider& box) { box.SetCenter(Vector3f(4, 0, 0)); }, 2.25f},
        {"turned into a trigger", [](BoxCollider& box) {
             box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(4, 1.5f, 0));
             box.SetIsTrigger(true);
         },
         0.25f},
    };
    for (PlatformChange const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeGround();
        Krelo::GameObject& platform = Make("Platform", Vector3f(0, 1.5f, 0));
        BoxCollider& box = AddBox(platform, Vector3f(2, 1, 2));
        Step(5);
        c.change(box);
        Krelo::GameObject& ball = Make("Ball", Vector3f(4, 5, 0));
        MakeBody(ball);
        AddSphere(ball, 0.25f);
        Step(150);
        EXPECT_NEAR(c.restingHeight, TransformOf(ball).GetPosition().y, 0.05f);
        TearDown();
    }
}

// A sleeping body placed or turned by a script wakes, so its Transform follows: poses are written back
// only for awake bodies.
TEST_F(PhysicsTest, ASleepingBodyPlacedByAScriptTakesItsTransformAlong)
{
    struct Placement
    {
        char const* name;
        void (*place)(Rigidbody&);
        Vector3f position;
        float turned; // about y, in radians
    } const cases[] = {
        {"position", [](Rigidbody& b) { b.SetPosition(Vector3f(2, 20, 0)); }, Vector3f(2, 20, 0), 0},
        {"moved", [](Rigidbody& b) { b.MovePosition(Vector3f(2, 20, 0)); }, Vector3f(2, 20, 0), 0},
        {"rotation", [](Rigidbody& b) { b.SetRotation(AxisAngleToQuaternionSafe(Vector3f(0, 1, 0), MathConstants::kPI / 2)); }, Vector3f(0, 20, 0), MathConstants::kPI / 2},
        {"turned", [](Rigidbody& b) { b.MoveRotation(AxisAngleToQuaternionSafe(Vector3f(0, 1, 0), MathConstants::kPI / 2)); }, Vector3f(0, 20, 0), MathConstants::kPI / 2},
    };
    for (Placement const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Krelo::GameObject& ball = Make("Ball", Vector3f(0, 20, 0));
        Rigidbody& body = MakeBody(ball);
        body.SetUseGravity(false);
        AddSphere(ball, 0.25f);
        body.Sleep();
        Step(2);
        ASSERT_TRUE(body.IsSleeping());
        c.place(body);
        Step(1);
        Transform& transform = TransformOf(ball);
        EXPECT_NEAR(0.0f, Magnitude(transform.GetPosition() - c.position), 1e-4f);
        Quaternionf const expected = AxisAngleToQuaternionSafe(Vector3f(0, 1, 0), c.turned);
        EXPECT_NEAR(1.0f, std::fabs(Dot(expected, transform.GetRotation())), 1e-5f);
        TearDown();
    }
}
} // namespace

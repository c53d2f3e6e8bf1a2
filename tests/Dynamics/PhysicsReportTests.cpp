// Trigger and collision messages after the step: their sequences, what each side sees, and receivers that
// destroy objects from inside a message.

#include "Runtime/BaseClasses/Transform.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Names(MessageProbe const& probe)
{
    std::vector<std::string> names;
    for (MessageProbe::Received const& r : probe.received)
        if (names.empty() || names.back() != r.message)
            names.push_back(r.message);
    return names;
}

TEST_F(PhysicsTest, BallFallingThroughATriggerEntersStaysAndExits)
{
    Krelo::GameObject& zone = Make("Zone", Vector3f(0, 5, 0));
    BoxCollider& trigger = AddBox(zone, Vector3f(4, 1, 4));
    trigger.SetIsTrigger(true);
    MessageProbe& zoneProbe = AddProbe(zone);
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 8, 0));
    MakeBody(ball);
    SphereCollider& sphere = AddSphere(ball, 0.25f);
    MessageProbe& ballProbe = AddProbe(ball);
    Step(80);
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}), Names(zoneProbe));
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}), Names(ballProbe));
    for (MessageProbe::Received const& r : zoneProbe.received)
        EXPECT_EQ(sphere.GetInstanceID(), r.other);
    for (MessageProbe::Received const& r : ballProbe.received)
        EXPECT_EQ(trigger.GetInstanceID(), r.other);
    // A trigger does not stop the body.
    EXPECT_LT(ball.QueryComponent<Transform>()->GetPosition().y, 4.0f);
}

TEST_F(PhysicsTest, BodyLandingOnStaticGroundSeesTheGroundAndTheGroundSeesTheBody)
{
    BoxCollider& ground = MakeGround();
    MessageProbe& groundProbe = AddProbe(ground.GetGameObject());
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 1.0f, 0));
    Rigidbody& body = MakeBody(ball);
    SphereCollider& sphere = AddSphere(ball, 0.5f);
    MessageProbe& ballProbe = AddProbe(ball);
    Step(40);
    ASSERT_FALSE(ballProbe.received.empty());
    MessageProbe::Received const& enter = ballProbe.received.front();
    EXPECT_EQ("OnCollisionEnter", enter.message);
    EXPECT_EQ(ground.GetInstanceID(), enter.other);
    EXPECT_EQ(0, enter.otherBody);
    ASSERT_FALSE(enter.contacts.empty());
    for (ContactPoint const& point : enter.contacts)
    {
        EXPECT_EQ(&sphere, point.thisCollider);
        EXPECT_EQ(&ground, point.otherCollider);
        EXPECT_NEAR(1.0f, point.normal.y, 1e-3f);
        EXPECT_NEAR(0.0f, point.point.y, 0.05f);
    }
    // The ball moved down into the ground: seen from the ball the ground comes up at it.
    EXPECT_GT(enter.relativeVelocity.y, 0.5f);
    ASSERT_FALSE(groundProbe.received.empty());
    MessageProbe::Received const& groundEnter = groundProbe.received.front();
    EXPECT_EQ("OnCollisionEnter", groundEnter.message);
    EXPECT_EQ(sphere.GetInstanceID(), groundEnter.other);
    EXPECT_EQ(body.GetInstanceID(), groundEnter.otherBody);
    EXPECT_NEAR(-enter.relativeVelocity.y, groundEnter.relativeVelocity.y, 1e-5f);
    for (ContactPoint const& point : groundEnter.contacts)
        EXPECT_NEAR(-1.0f, point.normal.y, 1e-3f);
    EXPECT_EQ("OnCollisionStay", ballProbe.received.back().message);
}

TEST_F(PhysicsTest, CollisionEndsWhenTheBodyLeavesAndOnlyReceiversAskForReports)
{
    MakeGround();
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 0.5f, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f);
    MessageProbe& probe = AddProbe(ball);
    probe.supported = Krelo::kSupportsCollisionEnterExit;
    ball.SetSupportedMessagesDirty();
    Step(5);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(0, 3, 0));
    Step(10);
    // Enter and exit only: the probe asked for no stay reports.
    EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter", "OnCollisionExit"}), Names(probe));
    EXPECT_TRUE(probe.received.back().contacts.empty());

    // A body and ground that receive nothing are not reported at all.
    probe.supported = 0;
    ball.SetSupportedMessagesDirty();
    probe.received.clear();
    body.SetUseGravity(true);
    Step(40);
    EXPECT_TRUE(probe.received.empty());
}

TEST_F(PhysicsTest, ReceiversThatDestroyObjectsInsideMessagesLeaveTheRestSafe)
{
    struct Case
    {
        char const* name;
        bool destroyBall; // else the zone
        bool gameObject;  // else the collider
    };
    Case const cases[] = {{"ball object", true, true}, {"ball collider", true, false},
                          {"zone object", false, true}, {"zone collider", false, false}};
    for (Case const& c : cases)
    {
        Krelo::GameObject& zone = Make("Zone", Vector3f(0, 5, 0));
        BoxCollider& trigger = AddBox(zone, Vector3f(4, 1, 4));
        trigger.SetIsTrigger(true);
        MessageProbe& zoneProbe = AddProbe(zone);
        Krelo::GameObject& ball = Make("Ball", Vector3f(0, 6.0f, 0));
        MakeBody(ball);
        SphereCollider& sphere = AddSphere(ball, 0.25f);
        MessageProbe& ballProbe = AddProbe(ball);
        SInt32 const victim = c.destroyBall ? (c.gameObject ? ball.GetInstanceID() : sphere.GetInstanceID())
                                            : (c.gameObject ? zone.GetInstanceID() : trigger.GetInstanceID());
        SInt32 const ballProbeID = ballProbe.GetInstanceID();
        zoneProbe.action = [victim](MessageProbe&, MessageProbe::Received const&) {
            DestroyObject(Object::IDToPointer(victim));
        };
        Step(30);
        EXPECT_EQ(nullptr, Object::IDToPointer(victim)) << c.name;
        // With the zone gone the ball hears nothing of it.
        Object* survivor = Object::IDToPointer(ballProbeID);
        if (!c.destroyBall)
        {
            ASSERT_NE(nullptr, survivor);
            EXPECT_TRUE(static_cast<MessageProbe*>(survivor)->received.empty()) << c.name;
        }
        Step(30);
        for (SInt32 id : m_Made)
            DestroyObject(Object::IDToPointer(id));
        m_Made.clear();
    }
}

TEST_F(PhysicsTest, BodyThatDestroysItselfInItsCollisionMessageIsHeardOfNoMore)
{
    BoxCollider& ground = MakeGround();
    MessageProbe& groundProbe = AddProbe(ground.GetGameObject());
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 0.6f, 0));
    MakeBody(ball);
    AddSphere(ball, 0.5f);
    MessageProbe& ballProbe = AddProbe(ball);
    SInt32 const ballID = ball.GetInstanceID();
    ballProbe.action = [ballID](MessageProbe&, MessageProbe::Received const&) {
        DestroyObject(Object::IDToPointer(ballID));
    };
    Step(20);
    EXPECT_EQ(nullptr, Object::IDToPointer(ballID));
    // At most the enter that came before the ball's own delivery; nothing once it is gone.
    EXPECT_LE(groundProbe.received.size(), 1u);
}
// The other sides of one kind of message, in the order the probe heard them.
std::vector<SInt32> Others(MessageProbe const& probe, std::string const& message)
{
    std::vector<SInt32> others;
    for (MessageProbe::Received const& r : probe.received)
        if (r.message == message)
            others.push_back(r.other);
    return others;
}

// Bodies that meet a trigger and the ground in the same step are reported in the order their colliders
// were made, whatever addresses the heap gave them: a game's run follows the order of its messages.
TEST_F(PhysicsTest, MessagesOfOneStepComeInTheOrderTheCollidersWereMade)
{
    // Blocks freed first are handed out again last-freed first, so the balls' addresses do not follow
    // the order they are made in (a fresh sanitizer heap hands out descending addresses anyway).
    std::vector<Krelo::GameObject*> fillers;
    for (int i = 0; i < 8; ++i)
    {
        Krelo::GameObject& filler = Make("Filler", Vector3f(100.0f + 3.0f * i, 50.0f, 0.0f));
        MakeBody(filler);
        AddSphere(filler, 0.25f);
        fillers.push_back(&filler);
    }
    for (Krelo::GameObject* filler : fillers)
        Destroy(filler);
    BoxCollider& ground = MakeGround();
    MessageProbe& groundProbe = AddProbe(ground.GetGameObject());
    Krelo::GameObject& zone = Make("Zone", Vector3f(0.0f, 0.5f, 0.0f));
    AddBox(zone, Vector3f(40.0f, 1.0f, 4.0f)).SetIsTrigger(true);
    MessageProbe& zoneProbe = AddProbe(zone);
    std::vector<SInt32> made;
    for (int i = 0; i < 8; ++i)
    {
        Krelo::GameObject& ball = Make("Ball", Vector3f(-14.0f + 4.0f * i, 0.25f, 0.0f));
        MakeBody(ball);
        made.push_back(AddSphere(ball, 0.25f).GetInstanceID());
    }
    Step(2);
    EXPECT_EQ(made, Others(zoneProbe, "OnTriggerEnter"));
    EXPECT_EQ(made, Others(groundProbe, "OnCollisionEnter"));
}
} // namespace

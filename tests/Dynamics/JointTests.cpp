// Joints on the real kit: the conversions each kind hands the kit, and physical checks (a pendulum's
// period, hinge limits and motor, a spring's rest length, a fixed pair under gravity, breaking, a
// configurable joint's drive), plus the joint's life with its bodies.

#include "tests/Dynamics/DynamicsTestSupport.h"

#include "Platform/PhysicsKit/PhysicsScene.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/SpringJoint.h"

#include <cmath>
#include <limits>

namespace
{
// The component stores infinity for a joint that cannot break, while the kit is handed the largest
// finite float. The tests compare each side with its own constant.
float const kUnbreakable = std::numeric_limits<float>::infinity();
float const kLargestKit = std::numeric_limits<float>::max();
float const kPi = 3.14159265f;

class JointTest : public PhysicsTest
{
protected:
    // A body of the given mass with a small sphere, no drag.
    Rigidbody& MakeBall(std::string const& name, Vector3f const& position, float mass = 1.0f, float radius = 0.05f)
    {
        Krelo::GameObject& object = Make(name, position);
        Rigidbody& body = MakeBody(object);
        AddSphere(object, radius);
        body.SetMass(mass);
        // With drag left on, the pendulum would lose swing and the settled positions and
        // velocities would no longer follow from gravity and the joint alone.
        body.SetDrag(0.0f);
        body.SetAngularDrag(0.0f);
        return body;
    }
    Vector3f PositionOf(Rigidbody& body) { return body.QueryComponent<Transform>()->GetPosition(); }
    kit::Scene& Scene() { return *GetDynamicsScene(); }
    // A world hinge about z at the anchor with its limits in use.
    HingeJoint& AddLimitedHinge(Krelo::GameObject& object, Vector3f const& anchor, float min, float max)
    {
        HingeJoint& hinge = AddTo<HingeJoint>(object);
        hinge.SetAnchor(anchor);
        hinge.SetAxis(Vector3f(0, 0, 1));
        // An empty pointer ties the hinge to the world instead of a second body.
        hinge.SetConnectedBody(PPtr<Rigidbody>());
        JointLimits limits;
        limits.min = min;
        limits.max = max;
        // The range is stored before limits are switched on, so the default range is never the one
        // in force.
        hinge.SetLimits(limits);
        hinge.SetUseLimits(true);
        return hinge;
    }
};

kit::RevoluteJointDesc RevoluteOf(HingeJoint& hinge)
{
    // The description is read back from the live kit joint, so the tests see what the kit holds
    // and not what the component stores. Without a kit joint the failure is recorded and a default
    // description returned, which spares the callers a null check.
    kit::RevoluteJointDesc desc;
    EXPECT_NE(hinge.GetKitJoint(), nullptr);
    if (hinge.GetKitJoint() != nullptr)
    {
        EXPECT_TRUE(hinge.GetKitJoint()->SaveToDesc(desc));
    }
    return desc;
}

// Takes the base Joint, so character and configurable joints share it. Like RevoluteOf it returns
// a default description after a recorded failure.
kit::D6JointDesc D6Of(Joint& joint)
{
    kit::D6JointDesc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr)
    {
        EXPECT_TRUE(joint.GetKitJoint()->SaveToDesc(desc));
    }
    return desc;
}
} // namespace

TEST(JointConversions, HingeLimitsReachTheKitInRadiansInOrder)
{
    // The first row of members is the input in degrees, the second what the kit should get in
    // radians. In the first case min 90 with bounce 0.1 and max -90 with bounce 0.2 become low
    // -pi/2 with 0.2 and high pi/2 with 0.1.
    struct Case
    {
        float min, minBounce, max, maxBounce;
        float low, lowBounce, high, highBounce;
    } const cases[] = {
        {90, 0.1f, -90, 0.2f, -kPi / 2, 0.2f, kPi / 2, 0.1f}, // exchanged whole, bounce with its end
        {30, 0.1f, 30, 0.2f, kPi / 6, 0.1f, kPi / 6, 0.2f},   // equal ends stay
        {-45, 0, 10, 0, -kPi / 4, 0, 10 * kPi / 180, 0},
    };
    for (Case const& c : cases)
    {
        JointLimits limits;
        limits.min = c.min;
        limits.minBounce = c.minBounce;
        limits.max = c.max;
        limits.maxBounce = c.maxBounce;
        // The conversion is static and needs neither a world nor a body, so this test runs without
        // the fixture.
        kit::JointLimitPairDesc const kit = HingeJoint::ToKit(limits);
        EXPECT_NEAR(kit.low.value, c.low, 1e-6f) << c.min << " " << c.max;
        EXPECT_NEAR(kit.high.value, c.high, 1e-6f) << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(kit.low.restitution, c.lowBounce);
        EXPECT_FLOAT_EQ(kit.high.restitution, c.highBounce);
    }
    JointMotor motor;
    motor.targetVelocity = 180.0f;
    motor.force = 7.0f;
    motor.freeSpin = 1;
    kit::MotorDesc const kitMotor = HingeJoint::ToKit(motor);
    // 180 degrees per second is pi radians per second. The force is not an angle and passes
    // through as 7.
    EXPECT_NEAR(kitMotor.velTarget, kPi, 1e-6f);
    EXPECT_FLOAT_EQ(kitMotor.maxForce, 7.0f);
    EXPECT_TRUE(kitMotor.freeSpin);
    EXPECT_NEAR(JointRadiansToDegrees(kPi / 2), 90.0f, 1e-4f);
}

TEST(JointConversions, TwistLimitsAreOrderedAndBreakLimitsStayFinite)
{
    // Given the wrong way round on purpose: the 30 has to end up as the high limit and bring its
    // bounce of 0.5 along.
    SoftJointLimit low, high;
    low.limit = 30.0f;
    low.bouncyness = 0.5f;
    high.limit = -30.0f;
    kit::JointLimitSoftPairDesc const twist = CharacterJoint::ToKitTwist(low, high);
    EXPECT_NEAR(twist.low.value, -kPi / 6, 1e-6f);
    EXPECT_NEAR(twist.high.value, kPi / 6, 1e-6f);
    EXPECT_FLOAT_EQ(twist.high.restitution, 0.5f);
    // Infinity is replaced by the largest finite float; an ordinary limit such as 1000 is passed
    // on as it is.
    EXPECT_FLOAT_EQ(Joint::KitBreakLimit(kUnbreakable), kLargestKit);
    EXPECT_FLOAT_EQ(Joint::KitBreakLimit(1000.0f), 1000.0f);
}

TEST_F(JointTest, NewJointsAreUnbreakableAndHandTheKitTheLargestFloat)
{
    Rigidbody& body = MakeBall("Bob", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(body.GetGameObject());
    EXPECT_EQ(hinge.GetBreakForce(), kUnbreakable);
    EXPECT_EQ(hinge.GetBreakTorque(), kUnbreakable);
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    float force = 0, torque = 0;
    hinge.GetKitJoint()->GetBreakable(force, torque);
    EXPECT_EQ(force, kLargestKit);
    EXPECT_EQ(torque, kLargestKit);
    // Changing one break limit must leave the other alone: the kit's torque limit stays at the
    // largest float and the component still reports infinity.
    hinge.SetBreakForce(1000.0f);
    hinge.GetKitJoint()->GetBreakable(force, torque);
    EXPECT_EQ(force, 1000.0f);
    EXPECT_EQ(torque, kLargestKit);
    EXPECT_EQ(hinge.GetBreakTorque(), kUnbreakable);
    // A hinge with all defaults is a free revolute joint.
    EXPECT_EQ(RevoluteOf(hinge).flags, 0u);
}

TEST_F(JointTest, HingeSettersReachTheLiveJoint)
{
    Rigidbody& body = MakeBall("Bob", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(body.GetGameObject());
    JointLimits limits;
    limits.min = 90;
    limits.max = -90;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    // Switched on and off again so that the flags below show the spring's bit was cleared without
    // touching the limit's.
    hinge.SetUseSpring(true);
    hinge.SetUseSpring(false);
    kit::RevoluteJointDesc desc = RevoluteOf(hinge);
    EXPECT_EQ(desc.flags, static_cast<unsigned>(kit::kRevoluteLimitEnabled));
    EXPECT_NEAR(desc.limit.low.value, -kPi / 2, 1e-6f);
    // Ordering happens on the way to the kit only. The component still returns min 90 as it was
    // set, though the kit's low limit is -pi/2.
    EXPECT_EQ(hinge.GetLimits().min, 90.0f);
    JointMotor motor;
    motor.targetVelocity = 180;
    hinge.SetMotor(motor);
    desc = RevoluteOf(hinge);
    EXPECT_NEAR(desc.motor.velTarget, kPi, 1e-6f);
    // Setting a motor passes its values on but does not enable it; that takes SetUseMotor.
    EXPECT_EQ(desc.flags & kit::kRevoluteMotorEnabled, 0u);
    // Inactive: no kit joint, angle and velocity read 0.
    body.GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(hinge.GetAngle(), 0.0f);
    EXPECT_EQ(hinge.GetVelocity(), 0.0f);
    body.GetGameObject().Activate();
    // The joint made on activation is built from the component's stored settings, so the limit
    // flag is back and the spring and motor are still off.
    EXPECT_EQ(RevoluteOf(hinge).flags, static_cast<unsigned>(kit::kRevoluteLimitEnabled));
}

TEST_F(JointTest, ResetAnchorsAtTheTopOfTheBoxAndScaledAnchorsKeepTheirScale)
{
    Krelo::GameObject& bare = Make("Bare", Vector3f(0, 0, 0));
    MakeBody(bare);
    // With no collider on the object, a new hinge has its anchor at the body's origin.
    EXPECT_EQ(AddTo<HingeJoint>(bare).GetAnchor(), Vector3f(0, 0, 0));

    Krelo::GameObject& scaled = Make("Scaled", Vector3f(0, 0, 0));
    MakeBody(scaled);
    scaled.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    HingeJoint& hinge = AddTo<HingeJoint>(scaled);
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(0, 0, 0)); // a zero axis stands for x
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    kit::RevoluteJointDesc const desc = RevoluteOf(hinge);
    // The anchor is given in the object's own space, so a scale of 2 turns y = 1 into 2 for the
    // kit.
    EXPECT_NEAR(desc.localAnchor[0].y, 2.0f, 1e-5f);
    EXPECT_NEAR(desc.localAxis[0].x, 1.0f, 1e-5f);
}

TEST_F(JointTest, APendulumSwingsWithItsPeriod)
{
    // A point mass 2 m below a world hinge, let go 5 degrees out.
    float const length = 2.0f;
    // 5 degrees is about 0.087 radians, which puts the bob at x = 0.174 and y = -1.992. The small
    // angle matters because the period formula below holds only for small swings.
    float const start = 5.0f * kPi / 180.0f;
    Rigidbody& bob = MakeBall("Bob", Vector3f(length * std::sin(start), -length * std::cos(start), 0));
    HingeJoint& hinge = AddTo<HingeJoint>(bob.GetGameObject());
    // The anchor is relative to the bob and is the exact opposite of its position, so the pivot
    // lies at the world's origin and the bob's own coordinates give its angle.
    hinge.SetAnchor(Vector3f(-length * std::sin(start), length * std::cos(start), 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    // Times of upward zero crossings of x.
    std::vector<float> crossings;
    float previous = PositionOf(bob).x;
    // 600 steps are 12 s, room for about four swings of 2.84 s.
    for (int i = 1; i <= 600; ++i)
    {
        Step(1);
        float const x = PositionOf(bob).x;
        // The crossing is placed between the two steps by linear interpolation. With previous
        // -0.01 and x 0.03 at i = 100, the fraction is 0.25 and the time 99.25 * 0.02 = 1.985 s.
        // Counting upward crossings alone gives one per period.
        if (previous < 0.0f && x >= 0.0f)
            crossings.push_back((i - 1 + previous / (previous - x)) * kStep);
        previous = x;
        // The angle counts from the pose the joint was made in.
        if (i == 5)
        {
            // atan2(x, -y) measures from straight down, whereas the hinge counts from its starting
            // pose, so the 5 degrees are taken off before comparing.
            EXPECT_NEAR(hinge.GetAngle(), (std::atan2(x, -PositionOf(bob).y) - start) * 180.0f / kPi, 0.1f);
        }
    }
    // Also protects the division below, which needs at least two crossings.
    ASSERT_GE(crossings.size(), 3u);
    // Averages over the gaps between crossings, one fewer than the crossings themselves, so the
    // time before the first one does not count.
    float const period = (crossings.back() - crossings.front()) / (crossings.size() - 1);
    // 2 pi sqrt(2 / 9.81) is about 2.84 s; the 2 percent allowed is roughly 0.06 s.
    float const expected = 2.0f * kPi * std::sqrt(length / 9.81f);
    EXPECT_NEAR(period, expected, 0.02f * expected);
    // The bob stays on its circle.
    Vector3f const p = PositionOf(bob);
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), length, 0.01f);
}

TEST_F(JointTest, HingeLimitsHoldWithinADegree)
{
    // The bob hangs 1 unit below the anchor set next, so the pivot is the world's origin and angle
    // 0 is straight down.
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, -1, 0));
    AddLimitedHinge(bob.GetGameObject(), Vector3f(0, 1, 0), -20.0f, 30.0f);
    // Pushed both ways hard enough to swing far past either limit.
    for (float push : {4.0f, -4.0f})
    {
        // At 4 m/s the bob could climb about 0.82 m, some 79 degrees, without the stops. The
        // second push starts wherever the first run left the bob.
        bob.SetVelocity(Vector3f(push, 0, 0));
        float lowest = 0, highest = 0;
        for (int i = 0; i < 100; ++i)
        {
            Step(1);
            Vector3f const p = PositionOf(bob);
            float const angle = std::atan2(p.x, -p.y) * 180.0f / kPi;
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        if (push > 0)
            EXPECT_NEAR(highest, 30.0f, 1.0f);
        else
            EXPECT_NEAR(lowest, -20.0f, 1.0f);
        // Both bounds are checked after either push, so a rebound from one limit may not carry the
        // bob through the other.
        EXPECT_GE(lowest, -21.0f);
        EXPECT_LE(highest, 31.0f);
    }
}

// A paddle driven into its limits by a motor strong enough to turn it far past them, one that swings
// into them under gravity and ones that hit them fast: the angle passes the limit by at most a step's
// travel and is back at it within a few steps.
TEST_F(JointTest, AHingeHeldAgainstItsLimitsByAMotorStaysAtThem)
{
    struct Case
    {
        char const* what;
        float targetVelocity; // degrees per second; 0: no motor, the paddle falls
        float spin;           // the paddle's start, radians per second about the axis
    };
    Case const cases[] = {
        {"motor up", 400.0f, 0.0f}, {"motor down", -400.0f, 0.0f}, {"swing", 0.0f, 0.0f}, {"hit", 0.0f, 8.0f}, {"hard hit", 0.0f, 20.0f}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The box is 2 long and centred at x = 1, and the anchor 0.5 to its left puts the pivot at
        // x = 0.5. The weight therefore acts off the pivot and turns the paddle towards the lower
        // limit.
        Krelo::GameObject& paddle = Make("Paddle", Vector3f(1, 0, 0));
        Rigidbody& body = MakeBody(paddle);
        AddBox(paddle, Vector3f(2, 0.2f, 0.2f));
        body.SetMass(5.0f);
        body.SetAngularDrag(0.0f);
        HingeJoint& hinge = AddLimitedHinge(paddle, Vector3f(-0.5f, 0, 0), -70.0f, 70.0f);
        if (c.targetVelocity != 0.0f)
        {
            JointMotor motor;
            motor.targetVelocity = c.targetVelocity;
            // Far above the roughly 25 that the weight exerts about the pivot (5 * 9.81 * 0.5), so
            // gravity cannot keep the motor from reaching either limit.
            motor.force = 2000.0f;
            hinge.SetMotor(motor);
            hinge.SetUseMotor(true);
        }
        // Given after the hinge is made, so the angle is still 0 when the spin starts. At 20
        // radians per second the paddle turns about 23 degrees in a step, which is why the
        // overshoot is judged against the step's travel.
        body.SetAngularVelocity(Vector3f(0, 0, c.spin));
        // A step's travel may pass the limit (the stop acts once it is passed); the overshoot is gone
        // within a few steps.
        float farthest = 0.0f, longestStep = 0.0f, previous = 0.0f;
        int stepsPast = 0, longestPast = 0; // consecutive steps more than a degree past a limit
        for (int i = 0; i < 150; ++i)
        {
            Step(1);
            float const angle = hinge.GetAngle();
            farthest = std::max(farthest, std::fabs(angle));
            longestStep = std::max(longestStep, std::fabs(angle - previous));
            // The count starts again as soon as the paddle is back within a degree of the limits.
            // Angles of 69, 75, 73 and 70 give 0, 1, 2 and 0, and the longest run is 2.
            stepsPast = std::fabs(angle) > 71.0f ? stepsPast + 1 : 0;
            longestPast = std::max(longestPast, stepsPast);
            previous = angle;
        }
        // The allowance is the largest change of angle seen in this run, so a slow case is held to
        // a tighter bound than a fast one.
        EXPECT_LE(farthest, 70.0f + longestStep);
        EXPECT_LE(longestPast, 6);
        EXPECT_NEAR(std::fabs(hinge.GetAngle()), 70.0f, 1.0f);
        // Destroys this case's paddle before the next one is made in the same place. The fixture
        // calls TearDown again at the end and then finds an empty list.
        TearDown();
    }
}

TEST_F(JointTest, AMotorReachesItsTargetVelocity)
{
    // Without gravity, and with the anchor at the wheel's centre, the motor has nothing but the
    // wheel's inertia to overcome.
    Manager().SetGravity(Vector3f(0, 0, 0));
    Krelo::GameObject& wheel = Make("Wheel", Vector3f(0, 0, 0));
    Rigidbody& body = MakeBody(wheel);
    AddBox(wheel, Vector3f(1, 0.2f, 1));
    body.SetAngularDrag(0.0f);
    HingeJoint& hinge = AddTo<HingeJoint>(wheel);
    hinge.SetAnchor(Vector3f(0, 0, 0));
    hinge.SetAxis(Vector3f(0, 1, 0));
    JointMotor motor;
    motor.targetVelocity = 90.0f;
    motor.force = 50.0f;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    Step(100);
    // The hinge reports degrees per second and the body radians per second, so the same speed is
    // checked as 90 and as about 1.571.
    EXPECT_NEAR(hinge.GetVelocity(), 90.0f, 1.8f);
    EXPECT_NEAR(body.GetAngularVelocity().y, 90.0f * kPi / 180.0f, 0.03f);
}

TEST_F(JointTest, ASpringJointSettlesAtItsRestDistance)
{
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    SpringJoint& spring = AddTo<SpringJoint>(bob.GetGameObject());
    // The reset values reach the kit.
    kit::DistanceJointDesc desc;
    ASSERT_NE(spring.GetKitJoint(), nullptr);
    ASSERT_TRUE(spring.GetKitJoint()->SaveToDesc(desc));
    EXPECT_EQ(desc.minDistance, 0.0f);
    EXPECT_EQ(desc.maxDistance, 0.5f);
    EXPECT_EQ(desc.spring.spring, 2.0f);
    EXPECT_FLOAT_EQ(desc.spring.damper, 0.2f);
    EXPECT_EQ(desc.flags, 7u);
    // A minimum above the maximum reaches the kit in order, as 1 and 3, while the component keeps
    // the 3 it was given as its minimum.
    spring.SetMinDistance(3.0f);
    spring.SetMaxDistance(1.0f);
    spring.GetKitJoint()->SaveToDesc(desc);
    EXPECT_EQ(desc.minDistance, 1.0f);
    EXPECT_EQ(desc.maxDistance, 3.0f);
    EXPECT_EQ(spring.GetMinDistance(), 3.0f);

    // Hanging from the world: the range's end plus the stretch that carries the weight.
    spring.SetMinDistance(0.0f);
    spring.SetMaxDistance(0.5f);
    spring.SetSpring(50.0f);
    spring.SetDamper(5.0f);
    // 8 s, long enough for the damper to take out the bounce that follows the drop from the start
    // position.
    Step(400);
    // The spring pulls only beyond the maximum distance of 0.5. A mass of 1 then needs 9.81 / 50 =
    // 0.196 of stretch, so the bob hangs about 0.696 below the anchor.
    float const expected = 0.5f + 9.81f / 50.0f;
    EXPECT_NEAR(-PositionOf(bob).y, expected, 0.02f * expected);
    // A velocity near zero shows the bob is at rest there and not just passing through.
    EXPECT_NEAR(bob.GetVelocity().y, 0.0f, 0.01f);
}

TEST_F(JointTest, AFixedJointKeepsTwoBodiesTogetherUnderGravity)
{
    Rigidbody& top = MakeBall("Top", Vector3f(0, 0, 0), 1.0f, 0.2f);
    Rigidbody& bottom = MakeBall("Bottom", Vector3f(0.5f, -1, 0), 3.0f, 0.2f);
    // No connected body is set, so this joint pins the top ball to the world; the second one ties
    // the bottom ball to the top.
    AddTo<FixedJoint>(top.GetGameObject());
    FixedJoint& pair = AddTo<FixedJoint>(bottom.GetGameObject());
    pair.SetConnectedBody(PPtr<Rigidbody>(&top));
    // The distance is sqrt(0.25 + 1), about 1.118, and has to last through both the hanging and
    // the falling part.
    float const apart = Magnitude(Vector3f(0.5f, -1, 0));
    Step(150);
    EXPECT_LT(Magnitude(PositionOf(top)), 0.01f);
    EXPECT_LT(Magnitude(PositionOf(bottom) - Vector3f(0.5f, -1, 0)), 0.03f);
    EXPECT_NEAR(Magnitude(PositionOf(bottom) - PositionOf(top)), apart, 0.01f);
    // Without the world joint the pair falls as one.
    DestroyObject(top.QueryComponent<FixedJoint>());
    // One second of free fall covers nearly 5 m, so passing -1 shows the pair was let go, and the
    // distance shows the second joint still holds.
    Step(50);
    EXPECT_LT(PositionOf(top).y, -1.0f);
    EXPECT_NEAR(Magnitude(PositionOf(bottom) - PositionOf(top)), apart, 0.01f);
}

TEST_F(JointTest, AJointBreaksInTheStepItsForcePassesTheLimitAndSendsOneMessage)
{
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    MessageProbe& probe = AddProbe(bob.GetGameObject());
    FixedJoint& joint = AddTo<FixedJoint>(bob.GetGameObject());
    joint.SetBreakForce(15.0f);
    // The id is kept because breaking destroys the joint, after which the reference may no longer
    // be used.
    SInt32 const id = joint.GetInstanceID();
    // The weight alone (9.81) holds.
    Step(20);
    EXPECT_TRUE(probe.breaks.empty());
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    // 10 more down: the joint carries about 20 and breaks in this step.
    bob.AddForce(Vector3f(0, -10.0f, 0));
    Step(1);
    ASSERT_EQ(probe.breaks.size(), 1u);
    // The message carries an impulse, force times step, so the force limit of 15 corresponds to
    // 0.3.
    EXPECT_GT(probe.breaks[0], 15.0f * kStep);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(bob.GetGameObject().QueryComponent<FixedJoint>(), nullptr);
    EXPECT_EQ(Scene().GetNbJoints(), 0);
    // Steps on after the break to show that the message is not repeated and that the ball now
    // falls freely.
    Step(20);
    EXPECT_EQ(probe.breaks.size(), 1u);
    EXPECT_LT(PositionOf(bob).y, -0.1f);
}

TEST_F(JointTest, DestroyingEitherBodyFromOnJointBreakIsSafe)
{
    for (int victim = 0; victim < 2; ++victim)
    {
        Rigidbody& anchor = MakeBall("Anchor", Vector3f(0, 0, 0));
        // A kinematic anchor stays in place under gravity, so the whole weight of the bob goes
        // through the hinge.
        anchor.SetIsKinematic(true);
        Rigidbody& bob = MakeBall("Bob", Vector3f(0, -1, 0));
        MessageProbe& probe = AddProbe(bob.GetGameObject());
        HingeJoint& hinge = AddTo<HingeJoint>(bob.GetGameObject());
        hinge.SetConnectedBody(PPtr<Rigidbody>(&anchor));
        // Below the bob's weight of 9.81, so the hinge gives way without any extra force.
        hinge.SetBreakForce(5.0f);
        SInt32 const jointID = hinge.GetInstanceID();
        // Victim 0 is the anchor's object, the connected side; victim 1 is the bob's, which
        // carries both the joint and the probe receiving the message.
        SInt32 const doomed = (victim == 0 ? anchor : bob).GetGameObject().GetInstanceID();
        int calls = 0;
        probe.action = [&](MessageProbe&, MessageProbe::Received const& r) {
            if (r.message == "OnJointBreak")
            {
                ++calls;
                DestroyObject(Object::IDToPointer(doomed));
            }
        };
        Step(3);
        EXPECT_EQ(calls, 1) << victim;
        EXPECT_EQ(Object::IDToPointer(jointID), nullptr) << victim;
        EXPECT_EQ(Object::IDToPointer(doomed), nullptr) << victim;
        EXPECT_EQ(Scene().GetNbJoints(), 0);
        // Further steps run the simulation without the destroyed object and its joint.
        Step(2);
    }
}

TEST_F(JointTest, AJointGoesWithEitherBodysActor)
{
    struct Case
    {
        char const* what;
        int body; // 0 the joint's own, 1 the connected one
        bool destroy;
    } const cases[] = {{"own destroyed", 0, true}, {"connected destroyed", 1, true}, {"connected deactivated", 1, false}};
    for (Case const& c : cases)
    {
        Rigidbody& other = MakeBall("Other", Vector3f(0, 1, 0));
        Krelo::GameObject& object = Make("Own", Vector3f(0, 0, 0));
        Rigidbody& own = MakeBody(object);
        AddSphere(object, 0.1f);
        HingeJoint& hinge = AddTo<HingeJoint>(object);
        hinge.SetConnectedBody(PPtr<Rigidbody>(&other));
        ASSERT_NE(hinge.GetKitJoint(), nullptr);
        EXPECT_EQ(Scene().GetNbJoints(), 1) << c.what;
        Rigidbody& body = c.body == 0 ? own : other;
        // Destroys the rigidbody component and leaves its game object, whereas the other branch
        // keeps the component and switches the object off. Both take the body out of the
        // simulation, and the kit joint has to go at once, before another step.
        if (c.destroy)
            DestroyObject(&body);
        else
            body.GetGameObject().Deactivate(Krelo::kDeactivateNormal);
        EXPECT_EQ(Scene().GetNbJoints(), 0) << c.what;
        if (Object::IDToPointer(hinge.GetInstanceID()) != nullptr)
        {
            EXPECT_EQ(hinge.GetKitJoint(), nullptr) << c.what;
        }
        Step(2);
        // Clears the two objects of this case, so the joint count of 1 expected at the start of
        // the next is not upset by leftovers.
        TearDown();
    }
}

TEST_F(JointTest, ConnectedBodyChangesRebuildTheJoint)
{
    Rigidbody& other = MakeBall("Other", Vector3f(0, 1, 0));
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(bob.GetGameObject());
    hinge.SetConnectedBody(PPtr<Rigidbody>(&other));
    kit::RevoluteJointDesc desc = RevoluteOf(hinge);
    // The kit's actor 1 is the connected body; actor 0 is the one carrying the joint.
    EXPECT_EQ(desc.actor[1], other.GetActor());
    // The same body again keeps the live joint.
    kit::Joint* live = hinge.GetKitJoint();
    hinge.SetConnectedBody(PPtr<Rigidbody>(&other));
    EXPECT_EQ(hinge.GetKitJoint(), live);
    // Cleared: a world joint whose second frame is the world frame.
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    desc = RevoluteOf(hinge);
    EXPECT_EQ(desc.actor[1], nullptr);
    // The body is neither rotated nor scaled, so its position plus the anchor is the anchor in
    // world coordinates, which is what the world side must hold.
    EXPECT_NEAR(desc.localAnchor[1].x, PositionOf(bob).x + hinge.GetAnchor().x, 1e-5f);
    EXPECT_NEAR(desc.localAnchor[1].y, PositionOf(bob).y + hinge.GetAnchor().y, 1e-5f);
    // A rebuild has to release the earlier kit joint, otherwise the scene would count two.
    EXPECT_EQ(Scene().GetNbJoints(), 1);
}

TEST_F(JointTest, CharacterJointLimitsAndTargetRotation)
{
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    // Turned before the joint is added, so the target read below differs from the identity and
    // must really come from the body.
    bob.QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    CharacterJoint& joint = AddTo<CharacterJoint>(bob.GetGameObject());
    kit::D6JointDesc desc = D6Of(joint);
    EXPECT_NEAR(desc.twistLimit.low.value, -20 * kPi / 180, 1e-5f);
    EXPECT_NEAR(desc.twistLimit.high.value, 70 * kPi / 180, 1e-5f);
    EXPECT_NEAR(desc.swing1Limit.value, 40 * kPi / 180, 1e-5f);
    EXPECT_EQ(desc.swing2Limit.value, 0.0f);
    EXPECT_EQ(desc.xMotion, kit::kMotionLocked);
    EXPECT_EQ(desc.twistMotion, kit::kMotionLimited);
    EXPECT_EQ(desc.slerpDrive.driveType, 0);
    // After Create the target is the body's rotation.
    Quaternionf const target = joint.GetTargetRotation();
    Quaternionf const rotation = bob.QueryComponent<Transform>()->GetRotation();
    // A quaternion and its negative describe the same rotation, hence the absolute value; 1 means
    // the two rotations are equal.
    EXPECT_NEAR(std::fabs(Dot(target, rotation)), 1.0f, 1e-5f);
    // A zero quaternion describes no rotation and is replaced by the identity.
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf::identity());
    // Consistency clamps the limit angles.
    SoftJointLimit limit;
    limit.limit = -10;
    joint.SetSwing1Limit(limit);
    limit.limit = 200;
    joint.SetHighTwistLimit(limit);
    // Brings the angles into range: -10 is raised to 0 and 200 is lowered to 180.
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetSwing1Limit().limit, 0.0f);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 180.0f);
    // Inactive: a new target is dropped.
    bob.GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    joint.SetTargetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.0f));
    // The identity is still there from the zero quaternion set earlier, which shows that the
    // rotation just passed in was not kept.
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf::identity());
    bob.GetGameObject().Activate();
}

TEST_F(JointTest, ConfigurableJointDefaultsAndLiveChanges)
{
    Manager().SetGravity(Vector3f(0, 0, 0));
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(bob.GetGameObject());
    kit::D6JointDesc desc = D6Of(joint);
    for (int motion : {desc.xMotion, desc.yMotion, desc.zMotion, desc.twistMotion, desc.swing1Motion, desc.swing2Motion})
        EXPECT_EQ(motion, kit::kMotionFree);
    EXPECT_EQ(desc.xDrive.driveType, 0);
    EXPECT_EQ(desc.slerpDrive.forceLimit, 0.0f);
    EXPECT_EQ(desc.projectionMode, 0);
    EXPECT_FLOAT_EQ(desc.projectionDistance, 0.1f);
    // 0.0872665 radians is 5 degrees.
    EXPECT_NEAR(desc.projectionAngle, 0.0872665f, 1e-6f);
    EXPECT_EQ(desc.flags, 0u);
    SoftJointLimit low, high;
    low.limit = 45;
    high.limit = -45;
    joint.SetLowAngularXLimit(low);
    joint.SetHighAngularXLimit(high);
    joint.SetRotationDriveMode(2);
    // Taken before the motion changes, so the comparison after it proves the change was applied to
    // the existing kit joint and not by making another.
    kit::Joint* live = joint.GetKitJoint();
    joint.SetXMotion(kit::kMotionLocked);
    EXPECT_EQ(joint.GetKitJoint(), live);
    desc = D6Of(joint);
    EXPECT_EQ(desc.xMotion, kit::kMotionLocked);
    // The limits were given as 45 and -45 and arrive in order, as with the character joint's
    // twist.
    EXPECT_NEAR(desc.twistLimit.low.value, -kPi / 4, 1e-6f);
    EXPECT_NEAR(desc.twistLimit.high.value, kPi / 4, 1e-6f);
    EXPECT_EQ(desc.flags, static_cast<unsigned>(kit::kD6SlerpDrive));
    joint.SetTargetRotation(Quaternionf(0, 0, 2, 0));
    // The target is passed on as given, without being scaled to unit length.
    EXPECT_EQ(D6Of(joint).driveOrientation, Quaternionf(0, 0, 2, 0));
    // Toggling world space on an inactive component still makes a kit joint, with the own body second.
    bob.GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    joint.SetConfiguredInWorldSpace(true);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    // In world space the roles are reversed: actor 0 is null, standing for the world, and the
    // joint's own body is actor 1.
    EXPECT_EQ(D6Of(joint).actor[1], bob.GetActor());
    EXPECT_EQ(D6Of(joint).actor[0], nullptr);
}

TEST_F(JointTest, WorldSpaceAxesIgnoreTheBodysRotation)
{
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    // A body turned by 1 radian about x makes its own z differ from the world's; unrotated, both
    // readings of the axis would agree and the test would show nothing.
    bob.QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.0f));
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(bob.GetGameObject());
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.SetConfiguredInWorldSpace(true);
    kit::D6JointDesc const desc = D6Of(joint);
    // The world side holds the axis as given; the body's side holds it turned into the body.
    EXPECT_NEAR(desc.localAxis[0].z, 1.0f, 1e-5f);
    // The world's z axis seen from the turned body is about (0, 0.84, 0.54).
    Vector3f const inBody = bob.QueryComponent<Transform>()->InverseTransformDirection(Vector3f(0, 0, 1));
    EXPECT_NEAR(Magnitude(desc.localAxis[1] - inBody), 0.0f, 1e-5f);
}

TEST_F(JointTest, APositionDrivePullsTheBodyToItsTarget)
{
    Manager().SetGravity(Vector3f(0, 0, 0));
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(bob.GetGameObject());
    joint.SetAnchor(Vector3f(0, 0, 0));
    // With y and z locked the drive can move the body along x alone.
    joint.SetYMotion(kit::kMotionLocked);
    joint.SetZMotion(kit::kMotionLocked);
    JointDrive drive;
    drive.mode = kit::kDrivePosition;
    drive.positionSpring = 100.0f;
    // For a mass of 1 and a spring of 100, a damper of 20 is critical damping (2 * sqrt(100)), so
    // the body reaches the target without swinging past it.
    drive.positionDamper = 20.0f;
    // Well above the 100 that the spring asks for at the full distance of 1, so the drive is not
    // held back by its force limit.
    drive.maximumForce = 1000.0f;
    joint.SetXDrive(drive);
    joint.SetTargetPosition(Vector3f(1, 0, 0));
    Step(200);
    EXPECT_NEAR(PositionOf(bob).x, 1.0f, 0.02f);
    EXPECT_NEAR(PositionOf(bob).y, 0.0f, 0.01f);
}

TEST_F(JointTest, DeactivationReleasesTheKitJointAndActivationMakesItAgain)
{
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(bob.GetGameObject());
    bob.GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(Scene().GetNbJoints(), 0);
    bob.GetGameObject().Activate();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(hinge.GetKitJoint()->GetActor(0), bob.GetActor());
    // One joint and not two: the one released by the deactivation has not come back beside the new
    // one.
    EXPECT_EQ(Scene().GetNbJoints(), 1);
}

TEST_F(JointTest, AHingeSpringSettlesAtItsTargetAngle)
{
    // With gravity on, the bob would settle short of the target, where the spring balances the
    // weight.
    Manager().SetGravity(Vector3f(0, 0, 0));
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, -1, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(bob.GetGameObject());
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    JointSpring spring;
    spring.spring = 20.0f;
    spring.damper = 4.0f;
    spring.targetPosition = 30.0f;
    hinge.SetSpring(spring);
    hinge.SetUseSpring(true);
    // 8 s leaves time for the damped swing to die out.
    Step(400);
    EXPECT_NEAR(hinge.GetAngle(), 30.0f, 0.5f);
    Vector3f const p = PositionOf(bob);
    // The same angle worked out from the bob's position, so the test does not rest on the hinge's
    // own report alone.
    EXPECT_NEAR(std::atan2(p.x, -p.y) * 180.0f / kPi, 30.0f, 0.5f);
}

TEST_F(JointTest, AJointKeepsItsAnchorWhenTheBodysCentreOfMassMoves)
{
    Rigidbody& bob = MakeBall("Bob", Vector3f(0, -1, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(bob.GetGameObject());
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    // A heavier collider off to the side moves the body's centre of mass after the joint was made.
    BoxCollider& box = AddBox(bob.GetGameObject(), Vector3f(0.5f, 0.5f, 0.5f));
    box.SetCenter(Vector3f(0.8f, 0, 0));
    bob.SetMass(2.0f);
    Step(100);
    kit::Joint const& joint = *hinge.GetKitJoint();
    // The body started at (0, -1, 0) with its anchor at (0, 1, 0), so the pivot belongs at the
    // world's origin.
    EXPECT_LT(Magnitude(joint.GetGlobalAnchor(0) - Vector3f(0, 0, 0)), 0.01f);
    // The body swings about the pivot: its origin stays one unit from it.
    EXPECT_NEAR(Magnitude(PositionOf(bob)), 1.0f, 0.01f);
    // Makes sure the body really swung, as the off-centre box should cause; a body that never
    // moved would pass the two checks above.
    EXPECT_GT(std::fabs(PositionOf(bob).x), 0.05f);
}

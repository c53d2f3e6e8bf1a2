// Values that must never reach the kit, sizes and masses clamped on the way, the world settings'
// conversions, and a player whose kit cannot be made.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Dynamics/DynamicsTestSupport.h"
#include "tests/Utilities/LogCapture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
float const kNaN = std::numeric_limits<float>::quiet_NaN();
float const kInf = std::numeric_limits<float>::infinity();

// Every row runs against a fresh body with a known state, makes one bad call, then takes a step.
// The step matters: a bad value that was stored quietly would then show in the Transform's
// position.
TEST_F(PhysicsTest, NonFiniteValuesAreRefusedByNameAndTheBodyKeepsItsState)
{
    struct Case
    {
        // Does three jobs: it names the object, it is the text the logged error has to contain,
        // and it labels failures.
        char const* call;
        std::function<void(Rigidbody&)> apply;
    };
    // The two vectors are bad in different components, x here and y below, so a check that looks
    // at x alone would let infVector through.
    Vector3f const nanVector(kNaN, 0, 0);
    Vector3f const infVector(0, kInf, 0);
    Case const cases[] = {
        {"Rigidbody.AddForce", [&](Rigidbody& b) { b.AddForce(nanVector, 1); }},
        {"Rigidbody.AddTorque", [&](Rigidbody& b) { b.AddTorque(infVector, 2); }},
        {"Rigidbody.AddRelativeForce", [&](Rigidbody& b) { b.AddRelativeForce(infVector, 0); }},
        {"Rigidbody.AddForceAtPosition", [&](Rigidbody& b) { b.AddForceAtPosition(Vector3f(1, 0, 0), nanVector, 1); }},
        {"Rigidbody.AddExplosionForce", [&](Rigidbody& b) { b.AddExplosionForce(kNaN, Vector3f(0, 0, 0), 5, 0, 1); }},
        {"Rigidbody.velocity", [&](Rigidbody& b) { b.SetVelocity(nanVector); }},
        {"Rigidbody.angularVelocity", [&](Rigidbody& b) { b.SetAngularVelocity(infVector); }},
        {"Rigidbody.position", [&](Rigidbody& b) { b.SetPosition(nanVector); }},
        {"Rigidbody.MovePosition", [&](Rigidbody& b) { b.MovePosition(infVector); }},
        {"Rigidbody.rotation", [&](Rigidbody& b) { b.SetRotation(Quaternionf(kNaN, 0, 0, 1)); }},
        {"Rigidbody.mass", [&](Rigidbody& b) { b.SetMass(kInf); }},
        {"Rigidbody.drag", [&](Rigidbody& b) { b.SetDrag(kNaN); }},
        {"Rigidbody.angularDrag", [&](Rigidbody& b) { b.SetAngularDrag(-kInf); }},
        {"Rigidbody.maxAngularVelocity", [&](Rigidbody& b) { b.SetMaxAngularVelocity(kNaN); }},
    };
    for (Case const& c : cases)
    {
        Krelo::GameObject& thing = Make(c.call, Vector3f(0, 10, 0));
        Rigidbody& body = MakeBody(thing);
        AddSphere(thing, 0.5f);
        body.SetUseGravity(false);
        // A nonzero start makes lost state visible: a refused call leaves 1 in x and 3 in z, where
        // a body put back to rest would read 0.
        body.SetVelocity(Vector3f(1, 2, 3));
        // Read before the bad call and compared exactly afterwards, since a refused setter has no
        // reason to write the field at all.
        float const mass = body.GetMass();
        float const drag = body.GetDrag();
        LogRecorder log;
        c.apply(body);
        EXPECT_TRUE(LoggedErrorContaining(log, c.call)) << c.call;
        Step(1);
        Vector3f const p = thing.QueryComponent<Transform>()->GetPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.call;
        EXPECT_NEAR(1.0f, body.GetVelocity().x, 1e-4f) << c.call;
        EXPECT_NEAR(3.0f, body.GetVelocity().z, 1e-4f) << c.call;
        EXPECT_EQ(mass, body.GetMass()) << c.call;
        EXPECT_EQ(drag, body.GetDrag()) << c.call;
        // The rows share the spot (0, 10, 0), so a sphere left behind would overlap the next row's
        // and push it, spoiling the velocity check.
        Destroy(&thing);
    }
}

TEST_F(PhysicsTest, BodyTheKitLeavesNonFiniteSleepsAtItsLastFinitePoseWithOneError)
{
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 5, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f);
    // Gravity moves the ball during these steps, so the pose kept below differs from the one it
    // was made with. Returning to the starting pose would fail the test.
    Step(2);
    Vector3f const last = ball.QueryComponent<Transform>()->GetPosition();
    // Only the kit itself can produce this: the engine's setters refuse it.
    body.GetActor()->SetGlobalPosition(Vector3f(kNaN, 0, 0));
    LogRecorder log;
    // Three steps, so that an error repeated in each of them would be counted three times. Putting
    // the body to sleep at the first is what keeps the count at one.
    Step(3);
    Vector3f const now = ball.QueryComponent<Transform>()->GetPosition();
    EXPECT_FLOAT_EQ(last.x, now.x);
    EXPECT_FLOAT_EQ(last.y, now.y);
    EXPECT_TRUE(body.IsSleeping());
    int errors = 0;
    for (LoggedMessage const& m : log.Messages())
        errors += m.message.find("not finite") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, errors);
}

TEST_F(PhysicsTest, SizesAndMassesBelowTheKitsLimitsAreClamped)
{
    Krelo::GameObject& thing = Make("Thing", Vector3f(0, 0, 0));
    // A sphere loses the sign of its radius, so -2 becomes 2. Only a size near zero is raised to
    // kMinSize.
    SphereCollider& sphere = AddSphere(thing, -2.0f);
    EXPECT_FLOAT_EQ(2.0f, sphere.GetScaledRadius());
    sphere.SetRadius(0.0f);
    EXPECT_FLOAT_EQ(kMinSize, sphere.GetScaledRadius());
    EXPECT_FLOAT_EQ(kMinSize, sphere.GetShape()->GetRadius());

    Krelo::GameObject& crate = Make("Crate", Vector3f(5, 0, 0));
    // Extents are half sizes without sign: -3 gives 1.5, while 0 and 1e-9 both end at kMinSize.
    BoxCollider& box = AddBox(crate, Vector3f(0, -3, 1e-9f));
    EXPECT_FLOAT_EQ(kMinSize, box.GetGlobalExtents().x);
    EXPECT_FLOAT_EQ(1.5f, box.GetGlobalExtents().y);
    EXPECT_FLOAT_EQ(kMinSize, box.GetGlobalExtents().z);

    Krelo::GameObject& pill = Make("Pill", Vector3f(-5, 0, 0));
    std::string error;
    CapsuleCollider& capsule = *static_cast<CapsuleCollider*>(AddComponent(pill, ClassID(CapsuleCollider), nullptr, &error));
    struct Case
    {
        float radius, height;
        Vector3f scale;
        float expectedRadius, expectedHeight;
    };
    // The expected height is the scaled height less two radii, with kMinSize as the floor. Third
    // row: 3 * 2 - 2 * 0.5 = 5, and the y scale leaves the radius alone. Second row: the x scale
    // makes the radius 1.5, and 3 - 3 = 0 is raised to the floor. Fourth row: the negative radius
    // is clamped rather than made positive, yet the height is 1 - 2 * (-0.5) = 2, so the
    // subtraction uses the unclamped radius.
    Case const cases[] = {
        {0.5f, 1.0f, Vector3f(1, 1, 1), 0.5f, kMinSize},
        {0.5f, 3.0f, Vector3f(3, 1, 1), 1.5f, kMinSize},
        {0.5f, 3.0f, Vector3f(1, 2, 1), 0.5f, 5.0f},
        {-0.5f, 1.0f, Vector3f(1, 1, 1), kMinSize, 2.0f},
        {0.0f, 0.0f, Vector3f(1, 1, 1), kMinSize, kMinSize},
    };
    for (Case const& c : cases)
    {
        // One capsule serves all rows, so scale, radius and height are all set again and nothing
        // carries over from the row before.
        pill.QueryComponent<Transform>()->SetLocalScale(c.scale);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        EXPECT_FLOAT_EQ(c.expectedRadius, capsule.GetGlobalExtents().first) << c.radius << " " << c.height;
        EXPECT_FLOAT_EQ(c.expectedHeight, capsule.GetGlobalExtents().second) << c.radius << " " << c.height;
    }

    Krelo::GameObject& light = Make("Light", Vector3f(0, 20, 0));
    Rigidbody& body = MakeBody(light);
    // Unlike the sphere's radius, a negative mass does not lose its sign: -3 becomes kMinMass,
    // just as 0 does.
    for (float mass : {0.0f, -3.0f})
    {
        body.SetMass(mass);
        EXPECT_FLOAT_EQ(kMinMass, body.GetMass()) << mass;
    }
    // A force is divided by the mass, so a mass of zero reaching the kit would show here as a
    // velocity that is not finite.
    body.AddForce(Vector3f(1, 0, 0), 0);
    Step(1);
    EXPECT_TRUE(std::isfinite(body.GetVelocity().x));
}

TEST_F(PhysicsTest, SphereScaleTakesTheLargestAbsoluteAxis)
{
    Krelo::GameObject& thing = Make("Thing", Vector3f(0, 0, 0));
    // The negative z is the largest axis only by absolute value: 0.5 * 4 = 2. A maximum that kept
    // the signs would pick 3 and give 1.5.
    thing.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 3, -4));
    SphereCollider& sphere = AddSphere(thing, 0.5f);
    EXPECT_FLOAT_EQ(2.0f, sphere.GetScaledRadius());
    EXPECT_FLOAT_EQ(2.0f, sphere.GetShape()->GetRadius());
}

TEST_F(PhysicsTest, WorldSettingsConvertOnTheWayToTheKit)
{
    PhysicsManager& m = Manager();
    // The three settings are kept and put back at the end, so that the values tried here do not
    // change how later tests simulate.
    float const sleep = m.GetSleepVelocity();
    float const bounce = m.GetBounceThreshold();
    int const iterations = m.GetSolverIterationCount();
    m.SetSleepVelocity(-0.5f);
    // The kit holds the squared speed, so the sign is lost on the way: -0.5 is stored as 0.25 and
    // reads back as 0.5.
    EXPECT_FLOAT_EQ(0.25f, GetDynamicsSDK()->GetParameter(kit::kDefaultSleepLinVelSquared));
    EXPECT_FLOAT_EQ(0.5f, m.GetSleepVelocity());
    m.SetBounceThreshold(2.0f);
    // The kit takes the threshold with the opposite sign, and the getter turns it back.
    EXPECT_FLOAT_EQ(-2.0f, GetDynamicsSDK()->GetParameter(kit::kBounceThreshold));
    EXPECT_FLOAT_EQ(2.0f, m.GetBounceThreshold());
    // Pairs of the count asked for and the count kept: 0 is raised to 1, 1000 is cut to 100, and 7
    // passes unchanged.
    for (std::pair<int, int> c : {std::make_pair(0, 1), std::make_pair(1000, 100), std::make_pair(7, 7)})
    {
        m.SetSolverIterationCount(c.first);
        EXPECT_EQ(c.second, m.GetSolverIterationCount());
    }
    m.SetSleepVelocity(sleep);
    m.SetBounceThreshold(bounce);
    m.SetSolverIterationCount(iterations);
}

// Stands in for the kit's factory and fails: it returns no SDK and gives a reason, which the
// logged error must repeat in parentheses.
std::unique_ptr<kit::SDK> RefuseKit(kit::OutputStream*, std::string* reason)
{
    *reason = "no kit on this machine";
    return nullptr;
}

TEST_F(PhysicsTest, PlayerWithoutAKitReportsItAndRunsWithPhysicsOff)
{
    // The running kit has to go before the factory is swapped, so that InitializeClass has to ask
    // for a new one and meets the refusal.
    PhysicsManager::CleanupClass();
    SetPhysicsKitFactory(&RefuseKit);
    {
        LogRecorder log;
        PhysicsManager::InitializeClass();
        EXPECT_TRUE(LoggedErrorContaining(log, "the physics kit could not be created (no kit on this machine)"));
    }
    EXPECT_EQ(nullptr, GetDynamicsSDK());
    EXPECT_EQ(nullptr, GetDynamicsScene());
    // Bodies, colliders, materials, steps and queries find no kit and do nothing.
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 5, 0));
    Rigidbody& body = MakeBody(ball);
    SphereCollider& sphere = AddSphere(ball, 0.5f);
    PhysicMaterial& material = MakeMaterial(0.3f, 0.2f);
    sphere.SetMaterial(&material);
    body.AddForce(Vector3f(0, 10, 0), 1);
    body.SetVelocity(Vector3f(1, 0, 0));
    Step(3);
    Manager().DynamicUpdate();
    RaycastHit hit;
    // The ray runs straight down through the ball at (0, 5, 0), and the overlap sphere below is
    // centred on it. With a kit both would find it, so the empty answers come from the missing kit
    // and not from a miss.
    EXPECT_FALSE(Manager().Raycast(Ray(Vector3f(0, 10, 0), Vector3f(0, -1, 0)), kInf, hit, -1));
    EXPECT_TRUE(Manager().OverlapSphere(Vector3f(0, 5, 0), 2.0f, -1).empty());
    EXPECT_EQ(nullptr, sphere.GetShape());
    EXPECT_FLOAT_EQ(5.0f, ball.QueryComponent<Transform>()->GetPosition().y);
    // What was made without a kit is destroyed before the kit returns, so no collider lacking a
    // shape lives on into the new scene. The list is then emptied because its ids no longer name
    // live objects.
    for (SInt32 id : m_Made)
        DestroyObject(Object::IDToPointer(id));
    m_Made.clear();

    // The kit again for the tests that follow.
    SetPhysicsKitFactory(nullptr);
    PhysicsManager::InitializeClass();
    // An assert, because the calls below rebuild the scene and its default material and have no
    // use without a kit.
    ASSERT_NE(nullptr, GetDynamicsScene());
    Manager().RecreateScene();
    Manager().SetupDefaultMaterial();
}
} // namespace

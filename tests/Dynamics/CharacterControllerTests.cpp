// Character controllers on the real kit: steps, slopes, walls, hits once per move, pushes, the simple move's
// gravity and grounded speed, teleports, reset values and refused moves.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace
{
// The hit sender is installed as a bare function address with no context argument, so tests and
// RecordHit share state through these globals. A test fills gReceiver and gPush, moves the
// controller, then reads gHits. SetUp puts all three back to empty, so no test depends on what an
// earlier one left.
std::vector<ControllerColliderHit> gHits;
bool gPush = false;
// Run on each hit, as a script's receiver would.
std::function<void(CharacterController&, ControllerColliderHit const&)> gReceiver;

// Stores a copy of the hit before running the receiver, so the record is there even if the
// receiver destroys the controller or the collider; the pointers inside the copy may then dangle.
// gPush is read last, after the receiver has run, and the returned true is what lets the
// controller push the body it hit.
bool RecordHit(CharacterController& controller, ControllerColliderHit const& hit)
{
    gHits.push_back(hit);
    if (gReceiver)
        gReceiver(controller, hit);
    return gPush;
}

class CharacterControllerTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the sender is installed, and TearDown undoes this in
        // reverse, so RecordHit is detached before the base takes its world down.
        PhysicsTest::SetUp();
        gHits.clear();
        gPush = false;
        gReceiver = nullptr;
        SetControllerHitSender(&RecordHit);
    }
    void TearDown() override
    {
        // A receiver can hold references to a test's locals. Dropping it here also covers a test
        // that ended early on a failed ASSERT.
        gReceiver = nullptr;
        SetControllerHitSender(nullptr);
        PhysicsTest::TearDown();
    }
    // A controller of height 2 standing with its feet at the point (its kit capsule has Reset's radius 0.5,
    // the field 0.3).
    CharacterController& MakeController(Vector3f const& feet)
    {
        // The Transform sits at the capsule's middle: half the height of 2, plus the skin width of
        // 0.08 that the capsule keeps from what it stands on. Feet at y = 0 therefore give a
        // Transform at y = 1.08.
        Krelo::GameObject& player = Make("Player", feet + Vector3f(0, 1.0f + 0.08f, 0));
        return AddTo<CharacterController>(player);
    }
    Transform& TransformOf(Collider& c) { return *c.QueryComponent<Transform>(); }
    // A static box with its top face at height top, from x0 to x1.
    BoxCollider& MakeBlock(float x0, float x1, float top)
    {
        // The box is as tall as top and centred at half of it, so its bottom rests at y = 0.
        // MakeBlock(1, 6, 0.25) is centred at (3.5, 0.125) with size (5, 0.25, 10).
        Krelo::GameObject& block = Make("Block", Vector3f(0.5f * (x0 + x1), 0.5f * top, 0));
        return AddBox(block, Vector3f(x1 - x0, top, 10));
    }
};

TEST_F(CharacterControllerTest, ClimbsAStepBelowItsStepOffsetAndNotAbove)
{
    struct Case
    {
        float step;
        bool climbs;
    };
    // Two heights on each side of the default step offset of 0.3, which the ASSERT in the loop
    // pins down; with another default the expected results would not fit the table.
    Case const cases[] = {{0.1f, true}, {0.25f, true}, {0.45f, false}, {1.0f, false}};
    MakeGround(0.0f);
    for (Case const& c : cases)
    {
        BoxCollider& block = MakeBlock(1.0f, 6.0f, c.step);
        CharacterController& controller = MakeController(Vector3f(0, 0, 0));
        ASSERT_EQ(0.3f, controller.GetStepOffset());
        // Unhindered, 60 moves of 0.05 cover 3 units, so a climber passes x = 2.5 while a blocked
        // controller stays before the face at x = 1. The small downward part keeps it pressed to
        // the floor, which the final IsGrounded check depends on.
        for (int i = 0; i < 60; ++i)
            controller.Move(Vector3f(0.05f, -0.02f, 0));
        Vector3f const p = TransformOf(controller).GetPosition();
        if (c.climbs)
        {
            EXPECT_GT(p.x, 2.5f) << c.step;
            EXPECT_NEAR(c.step + 1.0f, p.y, 0.1f) << c.step;
        }
        else
        {
            EXPECT_LT(p.x, 0.8f) << c.step;
            EXPECT_NEAR(1.0f, p.y, 0.1f) << c.step;
            // These are the flags of the last of the 60 moves, so the controller must still be
            // pressing against the step at the end.
            EXPECT_NE(0, controller.GetCollisionFlags() & kit::kControllerCollisionSides) << c.step;
        }
        EXPECT_TRUE(controller.IsGrounded()) << c.step;
        // The ground is shared by all cases, but the controller and block must go, or the next
        // pass would build its own on top of them.
        Destroy(&controller.GetGameObject());
        Destroy(&block.GetGameObject());
    }
}

TEST_F(CharacterControllerTest, SlidesOffSlopesSteeperThanItsLimitAndStandsOnGentlerOnes)
{
    struct Case
    {
        float slope; // degrees
        float limit;
        bool slides;
    };
    // The 60 degree slope appears with a limit on either side of it, so the result must follow the
    // limit and not the slope alone.
    Case const cases[] = {{30.0f, 45.0f, false}, {60.0f, 45.0f, true}, {60.0f, 70.0f, false}};
    for (Case const& c : cases)
    {
        // A wide box turned about z, its top face through the origin.
        Krelo::GameObject& slope = Make("Slope", Vector3f(0, 0, 0));
        float const radians = c.slope / 180.0f * 3.1415927f;
        Quaternionf const tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), radians);
        Transform& slopeTransform = *slope.QueryComponent<Transform>();
        slopeTransform.SetRotation(tilt);
        // The box is 1 thick, so moving its centre half a unit down its own tilted axis brings the
        // top face through the origin.
        slopeTransform.SetPosition(tilt * Vector3f(0, -0.5f, 0));
        AddBox(slope, Vector3f(20, 1, 20));
        // Standing on the surface above the origin.
        Vector3f const normal = tilt * Vector3f(0, 1, 0);
        CharacterController& controller = MakeController(Vector3f(0, 0, 0));
        // By the radius field of 0.3, the lower sphere's centre lies 1 - 0.3 = 0.7 below the
        // capsule's centre. That puts the sphere 0.39 from the surface along the normal: the
        // radius, the 0.08 skin and 0.01 to spare. On the 30 degree slope the Transform starts
        // near (-0.195, 1.04).
        TransformOf(controller).SetPosition(normal * (0.3f + 0.09f) + Vector3f(0, 0.7f, 0));
        controller.SetSlopeLimit(c.limit);
        float const start = TransformOf(controller).GetPosition().y;
        // With zero speed asked for, gravity alone can move the controller, so the loss of height
        // measures sliding.
        for (int i = 0; i < 50; ++i)
            controller.SimpleMove(Vector3f(0, 0, 0));
        float const dropped = start - TransformOf(controller).GetPosition().y;
        if (c.slides)
            EXPECT_GT(dropped, 0.5f) << c.slope << " " << c.limit;
        else
            EXPECT_LT(dropped, 0.1f) << c.slope << " " << c.limit;
        Destroy(&controller.GetGameObject());
        Destroy(&slope);
    }
}

TEST_F(CharacterControllerTest, ReportsEachTouchedShapeOnceForEachMove)
{
    MakeGround(0.0f);
    BoxCollider& wall = MakeBlock(1.0f, 2.0f, 3.0f);
    CharacterController& controller = MakeController(Vector3f(0, 0, 0));
    for (int move = 0; move < 3; ++move)
    {
        gHits.clear();
        // Only the first move travels to the wall; the next two start in contact with it and must
        // report it again.
        int const flags = controller.Move(Vector3f(0.6f, -0.1f, 0.0f));
        std::map<Collider*, int> touched;
        for (ControllerColliderHit const& hit : gHits)
        {
            ++touched[hit.collider];
            EXPECT_EQ(&controller, hit.controller);
            // moveLength is the length asked for, sqrt(0.36 + 0.01) or about 0.608, although the
            // wall cuts the travel short.
            EXPECT_NEAR(Magnitude(Vector3f(0.6f, -0.1f, 0.0f)), hit.moveLength, 1e-5f);
        }
        // Indexing a missing key inserts a count of 0, so an unreported wall fails this check
        // instead of ending the test.
        EXPECT_EQ(1, touched[&wall]) << move;
        for (auto const& entry : touched)
            EXPECT_EQ(1, entry.second) << move;
        EXPECT_EQ(kit::kControllerCollisionSides | kit::kControllerCollisionDown, flags) << move;
    }
    // It stops the skin width short of the wall.
    float const kitRadius = controller.GetKitController()->GetRadius();
    // The radius is read from the kit controller because it can differ from the component's field.
    // A kit radius of 0.5 gives 1 - 0.5 - 0.08 = 0.42.
    EXPECT_NEAR(1.0f - kitRadius - controller.GetSkinWidth(), TransformOf(controller).GetPosition().x, 1e-3f);
}

TEST_F(CharacterControllerTest, AWallAloneIsNotGroundAndAReceiverCanPushABody)
{
    CharacterController& controller = MakeController(Vector3f(0, 5, 0));
    Krelo::GameObject& crate = Make("Crate", Vector3f(1.0f, 6.0f, 0));
    Rigidbody& body = MakeBody(crate);
    body.SetUseGravity(false);
    // The crate spans y 4.5 to 7.5 and the capsule about 5.08 to 7.08, so contact can only be from
    // the side. With no ground in the scene, the flags must equal Sides exactly.
    AddBox(crate, Vector3f(1, 3, 1));
    EXPECT_EQ(int(kit::kControllerCollisionSides), controller.Move(Vector3f(0.5f, 0, 0)));
    EXPECT_FALSE(controller.IsGrounded());
    // gPush is still false here, so the hit leaves the body at rest; the same move with gPush true
    // must set it going.
    EXPECT_EQ(0.0f, Magnitude(body.GetVelocity()));
    gPush = true;
    controller.Move(Vector3f(0.5f, 0, 0));
    EXPECT_GT(body.GetVelocity().x, 0.0f);
}

TEST_F(CharacterControllerTest, SimpleMoveAddsGravityAndKeepsTheGroundedSpeedInTheAir)
{
    MakeGround(0.0f);
    MakeBlock(-5.0f, 1.0f, 1.0f); // a ledge ending at x = 1
    CharacterController& controller = MakeController(Vector3f(0, 1.0f, 0));
    for (int i = 0; i < 5; ++i)
        controller.SimpleMove(Vector3f(0, 0, 0));
    ASSERT_TRUE(controller.IsGrounded());
    // On the ground: the y speed is ignored, the horizontal speed moves it dt at a time.
    float const x0 = TransformOf(controller).GetPosition().x;
    float const y0 = TransformOf(controller).GetPosition().y;
    controller.SimpleMove(Vector3f(1, 5, 0));
    // A speed of 1 over a 0.02 step moves it 0.02. Had the y speed of 5 been used, it would have
    // risen 0.1, well past the tolerance on y below.
    EXPECT_NEAR(x0 + 0.02f, TransformOf(controller).GetPosition().x, 1e-4f);
    EXPECT_NEAR(y0, TransformOf(controller).GetPosition().y, 0.01f);
    EXPECT_NEAR(1.0f, controller.GetVelocity().x, 1e-2f);
    // Walk off the ledge, then ask for the other way: in the air the old speed stays.
    int steps = 0;
    // The counter keeps a controller that stays grounded from looping forever. At 3 units/s each
    // move covers 0.06, so 200 moves are far more than the ledge needs.
    while (controller.IsGrounded() && steps++ < 200)
        controller.SimpleMove(Vector3f(3, 0, 0));
    ASSERT_FALSE(controller.IsGrounded());
    float const x1 = TransformOf(controller).GetPosition().x;
    controller.SimpleMove(Vector3f(-3, 0, 0));
    // Asked for -3 in the air, it still moves +0.06, which is the last grounded speed of 3 times
    // the step.
    EXPECT_NEAR(x1 + 0.06f, TransformOf(controller).GetPosition().x, 1e-3f);
    // Landing ends the fall.
    steps = 0;
    while (!controller.IsGrounded() && steps++ < 200)
        controller.SimpleMove(Vector3f(0, 0, 0));
    EXPECT_TRUE(controller.IsGrounded());
    // Resting height on the lower ground: half the height plus the skin, 1 + 0.08.
    EXPECT_NEAR(1.08f, TransformOf(controller).GetPosition().y, 0.05f);
}

TEST_F(CharacterControllerTest, TeleportsScaledCentresResetValuesAndRefusedMoves)
{
    CharacterController& controller = MakeController(Vector3f(0, 0, 0));
    // Reset on a game object without bounds.
    EXPECT_EQ(0.3f, controller.GetRadius());
    EXPECT_EQ(2.0f, controller.GetHeight());
    EXPECT_NEAR(0.08f, controller.GetSkinWidth(), 1e-6f);
    EXPECT_EQ(0.3f, controller.GetStepOffset());
    EXPECT_EQ(90.0f, controller.GetSlopeLimit());
    EXPECT_EQ(0.0f, controller.GetMinMoveDistance());
    // A Transform move teleports the kit capsule; a rotation leaves it.
    TransformOf(controller).SetPosition(Vector3f(3, 4, 5));
    EXPECT_EQ(Vector3f(3, 4, 5), controller.GetKitController()->GetPosition());
    // The centre takes the scale, not the rotation.
    TransformOf(controller).SetLocalScale(Vector3f(1, 2, 1));
    TransformOf(controller).SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.0f));
    controller.SetCenter(Vector3f(0, 1, 0));
    // The scaled centre is (0, 2, 0), so the capsule stands at 4 + 2 = 6. If the 1 radian turn
    // were applied too, it would be near (3, 5.08, 6.68).
    EXPECT_EQ(Vector3f(3, 6, 5), controller.GetKitController()->GetPosition());
    // Non-finite moves are refused by name and change nothing.
    LogRecorder log;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0, controller.Move(Vector3f(nan, 0, 0)));
    EXPECT_TRUE(LoggedErrorContaining(log, "CharacterController.Move"));
    controller.SimpleMove(Vector3f(0, 0, std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(LoggedErrorContaining(log, "CharacterController.SimpleMove"));
    // Kit capsule and Transform are checked separately, since a refused move must leave both where
    // they were.
    EXPECT_EQ(Vector3f(3, 6, 5), controller.GetKitController()->GetPosition());
    EXPECT_EQ(Vector3f(3, 4, 5), TransformOf(controller).GetPosition());
}

TEST_F(CharacterControllerTest, AHitReceiverMayChangeReleaseOrDestroyTheControllerOrWhatItHit)
{
    // Each change made inside the first hit of a move into a wall: the move ends safely, rebuilds wait for
    // its end and take the new values, and a released or destroyed controller moves no more.
    enum Change
    {
        kCenter,
        kHeight,
        kRadius,
        kSlopeLimit,
        kStepOffset,
        kDeactivate,
        kDestroyController,
        kDestroyItsObject,
        kDestroyWhatItHit,
        kDestroyWhatItHitAndPush
    };
    // The loop bounds and the >= tests below depend on the order of the enumerators: both
    // crate-destroying changes must stay last.
    for (int change = kCenter; change <= kDestroyWhatItHitAndPush; ++change)
    {
        BoxCollider& ground = MakeGround(0.0f);
        Krelo::GameObject& crate = Make("Crate", Vector3f(1.2f, 1.0f, 0));
        MakeBody(crate).SetUseGravity(false);
        AddBox(crate, Vector3f(1, 2, 1));
        CharacterController& controller = MakeController(Vector3f(0, 0, 0));
        Krelo::GameObject& player = controller.GetGameObject();
        // The IDs are taken before the move because the receiver may destroy these objects;
        // afterwards, looking up an ID tells whether the reference may still be used.
        SInt32 const controllerID = controller.GetInstanceID();
        SInt32 const playerID = player.GetInstanceID();
        SInt32 const crateID = crate.GetInstanceID();
        gPush = change == kDestroyWhatItHitAndPush;
        bool done = false;
        gReceiver = [&](CharacterController& c, ControllerColliderHit const& hit) {
            // Changes aimed at the hit object skip the ground, so that the crate is what gets
            // destroyed. Setting done before the change keeps a further hit from repeating it.
            if (done || (change >= kDestroyWhatItHit && hit.collider == &ground))
                return;
            done = true;
            switch (change)
            {
            case kCenter: c.SetCenter(Vector3f(0, 0.5f, 0)); break;
            case kHeight: c.SetHeight(3.0f); break;
            case kRadius: c.SetRadius(0.4f); break;
            case kSlopeLimit: c.SetSlopeLimit(30.0f); break;
            case kStepOffset: c.SetStepOffset(0.1f); break;
            case kDeactivate: c.GetGameObject().Deactivate(Krelo::kDeactivateNormal); break;
            case kDestroyController: Destroy(&c); break;
            case kDestroyItsObject: Destroy(&c.GetGameObject()); break;
            default: Destroy(hit.collider->GetGameObjectPtr()); break;
            }
        };
        int flags = controller.Move(Vector3f(0.5f, -0.1f, 0));
        EXPECT_TRUE(done) << change;
        gReceiver = nullptr;
        if (change == kDestroyController || change == kDestroyItsObject)
        {
            EXPECT_EQ(nullptr, Object::IDToPointer(controllerID)) << change;
            // Destroying only the component must leave its game object alive, while destroying the
            // object takes both.
            EXPECT_EQ(change == kDestroyItsObject, Object::IDToPointer(playerID) == nullptr) << change;
            if (Object::IDToPointer(playerID) != nullptr)
                Destroy(&player);
            Destroy(&ground.GetGameObject());
            Destroy(&crate);
            // The controller reference is dead in these two cases, so the checks below must not
            // run.
            continue;
        }
        if (change == kDeactivate)
        {
            EXPECT_EQ(nullptr, controller.GetKitController()) << change;
            EXPECT_EQ(0, controller.Move(Vector3f(0.5f, 0, 0)));
        }
        else
        {
            ASSERT_NE(nullptr, controller.GetKitController()) << change;
            kit::Controller const& kit = *controller.GetKitController();
            // The move took place, and the rebuilt kit controller stands at the new world centre.
            Vector3f const position = TransformOf(controller).GetPosition();
            EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) << change;
            EXPECT_GT(position.x, 0.0f) << change;
            EXPECT_NEAR(0.0f, Magnitude(kit.GetPosition() - controller.GetWorldCenterPosition()), 1e-4f) << change;
            // The kit stores the slope limit as a cosine: 30 degrees becomes about 0.866.
            if (change == kSlopeLimit)
                EXPECT_NEAR(std::cos(30.0f / 180.0f * 3.1415927f), kit.GetSlopeLimit(), 1e-5f);
            if (change == kHeight || change == kRadius)
                EXPECT_NEAR(controller.GetGlobalExtents().second, kit.GetHeight(), 1e-5f) << change;
            if (change == kStepOffset)
                EXPECT_EQ(0.1f, kit.GetStepOffset());
            if (change >= kDestroyWhatItHit)
            {
                EXPECT_EQ(nullptr, Object::IDToPointer(crateID)) << change;
                EXPECT_EQ(0, flags & kit::kControllerCollisionUp);
            }
            // A second move shows that the rebuilt controller still collides. Going down 1.0 is
            // enough to reach the ground even where the new centre lifted the capsule by 0.5.
            flags = controller.Move(Vector3f(0.5f, -1.0f, 0));
            EXPECT_NE(0, flags & kit::kControllerCollisionDown) << change;
        }
        Destroy(&player);
        Destroy(&ground.GetGameObject());
        if (Object::IDToPointer(crateID) != nullptr)
            Destroy(&crate);
    }
}

TEST_F(CharacterControllerTest, ClimbsStepsUpToTheStepOffsetAndSlopesUpToTheLimitWhateverTheMotion)
{
    // Capsule of height 2 and radius 0.5, step offset 0.3, slope limit 45, walking at 1 unit/s in +x onto a
    // step or a ramp that begins at x = 1: level, with a downward part, or by the simple move.
    enum Motion
    {
        kLevel,
        kDownward,
        kSimple
    };
    struct Obstacle
    {
        bool ramp;
        float size; // step height, or ramp angle in degrees
        bool climbs;
    };
    // 0.29 and 0.31, and 44 and 46 degrees, close in on the limits of 0.3 and 45 from both sides.
    Obstacle const obstacles[] = {{false, 0.05f, true}, {false, 0.2f, true},   {false, 0.29f, true},
                                  {false, 0.31f, false}, {false, 0.5f, false}, {true, 30.0f, true},
                                  {true, 44.0f, true},  {true, 46.0f, false}, {true, 60.0f, false}};
    for (Obstacle const& o : obstacles)
        for (Motion motion : {kLevel, kDownward, kSimple})
        {
            BoxCollider& ground = MakeGround(0.0f);
            Krelo::GameObject* obstacle = nullptr;
            float const radians = o.size / 180.0f * 3.1415927f;
            if (o.ramp)
            {
                // A wide box turned about z whose top face rises from (1, 0) towards +x.
                obstacle = &Make("Ramp", Vector3f(0, 0, 0));
                Quaternionf const tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), radians);
                Transform& t = *obstacle->QueryComponent<Transform>();
                t.SetRotation(tilt);
                // The offset is half the box's length along the slope and half its thickness below
                // it, which puts the lower edge of the top face at (1, 0).
                t.SetPosition(Vector3f(1, 0, 0) + tilt * Vector3f(10, -0.5f, 0));
                AddBox(*obstacle, Vector3f(20, 1, 20));
            }
            else
                obstacle = &MakeBlock(1.0f, 8.0f, o.size).GetGameObject();
            CharacterController& controller = MakeController(Vector3f(0, 0, 0));
            // Radius and height are set explicitly because the feet and lift formulas below use
            // 0.5 and 1.0 as constants.
            controller.SetRadius(0.5f);
            controller.SetHeight(2.0f);
            controller.SetSlopeLimit(45.0f);
            ASSERT_EQ(0.3f, controller.GetStepOffset());
            // With the 0.02 step, 150 frames at 1 unit/s come to 3 units on the flat, enough to
            // pass x = 2 unless blocked.
            for (int frame = 0; frame < 150; ++frame)
            {
                if (motion == kSimple)
                    controller.SimpleMove(Vector3f(1, 0, 0));
                else
                    controller.Move(Vector3f(1, motion == kDownward ? -2.0f : 0.0f, 0) * kStep);
            }
            Vector3f const centre = controller.GetWorldCenterPosition();
            float const feet = centre.y - 1.0f;
            char const* const names[] = {"level", "downward", "simple"};
            std::string const what = std::string(o.ramp ? "ramp " : "step ") + std::to_string(o.size) + ", " + names[motion];
            if (o.climbs)
            {
                EXPECT_GT(centre.x, 2.0f) << what;
                // Height of the ramp under the capsule's axis: at x = 3 on 30 degrees, 2 * 0.577 =
                // 1.155.
                float const surface = o.ramp ? (centre.x - 1.0f) * std::tan(radians) : o.size;
                // On the ramp the rounded bottom touches the surface off the capsule's axis.
                float const lift = o.ramp ? 0.5f / std::cos(radians) - 0.5f : 0.0f;
                // Level motion has no downward part to hold the capsule to the surface, so only
                // sinking below it counts as an error.
                if (motion != kLevel)
                    EXPECT_NEAR(surface + lift, feet, 0.1f) << what;
                else
                    EXPECT_GT(feet, surface - 0.1f) << what;
            }
            else
            {
                EXPECT_LT(centre.x, 1.0f) << what;
                EXPECT_LT(feet, 0.1f) << what;
            }
            Destroy(&controller.GetGameObject());
            Destroy(obstacle);
            Destroy(&ground.GetGameObject());
        }
}
} // namespace

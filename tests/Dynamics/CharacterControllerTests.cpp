// Character controllers on the real kit: steps, slopes, walls, hits once per move, pushes, the simple move's
// gravity and grounded speed, teleports, reset values and refused moves.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <cmath>
#include <limits>
#include <map>

namespace
{
std::vector<ControllerColliderHit> gHits;
bool gPush = false;

bool RecordHit(CharacterController&, ControllerColliderHit const& hit)
{
    gHits.push_back(hit);
    return gPush;
}

class CharacterControllerTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        gHits.clear();
        gPush = false;
        SetControllerHitSender(&RecordHit);
    }
    void TearDown() override
    {
        SetControllerHitSender(nullptr);
        PhysicsTest::TearDown();
    }
    // A controller of height 2 standing with its feet at the point (its kit capsule has Reset's radius 0.5,
    // the field 0.3).
    CharacterController& MakeController(Vector3f const& feet)
    {
        Krelo::GameObject& player = Make("Player", feet + Vector3f(0, 1.0f + 0.08f, 0));
        return AddTo<CharacterController>(player);
    }
    Transform& TransformOf(Collider& c) { return *c.QueryComponent<Transform>(); }
    // A static box with its top face at height top, from x0 to x1.
    BoxCollider& MakeBlock(float x0, float x1, float top)
    {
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
    Case const cases[] = {{0.1f, true}, {0.25f, true}, {0.45f, false}, {1.0f, false}};
    MakeGround(0.0f);
    for (Case const& c : cases)
    {
        BoxCollider& block = MakeBlock(1.0f, 6.0f, c.step);
        CharacterController& controller = MakeController(Vector3f(0, 0, 0));
        ASSERT_EQ(0.3f, controller.GetStepOffset());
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
            EXPECT_NE(0, controller.GetCollisionFlags() & kit::kControllerCollisionSides) << c.step;
        }
        EXPECT_TRUE(controller.IsGrounded()) << c.step;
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
    Case const cases[] = {{30.0f, 45.0f, false}, {60.0f, 45.0f, true}, {60.0f, 70.0f, false}};
    for (Case const& c : cases)
    {
        // A wide box turned about z, its top face through the origin.
        Krelo::GameObject& slope = Make("Slope", Vector3f(0, 0, 0));
        float const radians = c.slope / 180.0f * 3.1415927f;
        Quaternionf const tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), radians);
        Transform& slopeTransform = *slope.QueryComponent<Transform>();
        slopeTransform.SetRotation(tilt);
        slopeTransform.SetPosition(tilt * Vector3f(0, -0.5f, 0));
        AddBox(slope, Vector3f(20, 1, 20));
        // Standing on the surface above the origin.
        Vector3f const normal = tilt * Vector3f(0, 1, 0);
        CharacterController& controller = MakeController(Vector3f(0, 0, 0));
        TransformOf(controller).SetPosition(normal * (0.3f + 0.09f) + Vector3f(0, 0.7f, 0));
        controller.SetSlopeLimit(c.limit);
        float const start = TransformOf(controller).GetPosition().y;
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
        int const flags = controller.Move(Vector3f(0.6f, -0.1f, 0.0f));
        std::map<Collider*, int> touched;
        for (ControllerColliderHit const& hit : gHits)
        {
            ++touched[hit.collider];
            EXPECT_EQ(&controller, hit.controller);
            EXPECT_NEAR(Magnitude(Vector3f(0.6f, -0.1f, 0.0f)), hit.moveLength, 1e-5f);
        }
        EXPECT_EQ(1, touched[&wall]) << move;
        for (auto const& entry : touched)
            EXPECT_EQ(1, entry.second) << move;
        EXPECT_EQ(kit::kControllerCollisionSides | kit::kControllerCollisionDown, flags) << move;
    }
    // It stops the skin width short of the wall.
    float const kitRadius = controller.GetKitController()->GetRadius();
    EXPECT_NEAR(1.0f - kitRadius - controller.GetSkinWidth(), TransformOf(controller).GetPosition().x, 1e-3f);
}

TEST_F(CharacterControllerTest, AWallAloneIsNotGroundAndAReceiverCanPushABody)
{
    CharacterController& controller = MakeController(Vector3f(0, 5, 0));
    Krelo::GameObject& crate = Make("Crate", Vector3f(1.0f, 6.0f, 0));
    Rigidbody& body = MakeBody(crate);
    body.SetUseGravity(false);
    AddBox(crate, Vector3f(1, 3, 1));
    EXPECT_EQ(int(kit::kControllerCollisionSides), controller.Move(Vector3f(0.5f, 0, 0)));
    EXPECT_FALSE(controller.IsGrounded());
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
    EXPECT_NEAR(x0 + 0.02f, TransformOf(controller).GetPosition().x, 1e-4f);
    EXPECT_NEAR(y0, TransformOf(controller).GetPosition().y, 0.01f);
    EXPECT_NEAR(1.0f, controller.GetVelocity().x, 1e-2f);
    // Walk off the ledge, then ask for the other way: in the air the old speed stays.
    int steps = 0;
    while (controller.IsGrounded() && steps++ < 200)
        controller.SimpleMove(Vector3f(3, 0, 0));
    ASSERT_FALSE(controller.IsGrounded());
    float const x1 = TransformOf(controller).GetPosition().x;
    controller.SimpleMove(Vector3f(-3, 0, 0));
    EXPECT_NEAR(x1 + 0.06f, TransformOf(controller).GetPosition().x, 1e-3f);
    // Landing ends the fall.
    steps = 0;
    while (!controller.IsGrounded() && steps++ < 200)
        controller.SimpleMove(Vector3f(0, 0, 0));
    EXPECT_TRUE(controller.IsGrounded());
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
    EXPECT_EQ(Vector3f(3, 6, 5), controller.GetKitController()->GetPosition());
    // Non-finite moves are refused by name and change nothing.
    LogRecorder log;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0, controller.Move(Vector3f(nan, 0, 0)));
    EXPECT_TRUE(LoggedErrorContaining(log, "CharacterController.Move"));
    controller.SimpleMove(Vector3f(0, 0, std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(LoggedErrorContaining(log, "CharacterController.SimpleMove"));
    EXPECT_EQ(Vector3f(3, 6, 5), controller.GetKitController()->GetPosition());
    EXPECT_EQ(Vector3f(3, 4, 5), TransformOf(controller).GetPosition());
}
} // namespace

// Raycast colliders: the kit capsule's height from the y scale, its unscaled pose offset, the trigger
// radius, reset values, and a body resting on its segments.

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

namespace
{
using RaycastColliderTest = PhysicsTest;

TEST_F(RaycastColliderTest, HeightTakesTheYScaleAndThePoseOffsetIsUnscaled)
{
    struct Case
    {
        Vector3f scale;
        float length;
        float height;
        Vector3f centre; // world centre of the kit capsule, the Transform at the origin
    };
    Case const cases[] = {
        {Vector3f(5, 2, 5), 1.0f, 2.0f, Vector3f(0, -1.0f, 0)},
        {Vector3f(1, 2, 1), 1.0f, 2.0f, Vector3f(0, -1.0f, 0)},
        {Vector3f(1, 1, 1), 0.0f, kMinSize, Vector3f(0, 0, 0)},
        {Vector3f(1, 1, 1), -3.0f, 3.0f, Vector3f(0, 1.5f, 0)},
    };
    for (Case const& c : cases)
    {
        Krelo::GameObject& thing = Make("Ray", Vector3f(0, 0, 0));
        thing.QueryComponent<Transform>()->SetLocalScale(c.scale);
        RaycastCollider& ray = AddTo<RaycastCollider>(thing);
        ray.SetLength(c.length);
        ASSERT_NE(nullptr, ray.GetShape());
        EXPECT_FLOAT_EQ(c.height, ray.GetShape()->GetHeight());
        kit::Pose const pose = ray.GetShape()->GetGlobalPose();
        EXPECT_NEAR(c.centre.y, pose.position.y, 1e-5f) << c.length;
        EXPECT_NEAR(kMinSize, ray.GetShape()->GetRadius(), 1e-9f);
        Destroy(&thing);
    }
}

TEST_F(RaycastColliderTest, TriggerRadiusAppliesAtTheNextCreateAndResetWithoutBoundsIsTheUnitRay)
{
    Krelo::GameObject& thing = Make("Ray", Vector3f(0, 0, 0));
    RaycastCollider& ray = AddTo<RaycastCollider>(thing);
    EXPECT_EQ(1.0f, ray.GetLength());
    EXPECT_EQ(Vector3f(0, 0, 0), ray.GetCenter());
    ray.SetIsTrigger(true);
    EXPECT_NEAR(kMinSize, ray.GetShape()->GetRadius(), 1e-9f);
    ray.Create();
    EXPECT_NEAR(0.05f, ray.GetShape()->GetRadius(), 1e-7f);
}

TEST_F(RaycastColliderTest, ABodyStandsOnItsSegmentsTips)
{
    MakeGround(0.0f);
    Krelo::GameObject& car = Make("Car", Vector3f(0, 2, 0));
    MakeBody(car);
    AddBox(car, Vector3f(2, 0.2f, 2));
    for (Vector3f const& corner : {Vector3f(-0.9f, 0, -0.9f), Vector3f(0.9f, 0, -0.9f), Vector3f(-0.9f, 0, 0.9f),
                                   Vector3f(0.9f, 0, 0.9f)})
    {
        Krelo::GameObject& leg = Make("Leg", corner + Vector3f(0, 2, 0));
        leg.QueryComponent<Transform>()->SetParent(car.QueryComponent<Transform>());
        AddTo<RaycastCollider>(leg).SetLength(0.5f);
    }
    Step(150);
    // The segments reach 0.5 below the box's centre: it rests there, not on its own bottom at 0.1.
    EXPECT_NEAR(0.5f, car.QueryComponent<Transform>()->GetPosition().y, 0.05f);
}
} // namespace

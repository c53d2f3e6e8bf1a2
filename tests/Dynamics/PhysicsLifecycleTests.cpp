// Bodies and shapes across the lifecycle of their objects: parking in the inactive scene and coming back,
// colliders finding a new body when theirs is destroyed, the active scene replaced between levels, a
// disabled constant force, and what an object collides with as its shapes and centre of mass change.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Platform/PhysicsKit/PhysicsScene.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace
{
bool RayDownHits(Vector3f const& from, Collider const* expected)
{
    RaycastHit hit;
    if (!GetPhysicsManager()->Raycast(Ray(from, Vector3f(0, -1, 0)), 100.0f, hit, -1))
        return false;
    return expected == nullptr || hit.collider == expected;
}

TEST_F(PhysicsTest, DeactivatedBodyIsParkedWithItsStateAndResumesOnReactivation)
{
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 10, 0));
    Rigidbody& body = MakeBody(ball);
    SphereCollider& sphere = AddSphere(ball, 0.5f);
    body.SetUseGravity(false);
    body.SetMass(2.5f);
    body.SetVelocity(Vector3f(3, 0, 0));
    body.SetAngularVelocity(Vector3f(0, 1, 0));
    Step(1);
    ASSERT_TRUE(body.IsInActiveScene());
    ASSERT_TRUE(RayDownHits(Vector3f(0.06f, 20, 0), &sphere));
    Transform& transform = *ball.QueryComponent<Transform>();
    float const parkedAt = transform.GetPosition().x;

    ball.Deactivate(Krelo::kDeactivateNormal);
    ASSERT_NE(nullptr, body.GetActor());
    EXPECT_FALSE(body.IsInActiveScene());
    EXPECT_EQ(GetInactiveDynamicsScene(), &body.GetActor()->GetScene());
    Step(20);
    EXPECT_EQ(parkedAt, transform.GetPosition().x);
    EXPECT_FALSE(RayDownHits(Vector3f(parkedAt, 20, 0), nullptr)) << "an inactive collider still stops rays";

    ball.Activate();
    ASSERT_TRUE(body.IsInActiveScene());
    EXPECT_EQ(GetDynamicsScene(), &body.GetActor()->GetScene());
    EXPECT_NEAR(3.0f, body.GetVelocity().x, 1e-4f);
    EXPECT_NEAR(1.0f, body.GetAngularVelocity().y, 1e-3f);
    EXPECT_FLOAT_EQ(2.5f, body.GetMass());
    EXPECT_FALSE(body.GetUseGravity());
    EXPECT_TRUE(RayDownHits(Vector3f(parkedAt, 20, 0), &sphere));
    Step(10);
    EXPECT_NEAR(parkedAt + 3.0f * 10 * kStep, transform.GetPosition().x, 1e-3f);
    EXPECT_NEAR(10.0f, transform.GetPosition().y, 1e-4f);
}

TEST_F(PhysicsTest, DeactivatedChildBodyLeavesItsParentsSimulationAlone)
{
    // A nested body parked on its own: the parent goes on falling, the child stays where it was.
    Krelo::GameObject& parent = Make("Parent", Vector3f(0, 10, 0));
    Rigidbody& parentBody = MakeBody(parent);
    AddSphere(parent, 0.5f);
    Krelo::GameObject& child = Make("Child", Vector3f(5, 10, 0));
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    Rigidbody& childBody = MakeBody(child);
    AddSphere(child, 0.5f);
    child.Deactivate(Krelo::kDeactivateNormal);
    Step(10);
    EXPECT_TRUE(parentBody.IsInActiveScene());
    EXPECT_FALSE(childBody.IsInActiveScene());
    EXPECT_LT(parentBody.GetVelocity().y, -1.0f);
    EXPECT_NEAR(0.0f, childBody.GetVelocity().y, 1e-5f);
}

TEST_F(PhysicsTest, CollidersReattachUpTheHierarchyThenBecomeStaticWhenTheirBodiesGo)
{
    Krelo::GameObject& parent = Make("Parent", Vector3f(0, 10, 0));
    Rigidbody& parentBody = MakeBody(parent);
    parentBody.SetUseGravity(false);
    SphereCollider& parentSphere = AddSphere(parent, 0.5f);
    Krelo::GameObject& child = Make("Child", Vector3f(3, 10, 0));
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    Rigidbody& childBody = MakeBody(child);
    SphereCollider& childSphere = AddSphere(child, 0.5f);
    ASSERT_EQ(&childBody, childSphere.GetRigidbody());
    ASSERT_EQ(1u, childBody.GetActor()->GetShapes().size());

    // The child's body goes: its collider joins the parent's actor, posed at its own place.
    Destroy(&childBody);
    ASSERT_EQ(&parentBody, childSphere.GetRigidbody());
    ASSERT_NE(nullptr, childSphere.GetShape());
    std::vector<kit::Shape*> const& shapes = parentBody.GetActor()->GetShapes();
    EXPECT_EQ(2u, shapes.size());
    EXPECT_NE(shapes.end(), std::find(shapes.begin(), shapes.end(), childSphere.GetShape()));
    EXPECT_TRUE(RayDownHits(Vector3f(3, 20, 0), &childSphere));
    // Pushing the parent carries both shapes.
    parentBody.SetVelocity(Vector3f(0, 0, 2));
    Step(10);
    EXPECT_TRUE(RayDownHits(Vector3f(3, 20, 0.4f), &childSphere));
    EXPECT_TRUE(RayDownHits(Vector3f(0, 20, 0.4f), &parentSphere));

    // The parent's body goes too: both colliders become static shapes where they stand.
    Vector3f const childAt = child.QueryComponent<Transform>()->GetPosition();
    Destroy(&parentBody);
    for (Collider* collider : {static_cast<Collider*>(&parentSphere), static_cast<Collider*>(&childSphere)})
    {
        EXPECT_EQ(nullptr, collider->GetRigidbody());
        ASSERT_NE(nullptr, collider->GetShape());
        EXPECT_FALSE(collider->GetShape()->GetActor().IsDynamic());
    }
    Step(10);
    EXPECT_EQ(childAt, child.QueryComponent<Transform>()->GetPosition());
    EXPECT_TRUE(RayDownHits(childAt + Vector3f(0, 10, 0), &childSphere));
}

TEST_F(PhysicsTest, SceneIsReplacedBetweenLevelsOnlyWhenEmptyAndKeepsMaterialsAndGravity)
{
    PhysicMaterial& bouncy = MakeMaterial(0.3f, 0.7f);
    Manager().SetGravity(Vector3f(0, -4, 0));
    // A marker the kit's defaults do not have: it survives only in the scene that was not replaced.
    GetDynamicsScene()->SetGroupCollisionFlag(5, 6, false);

    // Something kept across the load (a static collider) holds the scene.
    Krelo::GameObject& kept = Make("Kept", Vector3f(0, 0, 0));
    AddBox(kept, Vector3f(1, 1, 1));
    Manager().RecreateScene();
    EXPECT_FALSE(GetDynamicsScene()->GetGroupCollisionFlag(5, 6)) << "a scene with a shape was replaced";
    SInt32 const keptID = kept.GetInstanceID();
    Destroy(&kept);
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), keptID));
    ASSERT_EQ(0, GetDynamicsScene()->GetNbActors());

    Manager().RecreateScene();
    kit::Scene& scene = *GetDynamicsScene();
    EXPECT_TRUE(scene.GetGroupCollisionFlag(5, 6)) << "the empty scene was kept";
    EXPECT_FALSE(scene.GetGroupCollisionFlag(3, 3));
    EXPECT_EQ(Vector3f(0, -4, 0), scene.GetGravity());
    ASSERT_NE(nullptr, bouncy.GetKitMaterial());
    EXPECT_EQ(bouncy.GetKitMaterial(), scene.GetMaterialFromIndex(bouncy.GetMaterialIndex()));
    EXPECT_FLOAT_EQ(0.3f, bouncy.GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.7f, bouncy.GetBouncyness());

    // The new scene simulates, with the reports installed and the kept gravity.
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 10, 0));
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, 0.5f).SetMaterial(&bouncy);
    MessageProbe& probe = AddProbe(ball);
    MakeGround(9.0f);
    Step(10);
    EXPECT_NEAR(-4.0f * 10 * kStep, body.GetVelocity().y, 0.05f);
    Step(40);
    ASSERT_FALSE(probe.received.empty());
    EXPECT_EQ("OnCollisionEnter", probe.received.front().message);
}

TEST_F(PhysicsTest, DisabledConstantForceAddsNothing)
{
    // The fixed-step behaviour list drives the force, as in the player loop.
    ManagerContext& context = GetManagerContext();
    Object* fixed = Object::Produce(ClassID(FixedBehaviourManager));
    Object* previous = context.m_Managers[ManagerContext::kFixedBehaviourManager];
    context.m_Managers[ManagerContext::kFixedBehaviourManager] = fixed;

    Krelo::GameObject& thing = Make("Rocket", Vector3f(0, 10, 0));
    Rigidbody& body = MakeBody(thing);
    AddSphere(thing, 0.5f);
    body.SetUseGravity(false);
    body.SetAngularDrag(0.0f);
    std::string error;
    ConstantForce& push = *static_cast<ConstantForce*>(AddComponent(thing, ClassID(ConstantForce), nullptr, &error));
    push.SetForce(Vector3f(1, 0, 0));
    push.SetRelativeForce(Vector3f(0, 1, 0));
    // Spinning about y keeps the relative force along world y.
    push.SetTorque(Vector3f(0, 1, 0));
    push.SetRelativeTorque(Vector3f(0, 0.5f, 0));
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i)
        {
            GetFixedBehaviourManager()->Update();
            Step(1);
        }
    };
    run(5);
    Vector3f const velocity = body.GetVelocity();
    Vector3f const spin = body.GetAngularVelocity();
    EXPECT_NEAR(5 * kStep, velocity.x, 1e-4f);
    EXPECT_GT(velocity.y, 0.0f);
    EXPECT_GT(Magnitude(spin), 0.0f);

    push.SetEnabled(false);
    run(5);
    EXPECT_NEAR(0.0f, Magnitude(body.GetVelocity() - velocity), 1e-5f);
    EXPECT_NEAR(0.0f, Magnitude(body.GetAngularVelocity() - spin), 1e-5f);

    push.SetEnabled(true);
    run(5);
    EXPECT_NEAR(10 * kStep, body.GetVelocity().x, 1e-4f);

    context.m_Managers[ManagerContext::kFixedBehaviourManager] = previous;
    DestroyObject(fixed);
}
} // namespace

namespace
{
// Whether the body's object collides with the collider's own shape (no compound around it).
bool CollidesWithItsShape(Rigidbody& body, Collider& collider)
{
    return body.GetActor()->GetCollisionObject()->getCollisionShape() == collider.GetShape()->GetGeometry();
}

// The collider that the body's first collision with the ground names on the body's side.
Collider* FirstContactCollider(MessageProbe const& probe)
{
    for (MessageProbe::Received const& r : probe.received)
        if (r.message == "OnCollisionEnter" && !r.contacts.empty())
            return r.contacts.front().thisCollider;
    return nullptr;
}
} // namespace

TEST_F(PhysicsTest, AnObjectCollidesWithItsOneShapeItselfAndWithACompoundOfSeveral)
{
    BoxCollider& ground = MakeGround();
    EXPECT_EQ(ground.GetShape()->GetGeometry(), ground.GetShape()->GetActor().GetCollisionObject()->getCollisionShape());
    struct Case
    {
        char const* name;
        Vector3f boxCentre;   // the box's centre on its object
        bool secondCollider;  // a sphere on a child object below the box
        bool movedMassCentre; // the centre of mass set off the box
        bool itself;          // the object collides with the box itself
    };
    Case const cases[] = {
        {"a box at its object's origin", Vector3f(0, 0, 0), false, false, true},
        {"a box off its object's origin, the centre of mass worked out again", Vector3f(0, 0.5f, 0), false, false, true},
        {"a box off the centre of mass set", Vector3f(0, 0, 0), false, true, false},
        {"a box and a sphere", Vector3f(0, 0, 0), true, false, false},
    };
    float x = 0.0f;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        x += 5.0f;
        Krelo::GameObject& object = Make("Body", Vector3f(x, 2.0f, 0));
        Rigidbody& body = MakeBody(object);
        BoxCollider& box = AddBox(object, Vector3f(1, 1, 1));
        box.SetCenter(c.boxCentre);
        body.SetMass(1.0f); // the centre of mass from the shapes again
        Collider* lowest = &box;
        if (c.secondCollider)
        {
            Krelo::GameObject& child = Make("Foot", Vector3f(x, 1.0f, 0));
            child.QueryComponent<Transform>()->SetParent(object.QueryComponent<Transform>());
            lowest = &AddSphere(child, 0.25f);
        }
        if (c.movedMassCentre)
            body.SetCenterOfMass(Vector3f(0.2f, 0.3f, 0));
        EXPECT_EQ(c.itself, CollidesWithItsShape(body, box));
        // Whichever it collides with, the contact names the collider that touched.
        MessageProbe& probe = AddProbe(object);
        Step(60);
        EXPECT_EQ(lowest, FirstContactCollider(probe));
        EXPECT_GT(object.QueryComponent<Transform>()->GetPosition().y + c.boxCentre.y, 0.2f) << "fell through the ground";
        if (c.movedMassCentre)
        {
            // Back on the box, the object collides with the box itself again and stays on the ground.
            body.SetCenterOfMass(Vector3f(0, 0, 0));
            EXPECT_TRUE(CollidesWithItsShape(body, box));
            probe.received.clear();
            body.WakeUp();
            Step(30);
            ASSERT_FALSE(probe.received.empty());
            ASSERT_FALSE(probe.received.back().contacts.empty());
            EXPECT_EQ(&box, probe.received.back().contacts.front().thisCollider);
            EXPECT_NEAR(0.5f, object.QueryComponent<Transform>()->GetPosition().y, 0.05f);
        }
    }
}

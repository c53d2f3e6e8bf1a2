// Scene queries: rays, overlaps and ignored pairs, with layer masks.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Intersection.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <algorithm>
#include <limits>

namespace
{
// The tests here move one object onto this layer and leave the others on the layer Make gives
// them, so kGroundMask (1 << 10, or 1024) picks that object out, its complement picks the rest,
// and -1 lets every layer through.
int const kGroundLayer = 10;
int const kGroundMask = 1 << kGroundLayer;
float const kInfinity = std::numeric_limits<float>::infinity();

// The rows come in pairs around the side faces at 0.4 from the centre: 0.405 and 0.41 must miss,
// 0.39 must hit. The same offsets are tried at the origin and at (-15, 1, -8), since the result
// must not depend on where the box stands.
TEST_F(PhysicsTest, RaysGrazingABoxHitOnlyInsideItsFaces)
{
    // Rays straight down a hundredth or less beside a box's side face miss it, also far from the origin
    // (a convex cast in world coordinates reports such rays as hits), and rays just inside hit its top.
    struct Case
    {
        Vector3f box;
        Vector3f offset; // of the ray from the box's centre; the box's half size is 0.4
        bool hits;
    };
    Case const cases[] = {
        {Vector3f(0, 1, 0), Vector3f(0.2f, 0, 0.405f), false},  {Vector3f(0, 1, 0), Vector3f(0.2f, 0, 0.41f), false},
        {Vector3f(0, 1, 0), Vector3f(0.2f, 0, 0.39f), true},    {Vector3f(-15, 1, -8), Vector3f(-0.34f, 0, -0.41f), false},
        {Vector3f(-15, 1, -8), Vector3f(-0.34f, 0, -0.39f), true}, {Vector3f(-15, 1, -8), Vector3f(-0.41f, 0, 0.0f), false},
    };
    for (Case const& c : cases)
    {
        // Three rows share one position, so each box has to be gone before the next is made, or a
        // ray meant to miss could report a leftover.
        Krelo::GameObject& holder = Make("Box", c.box);
        AddBox(holder, Vector3f(0.8f, 0.8f, 0.8f));
        // The offsets have no y part, so each ray starts 9 above the box's centre, 8.6 above its
        // top face.
        Vector3f const from = c.box + c.offset + Vector3f(0, 9, 0);
        RaycastHit hit;
        bool const found = Manager().Raycast(Ray(from, Vector3f(0, -1, 0)), 100.0f, hit, -1);
        EXPECT_EQ(c.hits, found) << "box at " << c.box.x << ", " << c.box.z << ", ray at " << c.offset.x << ", " << c.offset.z;
        // Near an edge the kit's convex cast places the point within a few millimetres of the face.
        if (found)
        {
            EXPECT_NEAR(c.box.y + 0.4f, hit.point.y, 0.01f) << c.offset.x << ", " << c.offset.z;
        }
        Destroy(&holder);
        // Destroy leaves the id in m_Made. Removing the last entry is right only while the box is
        // the newest object made, so anything made later in this loop body would need its own
        // removal.
        m_Made.pop_back();
    }
}

TEST_F(PhysicsTest, GroundRayOnLayerMaskPassesThroughOtherLayers)
{
    BoxCollider& ground = MakeGround(0.0f, kGroundLayer);
    Krelo::GameObject& crate = Make("Crate", Vector3f(0, 2, 0));
    BoxCollider& box = AddBox(crate, Vector3f(1, 1, 1));
    // From y = 5 the crate's top at 2.5 is 2.5 away and the ground at 0 is 5 away. The crate hides
    // the ground unless the mask filters it out.
    Ray const down(Vector3f(0, 5, 0), Vector3f(0, -1, 0));
    struct Case
    {
        int mask;
        float distance;
        Collider* expected;
        float expectedDistance;
    };
    // The rows cover a mask that skips the nearer crate, an empty mask that hits nothing, a length
    // of 4 that stops short of the ground at 5, and an infinite length, which must work like a
    // finite one.
    Case const cases[] = {
        {kGroundMask, 10.0f, &ground, 5.0f}, {-1, 10.0f, &box, 2.5f},      {0, 10.0f, nullptr, 0.0f},
        {kGroundMask, 4.0f, nullptr, 0.0f},  {kGroundMask, kInfinity, &ground, 5.0f},
        {~kGroundMask, 10.0f, &box, 2.5f},
    };
    for (Case const& c : cases)
    {
        RaycastHit hit;
        // A raycast that returned true without filling in the collider would then fail the
        // comparison below.
        hit.collider = nullptr;
        bool const found = Manager().Raycast(down, c.distance, hit, c.mask);
        EXPECT_EQ(c.expected != nullptr, found) << "mask " << c.mask << " distance " << c.distance;
        // RaycastTest returns no hit, but must agree with Raycast for every mask and length.
        EXPECT_EQ(c.expected != nullptr, Manager().RaycastTest(down, c.distance, c.mask));
        if (!found)
            continue;
        EXPECT_EQ(c.expected, hit.collider);
        EXPECT_NEAR(c.expectedDistance, hit.distance, 1e-3f);
        EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f);
        EXPECT_NEAR(5.0f - c.expectedDistance, hit.point.y, 1e-3f);
    }
}

TEST_F(PhysicsTest, RaycastAllReportsEveryColliderOnTheRayAndReusesItsBuffer)
{
    MakeGround(0.0f, kGroundLayer);
    Krelo::GameObject& a = Make("A", Vector3f(0, 2, 0));
    AddBox(a, Vector3f(1, 1, 1));
    Krelo::GameObject& b = Make("B", Vector3f(0, 4, 0));
    AddSphere(b, 0.5f);
    Ray const down(Vector3f(0, 10, 0), Vector3f(0, -1, 0));
    // The result is a reference to a buffer that the next RaycastAll overwrites, so its size has
    // to be checked before the second call. The three hits are the ball, the crate and the ground.
    std::vector<RaycastHit> const& all = Manager().RaycastAll(down, kInfinity, -1);
    EXPECT_EQ(3u, all.size());
    std::vector<RaycastHit> const& grounds = Manager().RaycastAll(down, kInfinity, kGroundMask);
    // The same address shows the buffer is shared: from here on, all holds the ground-only result
    // too.
    EXPECT_EQ(&all, &grounds);
    EXPECT_EQ(1u, grounds.size());
}

TEST_F(PhysicsTest, OverlapSphereKeepsOnlyShapesTheSphereTouches)
{
    Krelo::GameObject& crate = Make("Crate", Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(crate, Vector3f(2, 2, 2));
    Krelo::GameObject& ball = Make("Ball", Vector3f(3, 0, 0));
    ball.SetLayer(kGroundLayer);
    SphereCollider& sphere = AddSphere(ball, 0.5f);
    // The box spans -1 to 1 on each axis and the ball spans 2.5 to 3.5 in x. A query at x = 1.5
    // with radius 1.1 reaches from 0.4 to 2.6 and so touches both.
    struct Case
    {
        Vector3f centre;
        float radius;
        int mask;
        std::vector<Collider*> expected;
    };
    // (1.6, 1.6, 0) with radius 0.75 meets the box's bounds but not its surface (0.85 away from the edge).
    Case const cases[] = {
        {Vector3f(0, 0, 0), 0.1f, -1, {&box}},
        {Vector3f(1.5f, 0, 0), 1.1f, -1, {&box, &sphere}},
        {Vector3f(1.5f, 0, 0), 1.1f, kGroundMask, {&sphere}},
        {Vector3f(1.6f, 1.6f, 0), 0.75f, -1, {}},
        {Vector3f(1.5f, 0, 0), 1.1f, 0, {}},
    };
    for (Case const& c : cases)
    {
        std::vector<Collider*> found = Manager().OverlapSphere(c.centre, c.radius, c.mask);
        // The order of the overlaps is not part of what is tested, so both lists are sorted by
        // address before they are compared.
        std::sort(found.begin(), found.end());
        std::vector<Collider*> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, found) << c.centre.x << "," << c.centre.y << " r " << c.radius << " mask " << c.mask;
        EXPECT_EQ(!expected.empty(), Manager().SphereTest(c.centre, c.radius, c.mask));
    }
    // The capsule's end at x = -1.5 reaches -0.9 with radius 0.6, past the box's face at -1, but
    // only -1.1 with radius 0.4.
    EXPECT_TRUE(Manager().CapsuleTest(Vector3f(-3, 0, 0), Vector3f(-1.5f, 0, 0), 0.6f, -1));
    EXPECT_FALSE(Manager().CapsuleTest(Vector3f(-3, 0, 0), Vector3f(-1.5f, 0, 0), 0.4f, -1));
}

TEST_F(PhysicsTest, IgnoredPairPassesThroughUntilTheIgnoreIsLifted)
{
    BoxCollider& ground = MakeGround();
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, 1.0f, 0));
    MakeBody(ball);
    SphereCollider& sphere = AddSphere(ball, 0.5f);
    Manager().IgnoreCollision(sphere, ground, true);
    Step(30);
    // Resting on the ground would leave the centre at 0.5, so a centre below 0 means the ball went
    // through.
    EXPECT_LT(ball.QueryComponent<Transform>()->GetPosition().y, 0.0f);

    // The ball goes back above the ground before the pair may collide again; otherwise it would
    // start the second half below the surface.
    ball.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1.0f, 0));
    Manager().IgnoreCollision(sphere, ground, false);
    Step(60);
    EXPECT_NEAR(0.5f, ball.QueryComponent<Transform>()->GetPosition().y, 0.05f);
}

// The near box lies on the ray with its face at z = 1.5, so a scene query would stop there. The
// sphere's own raycast must ignore it and report its front at 6 - 1 = 5, and a length of 4 must
// find nothing.
TEST_F(PhysicsTest, ColliderRaycastSeesOnlyItsOwnShape)
{
    Krelo::GameObject& near = Make("Near", Vector3f(0, 0, 2));
    AddBox(near, Vector3f(1, 1, 1));
    Krelo::GameObject& far = Make("Far", Vector3f(0, 0, 6));
    SphereCollider& sphere = AddSphere(far, 1.0f);
    RaycastHit hit;
    ASSERT_TRUE(sphere.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, hit));
    EXPECT_EQ(&sphere, hit.collider);
    EXPECT_NEAR(5.0f, hit.distance, 1e-3f);
    EXPECT_FALSE(sphere.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 4.0f, hit));
}

TEST_F(PhysicsTest, RaysFromJustAboveAFaceHitItAtTheRightDistance)
{
    // Straight down onto the top (y = 0) of a box, a sphere, a capsule and a triangle mesh, from heights
    // down to a tenth of a millimetre: every query hits at the height, within a tenth of a millimetre.
    Krelo::GameObject& boxHolder = Make("Box", Vector3f(0, -0.5f, 0));
    Collider& box = AddBox(boxHolder, Vector3f(1, 1, 1));
    Collider& sphere = AddSphere(Make("Sphere", Vector3f(3, -0.5f, 0)), 0.5f);
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(Make("Capsule", Vector3f(6, -1, 0)));
    capsule.SetRadius(0.5f);
    capsule.SetHeight(2.0f);
    Mesh* quad = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    // The mesh does not come from Make, so its id is added to the fixture's list by hand, ahead of
    // the objects.
    m_Made.insert(m_Made.begin(), quad->GetInstanceID());
    Vector3f const corners[] = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1)};
    // Both triangles are wound so that their normals point up, towards the rays; the check on the
    // normal below relies on it.
    UInt32 const triangles[] = {0, 2, 1, 1, 2, 3};
    quad->SetVertices(corners, 4);
    quad->SetTriangles(triangles, 6, 0, false);
    MeshCollider& mesh = AddTo<MeshCollider>(Make("Mesh", Vector3f(9, 0, 0)));
    mesh.SetSharedMesh(quad);
    // And a box far from the origin, turned about y.
    Krelo::GameObject& farHolder = Make("Far", Vector3f(-150, -0.5f, 80));
    // A turn about y keeps the top face level at y = 0, so the same heights apply. The ray lands
    // about 0.22 from the centre, inside the face at any such angle.
    farHolder.QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
    Collider& far = AddBox(farHolder, Vector3f(1, 1, 1));
    struct Target
    {
        Collider* collider;
        float x, z;
    };
    // Targets stand far enough apart for each ray to meet one collider, which the RaycastAll count
    // relies on. The mesh is struck at local (0.3, 0.2), off the diagonal its two triangles share.
    Target const targets[] = {{&box, 0.2f, 0.1f}, {&sphere, 3, 0}, {&capsule, 6, 0}, {&mesh, 9.3f, 0.2f}, {&far, -150.1f, 80.2f}};
    float const heights[] = {0.0001f, 0.001f, 0.008f, 0.0099f, 0.0101f, 0.016f, 0.05f, 0.2f, 1.0f};
    for (Target const& target : targets)
        for (float height : heights)
        {
            Ray const down(Vector3f(target.x, height, target.z), Vector3f(0, -1, 0));
            std::string const where = target.collider->GetGameObject().GetName() + " from " + std::to_string(height);
            RaycastHit hit;
            ASSERT_TRUE(Manager().Raycast(down, 2.0f, hit, -1)) << where;
            EXPECT_EQ(target.collider, hit.collider) << where;
            EXPECT_NEAR(height, hit.distance, 1e-4f) << where;
            EXPECT_NEAR(0.0f, hit.point.y, 1e-4f) << where;
            EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f) << where;
            EXPECT_TRUE(Manager().RaycastTest(down, 2.0f, -1)) << where;
            std::vector<RaycastHit> const& all = Manager().RaycastAll(down, 2.0f, -1);
            ASSERT_EQ(1u, all.size()) << where;
            EXPECT_NEAR(height, all[0].distance, 1e-4f) << where;
            RaycastHit own;
            ASSERT_TRUE(target.collider->Raycast(down, 2.0f, own)) << where;
            EXPECT_NEAR(height, own.distance, 1e-4f) << where;
            // Short of the face, nothing.
            EXPECT_FALSE(Manager().RaycastTest(down, height * 0.9f, -1)) << where;
        }
}

// Each ray is cast against one collider alone, so the other shapes cannot affect a row. Starting
// inside counts as a miss even though the ray leaves through the surface.
TEST_F(PhysicsTest, RaysThatStartInsideASolidShapeOrPassItByMissIt)
{
    Collider& box = AddBox(Make("Box", Vector3f(0, 0, 0)), Vector3f(2, 2, 2));
    Collider& sphere = AddSphere(Make("Sphere", Vector3f(5, 0, 0)), 1.0f);
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(Make("Capsule", Vector3f(10, 0, 0)));
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    struct Case
    {
        Collider* collider;
        Vector3f from, direction;
        bool hits;
        float distance;
    };
    // At 1.3 above the capsule's centre the ray is 0.3 above the cap's centre, where the cap is
    // sqrt(0.25 - 0.09) = 0.4 wide to each side. It therefore hits at x = 9.6, 1.6 from its start
    // at 8, against 1.5 on the straight side.
    Case const cases[] = {
        {&box, Vector3f(0, 0, 0), Vector3f(0, 1, 0), false, 0},       {&box, Vector3f(-3, 0.5f, 0), Vector3f(1, 0, 0), true, 2},
        {&box, Vector3f(-3, 1.01f, 0), Vector3f(1, 0, 0), false, 0},  {&sphere, Vector3f(5, 0.5f, 0), Vector3f(1, 0, 0), false, 0},
        {&sphere, Vector3f(2, 0, 0), Vector3f(1, 0, 0), true, 2},     {&sphere, Vector3f(2, 1.01f, 0), Vector3f(1, 0, 0), false, 0},
        // The capsule's cap centres are 1 above and below its centre.
        {&capsule, Vector3f(10, 1.2f, 0), Vector3f(0, 1, 0), false, 0}, {&capsule, Vector3f(10, 4, 0), Vector3f(0, -1, 0), true, 2.5f},
        {&capsule, Vector3f(8, 0.5f, 0), Vector3f(1, 0, 0), true, 1.5f}, {&capsule, Vector3f(8, 1.3f, 0), Vector3f(1, 0, 0), true, 1.6f},
        {&capsule, Vector3f(8, 1.51f, 0), Vector3f(1, 0, 0), false, 0},
    };
    for (Case const& c : cases)
    {
        RaycastHit hit;
        bool const found = c.collider->Raycast(Ray(c.from, c.direction), 10.0f, hit);
        EXPECT_EQ(c.hits, found) << c.collider->GetGameObject().GetName() << " from " << c.from.x << ", " << c.from.y;
        // The distance is compared only for a hit that was expected; an unexpected one has already
        // failed above and its row has no real distance.
        if (found && c.hits)
        {
            EXPECT_NEAR(c.distance, hit.distance, 1e-4f) << c.collider->GetGameObject().GetName() << " from " << c.from.y;
        }
    }
}
} // namespace

// The effects' queries as the player installs them: particle rays and flare occlusion rays answered by
// the physics world, with its layers and distances.

#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Filters/Effects/FlareOcclusionQuery.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Misc/Player/PhysicsEffectQueries.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <limits>

namespace
{
TEST_F(PhysicsTest, ParticleAndFlareRaysAreAnsweredByThePhysicsWorld)
{
    InstallPhysicsEffectQueries();
    BoxCollider& ground = MakeGround(0.0f, 10);
    UInt32 const groundMask = 1u << 10;
    Vector3f const from(0, 5, 0), down(0, -1, 0);

    ParticleRaycastFunction* particleRay = WorldParticleCollider::GetRaycastFunction();
    ASSERT_NE(particleRay, nullptr);
    ParticleRayHit hit{};
    ASSERT_TRUE(particleRay(from, down, 10.0f, groundMask, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.colliderInstanceID, ground.GetInstanceID());
    EXPECT_FALSE(particleRay(from, down, 4.0f, groundMask, hit)) << "short of the ground";
    EXPECT_FALSE(particleRay(from, down, 10.0f, 1u << 3, hit)) << "another layer";

    FlareOcclusionQuery* occlusion = FlareManager::GetOcclusionQuery();
    ASSERT_NE(occlusion, nullptr);
    float const unbounded = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(occlusion->RaycastTest(Ray(from, down), unbounded, groundMask));
    EXPECT_FALSE(occlusion->RaycastTest(Ray(from, -down), unbounded, groundMask)) << "away from the ground";
    EXPECT_FALSE(occlusion->RaycastTest(Ray(from, down), 4.0f, groundMask));

    RemovePhysicsEffectQueries();
    EXPECT_EQ(WorldParticleCollider::GetRaycastFunction(), nullptr);
    EXPECT_EQ(FlareManager::GetOcclusionQuery(), nullptr);
}
} // namespace

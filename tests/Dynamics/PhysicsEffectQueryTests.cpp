// The effects' queries as the player installs them: particle rays and flare occlusion rays answered by
// the physics world, with its layers and distances.

#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Filters/Effects/FlareOcclusionQuery.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Misc/Player/PhysicsEffectQueries.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <limits>
#include <string>

namespace
{
// Each query is fetched through the static getter of the class that uses it, not from the physics
// code, so the test covers the installation as well as the answers.
TEST_F(PhysicsTest, ParticleAndFlareRaysAreAnsweredByThePhysicsWorld)
{
    // Must come before either getter is read, as both are expected to be null again once the
    // queries are removed.
    InstallPhysicsEffectQueries();
    BoxCollider& ground = MakeGround(0.0f, 10);
    // Bit 10 matches the layer given to MakeGround, so only a mask containing that bit can find
    // this ground.
    UInt32 const groundMask = 1u << 10;
    // The start is 5 units above the ground's surface at y = 0: a ray of length 10 reaches it,
    // while one of length 4 stops at y = 1.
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
    // The negated direction points up from y = 5, so even an infinite length meets nothing.
    EXPECT_FALSE(occlusion->RaycastTest(Ray(from, -down), unbounded, groundMask)) << "away from the ground";
    EXPECT_FALSE(occlusion->RaycastTest(Ray(from, down), 4.0f, groundMask));

    // The queries are shared static state, so they are taken out again to keep them from reaching
    // other tests.
    RemovePhysicsEffectQueries();
    EXPECT_EQ(WorldParticleCollider::GetRaycastFunction(), nullptr);
    EXPECT_EQ(FlareManager::GetOcclusionQuery(), nullptr);
}

TEST_F(PhysicsTest, SlowAndFastWorldParticlesBounceOffAFloorAndNoneEndsBelowIt)
{
    // Particles falling onto a box floor at 0.2 to 5 units/s, moved a 60th of a second at a time as the
    // animator moves them, then collided: each bounces, none is ever below the floor.
    InstallPhysicsEffectQueries();
    MakeGround(0.0f);
    float const speeds[] = {0.2f, 0.35f, 0.6f, 1.0f, 1.8f, 2.2f, 5.0f};
    std::string error;
    Krelo::GameObject& system = Make("Sparks", Vector3f(0, 0, 0));
    EllipsoidParticleEmitter* emitter =
        static_cast<EllipsoidParticleEmitter*>(AddComponent(system, "EllipsoidParticleEmitter", &error));
    ASSERT_NE(emitter, nullptr) << error;
    WorldParticleCollider* collider = static_cast<WorldParticleCollider*>(AddComponent(system, "WorldParticleCollider", &error));
    ASSERT_NE(collider, nullptr) << error;
    // With no emission, the particles written below are the only ones, and index i keeps matching
    // speeds[i].
    emitter->m_MinEmission = emitter->m_MaxEmission = 0;
    emitter->m_UseWorldSpace = true;
    std::vector<SimpleParticle> particles;
    // Starting at y = 0.043, the slowest particle moves about 0.0033 a frame and needs some 13
    // frames to reach the floor, while the fastest moves about 0.083 and is already at y = -0.040
    // before its first collision pass.
    for (size_t i = 0; i < sizeof speeds / sizeof speeds[0]; ++i)
        particles.push_back({Vector3f(float(i) * 0.5f, 0.043f, 0), Vector3f(0, -speeds[i], 0), 0.1f, 100, ColorRGBAf(1, 1, 1, 1)});
    emitter->WriteParticles(particles.data(), int(particles.size()));
    // The collider is handed this struct rather than the emitter, so world space is set here too.
    emitter->GetPrivateInfo().worldSpace = true;
    float const dt = 1 / 60.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        for (int i = 0; i < emitter->GetParticleCount(); ++i)
            emitter->GetPositions()[i] += emitter->GetParticles()[i].velocity * dt;
        collider->UpdateParticleCollider(emitter->GetPositions(), emitter->GetParticles(), emitter->GetPrivateInfo(), dt);
        // An unchanged count shows that no particle was dropped, which would also shift the
        // indices used below.
        ASSERT_EQ(int(particles.size()), emitter->GetParticleCount());
        for (int i = 0; i < emitter->GetParticleCount(); ++i)
            ASSERT_GE(emitter->GetPositions()[i].y, 0.0f) << "speed " << speeds[i] << ", frame " << frame;
    }
    // Nothing in the loop applies gravity, so the velocity after a single bounce persists: falling
    // at 5 becomes rising at 2.5. A second bounce would leave a different value.
    for (int i = 0; i < emitter->GetParticleCount(); ++i)
        EXPECT_NEAR(0.5f * speeds[i], emitter->GetParticles()[i].velocity.y, 1e-4f) << "speed " << speeds[i];
    RemovePhysicsEffectQueries();
}
} // namespace

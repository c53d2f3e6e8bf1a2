// The world collider against boxes given to it through the raycast function: the bounce with its
// damping and offset, life lost per collision, the kill speed, resting particles, local-space systems,
// the collision messages, and game objects destroyed while a message is delivered.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Filters/Particles/ParticleTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Box
{
    Vector3f min, max;
    SInt32 collider;
};
std::vector<Box> gBoxes;
int gRays = 0;

// Nearest entry of the ray into a box within its length: the slab test, the normal of the face entered.
bool RaycastBoxes(const Vector3f& origin, const Vector3f& direction, float distance, UInt32, ParticleRayHit& hit)
{
    ++gRays;
    bool found = false;
    float nearest = distance;
    for (const Box& box : gBoxes)
    {
        float tmin = 0, tmax = distance;
        int axis = -1;
        bool inside = true;
        for (int a = 0; a < 3 && inside; ++a)
        {
            if (direction[a] == 0)
            {
                inside = origin[a] >= box.min[a] && origin[a] <= box.max[a];
                continue;
            }
            float t1 = (box.min[a] - origin[a]) / direction[a];
            float t2 = (box.max[a] - origin[a]) / direction[a];
            if (t1 > t2)
                std::swap(t1, t2);
            if (t1 > tmin)
            {
                tmin = t1;
                axis = a;
            }
            tmax = std::min(tmax, t2);
            inside = tmin <= tmax;
        }
        if (!inside || axis < 0 || tmin > nearest)
            continue;
        found = true;
        nearest = tmin;
        hit.point = origin + direction * tmin;
        hit.normal = Vector3f::zero;
        hit.normal[axis] = direction[axis] > 0 ? -1.0f : 1.0f;
        hit.colliderInstanceID = box.collider;
    }
    return found;
}

class ColliderTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        gBoxes.clear();
        gRays = 0;
        WorldParticleCollider::SetRaycastFunction(&RaycastBoxes);
        m_System = Make({"EllipsoidParticleEmitter", "WorldParticleCollider", "CollisionRecorder"});
        m_Emitter = Get<EllipsoidParticleEmitter>(m_System);
        m_Collider = Get<WorldParticleCollider>(m_System);
        m_Emitter->m_MinEmission = m_Emitter->m_MaxEmission = 0;
        // The floor: a box whose top is y = 0, carried by a game object of its own.
        m_Floor = Make({"CollisionRecorder"});
        gBoxes.push_back({Vector3f(-10, -1, -10), Vector3f(10, 0, 10), Get<CollisionRecorder>(m_Floor)->GetInstanceID()});
    }
    void TearDown() override
    {
        WorldParticleCollider::SetRaycastFunction(nullptr);
        ParticleTest::TearDown();
    }
    // Particles that have just moved one frame to the given positions with the given velocities.
    void Put(std::vector<SimpleParticle> const& particles)
    {
        m_Emitter->WriteParticles(particles.data(), int(particles.size()));
        m_Emitter->GetPrivateInfo().worldSpace = m_Emitter->m_UseWorldSpace;
    }
    void Collide()
    {
        m_Collider->UpdateParticleCollider(m_Emitter->GetPositions(), m_Emitter->GetParticles(), m_Emitter->GetPrivateInfo(),
                                           1 / 60.0f);
    }

    Krelo::GameObject* m_System = nullptr;
    Krelo::GameObject* m_Floor = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
};

SimpleParticle Falling(float x, float speed, float seconds = 10, float size = 1)
{
    // Just below the floor after a frame at this speed.
    return SimpleParticle{Vector3f(x, -speed / 120, 0), Vector3f(0, -speed, 0), size, seconds, ColorRGBAf(1, 1, 1, 1)};
}

TEST_F(ColliderTest, BouncesUpDampedAndOffTheSurface)
{
    Put({Falling(0, 4, 10, 2)});
    Collide();
    ASSERT_EQ(m_Emitter->GetParticleCount(), 1);
    EXPECT_NEAR(m_Emitter->GetParticles()[0].velocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(m_Emitter->GetPositions()[0].y, 0.02f, 1e-5f);
    EXPECT_EQ(m_Emitter->GetPrivateInfo().bounds.m_Max.y, m_Emitter->GetPositions()[0].y);
    EXPECT_EQ(gRays, 1);
}

TEST_F(ColliderTest, LifeAndSpeedDecideWhoSurvivesABounce)
{
    struct Case
    {
        char const* what;
        float loss, killSpeed, speed, seconds;
        bool survives;
        float secondsAfter;
    };
    const Case cases[] = {
        {"no loss", 0, 0, 4, 0.5f, true, 0.5f},
        {"a second lost of half a second left", 1, 0, 4, 0.5f, false, 0},
        {"a quarter lost", 0.25f, 0, 4, 0.5f, true, 0.25f},
        {"a huge loss saturates", 1e30f, 0, 4, 0.5f, false, 0},
        {"slower than the kill speed after the bounce", 0, 1, 1.8f, 1, false, 0},
        {"faster than the kill speed after the bounce", 0, 1, 2.2f, 1, true, 1},
    };
    for (const Case& c : cases)
    {
        m_Collider->m_CollisionEnergyLoss = c.loss;
        m_Collider->m_MinKillVelocity = c.killSpeed;
        Put({Falling(0, c.speed, c.seconds)});
        Collide();
        ASSERT_EQ(m_Emitter->GetParticleCount(), c.survives ? 1 : 0) << c.what;
        if (c.survives)
        {
            EXPECT_NEAR(TicksToSeconds(m_Emitter->GetParticles()[0].energy), c.secondsAfter, 1e-3f) << c.what;
        }
    }
}

TEST_F(ColliderTest, RestingAndMissingParticlesCastNothingOrKeepEverything)
{
    // At rest: no ray. Far from the floor: a ray and no change.
    const SimpleParticle resting = {Vector3f(0, 5, 0), Vector3f(0, 0.0001f, 0), 1, 1, ColorRGBAf(1, 1, 1, 1)};
    const SimpleParticle flying = {Vector3f(0, 5, 0), Vector3f(0, -3, 0), 1, 1, ColorRGBAf(1, 1, 1, 1)};
    Put({resting, flying});
    Collide();
    EXPECT_EQ(gRays, 1);
    EXPECT_EQ(m_Emitter->GetParticles()[1].velocity.y, -3);
    EXPECT_EQ(m_Emitter->GetPositions()[1].y, 5);
    // Without a world nothing is hit.
    WorldParticleCollider::SetRaycastFunction(nullptr);
    Put({Falling(0, 4)});
    Collide();
    EXPECT_EQ(m_Emitter->GetParticles()[0].velocity.y, -4);
}

TEST_F(ColliderTest, LocalParticlesBounceInWorldSpace)
{
    // The system sits 10 up, turned upside down about x: its local +y is world -y.
    m_Emitter->m_UseWorldSpace = false;
    Transform* transform = Get<Transform>(m_System);
    transform->SetPosition(Vector3f(0, 10, 0));
    transform->SetRotation(Quaternionf(1, 0, 0, 0));
    // World (0, -0.0333, 0) moving down at 4 is local (0, 10.0333, 0) moving up.
    const SimpleParticle p = {Vector3f(0, 10 + 4.0f / 120, 0), Vector3f(0, 4, 0), 1, 1, ColorRGBAf(1, 1, 1, 1)};
    Put({p});
    Collide();
    ASSERT_EQ(m_Emitter->GetParticleCount(), 1);
    EXPECT_NEAR(m_Emitter->GetParticles()[0].velocity.y, -2.0f, 1e-4f);
    EXPECT_NEAR(m_Emitter->GetPositions()[0].y, 10 - 0.01f, 1e-4f);
    EXPECT_NEAR(m_Emitter->GetPositions()[0].z, 0, 1e-4f);
}

TEST_F(ColliderTest, BothGameObjectsHearOfEachCollision)
{
    m_Collider->m_SendCollisionMessage = true;
    Put({Falling(0, 4), Falling(1, 4), Falling(2, 4)});
    Collide();
    const std::vector<Krelo::GameObject*>& mine = Get<CollisionRecorder>(m_System)->others;
    const std::vector<Krelo::GameObject*>& floors = Get<CollisionRecorder>(m_Floor)->others;
    EXPECT_EQ(mine, std::vector<Krelo::GameObject*>(3, m_Floor));
    EXPECT_EQ(floors, std::vector<Krelo::GameObject*>(3, m_System));
}

TEST_F(ColliderTest, DestroyingEitherSideInAMessageIsSafe)
{
    m_Collider->m_SendCollisionMessage = true;
    // The system's own game object destroyed in its first message: the frame's work ends there.
    const SInt32 systemID = m_System->GetInstanceID();
    Get<CollisionRecorder>(m_System)->whenHit = [](CollisionRecorder& r) { DestroyObject(r.GetGameObjectPtr()); };
    Put({Falling(0, 4), Falling(1, 4)});
    m_Emitter->GetPrivateInfo().worldSpace = true;
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(Object::IDToPointer(systemID), nullptr);
    EXPECT_TRUE(Get<CollisionRecorder>(m_Floor)->others.empty());
}

TEST_F(ColliderTest, DestroyingTheHitObjectInAMessageSkipsItsMessage)
{
    m_Collider->m_SendCollisionMessage = true;
    const SInt32 floorID = m_Floor->GetInstanceID();
    Krelo::GameObject* floor = m_Floor;
    Get<CollisionRecorder>(m_System)->whenHit = [floor, floorID](CollisionRecorder&) {
        if (Object::IDToPointer(floorID) == floor)
            DestroyObject(floor);
    };
    Put({Falling(0, 4), Falling(1, 4)});
    Collide();
    EXPECT_EQ(Object::IDToPointer(floorID), nullptr);
    // Both particles bounced; the second still names the floor's box, now without a collider.
    EXPECT_EQ(Get<CollisionRecorder>(m_System)->others.size(), 2u);
    EXPECT_EQ(m_Emitter->GetParticleCount(), 2);
    EXPECT_GT(m_Emitter->GetParticles()[1].velocity.y, 0);
}

TEST_F(ColliderTest, AFallingSystemBouncesOffTheBoxEachFrame)
{
    // Emitter, animator and collider in the frame loop: gravity pulls one particle onto the box and the
    // bounce takes a second of life and half the speed.
    m_Emitter->m_MinEnergy = m_Emitter->m_MaxEnergy = 10;
    std::string error;
    ParticleAnimator* animator = static_cast<ParticleAnimator*>(AddComponent(*m_System, "ParticleAnimator", &error));
    ASSERT_NE(animator, nullptr) << error;
    animator->m_Force = Vector3f(0, -10, 0);
    m_Collider->m_CollisionEnergyLoss = 1;
    const SimpleParticle p = {Vector3f(0, 1, 0), Vector3f::zero, 1, 10, ColorRGBAf(1, 1, 1, 1)};
    m_Emitter->WriteParticles(&p, 1);
    int frames = 0;
    while (m_Emitter->GetParticles()[0].velocity.y <= 0 && frames < 120)
    {
        Frame();
        ++frames;
    }
    // About 0.45 s of fall from 1 unit; the particle is above the box, moving up at half its speed.
    EXPECT_NEAR(frames, 27, 2);
    EXPECT_GT(m_Emitter->GetPositions()[0].y, 0);
    EXPECT_NEAR(m_Emitter->GetParticles()[0].velocity.y, 0.5f * 10 * frames / 60.0f, 0.2f);
    EXPECT_NEAR(TicksToSeconds(m_Emitter->GetParticles()[0].energy), 10 - 1 - frames / 60.0f, 0.01f);
}
} // namespace

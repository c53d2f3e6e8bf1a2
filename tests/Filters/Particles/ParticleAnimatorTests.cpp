// The animator: aging in ticks with the carried remainder, the colour keys over a life, forces,
// damping, rotation and growth, freezing, and autodestruction of a burnt-out system.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "tests/Filters/Particles/ParticleTestSupport.h"

#include <cmath>

namespace
{
class AnimatorTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_GameObject = Make({"EllipsoidParticleEmitter", "ParticleAnimator"});
        m_Emitter = Get<EllipsoidParticleEmitter>(m_GameObject);
        m_Animator = Get<ParticleAnimator>(m_GameObject);
        m_Emitter->m_MinEmission = m_Emitter->m_MaxEmission = 0;
        m_Emitter->m_MinEnergy = m_Emitter->m_MaxEnergy = 4;
    }
    // One particle at the origin.
    void Put(const Vector3f& velocity, float size, float seconds)
    {
        const SimpleParticle p = {Vector3f::zero, velocity, size, seconds, ColorRGBAf(1, 1, 1, 1)};
        m_Emitter->WriteParticles(&p, 1);
    }
    const Particle& First() { return m_Emitter->GetParticles()[0]; }

    Krelo::GameObject* m_GameObject = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleAnimator* m_Animator = nullptr;
};

TEST_F(AnimatorTest, AgingTakesWholeTicksAndCarriesTheRest)
{
    Put(Vector3f::zero, 1, 100);
    Frame();
    EXPECT_EQ(First().energy, 102400 - 17);
    EXPECT_NEAR(m_Animator->GetEnergyRemainder() * 1024, 0.0667, 0.001);
    for (int i = 1; i < 60; ++i)
        Frame();
    EXPECT_NEAR(First().energy, 102400 - 1024, 1);
}

TEST_F(AnimatorTest, ColourMovesThroughTheKeysOverTheLife)
{
    const ColorRGBAf keys[5] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1)};
    m_Animator->SetColorAnimation(keys);
    struct Case
    {
        SInt32 ticks;
        ColorRGBA32 color;
    };
    // Life 4 s: a quarter of it per key pair, each step of a channel rounded down; longer lives stay at
    // the first key, the last tick shows the last key.
    const Case cases[] = {
        {4096, ColorRGBA32(254, 0, 0, 255)}, {8192, ColorRGBA32(254, 0, 0, 255)}, {3072, ColorRGBA32(0, 255, 0, 255)},
        {2048, ColorRGBA32(0, 0, 255, 255)}, {1, ColorRGBA32(0, 255, 255, 255)},  {2560, ColorRGBA32(0, 127, 127, 255)},
    };
    PrivateParticleInfo info;
    info.maxLifetime = 4;
    for (const Case& c : cases)
    {
        ParticlePositions positions(1, Vector3f::zero);
        ParticleArray particles(1, MakeParticle(Vector3f::zero, 1, 0));
        particles[0].energy = c.ticks;
        m_Animator->UpdateParticles(0, positions, particles, info);
        ASSERT_EQ(particles.size(), 1u);
        const ColorRGBA32& got = particles[0].color;
        EXPECT_EQ(got, c.color) << c.ticks << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " "
                                << int(got.a);
    }
}

TEST_F(AnimatorTest, ForcesDampingRotationAndGrowth)
{
    struct Case
    {
        char const* what;
        Vector3f force, worldRotation;
        float damping, sizeGrow;
        Vector3f velocity;  // after one second
        float size;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"force", Vector3f(0, -10, 0), Vector3f::zero, 1, 0, Vector3f(1, -10, 0), 1},
        {"damping halves the speed a second", Vector3f::zero, Vector3f::zero, 0.5f, 0, Vector3f(0.5f, 0, 0), 1},
        {"growth doubles the size a second", Vector3f::zero, Vector3f::zero, 1, 1, Vector3f(1, 0, 0), 2},
        // A quarter turn a second about y turns +x toward -z (the speed grows a little per step).
        {"rotation", Vector3f::zero, Vector3f(0, pi / 2, 0), 1, 0, Vector3f(0.0f, 0, -1.0f), 1},
    };
    for (const Case& c : cases)
    {
        m_Animator->m_Force = c.force;
        m_Animator->m_WorldRotationAxis = c.worldRotation;
        m_Animator->m_Damping = c.damping;
        m_Animator->m_SizeGrow = c.sizeGrow;
        Put(Vector3f(1, 0, 0), 1, 100);
        for (int i = 0; i < 60; ++i)
            Frame();
        const Vector3f v = First().velocity;
        const float tolerance = c.worldRotation.y != 0 ? 0.05f : 0.001f;
        if (c.worldRotation.y != 0)
        {
            // Direction only: the explicit step lengthens the vector slightly.
            const float len = Magnitude(v);
            EXPECT_NEAR(v.x / len, c.velocity.x, tolerance) << c.what;
            EXPECT_NEAR(v.z / len, c.velocity.z, tolerance) << c.what;
        }
        else
        {
            EXPECT_NEAR(v.x, c.velocity.x, tolerance) << c.what;
            EXPECT_NEAR(v.y, c.velocity.y, 0.01f) << c.what;
        }
        EXPECT_NEAR(First().size, c.size, 0.001f) << c.what;
        // The bounds hold the moved particle; the grown size covers the growth over a life.
        EXPECT_EQ(m_Emitter->GetPrivateInfo().bounds.m_Max.x, m_Emitter->GetPositions()[0].x) << c.what;
        EXPECT_FLOAT_EQ(m_Emitter->GetPrivateInfo().grownMaxSize, 0.1f + c.sizeGrow * 4) << c.what;
    }
}

TEST_F(AnimatorTest, RandomForceStaysInItsBox)
{
    m_Animator->m_RndForce = Vector3f(6, 0, 60);
    Put(Vector3f::zero, 1, 100);
    Frame();
    const Vector3f v = First().velocity;
    EXPECT_LE(std::fabs(v.x), 6 / 60.0f);
    EXPECT_EQ(v.y, 0);
    EXPECT_LE(std::fabs(v.z), 1.0f);
    EXPECT_NE(v.z, 0);
}

TEST_F(AnimatorTest, StoppedSimulationKeepsEverything)
{
    m_Animator->m_StopSimulation = true;
    m_Animator->m_Force = Vector3f(0, -10, 0);
    m_Animator->SetAutodestruct(true);
    Put(Vector3f(1, 0, 0), 1, 0.01f);
    const Particle before = First();
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_EQ(m_Emitter->GetParticleCount(), 1);
    EXPECT_EQ(First().energy, before.energy);
    EXPECT_EQ(First().velocity.y, 0);
    EXPECT_EQ(m_Emitter->GetPositions()[0].x, 0);
    EXPECT_EQ(Object::IDToPointer(m_GameObject->GetInstanceID()), m_GameObject);
}

TEST_F(AnimatorTest, ExpiredParticlesLeave)
{
    Put(Vector3f::zero, 1, 0.02f); // 20 ticks: gone in the second frame
    Frame();
    EXPECT_EQ(m_Emitter->GetParticleCount(), 1);
    Frame();
    EXPECT_EQ(m_Emitter->GetParticleCount(), 0);
    // The carried fraction of a tick is dropped by the first update that finds no particles.
    EXPECT_GT(m_Animator->GetEnergyRemainder(), 0);
    Frame();
    EXPECT_EQ(m_Animator->GetEnergyRemainder(), 0);
}

TEST_F(AnimatorTest, BurntOutOneShotSystemDestroysItsGameObject)
{
    m_Emitter->m_OneShot = true;
    m_Emitter->m_MinEmission = m_Emitter->m_MaxEmission = 5;
    m_Emitter->m_MinEnergy = m_Emitter->m_MaxEnergy = 0.1f;
    m_Animator->SetAutodestruct(true);
    const SInt32 id = m_GameObject->GetInstanceID();
    Frame();
    EXPECT_EQ(m_Emitter->GetParticleCount(), 5);
    EXPECT_EQ(m_Animator->GetAutodestruct(), int(ParticleAnimator::kAutodestructFired));
    int frames = 1;
    while (Object::IDToPointer(id) != nullptr && frames < 30)
    {
        // Once empty, the one-shot emitter does not refill a system about to destroy itself.
        if (m_Emitter->GetParticleCount() == 0)
        {
            Frame();
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
            break;
        }
        Frame();
        ++frames;
    }
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // 0.1 s and the birth frame is 7 frames of life.
    EXPECT_EQ(frames, 8);
}

TEST_F(AnimatorTest, AutodestructStoredStates)
{
    // A setter arms or turns off; the stored bool keeps an armed or fired state.
    EXPECT_EQ(m_Animator->GetAutodestruct(), 0);
    m_Animator->SetAutodestruct(true);
    EXPECT_EQ(m_Animator->GetAutodestruct(), int(ParticleAnimator::kAutodestructArmed));
    m_Animator->SetAutodestruct(false);
    EXPECT_EQ(m_Animator->GetAutodestruct(), 0);
    // Not playing: never destroys.
    SetIsWorldPlaying(false);
    PrivateParticleInfo info;
    info.everEmitted = true;
    m_Animator->SetAutodestruct(true);
    EXPECT_FALSE(m_Animator->WillAutoDestructIfNoParticles(info));
    SetIsWorldPlaying(true);
    EXPECT_TRUE(m_Animator->WillAutoDestructIfNoParticles(info));
    info.emitting = true;
    EXPECT_FALSE(m_Animator->WillAutoDestructIfNoParticles(info));
}
} // namespace

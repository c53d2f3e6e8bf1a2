// The base emitter: the room emission reserves, counts per frame at 1/60 s, the life encoding, script
// particle transfer and its limits, the active list, and the generators' sequences from seed 1.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "tests/Filters/Particles/ParticleTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class EmitterTest : public ParticleTest
{
protected:
    // Setting the lower and upper bounds equal takes chance out of the counts and lives: a draw
    // between two equal values gives that value. Each call makes a new game object and
    // m_GameObject follows the latest, while earlier ones live on until TearDown and keep running
    // in every Frame.
    EllipsoidParticleEmitter* MakeEmitter(float emission, float energy, bool oneShot = false)
    {
        m_GameObject = Make({"EllipsoidParticleEmitter"});
        EllipsoidParticleEmitter* e = Get<EllipsoidParticleEmitter>(m_GameObject);
        e->m_MinEmission = e->m_MaxEmission = emission;
        e->m_MinEnergy = e->m_MaxEnergy = energy;
        e->m_OneShot = oneShot;
        return e;
    }
    Krelo::GameObject* m_GameObject = nullptr;
};

TEST_F(EmitterTest, EmissionReservesRoomForItsRateAndLifeUpToTheLimit)
{
    struct Case
    {
        // A continuous emitter's room is the whole part of rate times life plus one: 50 x 3 gives
        // 151 and 0.4 x 1 gives 1. The one-shot row of 12.5 gives 13. The products of the 1e30
        // rows overflow a float to infinity, and 3e9 is beyond a 32-bit int, so the clamp has to
        // come before any conversion to an integer.
        float emission, energy;
        bool oneShot;
        size_t room;
    };
    // Rates and lives from data or scripts: out-of-range, negative and non-number products end at the limit.
    const Case cases[] = {
        {50, 3, false, 151},       {10000, 10, false, 16250}, {0.4f, 1, false, 1},   {-5, 3, false, 16250},
        {kNaN, 3, false, 16250},   {50, kInf, false, 16250},  {1e30f, 1e30f, false, 16250},
        {-1e30f, 1e30f, false, 16250}, {12.5f, 1, true, 13},  {-3, 1, true, 16250},  {kNaN, 1, true, 16250},
        {3e9f, 1, true, 16250},
    };
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter* e = MakeEmitter(c.emission, c.energy, c.oneShot);
        e->m_MinEmission = 0; // the count drawn this frame stays small
        Frame();
        EXPECT_EQ(e->GetReservedRoom(), c.room) << c.emission << " x " << c.energy << (c.oneShot ? " one-shot" : "");
        // The particles of the first frame must fit in the room just reserved.
        EXPECT_LE(size_t(e->GetParticleCount()), c.room);
    }
}

TEST_F(EmitterTest, ContinuousEmissionCarriesFractionsBetweenFrames)
{
    // 0.4 a second at 60 frames a second: one particle each 2.5 s, the remainder kept between frames.
    EllipsoidParticleEmitter* slow = MakeEmitter(0.4f, 100);
    std::vector<int> firstAt;
    // 460 frames reach a little past the third particle, due at frame 450. The life of 100 s
    // outlasts the whole run, so a changed count can only mean a birth.
    for (int frame = 1; frame <= 460 && firstAt.size() < 3; ++frame)
    {
        const int before = slow->GetParticleCount();
        Frame();
        if (slow->GetParticleCount() != before)
            firstAt.push_back(frame);
    }
    ASSERT_EQ(firstAt.size(), 3u);
    // Rounding of the summed fractions may move a particle by a frame.
    EXPECT_NEAR(firstAt[0], 150, 1);
    EXPECT_NEAR(firstAt[1], 300, 1);
    EXPECT_NEAR(firstAt[2], 450, 1);
    // Whole particles are taken out of the running sum, so what stays behind is a fraction in [0,
    // 1).
    EXPECT_GE(slow->GetEmissionRemainder(), 0.0f);
    EXPECT_LT(slow->GetEmissionRemainder(), 1.0f);
}

TEST_F(EmitterTest, EmissionCountsPerFrameAtTheFixedClock)
{
    // 120 a second is 2 a frame; 90 a second alternates 1 and 2.
    EllipsoidParticleEmitter* two = MakeEmitter(120, 100);
    // 90 / 60 is 1.5 a frame: the first frame emits 1 and keeps 0.5, the second has 0.5 + 1.5 = 2
    // and keeps nothing, then the pattern repeats.
    EllipsoidParticleEmitter* oneAndAHalf = MakeEmitter(90, 100);
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i)
    {
        const int before = oneAndAHalf->GetParticleCount();
        Frame();
        counts.push_back(oneAndAHalf->GetParticleCount() - before);
    }
    // Both emitters advance in the same Frame calls, so four frames give this one 4 x 2 particles.
    EXPECT_EQ(two->GetParticleCount(), 8);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(EmitterTest, OneShotEmitsOnlyWhileEmpty)
{
    // For a one-shot the emission is the size of the burst and not a rate: all 20 come in the
    // first frame, where a continuous emitter at 20 a second would not yet have made one.
    EllipsoidParticleEmitter* e = MakeEmitter(20, 1, true);
    Frame();
    EXPECT_EQ(e->GetParticleCount(), 20);
    Frame();
    EXPECT_EQ(e->GetParticleCount(), 20);
    // Emptying the emitter is what arms it again; the next frame repeats the full burst.
    e->ClearParticles();
    Frame();
    EXPECT_EQ(e->GetParticleCount(), 20);
}

TEST_F(EmitterTest, CountedEmissionStopsAtTheLimit)
{
    EllipsoidParticleEmitter* e = MakeEmitter(0, 1);
    e->Emit(0);
    EXPECT_EQ(e->GetParticleCount(), 0);
    // 16000 + 1000 would be 17000, so the second call may add only the 250 that still fit. The
    // excess is dropped, and the single-particle overload below adds nothing to a full emitter.
    e->Emit(16000);
    e->Emit(1000);
    EXPECT_EQ(e->GetParticleCount(), kMaxParticleCount);
    e->Emit(Vector3f::zero, Vector3f::zero, 1, 1, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(e->GetParticleCount(), kMaxParticleCount);
}

TEST_F(EmitterTest, LifeIsStoredInTicksAndSaturates)
{
    struct Case
    {
        float seconds;
        SInt32 ticks;
    };
    // A second is 1024 ticks and fractions are cut toward zero: 0.0009 s is 0.92 ticks, stored as
    // 0. The ceiling applies from 1048575 s at the latest, well before the product itself would
    // leave 32 bits. It is one below the largest SInt32, which leaves space for the tick that
    // emission adds.
    const Case cases[] = {{1.0f, 1024},       {0.0009f, 0},           {-0.5f, -512},          {2000000.0f, 0x7FFFFFFE},
                          {1048575.0f, 0x7FFFFFFE}, {kInf, 0x7FFFFFFE}, {-kInf, -0x7FFFFFFE}, {kNaN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SecondsToTicks(c.seconds), c.ticks) << c.seconds;
    // Single-particle emission adds one tick.
    EllipsoidParticleEmitter* e = MakeEmitter(0, 1);
    e->Emit(Vector3f::zero, Vector3f::zero, 1, 2000000.0f, ColorRGBA32(1, 2, 3, 4));
    // The saturated 0x7FFFFFFE plus one tick is exactly the largest SInt32; a ceiling one higher
    // would overflow here.
    EXPECT_EQ(e->GetParticles()[0].energy, 0x7FFFFFFF);
}

TEST_F(EmitterTest, WrittenParticlesWithoutLifeAreDroppedInOrder)
{
    EllipsoidParticleEmitter* e = MakeEmitter(0, 1);
    // The members are position, velocity, size, energy in seconds and colour. Only the middle
    // entry has no energy, so the survivors must be the ones at x = 1 and x = 3, in that order.
    const SimpleParticle in[3] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), 0.5f, 2.0f, ColorRGBAf(2, 0.5f, -1, 1)},
        {Vector3f(9, 9, 9), Vector3f::zero, 1, 0.0f, ColorRGBAf(1, 1, 1, 1)},
        {Vector3f(3, 0, 0), Vector3f(0, 0, 1), 0.25f, 0.5f, ColorRGBAf(0, 0, 1, 1)},
    };
    e->WriteParticles(in, 3);
    ASSERT_EQ(e->GetParticleCount(), 2);
    SimpleParticle out[2];
    ASSERT_TRUE(e->ReadParticles(out, 0, 2));
    EXPECT_EQ(out[0].position.x, 1);
    EXPECT_EQ(out[1].position.x, 3);
    // 2 s is a whole number of ticks, 2048, so it comes back without rounding.
    EXPECT_EQ(out[0].energy, 2.0f);
    // Colours pass through 8 bits, clamped.
    EXPECT_EQ(out[0].color.r, 1.0f);
    EXPECT_EQ(out[0].color.b, 0.0f);
    // 0.5 x 255 is 127.5, which is stored as 128.
    EXPECT_NEAR(out[0].color.g, 128 / 255.0f, 1e-6f);
    // The bounds hold every written position, the dropped one too.
    EXPECT_EQ(e->GetPrivateInfo().bounds.m_Max.x, 9);
    // Dropping a particle without life is normal and reports nothing.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(EmitterTest, WritingMoreThanTheLimitKeepsTheFirstOnes)
{
    EllipsoidParticleEmitter* e = MakeEmitter(0, 1);
    std::vector<SimpleParticle> in(kMaxParticleCount + 10);
    // Each x is the particle's index, so the last position tells which end of the input was cut.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = SimpleParticle{Vector3f(float(i), 0, 0), Vector3f::zero, 1, 1, ColorRGBAf(1, 1, 1, 1)};
    e->WriteParticles(in.data(), int(in.size()));
    EXPECT_EQ(e->GetParticleCount(), kMaxParticleCount);
    EXPECT_EQ(e->GetPositions().back().x, float(kMaxParticleCount - 1));
    // The surplus is reported once for the whole call, and the particles that fit are still
    // written.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"You are assigning more than 16250 particles"}));
}

TEST_F(EmitterTest, ReadingOutOfRangeCopiesNothing)
{
    EllipsoidParticleEmitter* e = MakeEmitter(0, 1);
    e->Emit(3);
    SimpleParticle out[5];
    out[0].size = -7;
    struct Case
    {
        int start, count;
        bool ok;
    };
    // With three particles a range is valid when start and count are not negative and start +
    // count is at most 3. So {2, 1} just fits, and {3, 0} is an empty range at the end and
    // succeeds.
    const Case cases[] = {{0, 3, true}, {0, 4, false}, {-1, 1, false}, {2, 1, true}, {3, 0, true}, {1, -1, false}};
    for (const Case& c : cases)
    {
        const size_t before = Errors().size();
        // The marker is set again for each case because a successful read overwrites it; finding
        // -7 after a refused read shows that the output was not touched.
        out[0].size = -7;
        EXPECT_EQ(e->ReadParticles(out, c.start, c.count), c.ok) << c.start << "+" << c.count;
        // The log keeps growing over the cases, so only the difference counts: one error for each
        // refusal.
        EXPECT_EQ(Errors().size() - before, c.ok ? 0u : 1u);
        if (!c.ok)
        {
            EXPECT_EQ(out[0].size, -7);
        }
    }
}

TEST_F(EmitterTest, ActiveListFollowsTheComponent)
{
    // 60 a second is exactly one particle a frame, so the counts below tell how many frames the
    // emitter took part in.
    EllipsoidParticleEmitter* e = MakeEmitter(60, 100);
    Frame();
    EXPECT_EQ(e->GetParticleCount(), 1);
    m_GameObject->Deactivate(Krelo::kDeactivateNormal);
    Frame();
    EXPECT_EQ(e->GetParticleCount(), 1);
    m_GameObject->Activate();
    Frame();
    // One more and not two: the frame spent inactive is not made up for.
    EXPECT_EQ(e->GetParticleCount(), 2);
    // Emission off stops timed emission; switching it on resets the emitter's path.
    e->SetEmit(false);
    Get<Transform>(m_GameObject)->SetPosition(Vector3f(100, 0, 0));
    Frame();
    EXPECT_EQ(e->GetParticleCount(), 2);
    // With a zero ellipsoid the particle is born at the emitter's own position. Were the move from
    // 0 to 100 still part of the path, a birth point somewhere along it would show as an x below
    // 100.
    e->m_Ellipsoid = Vector3f::zero;
    e->SetEmit(true);
    Frame();
    ASSERT_EQ(e->GetParticleCount(), 3);
    EXPECT_FLOAT_EQ(e->GetPositions()[2].x, 100.0f);
}

TEST_F(EmitterTest, GeneratorsStartFromSeedOne)
{
    EXPECT_NEAR(ParticleEmitter::FrameDeltaTime(), 1 / 60.0f, 1e-6f);
    // The generator's first values from seed 1 are fixed: 41, 18467, 6334, 26500, 19169.
    Rand& r = ParticleEmitter::GetEmissionRand();
    // SetUp has just reseeded the generators, and no Frame has run to draw from this one. The
    // ellipsoid emitter has its own generator, so these three draws don't shift the values
    // expected below.
    EXPECT_EQ(r.Get(), 41);
    EXPECT_EQ(r.Get(), 18467);
    EXPECT_EQ(r.Get(), 6334);
    // The ellipsoid emitter's tenth draw of a particle is its size: 24464 / 32767 of the way from the
    // largest to the smallest; the first is its life.
    EllipsoidParticleEmitter* e = MakeEmitter(0, 0);
    e->m_MinEnergy = 1;
    e->m_MaxEnergy = 3;
    e->m_MinSize = 1;
    e->m_MaxSize = 2;
    e->m_Ellipsoid = Vector3f::zero;
    e->Emit(1);
    const float r1 = 41 / 32767.0f;
    const float r10 = 24464 / 32767.0f;
    const Particle& p = e->GetParticles()[0];
    EXPECT_FLOAT_EQ(p.size, 2 * (1 - r10) + 1 * r10);
    // The first draw, 41, gives a life of about 2.9975 s; one frame of 1/60 s makes it 3.0142 s,
    // or 3086 ticks, and the extra tick 3087.
    EXPECT_EQ(p.energy, SecondsToTicks(3 * (1 - r1) + 1 * r1 + ParticleEmitter::FrameDeltaTime()) + 1);
    EXPECT_EQ(p.color, ColorRGBA32(255, 255, 255, 255));
    // One particle takes ten draws. Adding, removing or reordering a draw would change every later
    // particle of a seeded run.
    EXPECT_EQ(EllipsoidParticleEmitter::GetRand().Get(), 5705); // the eleventh value
}

TEST_F(EmitterTest, KillMovesTheLastParticleIntoTheSlot)
{
    ParticlePositions positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    ParticleArray particles = {MakeParticle(Vector3f::zero, 0, 1), MakeParticle(Vector3f::zero, 1, 1),
                               MakeParticle(Vector3f::zero, 2, 1)};
    // The two arrays run in parallel and must shrink together. Filling the hole from the end
    // avoids shifting the rest but gives up the order: 0, 1, 2 becomes 2, 1. A loop that kills at
    // an index must look at the same index again, since another particle now sits there.
    ParticleEmitter::KillParticle(positions, particles, 0);
    ASSERT_EQ(positions.size(), 2u);
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_EQ(positions[0].x, 2);
    EXPECT_EQ(particles[0].size, 2);
    EXPECT_EQ(positions[1].x, 1);
}
} // namespace

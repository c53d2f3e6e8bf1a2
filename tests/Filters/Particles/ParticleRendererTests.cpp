// The renderer's quads for each render mode against hand-computed corners (the particle space is the
// camera space), the size limit, curves, texture-sheet frames, depth sorting, bounds and visibility.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Effects/LineBuilder.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "tests/Filters/Particles/ParticleTestSupport.h"

#include <cmath>

namespace
{
struct Corners
{
    Vector3f q[4];
};

class RendererTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_GameObject = Make({"EllipsoidParticleEmitter", "ParticleRenderer"});
        m_Emitter = Get<EllipsoidParticleEmitter>(m_GameObject);
        m_Renderer = Get<ParticleRenderer>(m_GameObject);
        m_View.particleToCamera.SetIdentity();
        m_View.cameraVelocity = Vector3f::zero;
        m_View.cameraForward = Vector3f(0, 0, 1);
        m_View.sizeLimit = -1000; // no limit at these depths
    }
    void Put(std::vector<SimpleParticle> const& particles)
    {
        m_Emitter->WriteParticles(particles.data(), int(particles.size()));
        m_Emitter->GetPrivateInfo().maxLifetime = 4;
    }
    std::vector<ParticleVertex> Quads()
    {
        std::vector<ParticleVertex> out(4 * size_t(m_Emitter->GetParticleCount()));
        EXPECT_EQ(m_Renderer->WriteQuads(m_View, *m_Emitter, out.data()), out.size());
        return out;
    }
    static void ExpectCorners(const ParticleVertex* v, const Corners& c, char const* what)
    {
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(v[i].position.x, c.q[i].x, 1e-5f) << what << " corner " << i + 1;
            EXPECT_NEAR(v[i].position.y, c.q[i].y, 1e-5f) << what << " corner " << i + 1;
            EXPECT_NEAR(v[i].position.z, c.q[i].z, 1e-5f) << what << " corner " << i + 1;
        }
    }

    Krelo::GameObject* m_GameObject = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleRenderer* m_Renderer = nullptr;
    ParticleView m_View;
};

SimpleParticle At(const Vector3f& position, const Vector3f& velocity, float size, float energy = 4)
{
    return SimpleParticle{position, velocity, size, energy, ColorRGBAf(1, 0.5f, 0, 1)};
}

TEST_F(RendererTest, EachModeBuildsItsQuad)
{
    struct Case
    {
        char const* what;
        int mode;
        SimpleParticle particle;
        Corners corners;
    };
    // Stretching takes lengthScale 2 per unit size: a particle of size 1 at speed 2 stretches 1 unit.
    const Case cases[] = {
        {"facing", kModeFacing, At(Vector3f(1, 2, -5), Vector3f::zero, 2),
         {{{0, 3, -5}, {2, 3, -5}, {2, 1, -5}, {0, 1, -5}}}},
        {"sorted facing", kModeSortedFacing, At(Vector3f(1, 2, -5), Vector3f::zero, 2),
         {{{0, 3, -5}, {2, 3, -5}, {2, 1, -5}, {0, 1, -5}}}},
        {"a mode past the last draws facing", 9, At(Vector3f(1, 2, -5), Vector3f::zero, 2),
         {{{0, 3, -5}, {2, 3, -5}, {2, 1, -5}, {0, 1, -5}}}},
        {"stretched ahead", kModeStretchAhead, At(Vector3f(0, 0, -5), Vector3f(2, 0, 0), 1),
         {{{0, 0.5f, -5}, {2, 0.5f, -5}, {2, -0.5f, -5}, {0, -0.5f, -5}}}},
        {"stretched ahead at rest has no area", kModeStretchAhead, At(Vector3f(0, 0, -5), Vector3f::zero, 1),
         {{{0, 0.5f, -5}, {0, 0.5f, -5}, {0, -0.5f, -5}, {0, -0.5f, -5}}}},
        {"stretched behind", kModeStretchBehind, At(Vector3f(0, 0, -5), Vector3f(2, 0, 0), 1),
         {{{0, -0.5f, -5}, {-2, -0.5f, -5}, {-2, 0.5f, -5}, {0, 0.5f, -5}}}},
        {"flat in x-z", kModeFlatXZ, At(Vector3f(0, 0, -5), Vector3f::zero, 2),
         {{{-1, 0, -4}, {1, 0, -4}, {1, 0, -6}, {-1, 0, -6}}}},
        {"upright", kModeUpright, At(Vector3f(0, 0, -5), Vector3f::zero, 2),
         {{{-1, 1, -5}, {1, 1, -5}, {1, -1, -5}, {-1, -1, -5}}}},
    };
    for (const Case& c : cases)
    {
        m_Renderer->m_StretchParticles = c.mode;
        Put({c.particle});
        const std::vector<ParticleVertex> v = Quads();
        ExpectCorners(v.data(), c.corners, c.what);
        // The whole texture, the particle's colour and a normal toward the eye on every corner.
        const Vector2f uv[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(v[i].uv.x, uv[i].x) << c.what;
            EXPECT_EQ(v[i].uv.y, uv[i].y) << c.what;
            EXPECT_EQ(v[i].color, ColorRGBA32(255, 128, 0, 255)) << c.what;
            EXPECT_EQ(v[i].normal.z, 1) << c.what;
        }
    }
}

TEST_F(RendererTest, QuadsAreLimitedToAShareOfTheView)
{
    // Limit factor 0.1: at depth 5 a quad is at most 0.5 across.
    m_View.sizeLimit = -0.1f;
    Put({At(Vector3f(0, 0, -5), Vector3f::zero, 2), At(Vector3f(0, 0, -50), Vector3f::zero, 2)});
    const std::vector<ParticleVertex> v = Quads();
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v[5].position.x - v[4].position.x, 2.0f, 1e-5f);
}

TEST_F(RendererTest, CurvesScaleAndRollFacingQuads)
{
    AnimationCurve half, quarterTurn;
    half.AddKey(AnimationCurve::Keyframe(0, 0.5f));
    half.AddKey(AnimationCurve::Keyframe(1, 0.5f));
    quarterTurn.AddKey(AnimationCurve::Keyframe(0, 90));
    quarterTurn.AddKey(AnimationCurve::Keyframe(1, 90));
    Put({At(Vector3f(0, 0, -5), Vector3f::zero, 2)});
    // Width halved, height following the width.
    m_Renderer->SetWidthCurve(half);
    ExpectCorners(Quads().data(), {{{-0.5f, 0.5f, -5}, {0.5f, 0.5f, -5}, {0.5f, -0.5f, -5}, {-0.5f, -0.5f, -5}}},
                  "half width");
    // A quarter roll of a full-size quad: the corners turn by one place.
    m_Renderer->SetWidthCurve(AnimationCurve());
    m_Renderer->SetRotationCurve(quarterTurn);
    ExpectCorners(Quads().data(), {{{1, 1, -5}, {1, -1, -5}, {-1, -1, -5}, {-1, 1, -5}}}, "rolled");
    // A single key counts as no curve.
    AnimationCurve single;
    single.AddKey(AnimationCurve::Keyframe(0, 0.5f));
    m_Renderer->SetRotationCurve(single);
    m_Renderer->SetWidthCurve(single);
    ExpectCorners(Quads().data(), {{{-1, 1, -5}, {1, 1, -5}, {1, -1, -5}, {-1, -1, -5}}}, "single keys");
    // Axis quads add the curve to the size.
    m_Renderer->m_StretchParticles = kModeFlatXZ;
    m_Renderer->SetWidthCurve(half);
    ExpectCorners(Quads().data(), {{{-1.25f, 0, -3.75f}, {1.25f, 0, -3.75f}, {1.25f, 0, -6.25f}, {-1.25f, 0, -6.25f}}},
                  "axis width");
}

TEST_F(RendererTest, SheetFramesRunLeftToRightThenDown)
{
    m_Renderer->m_UVAnimation.xTile = 4;
    m_Renderer->m_UVAnimation.yTile = 2;
    m_Renderer->GenerateUVFrames();
    ASSERT_EQ(m_Renderer->GetUVFrames().size(), 8u);
    const Rectf f0 = m_Renderer->GetUVFrames()[0];
    const Rectf f5 = m_Renderer->GetUVFrames()[5];
    EXPECT_EQ(f0.x, 0);
    EXPECT_EQ(f0.y, 0.5f);
    EXPECT_EQ(f5.x, 0.25f);
    EXPECT_EQ(f5.y, 0);
    EXPECT_EQ(f5.width, 0.25f);
    EXPECT_EQ(f5.height, 0.5f);
    // One tile makes no frames; tiles below one are raised to one.
    m_Renderer->m_UVAnimation.xTile = 0;
    m_Renderer->m_UVAnimation.yTile = 1;
    m_Renderer->GenerateUVFrames();
    EXPECT_TRUE(m_Renderer->GetUVFrames().empty());
    EXPECT_EQ(m_Renderer->m_UVAnimation.xTile, 1);
}

TEST_F(RendererTest, AParticleShowsTheSheetFramesOverItsLife)
{
    m_Renderer->m_UVAnimation.xTile = 4;
    m_Renderer->m_UVAnimation.yTile = 1;
    m_Renderer->GenerateUVFrames();
    struct Case
    {
        float secondsLeft;
        int frame;
    };
    // Life 4 s, one cycle: frame 0 at birth, the last frame at death.
    const Case cases[] = {{4, 0}, {3, 1}, {2, 2}, {1.0f / 1024, 3}};
    for (const Case& c : cases)
    {
        Put({At(Vector3f(0, 0, -5), Vector3f::zero, 1, c.secondsLeft)});
        const std::vector<ParticleVertex> v = Quads();
        EXPECT_FLOAT_EQ(v[3].uv.x, 0.25f * c.frame) << c.secondsLeft;
        EXPECT_FLOAT_EQ(v[1].uv.x, 0.25f * (c.frame + 1)) << c.secondsLeft;
    }
}

TEST_F(RendererTest, SortedModeLeavesTheParticlesFarToNear)
{
    m_Renderer->m_StretchParticles = kModeSortedFacing;
    Put({At(Vector3f(0, 0, -1), Vector3f::zero, 1), At(Vector3f(1, 0, -5), Vector3f::zero, 1),
         At(Vector3f(2, 0, -3), Vector3f::zero, 1), At(Vector3f(3, 0, -5), Vector3f::zero, 1)});
    const std::vector<ParticleVertex> v = Quads();
    const ParticlePositions& p = m_Emitter->GetPositions();
    // Farthest first; equal depths keep their order.
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[1].x, 3);
    EXPECT_EQ(p[2].x, 2);
    EXPECT_EQ(p[3].x, 0);
    EXPECT_EQ(v[0].position.z, -5);
    EXPECT_EQ(v[12].position.z, -1);
}

// A full emitter far from sorted (near to far, or shuffled) comes out far to near, equal depths in
// their order and each record moved with its position, whichever way the sort takes (its cost:
// bench_particles).
TEST_F(RendererTest, AFullEmitterFarFromSortedIsSortedAtOnce)
{
    m_Renderer->m_StretchParticles = kModeSortedFacing;
    struct Case
    {
        char const* what;
        int (*group)(int i); // particles of a group share a depth; higher groups lie farther
    } const cases[] = {
        {"near to far", [](int i) { return i / 16; }},
        {"shuffled", [](int i) { return (i * 7919) % 1013; }},
    };
    for (Case const& c : cases)
    {
        std::vector<SimpleParticle> particles;
        for (int i = 0; i < kMaxParticleCount; ++i)
            particles.push_back(At(Vector3f(float(i), 0, -1.0f - float(c.group(i))), Vector3f(float(i), 0, 0), 1));
        Put(particles);
        ASSERT_EQ(kMaxParticleCount, m_Emitter->GetParticleCount()) << c.what;
        Quads();
        ParticlePositions const& p = m_Emitter->GetPositions();
        ParticleArray const& records = m_Emitter->GetParticles();
        int outOfOrder = 0, apart = 0;
        for (size_t i = 0; i < p.size(); ++i)
        {
            apart += records[i].velocity.x != p[i].x ? 1 : 0;
            if (i > 0 && !(p[i - 1].z < p[i].z || (p[i - 1].z == p[i].z && p[i - 1].x < p[i].x)))
                ++outOfOrder;
        }
        EXPECT_EQ(0, outOfOrder) << c.what << ": far to near, equal depths in their order";
        EXPECT_EQ(0, apart) << c.what << ": each record moved with its position";
    }
}

TEST_F(RendererTest, BoundsHoldTheParticlesGrownByHalfTheLargestSize)
{
    Put({At(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1), At(Vector3f(2, 0, 0), Vector3f::zero, 1)});
    PrivateParticleInfo& info = m_Emitter->GetPrivateInfo();
    info.grownMaxSize = 1;
    info.worldSpace = true;
    AABB box;
    m_Renderer->GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(1, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(1.5f, 0.5f, 0.5f));
    // Stretched behind: the tail of the moving particle too (speed 2, size 1: 1 unit back).
    m_Renderer->m_StretchParticles = kModeStretchBehind;
    m_Renderer->GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(2.5f, 0.5f, 0.5f));
    // Local particles are placed by the transform's position.
    m_Renderer->m_StretchParticles = kModeFacing;
    info.worldSpace = false;
    Get<Transform>(m_GameObject)->SetPosition(Vector3f(10, 0, 0));
    m_Renderer->GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(11, 0, 0));
    m_Renderer->GetLocalAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(1, 0, 0));
}

TEST_F(RendererTest, VisibleExactlyWhileThereAreParticles)
{
    m_Emitter->m_MinEmission = m_Emitter->m_MaxEmission = 0;
    Frame();
    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(m_Renderer->GetVisible());
    m_Emitter->Emit(3);
    Frame();
    Renderer::UpdateAllRenderers();
    EXPECT_TRUE(m_Renderer->GetVisible());
    m_Emitter->ClearParticles();
    Frame();
    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(m_Renderer->GetVisible());
}

TEST_F(RendererTest, LineExtrusionIsPerpendicularAsSeenFromTheEye)
{
    // A line along x at depth 5: the offset points along y with the half width as length.
    const Vector3f e = Calculate2DLineExtrusion(Vector3f(0, 0, -5), Vector3f(1, 0, 0), 0.5f);
    EXPECT_NEAR(e.x, 0, 1e-6f);
    EXPECT_NEAR(std::fabs(e.y), 0.5f, 1e-6f);
    // Along the view direction there is no offset (and no division by zero).
    const Vector3f none = Calculate2DLineExtrusion(Vector3f(0, 0, -5), Vector3f(0, 0, 1), 0.5f);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}
} // namespace

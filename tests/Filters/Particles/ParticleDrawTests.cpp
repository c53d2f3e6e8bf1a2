// Particle systems drawn on the real driver (headless, RGBA read back): a quad of a known particle
// covers its projected square in its colour, and a fountain frame after a second of simulation lies
// within the renderer's bounds in the animator's colours. Per-channel tolerance for the software
// rasteriser.

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "tests/Filters/Particles/ParticleTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// The target is square, which matches the camera aspect of 1 set below.
const int kSize = 96;
// In steps of a channel's 0 to 255 range.
const int kTolerance = 3;

// Sets up a GL context, device, camera and particle system for each test. A test renders, copies
// the frame into m_Pixels, and compares it with positions computed by Project(), which uses the
// same projection matrix as the device.
class ParticleDrawTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The context comes first because the capability query and the device below make GL calls.
        ASSERT_TRUE(m_Context.Create(kSize, kSize)) << m_Context.GetError();
        gGraphicsCaps.InitGLES();
        m_Device.reset(new GfxDevice());
        SetGfxDevice(m_Device.get());
        // Dithering would shift single pixels away from the exact colours the tests expect.
        g_GL->Disable(GL_DITHER);
        m_Device->SetViewport(0, 0, kSize, kSize);
        // With no depth test, culling or lighting, a quad is drawn whatever its order or winding.
        // Blending of one and zero replaces the old pixel, so overlapping particles do not add up
        // to a brighter colour.
        m_Device->SetDepthParams(kDepthWriteOff, kFuncDisabled);
        m_Device->SetCulling(kCullOff);
        m_Device->SetBlending(kBlendOne, kBlendZero);
        m_Device->SetLighting(false, false);
        m_Device->SetColorMaterial(kColorMatDisabled);
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(true, true, black, 1.0f);
        // The camera at the origin looks along +z; the pass reads position and colour.
        m_Manager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
        GetManagerContext().m_Managers[ManagerContext::kRenderManager] = m_Manager;
        m_CameraObject = Make({"Camera"});
        m_Camera = Get<Camera>(m_CameraObject);
        m_Camera->SetFov(60);
        m_Camera->SetAspect(1);
        m_Manager->SetCurrentCamera(m_Camera);
        m_Projection.SetPerspective(60, 1, m_Camera->GetNear(), m_Camera->GetFar());
        m_Device->SetProjectionMatrix(m_Projection.GetPtr(), false);
        m_Channels.Bind(Glazewerk::kShaderChannelVertex, Glazewerk::kVertexCompVertex);
        m_Channels.Bind(Glazewerk::kShaderChannelColor, Glazewerk::kVertexCompColor);
        // The device code keeps a pointer to this member, so TearDown has to clear it before the
        // fixture goes away.
        DrawUtil::SetCurrentChannels(&m_Channels);
        m_System = Make({"EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer"});
        m_Emitter = Get<EllipsoidParticleEmitter>(m_System);
    }
    // Global pointers to the fixture's objects are cleared before those objects die. The manager
    // stays registered while the base class tears down, and the device is released while its GL
    // context still exists.
    void TearDown() override
    {
        DrawUtil::SetCurrentChannels(nullptr);
        m_Manager->SetCurrentCamera(nullptr);
        ParticleTest::TearDown();
        GetManagerContext().m_Managers[ManagerContext::kRenderManager] = nullptr;
        DestroyObject(m_Manager);
        g_GL->Finish();
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }
    // The pixel (x from the left, y from the bottom) of a world point.
    void Project(const Vector3f& world, float& x, float& y)
    {
        Vector3f ndc;
        m_Projection.PerspectiveMultiplyPoint3(m_Camera->GetWorldToCameraMatrix().MultiplyPoint3(world), ndc);
        // Maps -1..1 to 0..96, so the middle of the view lands on 48.
        x = (ndc.x + 1) * 0.5f * kSize;
        y = (ndc.y + 1) * 0.5f * kSize;
    }
    // Four bytes per pixel, rows from the bottom up. There is no range check, so x and y must be
    // below kSize.
    const UInt8* Pixel(int x, int y) const { return &m_Pixels[(size_t(y) * kSize + size_t(x)) * 4]; }
    // The three channels must add up to more than 9, so rounding noise on the black background
    // does not count as lit.
    bool Lit(int x, int y) const { return Pixel(x, y)[0] + Pixel(x, y)[1] + Pixel(x, y)[2] > 3 * kTolerance; }

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    Matrix4x4f m_Projection;
    Glazewerk::ChannelAssigns m_Channels;
    RenderManager* m_Manager = nullptr;
    Krelo::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Krelo::GameObject* m_System = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    std::vector<UInt8> m_Pixels;
};

TEST_F(ParticleDrawTest, AQuadCoversItsProjectedSquareInItsColour)
{
    // Size 2 gives a square from -1 to 1 around the centre. At distance 5 with a 60 degree view
    // that is about 16.6 pixels to each side of 48, or roughly 31.4 to 64.6. No Frame() runs
    // before drawing, so the particle is neither aged nor recoloured.
    const SimpleParticle p = {Vector3f(0, 0, 5), Vector3f::zero, 2, 10, ColorRGBAf(1, 0.5f, 0, 1)};
    m_Emitter->WriteParticles(&p, 1);
    Get<ParticleRenderer>(m_System)->m_MaxParticleSize = 10; // no limit
    Get<ParticleRenderer>(m_System)->Render(0);
    m_Pixels = m_Context.ReadPixels();
    float x0, y0, x1, y1;
    Project(Vector3f(-1, -1, 5), x0, y0);
    Project(Vector3f(1, 1, 5), x1, y1);
    // The view may mirror x, which would put the left corner on the right.
    if (x0 > x1)
        std::swap(x0, x1);
    int misses = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float cx = x + 0.5f, cy = y + 0.5f;
            // Pixel centres within one pixel of the edge count as neither inside nor outside,
            // since the rasteriser may decide them either way.
            const bool inside = cx > x0 + 1 && cx < x1 - 1 && cy > y0 + 1 && cy < y1 - 1;
            const bool outside = cx < x0 - 1 || cx > x1 + 1 || cy < y0 - 1 || cy > y1 + 1;
            const UInt8* c = Pixel(x, y);
            if (inside && (std::abs(c[0] - 255) > kTolerance || std::abs(c[1] - 128) > kTolerance || c[2] > kTolerance))
                ++misses;
            if (outside && Lit(x, y))
                ++misses;
        }
    EXPECT_EQ(misses, 0);
    // Guards against a collapsed projection, where no pixel would be inside and the colour check
    // would pass without testing anything.
    EXPECT_GT(x1 - x0, 10);
}

TEST_F(ParticleDrawTest, AFountainFrameStaysInItsBoundsAndColours)
{
    // A red fountain 6 units ahead: 1 s of emission, gravity and colour keys of one hue.
    Get<Transform>(m_System)->SetPosition(Vector3f(0, -1, 6));
    m_Emitter->m_MinEmission = m_Emitter->m_MaxEmission = 200;
    // Longer than the simulated second, so no particle expires and about 200 are alive at the end;
    // the check for 150 leaves some slack.
    m_Emitter->m_MinEnergy = m_Emitter->m_MaxEnergy = 1.5f;
    m_Emitter->m_MinSize = m_Emitter->m_MaxSize = 0.15f;
    m_Emitter->m_LocalVelocity = Vector3f(0, 3, 0);
    m_Emitter->m_RndVelocity = Vector3f(1, 0.5f, 1);
    ParticleAnimator* animator = Get<ParticleAnimator>(m_System);
    animator->m_Force = Vector3f(0, -4, 0);
    // The weakest red is 0.6 * 255 = 153, which is why the hue check below accepts 150 and up.
    const ColorRGBAf keys[5] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0.9f, 0, 0, 1), ColorRGBAf(0.8f, 0, 0, 1),
                                ColorRGBAf(0.7f, 0, 0, 1), ColorRGBAf(0.6f, 0, 0, 1)};
    animator->SetColorAnimation(keys);
    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_GT(m_Emitter->GetParticleCount(), 150);
    Get<ParticleRenderer>(m_System)->Render(0);
    m_Pixels = m_Context.ReadPixels();
    // Every lit pixel lies in the projected world bounds and is red.
    AABB box;
    Get<ParticleRenderer>(m_System)->GetWorldAABB(box);
    // The limits start inside out, so the first corner replaces all four.
    float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i choose the sign for x, y and z; i = 5 gives +x, -y, +z, and 0 to 7
        // covers all corners.
        const Vector3f corner = box.m_Center + Vector3f((i & 1) ? box.m_Extent.x : -box.m_Extent.x,
                                                        (i & 2) ? box.m_Extent.y : -box.m_Extent.y,
                                                        (i & 4) ? box.m_Extent.z : -box.m_Extent.z);
        float x, y;
        Project(corner, x, y);
        bx0 = std::min(bx0, x);
        bx1 = std::max(bx1, x);
        by0 = std::min(by0, y);
        by1 = std::max(by1, y);
    }
    int lit = 0, strays = 0, wrongHue = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            if (!Lit(x, y))
                continue;
            ++lit;
            // Tests the pixel's centre and allows one pixel of slack for edge rounding.
            if (x + 0.5f < bx0 - 1 || x + 0.5f > bx1 + 1 || y + 0.5f < by0 - 1 || y + 0.5f > by1 + 1)
                ++strays;
            const UInt8* c = Pixel(x, y);
            if (c[0] < 150 || c[1] > kTolerance || c[2] > kTolerance)
                ++wrongHue;
        }
    // An empty frame would have no strays and no wrong hues, so a minimum of lit pixels is needed
    // to make those checks count.
    EXPECT_GT(lit, 100);
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(wrongHue, 0);
}
} // namespace

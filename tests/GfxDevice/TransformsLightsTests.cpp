// Matrices with the orientation pre-rotation, front-face winding, viewport and the lights.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <functional>

namespace
{
bool s_Portrait = true;
bool IsPortrait()
{
    return s_Portrait;
}

void ReadMatrix(GLenum which, float* out)
{
    g_GL->GetFloatv(which, out);
}
} // namespace

TEST_F(GfxDeviceTest, ProjectionByOrientationAndInversion)
{
    GfxDeviceHooks hooks;
    hooks.isPortraitOrientation = &IsPortrait;
    SetGfxDeviceHooks(hooks);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    struct
    {
        bool portrait, invert;
        float expected[16];
    } cases[] = {
        // Portrait: unchanged.
        {true, false, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Landscape: turned by -90 degrees about z (x -> -y, y -> x).
        {false, false, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Inverted: y scale negated, no rotation whatever the orientation.
        {false, true, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (auto& c : cases)
    {
        s_Portrait = c.portrait;
        m_Device->SetInvertProjectionMatrix(c.invert);
        m_Device->SetProjectionMatrix(identity, false);
        ReadMatrix(GL_PROJECTION_MATRIX, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], c.expected[i], 1e-6f) << "element " << i;
    }
    // Elements 5 and 13 of a general matrix are negated.
    float proj[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 4, 0, 1};
    m_Device->SetProjectionMatrix(proj, false);
    ReadMatrix(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[5], -3.0f);
    EXPECT_FLOAT_EQ(m[13], -4.0f);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    // The device is back on the model-view stack.
    float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    m_Device->SetMatrix(translate);
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 5.0f);
    ReadMatrix(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
}

TEST_F(GfxDeviceTest, FrontFaceFollowsTheThreeFlags)
{
    struct
    {
        bool app, user, invert;
        GLint face;
    } cases[] = {
        {false, false, false, GL_CW}, {false, true, false, GL_CCW}, {true, true, false, GL_CW},
        {false, true, true, GL_CW},   {true, true, true, GL_CCW},
    };
    for (auto c : cases)
    {
        m_Device->SetAppBackfaceMode(c.app);
        m_Device->SetUserBackfaceMode(c.user);
        m_Device->SetInvertProjectionMatrix(c.invert);
        GLint face = 0;
        g_GL->GetIntegerv(GL_FRONT_FACE, &face);
        EXPECT_EQ(face, c.face) << c.app << c.user << c.invert;
    }
    EXPECT_EQ(CountCalls([&] { m_Device->SetUserBackfaceMode(true); }), 0u);
    // Invalidation keeps the flags and sends the winding again.
    EXPECT_EQ(CountCalls([&] { m_Device->InvalidateState(); }), 5u);
    EXPECT_EQ(Calls(kGL_FrontFace), 1u);
    EXPECT_TRUE(m_Device->GetInvertProjectionMatrix());
}

TEST_F(GfxDeviceTest, RepeatedViewportIsNotSentAgainScissorRectIs)
{
    EXPECT_EQ(CountCalls([&] {
                  m_Device->SetViewport(10, 20, 100, 200);
                  m_Device->SetViewport(10, 20, 100, 200);
                  m_Device->SetScissorRect(1, 2, 3, 4);
                  m_Device->SetScissorRect(1, 2, 3, 4);
              }),
              3u);
    EXPECT_EQ(Calls(kGL_Viewport), 1u);
    int v[4];
    m_Device->GetViewport(v);
    EXPECT_EQ(v[2], 100);
    GLint gl[4];
    g_GL->GetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(gl[3], 200);
    m_Device->GetScissorRect(v);
    EXPECT_EQ(v[0], 1);
}

// The projection and the viewport reach GL again only when what GL would hold differs: another matrix,
// another flip or orientation, other pixels, or GL's state unknown (a pop of the matrices, invalidation).
TEST_F(GfxDeviceTest, ViewStateIsSentOnlyWhenItChanges)
{
    GfxDeviceHooks hooks;
    hooks.isPortraitOrientation = &IsPortrait;
    SetGfxDeviceHooks(hooks);
    s_Portrait = true;
    float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float b[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_Device->SetProjectionMatrix(a, false);
    m_Device->SetViewport(0, 0, 20, 30);
    auto projectionLoads = [&](std::function<void()> const& body) {
        CountCalls(body);
        return Calls(kGL_MatrixMode);
    };
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(a, true); }), 0u) << "same matrix";
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(b, true); }), 2u) << "another matrix";
    m_Device->SetInvertProjectionMatrix(true);
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(b, true); }), 2u) << "flipped";
    m_Device->SetInvertProjectionMatrix(false);
    s_Portrait = false;
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(b, true); }), 2u) << "turned";
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(b, true); }), 0u) << "turned again";
    s_Portrait = true;
    m_Device->SetProjectionMatrix(a, true);
    m_Device->PushMVPMatrices();
    m_Device->SetProjectionMatrix(b, true);
    m_Device->PopMVPMatrices();
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(a, true); }), 2u) << "after a pop";
    float m[16];
    ReadMatrix(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    m_Device->InvalidateState();
    EXPECT_EQ(projectionLoads([&] { m_Device->SetProjectionMatrix(a, true); }), 2u) << "after invalidation";

    // The viewport: the same points on a scaled surface are other pixels; a render target of the same
    // pixels keeps GL's viewport (it belongs to the context).
    auto viewportLoads = [&](std::function<void()> const& body) {
        CountCalls(body);
        return Calls(kGL_Viewport);
    };
    EXPECT_EQ(viewportLoads([&] { m_Device->SetViewport(0, 0, 20, 30); }), 1u) << "after invalidation";
    EXPECT_EQ(viewportLoads([&] { m_Device->SetViewport(0, 0, 20, 30); }), 0u) << "same viewport";
    m_Device->SetScreenPixelScale(2.0f, 2.0f);
    EXPECT_EQ(viewportLoads([&] { m_Device->SetViewport(0, 0, 10, 15); }), 0u) << "same pixels";
    EXPECT_EQ(viewportLoads([&] { m_Device->SetViewport(0, 0, 20, 30); }), 1u) << "other pixels";
    GLint gl[4];
    g_GL->GetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ((std::vector<int>{0, 0, 40, 60}), std::vector<int>(gl, gl + 4));
    int extra = 0;
    ObjectHandle<RenderTexture_Tag> target = m_Device->CreateRenderTexture(9002, 64, 64, 0, true, false, false, 0, &extra);
    ASSERT_TRUE(target.IsValid());
    m_Device->SetActiveRenderTexture(target, 0);
    EXPECT_EQ(viewportLoads([&] { m_Device->SetViewport(0, 0, 40, 60); }), 0u) << "render target, same pixels";
    EXPECT_EQ(viewportLoads([&] { m_Device->SetViewport(0, 0, 20, 30); }), 1u) << "render target, other pixels";
    m_Device->SetActiveRenderTexture(ObjectHandle<RenderTexture_Tag>(), -1);
    m_Device->DestroyRenderTexture(target, extra);
    m_Device->SetScreenPixelScale(1.0f, 1.0f);
}

// A surface twice the screen's points across and three times as high: back-buffer rectangles are given
// in points and reach GL in pixels (edges scaled and rounded), the device answers them in points, and a
// read of the back buffer gives one pixel per point; a render target keeps its own pixels.
TEST_F(GfxDeviceTest, BackBufferRectanglesAreInPointsOnAScaledSurface)
{
    m_Device->SetScreenPixelScale(2.0f, 3.0f);
    m_Device->SetViewport(5, 7, 50, 60);
    m_Device->SetScissorRect(1, 1, 3, 2);
    int v[4];
    m_Device->GetViewport(v);
    EXPECT_EQ((std::vector<int>{5, 7, 50, 60}), std::vector<int>(v, v + 4));
    GLint gl[4];
    g_GL->GetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ((std::vector<int>{10, 21, 100, 180}), std::vector<int>(gl, gl + 4));
    g_GL->GetIntegerv(GL_SCISSOR_BOX, gl);
    EXPECT_EQ((std::vector<int>{2, 3, 6, 6}), std::vector<int>(gl, gl + 4));
    m_Device->SetScreenPixelScale(1.5f, 1.5f);
    m_Device->SetViewport(1, 1, 1, 1);
    g_GL->GetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ((std::vector<int>{2, 2, 1, 1}), std::vector<int>(gl, gl + 4)); // 1.5 rounds to 2, 3 stays 3

    // Points (0..9, 0) read back from pixels whose red is their x: point x takes pixel 2x + 1.
    m_Device->SetScreenPixelScale(2.0f, 2.0f);
    g_GL->Enable(GL_SCISSOR_TEST);
    for (int x = 0; x < 20; ++x)
    {
        g_GL->Scissor(x, 0, 1, 2);
        g_GL->ClearColor(float(x * 8) / 255.0f, 0, 0, 1);
        g_GL->Clear(GL_COLOR_BUFFER_BIT);
    }
    g_GL->Disable(GL_SCISSOR_TEST);
    std::vector<UInt8> rgba(10 * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, 10, 1, rgba.data()));
    for (int x = 0; x < 10; ++x)
        EXPECT_NEAR(rgba[x * 4], (2 * x + 1) * 8, 5) << x;

    // A render target is addressed in its own pixels.
    int extra = 0;
    ObjectHandle<RenderTexture_Tag> target = m_Device->CreateRenderTexture(9001, 64, 64, 0, true, false, false, 0, &extra);
    ASSERT_TRUE(target.IsValid());
    m_Device->SetActiveRenderTexture(target, 0);
    m_Device->SetViewport(4, 4, 16, 16);
    g_GL->GetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ((std::vector<int>{4, 4, 16, 16}), std::vector<int>(gl, gl + 4));
    m_Device->SetActiveRenderTexture(ObjectHandle<RenderTexture_Tag>(), -1);
    m_Device->DestroyRenderTexture(target, extra);
}

TEST_F(GfxDeviceTest, MatrixStacksPushAndPop)
{
    float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    float m[16];
    m_Device->SetProjectionMatrix(a, false);
    m_Device->SetMatrix(a);
    m_Device->PushMVPMatrices();
    m_Device->SetProjectionMatrix(b, false);
    m_Device->MultMatrix(b); // 1 + 2
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 3.0f);
    m_Device->PopMVPMatrices();
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    ReadMatrix(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    m_Device->PushMatrix();
    m_Device->SetIdentityMatrix();
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    m_Device->PopMatrix();
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
}

TEST_F(GfxDeviceTest, DirectionalLightIsSentAsTheNegatedDirection)
{
    GfxVertexLight l = {{0, -1, 0, 0}, {0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 10, 0, -1};
    m_Device->GetAppliedLights()[2] = {42, 3};
    m_Device->SetLight(2, l, false);
    EXPECT_EQ(m_Device->GetAppliedLights()[2].id, 0);
    float p[4], d[4], a[4];
    g_GL->GetLightfv(GL_LIGHT2, GL_POSITION, p);
    g_GL->GetLightfv(GL_LIGHT2, GL_DIFFUSE, d);
    g_GL->GetLightfv(GL_LIGHT2, GL_AMBIENT, a);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    EXPECT_FLOAT_EQ(p[3], 0.0f);
    EXPECT_FLOAT_EQ(d[1], 0.5f);
    EXPECT_FLOAT_EQ(a[3], 0.0f);
}

TEST_F(GfxDeviceTest, SpotConeAndAttenuationAreSentOnChangeOnly)
{
    GfxVertexLight l = {{1, 2, 3, 1}, {0, 0, -1, 0}, {1, 1, 1, 1}, 10, 0.5f, 60};
    m_Device->SetLight(0, l, false);
    float cutoff = 0, exponent = 0, quad = 0, constant = 0;
    g_GL->GetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    g_GL->GetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
    g_GL->GetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &quad);
    g_GL->GetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &constant);
    EXPECT_FLOAT_EQ(cutoff, 30.0f);
    EXPECT_FLOAT_EQ(exponent, 12.0f);
    EXPECT_FLOAT_EQ(quad, 0.5f);
    EXPECT_FLOAT_EQ(constant, 1.0f);
    // The same light again: position, spot direction and the three colours only.
    EXPECT_EQ(CountCalls([&] { m_Device->SetLight(0, l, false); }), 5u);
    EXPECT_EQ(Calls(kGL_Lightf), 0u);
    // A point light now: no cone, the exponent stays.
    l.spotAngle = -1;
    m_Device->SetLight(0, l, false);
    g_GL->GetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    g_GL->GetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
    EXPECT_FLOAT_EQ(cutoff, 180.0f);
    EXPECT_FLOAT_EQ(exponent, 12.0f);
}

TEST_F(GfxDeviceTest, EnableAndDisableLightTouchTheAppliedRecordOnChange)
{
    m_Device->EnableLight(3);
    m_Device->GetAppliedLights()[3] = {9, 1};
    EXPECT_EQ(CountCalls([&] { m_Device->EnableLight(3); }), 0u);
    EXPECT_EQ(m_Device->GetAppliedLights()[3].id, 9);
    CountCalls([&] { m_Device->DisableLight(3); });
    EXPECT_EQ(Calls(kGL_Lightfv), 1u);
    EXPECT_EQ(Calls(kGL_Disable), 1u);
    EXPECT_EQ(m_Device->GetAppliedLights()[3].id, 0);
    float d[4];
    g_GL->GetLightfv(GL_LIGHT3, GL_DIFFUSE, d);
    EXPECT_FLOAT_EQ(d[0], 0.0f);
    EXPECT_FALSE(g_GL->IsEnabled(GL_LIGHT3));
    EXPECT_EQ(CountCalls([&] { m_Device->DisableLight(3); }), 0u);
}

TEST_F(GfxDeviceTest, DisablingTheLightsFromASlotLeavesTheOnesBelowIt)
{
    // After a reset every light's state is unknown, so each is switched off once.
    m_Device->InvalidateState();
    EXPECT_EQ(CountCalls([&] { m_Device->DisableLightsFrom(0); }), 16u);
    EXPECT_EQ(Calls(kGL_Disable), 8u);
    for (int light : {0, 1, 5})
        m_Device->EnableLight(light);
    CountCalls([&] { m_Device->DisableLightsFrom(2); });
    EXPECT_EQ(Calls(kGL_Disable), 1u);
    const bool on[8] = {true, true, false, false, false, false, false, false};
    for (int light = 0; light < 8; ++light)
        EXPECT_EQ(g_GL->IsEnabled(GL_LIGHT0 + light) != 0, on[light]) << "light " << light;
    // Nothing left to switch off; a start below 0 or past the last light is taken as it stands.
    EXPECT_EQ(CountCalls([&] { m_Device->DisableLightsFrom(2); }), 0u);
    EXPECT_EQ(CountCalls([&] { m_Device->DisableLightsFrom(8); }), 0u);
    CountCalls([&] { m_Device->DisableLightsFrom(-3); });
    EXPECT_EQ(Calls(kGL_Disable), 2u);
    EXPECT_FALSE(g_GL->IsEnabled(GL_LIGHT0));
}

TEST_F(GfxDeviceTest, LoadedModelViewIsKeptThroughPushesAndPops)
{
    const float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    auto loads = [&](const float* m) {
        CountCalls([&] { m_Device->SetMatrix(m); });
        return Calls(kGL_LoadMatrixf);
    };
    float m[16];
    EXPECT_EQ(loads(a), 1u);
    EXPECT_EQ(loads(a), 0u);
    // Restored by a pop, the matrix is known again.
    m_Device->PushMatrix();
    EXPECT_EQ(loads(b), 1u);
    m_Device->PopMatrix();
    EXPECT_EQ(loads(a), 0u);
    m_Device->PushMVPMatrices();
    m_Device->SetIdentityMatrix();
    m_Device->PopMVPMatrices();
    EXPECT_EQ(loads(a), 0u);
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    // After a multiplication or an invalidation the same matrix is loaded again.
    m_Device->MultMatrix(b);
    EXPECT_EQ(loads(a), 1u);
    m_Device->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    m_Device->InvalidateState();
    EXPECT_EQ(loads(a), 1u);
    // A pop the device saw no push for leaves the matrix unknown.
    m_Device->PopMatrix();
    EXPECT_EQ(loads(a), 1u);
}

TEST_F(GfxDeviceTest, SameLightUnderSameModelViewIsSentOnceUntilSomethingChanges)
{
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, -5, 1};
    GfxVertexLight l = {{1, 2, 3, 1}, {0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 10, 0, -1};
    m_Device->SetMatrix(view);
    m_Device->EnableLight(0);
    m_Device->SetLight(0, l, false);
    EXPECT_EQ(CountCalls([&] { m_Device->SetLight(0, l, false); }), 0u);
    // Each change sends the light again; GL then holds it in the current eye space.
    struct
    {
        const char* name;
        std::function<void()> change;
        float eyeX, red;
    } cases[] = {
        {"colour", [&] { l.color[0] = 0.75f; }, 1, 0.75f},
        {"model-view", [&] { m_Device->SetMatrix(moved); }, 3, 0.75f},
        {"model-view multiplied", [&] { m_Device->MultMatrix(view); }, 3, 0.75f},
        {"switched off and on", [&] {
             m_Device->SetMatrix(moved);
             m_Device->SetLight(0, l, false);
             m_Device->DisableLight(0);
             m_Device->EnableLight(0);
         },
         3, 0.75f},
        {"changed behind the device, then invalidated", [&] {
             m_Device->SetLight(0, l, false);
             const float black[4] = {0, 0, 0, 1};
             g_GL->Lightfv(GL_LIGHT0, GL_DIFFUSE, black);
             m_Device->InvalidateState();
             m_Device->SetMatrix(moved);
             m_Device->EnableLight(0);
         },
         3, 0.75f},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_GT(CountCalls([&] { m_Device->SetLight(0, l, false); }), 0u);
        float p[4], d[4];
        g_GL->GetLightfv(GL_LIGHT0, GL_POSITION, p);
        g_GL->GetLightfv(GL_LIGHT0, GL_DIFFUSE, d);
        EXPECT_FLOAT_EQ(p[0], c.eyeX);
        EXPECT_FLOAT_EQ(d[0], c.red);
        EXPECT_FLOAT_EQ(d[1], 0.5f);
    }
    // A multiplied model-view is not known: the light is sent every time under it.
    m_Device->MultMatrix(view);
    m_Device->SetLight(0, l, false);
    EXPECT_GT(CountCalls([&] { m_Device->SetLight(0, l, false); }), 0u);
}

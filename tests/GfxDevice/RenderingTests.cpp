// Drawing on the real driver, read back from the 320×480 RGB565 framebuffer and compared with the
// GL ES 1.1 lighting and texture-environment equations worked out here.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "tests/GfxDevice/FakeTextureBinding.h"

namespace
{
struct ColoredVertex
{
    float x, y, z;
    UInt8 r, g, b, a;
};

class RenderingTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        UseClipSpaceDrawing();
    }

    // A quad of the given centre and half size at z = 0 with normals +z, as a mesh.
    void DrawLitQuad(float cx, float cy, float half)
    {
        float positions[4][3] = {{cx - half, cy - half, 0}, {cx + half, cy - half, 0},
                                 {cx + half, cy + half, 0}, {cx - half, cy + half, 0}};
        float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
        VertexBufferData d;
        d.channel[kShaderChannelVertex] = positions;
        d.channel[kShaderChannelNormal] = normals;
        d.vertexCount = 4;
        d.indices = indices;
        d.indexCount = 6;
        GLESVBO vbo;
        vbo.UpdateVertexData(d);
        vbo.UpdateIndexData(d);
        Glazewerk::ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        vbo.Draw(channels, 0, 6, 0, 2, 4, 0);
    }

    // Material: ambient 0.5, diffuse (0.8, 0.6, 0.4), no specular or emission; scene ambient 0.2.
    void SetUpLighting()
    {
        const float ambient[4] = {0.5f, 0.5f, 0.5f, 1}, diffuse[4] = {0.8f, 0.6f, 0.4f, 1},
                    none[4] = {0, 0, 0, 1}, scene[4] = {0.2f, 0.2f, 0.2f, 1};
        m_Device->SetLighting(true, false);
        m_Device->SetMaterial(ambient, diffuse, none, none, 0.0f);
        m_Device->SetAmbient(scene);
    }

    // Pixel of a clip-space point.
    RGBA8 At(float x, float y) { return Pixel(int((x + 1) * 160), int((y + 1) * 240)); }

    static Glazewerk::ChannelAssigns PositionsAndColors()
    {
        Glazewerk::ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        return channels;
    }

    void FillQuad(ColoredVertex* v, float x0, float y0, float x1, float y1, UInt8 r, UInt8 g, UInt8 b)
    {
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i)
            v[i] = ColoredVertex{corners[i][0], corners[i][1], 0, r, g, b, 255};
    }
};

const float kSceneAmbient = 0.2f * 0.5f;
const float kDiffuse[3] = {0.8f, 0.6f, 0.4f};
} // namespace

TEST_F(RenderingTest, QuadLitByOneDirectionalLight)
{
    SetUpLighting();
    // Shining along (0, -0.6, -0.8): the direction towards the light makes n·L = 0.8.
    GfxVertexLight sun = {{0, -0.6f, -0.8f, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 10, 0, -1};
    m_Device->SetLight(0, sun, false);
    m_Device->EnableLight(0);
    DrawLitQuad(0, 0, 1);
    // e + a·A_scene + n·L · d·D_light
    EXPECT_565(At(0, 0), kSceneAmbient + 0.8f * kDiffuse[0], kSceneAmbient + 0.8f * kDiffuse[1],
               kSceneAmbient + 0.8f * kDiffuse[2]);
    // Switched off, only the scene ambient remains.
    m_Device->DisableLight(0);
    DrawLitQuad(0, 0, 1);
    EXPECT_565(At(0.5f, 0.5f), kSceneAmbient, kSceneAmbient, kSceneAmbient);
}

TEST_F(RenderingTest, ALightSentAgainDrawsAsItIsNowAfterTheViewOrItChanged)
{
    SetUpLighting();
    // Shining into the screen: lit head-on under the identity, edge-on when sent under a quarter turn
    // about x (GL keeps the direction in the eye space of the model-view at the time it is sent).
    const float quarterTurnX[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    GfxVertexLight sun = {{0, 0, -1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 10, 0, -1};
    m_Device->SetMatrix(quarterTurnX);
    m_Device->SetLight(0, sun, false);
    m_Device->EnableLight(0);
    m_Device->SetIdentityMatrix();
    DrawLitQuad(0, 0, 1);
    EXPECT_565(At(0, 0), kSceneAmbient, kSceneAmbient, kSceneAmbient);
    struct
    {
        const char* name;
        std::function<void()> change;
        float light[3];
    } steps[] = {
        {"the same light under the identity", [] {}, {1, 1, 1}},
        {"a red light", [&] { sun.color[1] = sun.color[2] = 0; }, {1, 0, 0}},
        {"switched off and on", [&] {
             m_Device->DisableLight(0);
             m_Device->EnableLight(0);
         },
         {1, 0, 0}},
    };
    for (auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        m_Device->SetLight(0, sun, false);
        DrawLitQuad(0, 0, 1);
        EXPECT_565(At(0, 0), kSceneAmbient + step.light[0] * kDiffuse[0], kSceneAmbient + step.light[1] * kDiffuse[1],
                   kSceneAmbient + step.light[2] * kDiffuse[2]);
    }
}

TEST_F(RenderingTest, SpotLightConeLightsOnlyInside)
{
    SetUpLighting();
    // A 60-degree spot one unit above the screen, pointing down: cutoff 30, exponent 12.
    const float k = 0.5f;
    GfxVertexLight spot = {{0, 0, 1, 1}, {0, 0, -1, 0}, {1, 1, 1, 1}, 10, k, 60};
    m_Device->SetLight(0, spot, false);
    m_Device->EnableLight(0);
    // A small quad under it: its four corners are lit alike, so the quad is uniform.
    DrawLitQuad(0, 0, 0.1f);
    // A quad whose corners all lie outside the cone (over 40 degrees off the axis).
    DrawLitQuad(0.7f, 0.7f, 0.1f);

    // At a corner (0.1, 0.1, 0): distance d, n·L = 1/d, spot factor (1/d)^12, attenuation 1/(1 + k d²).
    double d = std::sqrt(0.1 * 0.1 * 2 + 1.0);
    double lit = std::pow(1.0 / d, 12.0) / (1.0 + k * d * d) * (1.0 / d);
    EXPECT_565(At(0, 0), float(kSceneAmbient + lit * kDiffuse[0]), float(kSceneAmbient + lit * kDiffuse[1]),
               float(kSceneAmbient + lit * kDiffuse[2]));
    EXPECT_565(At(0.7f, 0.7f), kSceneAmbient, kSceneAmbient, kSceneAmbient);
    EXPECT_565(At(-0.5f, -0.5f), 0, 0, 0);
}

TEST_F(RenderingTest, TwoCombinerStagesModulateThenLerp)
{
    InstallFakeTextureBindingHooks();
    const UInt8 texel0[4] = {255, 128, 64, 255}, texel1[4] = {0, 255, 128, 255};
    GLuint tex[2];
    g_GL->GenTextures(2, tex);
    const UInt8* texels[2] = {texel0, texel1};
    for (int i = 0; i < 2; ++i)
    {
        m_Device->SetTextureParams(tex[i], kTexDim2D, kTexFilterNearest, kTexWrapRepeat, 1, false);
        g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[i]);
    }
    // Stage 0: texture × primary colour. Stage 1: lerp(texture, previous) by the constant alpha 0.5.
    std::vector<Glazewerk::TextureBinding> stages = {MakeBinding(tex[0], 0x01010103, 0x01050004),
                                                     MakeBinding(tex[1], 0x01018600, 0x01040004)};
    stages[1].color[3] = 0.5f;
    ObjectHandle<SetTextures_Tag> set = m_Device->CreateSetTextures(2, stages.data(), false, false);
    ASSERT_TRUE(set.IsValid());
    m_Device->ApplySetTextures(set, 0);

    // A full-screen strip with vertex colour (128, 255, 255).
    DynamicVBO& dyn = m_Device->GetDynamicVBO();
    void* vb = nullptr;
    ASSERT_TRUE(dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 4, 0,
                             DynamicVBO::kDrawTriangleStrip, &vb, nullptr));
    ColoredVertex* v = static_cast<ColoredVertex*>(vb);
    v[0] = {-1, -1, 0, 128, 255, 255, 255};
    v[1] = {1, -1, 0, 128, 255, 255, 255};
    v[2] = {-1, 1, 0, 128, 255, 255, 255};
    v[3] = {1, 1, 0, 128, 255, 255, 255};
    dyn.ReleaseChunk(4, 0);
    dyn.DrawChunk(PositionsAndColors());

    float primary[3] = {128 / 255.0f, 1, 1};
    float result[3];
    for (int c = 0; c < 3; ++c)
    {
        float stage0 = texel0[c] / 255.0f * primary[c];
        result[c] = 0.5f * (texel1[c] / 255.0f) + 0.5f * stage0;
    }
    EXPECT_565(At(0, 0), result[0], result[1], result[2]);
    m_Device->DeleteSetTextures(set);
}

TEST_F(RenderingTest, QuadsChunkAndStripThroughTheDynamicBuffer)
{
    DynamicVBO& dyn = m_Device->GetDynamicVBO();
    void* vb = nullptr;
    // Two quads, left half red and right half green, and two vertices of an unfinished quad.
    ASSERT_TRUE(dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 10, 0,
                             DynamicVBO::kDrawQuads, &vb, nullptr));
    ColoredVertex* v = static_cast<ColoredVertex*>(vb);
    FillQuad(v, -1, -1, 0, 0, 255, 0, 0);
    FillQuad(v + 4, 0, -1, 1, 0, 0, 255, 0);
    v[8] = {-1, 0, 0, 255, 255, 255, 255};
    v[9] = {1, 1, 0, 255, 255, 255, 255};
    dyn.ReleaseChunk(10, 0);
    dyn.DrawChunk(PositionsAndColors());
    EXPECT_565(At(-0.5f, -0.5f), 1, 0, 0);
    EXPECT_565(At(0.5f, -0.5f), 0, 1, 0);
    EXPECT_565(At(0.5f, 0.5f), 0, 0, 0);

    // A strip of two triangles over the top half, blue.
    ASSERT_TRUE(dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 4, 0,
                             DynamicVBO::kDrawTriangleStrip, &vb, nullptr));
    v = static_cast<ColoredVertex*>(vb);
    v[0] = {-1, 0, 0, 0, 0, 255, 255};
    v[1] = {1, 0, 0, 0, 0, 255, 255};
    v[2] = {-1, 1, 0, 0, 0, 255, 255};
    v[3] = {1, 1, 0, 0, 0, 255, 255};
    dyn.ReleaseChunk(4, 0);
    m_Device->GetStats().ResetFrame();
    dyn.DrawChunk(PositionsAndColors());
    EXPECT_EQ(m_Device->GetStats().triangles, 2);
    EXPECT_565(At(0.5f, 0.5f), 0, 0, 1);
    EXPECT_565(At(-0.9f, 0.9f), 0, 0, 1);
    EXPECT_565(At(-0.5f, -0.5f), 1, 0, 0);
}

TEST_F(RenderingTest, QuadsChunkLargerThanTheIndexBufferIsDrawnInPieces)
{
    DynamicVBO& dyn = m_Device->GetDynamicVBO();
    const unsigned quads = DynamicGLESVBO::kMaxQuads + 1;
    void* vb = nullptr;
    ASSERT_TRUE(dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), quads * 4, 0,
                             DynamicVBO::kDrawQuads, &vb, nullptr));
    ColoredVertex* v = static_cast<ColoredVertex*>(vb);
    // Every quad collapsed to a point but the first and the last.
    for (unsigned i = 0; i < quads * 4; ++i)
        v[i] = {0, 0, 0, 0, 0, 0, 255};
    FillQuad(v, -1, -1, 0, 0, 255, 0, 0);
    FillQuad(v + (quads - 1) * 4, 0, 0, 1, 1, 0, 255, 0);
    dyn.ReleaseChunk(quads * 4, 0);
    m_Device->GetStats().ResetFrame();
    dyn.DrawChunk(PositionsAndColors());
    EXPECT_EQ(m_Device->GetStats().drawCalls, 2);
    EXPECT_EQ(m_Device->GetStats().triangles, int(quads * 2));
    EXPECT_565(At(-0.5f, -0.5f), 1, 0, 0);
    EXPECT_565(At(0.5f, 0.5f), 0, 1, 0);
}

// The client arrays are bound again whenever a draw's input differs from the last one sent: another
// buffer, another channel set, a block re-filled with another layout at the same address, and arrays
// that immediate mode or GL calls behind the device switched off.
TEST_F(RenderingTest, ChangedVertexInputIsBoundAgain)
{
    static const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    // Positions, optional normals and colours of a quad spanning x0..x1 over the whole height.
    struct QuadArrays
    {
        float positions[7][3] = {};
        float normals[7][3] = {};
        UInt8 colors[7][4] = {};

        VertexBufferData Data(float x0, float x1, const UInt8* rgba, unsigned vertexCount, bool withNormals)
        {
            const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
            for (unsigned i = 0; i < vertexCount; ++i)
            {
                positions[i][0] = corners[i % 4][0];
                positions[i][1] = corners[i % 4][1];
                normals[i][2] = 1;
                std::memcpy(colors[i], rgba, 4);
            }
            VertexBufferData d;
            d.channel[kShaderChannelVertex] = positions;
            d.channel[kShaderChannelColor] = colors;
            if (withNormals)
                d.channel[kShaderChannelNormal] = normals;
            d.vertexCount = vertexCount;
            d.indices = const_cast<UInt16*>(indices);
            d.indexCount = 6;
            return d;
        }
    };
    const UInt8 red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, yellow[4] = {255, 255, 0, 255};
    const float blue[4] = {0, 0, 1, 1}, black[4] = {0, 0, 0, 1};
    QuadArrays leftArrays, rightArrays;
    GLESVBO left, right;
    left.UpdateVertexData(leftArrays.Data(-1, 0, red, 4, false));
    left.UpdateIndexData(leftArrays.Data(-1, 0, red, 4, false));
    // Seven vertices of positions and colours fill as many bytes as four with normals too.
    right.UpdateVertexData(rightArrays.Data(0, 1, green, 7, false));
    right.UpdateIndexData(rightArrays.Data(0, 1, green, 7, false));
    Glazewerk::ChannelAssigns positionsOnly;
    positionsOnly.Bind(kShaderChannelVertex, kVertexCompVertex);
    auto drawLeft = [&] { left.Draw(PositionsAndColors(), 0, 6, 0, 2, 4, 0); };

    // Two buffers: each draws from its own arrays.
    drawLeft();
    right.Draw(PositionsAndColors(), 0, 6, 0, 2, 4, 0);
    EXPECT_565(At(-0.5f, 0), 1, 0, 0);
    EXPECT_565(At(0.5f, 0), 0, 1, 0);

    // Without the colour channel the colour array is off: the current colour draws.
    m_Device->SetColor(blue);
    left.Draw(positionsOnly, 0, 6, 0, 2, 4, 0);
    EXPECT_565(At(-0.5f, 0), 0, 0, 1);

    // The same block re-filled with normals between positions and colours: same address, new stride.
    right.Draw(PositionsAndColors(), 0, 6, 0, 2, 4, 0);
    const void* block = right.GetBuffer();
    right.UpdateVertexData(rightArrays.Data(0, 1, yellow, 4, true));
    ASSERT_EQ(right.GetBuffer(), block);
    m_Device->Clear(true, false, black, 1.0f);
    right.Draw(PositionsAndColors(), 0, 6, 0, 2, 4, 0);
    EXPECT_565(At(0.5f, 0.5f), 1, 1, 0);
    EXPECT_565(At(0.5f, -0.5f), 1, 1, 0);

    // Immediate mode switches its arrays off after its draw; the mesh's come back on.
    ASSERT_TRUE(m_Device->ImmediateBegin(0));
    m_Device->ImmediateVertex(0.9f, 0.9f, 0);
    m_Device->ImmediateVertex(0.95f, 0.9f, 0);
    m_Device->ImmediateVertex(0.9f, 0.95f, 0);
    m_Device->ImmediateEnd();
    m_Device->Clear(true, false, black, 1.0f);
    drawLeft();
    EXPECT_565(At(-0.5f, 0), 1, 0, 0);

    // Arrays switched off with GL directly, then the device told so, or its whole state reset.
    const std::function<void()> forget[] = {[&] { m_Device->InvalidateVertexInput(); },
                                            [&] { m_Device->InvalidateState(); }};
    for (const auto& invalidate : forget)
    {
        g_GL->DisableClientState(GL_VERTEX_ARRAY);
        g_GL->DisableClientState(GL_COLOR_ARRAY);
        invalidate();
        m_Device->Clear(true, false, black, 1.0f);
        drawLeft();
        EXPECT_565(At(-0.5f, 0), 1, 0, 0);
    }
}

// With back-buffer drawing off, a frame sends every GL call it would send but its draws and clears into
// the back buffer: the picture stays as it was while the statistics count the draws as ever. A render
// target draws whatever the setting, and a read of the back buffer turns drawing on for good.
TEST_F(RenderingTest, AFrameNotDrawnSendsEveryCallButTheBackBuffersDrawsAndClears)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    // A clear, then a draw through each entry point: a mesh, dynamic quads and a strip, immediate mode.
    auto frame = [&] {
        m_Device->InvalidateState();
        m_Device->GetStats().ResetFrame();
        m_Device->Clear(true, false, grey, 1.0f);
        const float white[4] = {1, 1, 1, 1};
        m_Device->SetColor(white);
        DrawLitQuad(-0.5f, 0.5f, 0.25f);
        DynamicVBO& dyn = m_Device->GetDynamicVBO();
        void* vb = nullptr;
        ASSERT_TRUE(dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 4, 0, DynamicVBO::kDrawQuads,
                                 &vb, nullptr));
        FillQuad(static_cast<ColoredVertex*>(vb), 0, 0, 1, 1, 255, 0, 0);
        dyn.ReleaseChunk(4, 0);
        dyn.DrawChunk(PositionsAndColors());
        ASSERT_TRUE(dyn.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 4, 0,
                                 DynamicVBO::kDrawTriangleStrip, &vb, nullptr));
        FillQuad(static_cast<ColoredVertex*>(vb), -1, -1, 0, 0, 0, 255, 0);
        std::swap(static_cast<ColoredVertex*>(vb)[2], static_cast<ColoredVertex*>(vb)[3]);
        dyn.ReleaseChunk(4, 0);
        dyn.DrawChunk(PositionsAndColors());
        ASSERT_TRUE(m_Device->ImmediateBegin(0));
        m_Device->ImmediateColor(0, 0, 1, 1);
        m_Device->ImmediateVertex(0, -1, 0);
        m_Device->ImmediateVertex(1, -1, 0);
        m_Device->ImmediateVertex(1, 0, 0);
        m_Device->ImmediateEnd();
    };
    // The calls of each GL function a frame sends, and the draws its statistics count.
    auto callsOf = [&](bool drawing, std::vector<unsigned long long>* calls, int* draws) {
        m_Device->SetBackBufferDrawing(drawing);
        CountCalls(frame);
        for (int id = 0; id < kGLESFunctionCount; ++id)
            calls->push_back(Calls(GLESFunctionID(id)));
        *draws = m_Device->GetStats().drawCalls;
    };
    std::vector<unsigned long long> hidden, drawn;
    int hiddenDraws = 0, drawnDraws = 0;
    callsOf(false, &hidden, &hiddenDraws);
    EXPECT_PIXEL_NEAR(At(0.9f, 0.9f), 0, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(0.5f, 0.5f), 0, 0, 0, 0);
    callsOf(true, &drawn, &drawnDraws);
    EXPECT_565(At(0.1f, -0.1f), 0.5f, 0.5f, 0.5f);
    EXPECT_565(At(-0.5f, 0.5f), 1, 1, 1);
    EXPECT_565(At(0.5f, 0.5f), 1, 0, 0);
    EXPECT_565(At(-0.5f, -0.5f), 0, 1, 0);
    EXPECT_565(At(0.9f, -0.5f), 0, 0, 1);
    EXPECT_EQ(4, drawnDraws);
    EXPECT_EQ(drawnDraws, hiddenDraws);
    for (int id = 0; id < kGLESFunctionCount; ++id)
    {
        const bool drawing = id == kGL_DrawElements || id == kGL_DrawArrays || id == kGL_Clear;
        EXPECT_EQ(drawing ? 0u : drawn[id], hidden[id]) << GetGLESFunctionName(GLESFunctionID(id));
    }
    // The mesh and the quads by their indices, the strip and the triangle by their vertices.
    EXPECT_EQ(2u, drawn[kGL_DrawElements]);
    EXPECT_EQ(2u, drawn[kGL_DrawArrays]);
    EXPECT_EQ(1u, drawn[kGL_Clear]);

    // A render target is cleared with the back buffer's drawing off.
    m_Device->SetBackBufferDrawing(false);
    int extra = 0;
    ObjectHandle<RenderTexture_Tag> target = m_Device->CreateRenderTexture(9003, 16, 16, 0, true, false, false, 0, &extra);
    ASSERT_TRUE(target.IsValid());
    m_Device->SetActiveRenderTexture(target, 0);
    m_Device->Clear(true, false, grey, 1.0f);
    UInt8 texel[4] = {};
    g_GL->ReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_NEAR(128, texel[0], 2);
    m_Device->SetActiveRenderTexture(ObjectHandle<RenderTexture_Tag>(), -1);
    m_Device->DestroyRenderTexture(target, extra);

    // A read of the back buffer keeps it drawn, whatever the shell sets after.
    EXPECT_FALSE(m_Device->GetBackBufferDrawing());
    UInt8 rgba[4];
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, 1, 1, rgba));
    m_Device->SetBackBufferDrawing(false);
    EXPECT_TRUE(m_Device->GetBackBufferDrawing());
    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(true, false, black, 1.0f);
    EXPECT_PIXEL_NEAR(At(0.9f, 0.9f), 0, 0, 0, 0);
}

// Immediate-mode geometry on the real driver: each primitive kind drawn with per-vertex colours and
// read back, the current colour for vertices given none, and calls out of order drawing nothing.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <array>
#include <functional>

namespace
{
class ImmediateModeTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        Prepare();
    }

    void Prepare()
    {
        UseClipSpaceDrawing();
        m_Device->GetStats().ResetFrame();
    }

    // A triangle over the upper right quarter's lower left half, its vertices given no colour.
    void DrawUncolouredTriangle()
    {
        ASSERT_TRUE(m_Device->ImmediateBegin(0));
        m_Device->ImmediateVertex(0, 0, 0);
        m_Device->ImmediateVertex(1, 0, 0);
        m_Device->ImmediateVertex(0, 1, 0);
        m_Device->ImmediateEnd();
    }

    // The screen pixel at clip coordinates (x, y).
    RGBA8 At(float x, float y) { return Pixel(int((x + 1) * 160), int((y + 1) * 240)); }
};

struct PrimitiveCase
{
    const char* name;
    int primitive;
    std::vector<std::array<float, 2>> points;
    int triangles;
    // A clip-space point inside what is drawn and one outside it.
    std::array<float, 2> inside, outside;
};

TEST_F(ImmediateModeTest, EveryPrimitiveDrawsItsVerticesInTheirColours)
{
    const std::vector<PrimitiveCase> cases = {
        {"triangles", 0, {{-1, -1}, {0, -1}, {-1, 0}, {0.2f, 0.2f}, {1, 0.2f}, {0.2f, 1}}, 2, {-0.8f, -0.8f}, {0.1f, -0.1f}},
        {"strip", 1, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}}, 2, {0.4f, 0.4f}, {0.7f, 0.7f}},
        {"quads", 2, {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, {0.5f, 0.5f}, {0.5f, -0.5f}},
        {"lines", 3, {{-1, 0.005f}, {1, 0.005f}}, 0, {0.3f, 0.005f}, {0.3f, 0.3f}},
    };
    for (const PrimitiveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Prepare();
        ASSERT_TRUE(m_Device->ImmediateBegin(c.primitive));
        for (const auto& p : c.points)
        {
            m_Device->ImmediateColor(0, 1, 0, 1);
            m_Device->ImmediateVertex(p[0], p[1], 0);
        }
        m_Device->ImmediateEnd();
        EXPECT_PIXEL_NEAR(At(c.inside[0], c.inside[1]), 0, 255, 0, kTol6);
        EXPECT_PIXEL_NEAR(At(c.outside[0], c.outside[1]), 0, 0, 0, kTol6);
        EXPECT_EQ(1, m_Device->GetStats().drawCalls);
        EXPECT_EQ(c.triangles, m_Device->GetStats().triangles);
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(ImmediateModeTest, ColoursFollowTheLastCallAndDefaultToTheCurrentColour)
{
    // Left quad without colours takes the device colour; the right quad's colour changes per quad.
    const float blue[4] = {0, 0, 1, 1};
    m_Device->SetColor(blue);
    ASSERT_TRUE(m_Device->ImmediateBegin(2));
    for (float x : {-1.0f, -0.5f})
    {
        m_Device->ImmediateVertex(x, -1, 0);
        m_Device->ImmediateVertex(x + 0.5f, -1, 0);
        m_Device->ImmediateVertex(x + 0.5f, 1, 0);
        m_Device->ImmediateVertex(x, 1, 0);
    }
    m_Device->ImmediateEnd();
    ASSERT_TRUE(m_Device->ImmediateBegin(2));
    m_Device->ImmediateColor(1, 0, 0, 1);
    for (float x : {0.0f, 0.5f})
    {
        m_Device->ImmediateVertex(x, -1, 0);
        m_Device->ImmediateVertex(x + 0.5f, -1, 0);
        m_Device->ImmediateVertex(x + 0.5f, 1, 0);
        m_Device->ImmediateVertex(x, 1, 0);
        m_Device->ImmediateColor(1, 1, 0, 1);
    }
    m_Device->ImmediateEnd();
    EXPECT_PIXEL_NEAR(At(-0.75f, 0), 0, 0, 255, kTol5);
    EXPECT_PIXEL_NEAR(At(-0.25f, 0), 0, 0, 255, kTol5);
    EXPECT_PIXEL_NEAR(At(0.25f, 0), 255, 0, 0, kTol5);
    EXPECT_PIXEL_NEAR(At(0.75f, 0), 255, 255, 0, kTol5);

    // A mesh drawn after colour arrays sets its colour again (the cached colour was dropped).
    m_Device->SetColor(blue);
    DrawUncolouredTriangle();
    EXPECT_PIXEL_NEAR(At(0.2f, 0.2f), 0, 0, 255, kTol5);
}

TEST_F(ImmediateModeTest, CallsOutOfOrderDrawNothing)
{
    struct OrderCase
    {
        const char* name;
        std::function<void(GfxDevice&)> calls;
    };
    const std::vector<OrderCase> cases = {
        {"end without begin", [](GfxDevice& d) { d.ImmediateEnd(); }},
        {"vertices before begin",
         [](GfxDevice& d) {
             d.ImmediateVertex(-1, -1, 0);
             d.ImmediateVertex(1, -1, 0);
             d.ImmediateVertex(0, 1, 0);
             d.ImmediateBegin(0);
             d.ImmediateEnd();
         }},
        {"unknown primitive",
         [](GfxDevice& d) {
             EXPECT_FALSE(d.ImmediateBegin(4));
             d.ImmediateVertex(-1, -1, 0);
             d.ImmediateVertex(1, -1, 0);
             d.ImmediateVertex(0, 1, 0);
             d.ImmediateEnd();
         }},
        {"second end",
         [](GfxDevice& d) {
             d.ImmediateBegin(0);
             d.ImmediateEnd();
             d.ImmediateVertex(-1, -1, 0);
             d.ImmediateEnd();
         }},
        {"incomplete quad",
         [](GfxDevice& d) {
             d.ImmediateBegin(2);
             d.ImmediateVertex(-1, -1, 0);
             d.ImmediateVertex(1, -1, 0);
             d.ImmediateVertex(1, 1, 0);
             d.ImmediateEnd();
         }},
        {"begin again drops the open primitive",
         [](GfxDevice& d) {
             d.ImmediateBegin(0);
             d.ImmediateVertex(-1, -1, 0);
             d.ImmediateVertex(1, -1, 0);
             d.ImmediateBegin(0);
             d.ImmediateVertex(0, 1, 0);
             d.ImmediateTexCoord(99, 1, 1, 0);
             d.ImmediateTexCoord(-1, 1, 1, 0);
             d.ImmediateEnd();
         }},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Prepare();
        m_Device->ImmediateColor(1, 1, 1, 1);
        CountCalls([&] { c.calls(*m_Device); });
        EXPECT_EQ(0u, Calls(kGL_DrawArrays));
        EXPECT_EQ(0, m_Device->GetStats().drawCalls);
        EXPECT_PIXEL_NEAR(At(0, -0.5f), 0, 0, 0, kTol6);
    }
}
} // namespace

TEST_F(ImmediateModeTest, TheCurrentColourIsReadFromGLOnlyWhileTheDeviceDoesNotKnowIt)
{
    // Known: the colour last set, out-of-range values as GL keeps them, without a read.
    const float bright[4] = {2.0f, -0.5f, 0.25f, 1.0f};
    m_Device->SetColor(bright);
    float known[4], gl[4];
    CountCalls([&] { m_Device->GetCurrentColor(known); });
    EXPECT_EQ(Calls(kGL_GetFloatv), 0u);
    g_GL->GetFloatv(GL_CURRENT_COLOR, gl);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(known[i], gl[i]) << i;
    // Set behind the device and then forgotten: GL's colour, which uncoloured immediate vertices take.
    g_GL->Color4f(0, 1, 0, 1);
    m_Device->InvalidateState();
    CountCalls([&] { m_Device->GetCurrentColor(known); });
    EXPECT_EQ(Calls(kGL_GetFloatv), 1u);
    EXPECT_FLOAT_EQ(known[1], 1.0f);
    DrawUncolouredTriangle();
    EXPECT_PIXEL_NEAR(At(0.2f, 0.2f), 0, 255, 0, kTol6);
}

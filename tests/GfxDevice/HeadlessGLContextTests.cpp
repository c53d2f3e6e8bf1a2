// The headless context: framebuffer, clear and read-back, counting table.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <cstring>

// Exercises the ground the other device tests stand on: the context's version, framebuffer and
// size, the row order and colour precision of read-back, and the GL call counter. Most tests use
// the fixture's ready context; the one on sizes creates its own, because it has to see creation
// fail and succeed again.
TEST_F(GfxDeviceTest, ContextIsOpenGLES11WithTheFramebufferBound)
{
    const char* version = reinterpret_cast<const char*>(g_GL->GetString(GL_VERSION));
    // A fatal check, since strstr must not be given a null pointer.
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::strstr(version, "OpenGL ES-CM 1.1"), nullptr) << version;
    GLint bound = 0;
    g_GL->GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(GLuint(bound), m_Context.GetFramebuffer());
    EXPECT_EQ(m_Context.ReadPixels().size(), size_t(320 * 480 * 4));
}

TEST_F(GfxDeviceTest, ClearReadsBackQuantisedToRGB565)
{
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    m_Device->Clear(true, true, color, 1.0f);
    // Green shows the rounding: 0.25 * 63 = 15.75 becomes level 16, which expands to 64 | 1 = 65.
    // The opposite corner is checked next to show that the clear covers the whole surface.
    EXPECT_PIXEL_NEAR(Pixel(0, 0), Expect565(0.5f, 5), Expect565(0.25f, 6), 255, 1);
    EXPECT_PIXEL_NEAR(Pixel(319, 479), Expect565(0.5f, 5), Expect565(0.25f, 6), 255, 1);
}

TEST_F(GfxDeviceTest, ReadBackIsBottomRowFirst)
{
    // Clear the bottom 10 rows red, the rest blue, through the scissor rectangle.
    const float blue[4] = {0, 0, 1, 1};
    const float red[4] = {1, 0, 0, 1};
    m_Device->Clear(true, false, blue, 1.0f);
    // GL clears respect the scissor rectangle, so the red clear replaces only rows 0 to 9 of the
    // blue one.
    m_Device->SetScissor(true);
    m_Device->SetScissorRect(0, 0, 320, 10);
    m_Device->Clear(true, false, red, 1.0f);
    m_Device->SetScissor(false);
    std::vector<UInt8> pixels = m_Context.ReadPixels();
    EXPECT_EQ(pixels[0], 255);                       // first row read: bottom, red
    EXPECT_EQ(pixels[2], 0);
    // Byte 613122 is the blue channel of the top row's first pixel.
    EXPECT_EQ(pixels[(size_t(479) * 320) * 4 + 2], 255); // last row read: top, blue
}

TEST(HeadlessGLContextTest, RefusesBadSizesAndCanBeRecreated)
{
    LogRecorder log;
    HeadlessGLContext context;
    // Only the width is out of range; the height of 16 is used successfully as a width below. One
    // context object goes through all the refusals and must still be usable afterwards.
    for (int size : {0, -5, 5000})
    {
        EXPECT_FALSE(context.Create(size, 16));
        EXPECT_FALSE(context.IsCreated());
        EXPECT_EQ(context.GetError(), "framebuffer size out of range");
        EXPECT_TRUE(context.ReadPixels().empty());
    }
    ASSERT_TRUE(context.Create(16, 8)) << context.GetError();
    EXPECT_EQ(context.ReadPixels().size(), size_t(16 * 8 * 4));
    context.Destroy();
    // Without arguments the size is 320 by 480, also after a smaller context was destroyed.
    ASSERT_TRUE(context.Create()) << context.GetError();
    EXPECT_EQ(context.GetWidth(), 320);
    EXPECT_EQ(context.GetHeight(), 480);
}

TEST_F(GfxDeviceTest, CountingTableCountsEveryCallAndForwardsIt)
{
    unsigned long long calls = CountCalls([] {
        g_GL->Enable(GL_BLEND);
        g_GL->Disable(GL_BLEND);
        g_GL->Enable(GL_BLEND);
    });
    EXPECT_EQ(calls, 3u);
    EXPECT_EQ(Calls(kGL_Enable), 2u);
    EXPECT_EQ(Calls(kGL_Disable), 1u);
    // Asked after counting has stopped, so this query does not add to the totals.
    EXPECT_TRUE(g_GL->IsEnabled(GL_BLEND)); // forwarded to the driver
    EXPECT_STREQ(GetGLESFunctionName(kGL_GenFramebuffersOES), "glGenFramebuffersOES");
    // Switched off, nothing more is counted.
    g_GL->Disable(GL_BLEND);
    // The total survives switching off and stays readable until the next CountCalls resets it.
    EXPECT_EQ(GetGLCallCount(), 3u);
}

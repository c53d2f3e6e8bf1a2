#pragma once

// Device tests run on the real driver: a headless 320×480 context, a fresh device installed as the
// global one, GL call counting and read-back helpers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "tests/Utilities/LogCapture.h"

struct RGBA8
{
    int r, g, b, a;
};

class GfxDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // GL calls issued by `body`, counted with the counting table.
    template <typename F>
    unsigned long long CountCalls(F&& body)
    {
        ResetGLCallCounts();
        SetGLCallCounting(true);
        body();
        SetGLCallCounting(false);
        return GetGLCallCount();
    }
    // Calls of one function by the last CountCalls.
    unsigned long long Calls(GLESFunctionID id) const { return GetGLCallCount(id); }

    // Clip space is the screen: identity matrices over the whole surface, no depth test, culling,
    // blending or lighting, dithering off; the frame cleared to black.
    void UseClipSpaceDrawing();
    // One pixel of the colour buffer (x, y from the bottom left).
    RGBA8 Pixel(int x, int y);
    // Error messages logged since the fixture started.
    std::vector<std::string> Errors();

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    std::unique_ptr<LogRecorder> m_Log;
    std::vector<UInt8> m_Pixels;
};

// Expected 8-bit value of a channel stored in RGB565 and read back as RGBA8.
int Expect565(float value, int bits);

#define EXPECT_PIXEL_NEAR(pixel, er, eg, eb, tol)          \
    do {                                                   \
        RGBA8 p_ = (pixel);                                \
        EXPECT_NEAR(p_.r, (er), (tol)) << "red";           \
        EXPECT_NEAR(p_.g, (eg), (tol)) << "green";         \
        EXPECT_NEAR(p_.b, (eb), (tol)) << "blue";          \
    } while (0)

// One level of a 5- or 6-bit channel (plus one for the expansion to 8 bits): llvmpipe may round a
// value that sits near a level boundary to the neighbouring level.
const int kTol5 = 9;
const int kTol6 = 5;

#define EXPECT_565(pixel, er, eg, eb)                              \
    do {                                                           \
        RGBA8 q_ = (pixel);                                        \
        EXPECT_NEAR(q_.r, Expect565((er), 5), kTol5) << "red";     \
        EXPECT_NEAR(q_.g, Expect565((eg), 6), kTol6) << "green";   \
        EXPECT_NEAR(q_.b, Expect565((eb), 5), kTol5) << "blue";    \
    } while (0)

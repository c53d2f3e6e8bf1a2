// The device test fixture.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <cmath>

// Gives each device test its own log, context and device, and takes them down in the opposite
// order. The context comes first because the device needs live GL functions; the capabilities are
// set before the device is built. The helpers then draw through that device and read back from the
// context.
void GfxDeviceTest::SetUp()
{
    m_Log.reset(new LogRecorder());
    ASSERT_TRUE(m_Context.Create(320, 480)) << m_Context.GetError();
    gGraphicsCaps.InitGLES();
    m_Device.reset(new GfxDevice());
    SetGfxDevice(m_Device.get());
}

void GfxDeviceTest::TearDown()
{
    SetGLCallCounting(false);
    SetGfxDeviceHooks(GfxDeviceHooks());
    SetTextureBindingHooks(TextureBindingHooks());
    // The global pointer is cleared before the device it refers to is destroyed, and the device
    // goes before its context.
    SetGfxDevice(nullptr);
    m_Device.reset();
    m_Context.Destroy();
    m_Log.reset();
}

void GfxDeviceTest::UseClipSpaceDrawing()
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_GL->Disable(GL_DITHER);
    m_Device->SetViewport(0, 0, m_Context.GetWidth(), m_Context.GetHeight());
    m_Device->SetProjectionMatrix(identity, false);
    m_Device->SetMatrix(identity);
    m_Device->SetDepthParams(kDepthWriteOff, kFuncDisabled);
    m_Device->SetCulling(kCullOff);
    m_Device->SetBlending(kBlendOne, kBlendZero);
    m_Device->SetLighting(false, false);
    m_Device->SetColorMaterial(kColorMatDisabled);
    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(true, true, black, 1.0f);
}

RGBA8 GfxDeviceTest::Pixel(int x, int y)
{
    m_Pixels = m_Context.ReadPixels();
    // Rows run from the bottom, four bytes per pixel: (319, 479) gives (479 * 320 + 319) * 4 =
    // 614396, the last pixel of 614400 bytes.
    size_t at = (size_t(y) * size_t(m_Context.GetWidth()) + size_t(x)) * 4;
    return RGBA8{m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2], m_Pixels[at + 3]};
}

std::vector<std::string> GfxDeviceTest::Errors()
{
    std::vector<std::string> errors;
    for (const LoggedMessage& m : m_Log->Messages())
    {
        if (m.mode & kModeError)
            errors.push_back(m.message);
    }
    return errors;
}

int Expect565(float value, int bits)
{
    // Quantised to the channel's bits, expanded back to 8 bits by replicating the high bits.
    int levels = (1 << bits) - 1;
    int q = int(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * levels));
    // For 0.5 in 5 bits, 15.5 rounds to 16, giving 128 | 4 = 132. The shifts need bits between 4
    // and 8.
    return (q << (8 - bits)) | (q >> (2 * bits - 8));
}

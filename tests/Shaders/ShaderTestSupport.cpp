// The shader tests' start-up and drawing helpers.

#include "tests/Shaders/ShaderTestSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "Runtime/Shaders/ShaderClassRegistration.h"

namespace
{
// Added to Google Test from a static initialiser, so SetUp runs once before the first test of any
// binary that links this code. Google Test owns the object and deletes it.
class ShaderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartEngine(EngineStart{{&RegisterShaderClasses}, {&InstallPassDevice}});
    }
};

::testing::Environment* const gShaderEnvironment = ::testing::AddGlobalTestEnvironment(new ShaderEnvironment);
} // namespace

// The caller must destroy the result, usually by putting it in a Held. The text is parsed inside
// SetScript, so parse errors are logged during this call.
Shader* MakeShader(const std::string& source)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetScript(source);
    return shader;
}

void ShaderDeviceTest::SetUp()
{
    GfxDeviceTest::SetUp();
    // The device fixture clears the binding hooks after each test.
    InstallPassDevice();
    // Clip space is the screen: identity projection and view.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_GL->Disable(GL_DITHER);
    m_Device->SetViewport(0, 0, 320, 480);
    m_Device->SetProjectionMatrix(identity, false);
    m_Device->SetMatrix(identity);
    const float black[4] = {0, 0, 0, 1};
    // Clearing in GL obeys the write masks, so the colour and depth state is set before the clear.
    m_Device->SetColorWriteMask(15);
    m_Device->SetDepthParams(1, 8);
    m_Device->Clear(true, true, black, 1.0f);
}

void ShaderDeviceTest::DrawQuad(float x0, float y0, float x1, float y1, float z, bool backFacing)
{
    // Both orders are triangle strips for x0 < x1 and y0 < y1. Swapping the two middle vertices
    // reverses the winding, and the UV arrays swap the same pair, so corner (x1, y0) keeps (1, 0)
    // either way.
    GLfloat ccw[] = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
    GLfloat cw[] = {x0, y0, z, x0, y1, z, x1, y0, z, x1, y1, z};
    GLfloat ccwUV[] = {0, 0, 1, 0, 0, 1, 1, 1};
    GLfloat cwUV[] = {0, 0, 0, 1, 1, 0, 1, 1};
    m_Device->BeforeDrawCall();
    g_GL->EnableClientState(GL_VERTEX_ARRAY);
    g_GL->VertexPointer(3, GL_FLOAT, 0, backFacing ? ccw : cw);
    for (int unit = 0; unit < 2; ++unit)
    {
        g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
        g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
        g_GL->TexCoordPointer(2, GL_FLOAT, 0, backFacing ? ccwUV : cwUV);
    }
    g_GL->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    for (int unit = 0; unit < 2; ++unit)
    {
        g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
        g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Leaves unit 0 as the active client unit instead of the loop's last one.
    g_GL->ClientActiveTexture(GL_TEXTURE0);
    g_GL->DisableClientState(GL_VERTEX_ARRAY);
    // The arrays were set through GL directly, so what the device remembers about vertex input no
    // longer holds.
    m_Device->InvalidateVertexInput();
}

void ShaderDeviceTest::FillTexture(Texture2D& texture, const ColorRGBAf texels[4])
{
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    for (int i = 0; i < 4; ++i)
        texture.SetPixel(0, i % 2, i / 2, texels[i]);
    // Point filtering keeps texels unblended, so a drawn quad shows the exact colours.
    texture.SetFilterMode(0);
    texture.UpdateImageData();
}

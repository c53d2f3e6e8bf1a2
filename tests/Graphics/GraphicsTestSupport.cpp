// The texture tests' start-up and device helpers.

#include "tests/Graphics/GraphicsTestSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"

namespace
{
// Supplies what the texture tests share: a start-up that registers the graphics classes before
// gtest runs any test, a holder that ties a registry-made texture to a scope, and device helpers
// that read a texture back or draw it. The start-up has to come first because the holder produces
// its texture by class ID.
class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartEngine(EngineStart{{&RegisterGraphicsClasses}, {}});
    }
};

::testing::Environment* const gGraphicsEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);
} // namespace

TextureHolder::TextureHolder() : m_Texture(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)))) {}

TextureHolder::~TextureHolder()
{
    DestroyObject(m_Texture);
}

std::vector<UInt8> TextureDeviceTest::ReadTexture(UInt32 name, int width, int height)
{
    GLuint framebuffer = 0;
    g_GL->GenFramebuffersOES(1, &framebuffer);
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    g_GL->FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, name, 0);
    std::vector<UInt8> pixels;
    // An incomplete framebuffer leaves the vector empty, which is how a caller learns that the
    // texture could not be read.
    if (g_GL->CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES)
    {
        pixels.resize(static_cast<size_t>(width) * height * 4);
        // Keeps rows tightly packed to match the buffer size; an alignment of 8 would pad odd
        // widths past its end.
        g_GL->PixelStorei(GL_PACK_ALIGNMENT, 1);
        g_GL->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    g_GL->DeleteFramebuffersOES(1, &framebuffer);
    // Deleting the bound framebuffer resets the binding to 0, so the context's own one is bound
    // again.
    m_Context.BindFramebuffer();
    return pixels;
}

void TextureDeviceTest::DrawTexturedQuad(UInt32 name)
{
    // Strip order is bottom left, bottom right, top left, top right; the coordinates follow it,
    // putting texture row 0 at the bottom.
    static GLfloat const vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static GLfloat const uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    m_Device->SetTexture(0, name, 2, false);
    g_GL->TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    g_GL->MatrixMode(GL_PROJECTION);
    g_GL->LoadIdentity();
    g_GL->MatrixMode(GL_MODELVIEW);
    g_GL->LoadIdentity();
    g_GL->Disable(GL_DEPTH_TEST);
    g_GL->Disable(GL_LIGHTING);
    g_GL->EnableClientState(GL_VERTEX_ARRAY);
    g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    g_GL->VertexPointer(2, GL_FLOAT, 0, vertices);
    g_GL->TexCoordPointer(2, GL_FLOAT, 0, uvs);
    g_GL->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    g_GL->DisableClientState(GL_VERTEX_ARRAY);
    g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
    // The arrays above were set straight through GL, so the device must drop what it remembers of
    // the vertex input.
    m_Device->InvalidateVertexInput();
}

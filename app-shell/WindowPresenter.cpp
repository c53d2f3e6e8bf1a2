// The device's surface drawn into the window, upright or turned and scaled to fit.

#include "app-shell/WindowPresenter.h"

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "app-shell/WindowInputMapper.h"

#include <GLES/glext.h>

#include <initializer_list>

namespace
{
int PowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}
} // namespace

bool WindowPresenter::Create(int width, int height)
{
    m_Width = width;
    m_Height = height;
    m_TextureWidth = PowerOfTwoAtLeast(width);
    m_TextureHeight = PowerOfTwoAtLeast(height);
    // 1. The colour texture, filtered when scaled.
    g_GL->GenTextures(1, &m_Texture);
    g_GL->BindTexture(GL_TEXTURE_2D, m_Texture);
    g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_TextureWidth, m_TextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g_GL->BindTexture(GL_TEXTURE_2D, 0);
    // 2. A 16-bit depth buffer of the same size, and the framebuffer of both.
    g_GL->GenRenderbuffersOES(1, &m_Depth);
    g_GL->BindRenderbufferOES(GL_RENDERBUFFER_OES, m_Depth);
    g_GL->RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_TextureWidth, m_TextureHeight);
    g_GL->GenFramebuffersOES(1, &m_Framebuffer);
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    g_GL->FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_Texture, 0);
    g_GL->FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_Depth);
    if (g_GL->CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        Destroy();
        return false;
    }
    g_GL->Viewport(0, 0, width, height);
    return true;
}

void WindowPresenter::Destroy()
{
    if (g_GL == nullptr)
        return;
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    if (m_Framebuffer != 0)
        g_GL->DeleteFramebuffersOES(1, &m_Framebuffer);
    if (m_Depth != 0)
        g_GL->DeleteRenderbuffersOES(1, &m_Depth);
    if (m_Texture != 0)
        g_GL->DeleteTextures(1, &m_Texture);
    m_Framebuffer = m_Depth = m_Texture = 0;
}

void WindowPresenter::Present(int windowWidth, int windowHeight, bool turned)
{
    // 1. The window's framebuffer, black around the picture; nothing of the engine's state applies.
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    g_GL->Viewport(0, 0, windowWidth, windowHeight);
    g_GL->Disable(GL_SCISSOR_TEST);
    g_GL->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g_GL->DepthMask(GL_TRUE);
    g_GL->ClearColor(0, 0, 0, 1);
    g_GL->Clear(GL_COLOR_BUFFER_BIT);
    for (GLenum state : {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG, GL_CULL_FACE})
        g_GL->Disable(state);
    for (int unit = 7; unit >= 0; --unit)
    {
        g_GL->ActiveTexture(GL_TEXTURE0 + unit);
        g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
        g_GL->Disable(GL_TEXTURE_2D);
        g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
        g_GL->MatrixMode(GL_TEXTURE);
        g_GL->LoadIdentity();
    }
    g_GL->DisableClientState(GL_COLOR_ARRAY);
    g_GL->DisableClientState(GL_NORMAL_ARRAY);
    g_GL->MatrixMode(GL_PROJECTION);
    g_GL->LoadIdentity();
    g_GL->MatrixMode(GL_MODELVIEW);
    g_GL->LoadIdentity();

    // 2. The picture's corners in clip space (from the window's top left), and the surface's corners in
    //    the texture: turned, the shown top left is the surface's top right.
    const ShownScreen shown = ScreenInWindow(windowWidth, windowHeight, turned);
    const float x0 = shown.x / windowWidth * 2 - 1, x1 = (shown.x + shown.width) / windowWidth * 2 - 1;
    const float y1 = 1 - shown.y / windowHeight * 2, y0 = 1 - (shown.y + shown.height) / windowHeight * 2;
    const float u = float(m_Width) / m_TextureWidth, v = float(m_Height) / m_TextureHeight;
    // Bottom left, bottom right, top left, top right of the picture.
    const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat upright[] = {0, 0, u, 0, 0, v, u, v};
    const GLfloat sideways[] = {0, v, 0, 0, u, v, u, 0};
    g_GL->ActiveTexture(GL_TEXTURE0);
    g_GL->ClientActiveTexture(GL_TEXTURE0);
    g_GL->Enable(GL_TEXTURE_2D);
    g_GL->BindTexture(GL_TEXTURE_2D, m_Texture);
    g_GL->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    g_GL->EnableClientState(GL_VERTEX_ARRAY);
    g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    g_GL->VertexPointer(2, GL_FLOAT, 0, positions);
    g_GL->TexCoordPointer(2, GL_FLOAT, 0, turned ? sideways : upright);
    g_GL->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    g_GL->BindTexture(GL_TEXTURE_2D, 0);

    // 3. Back to the device's framebuffer for the next frame.
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
}

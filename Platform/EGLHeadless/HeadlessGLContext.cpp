// The headless GL ES 1.1 context: surfaceless EGL display, ES 1.1 context, offscreen framebuffer.

#include "Platform/EGLHeadless/HeadlessGLContext.h"

#include <EGL/eglext.h>

#include <cstdio>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// Fallback for EGL headers that lack this token; the number is the one the EGL registry assigns to
// it.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace
{
// The surfaceless display is opened once per process and kept: terminating it unloads the driver,
// which then leaves its own allocations unreachable.
EGLDisplay s_Display = EGL_NO_DISPLAY;

// Returns the cached display, or opens and initializes it. On failure the reason goes into error
// and nothing is cached, so a later Create tries again from the start.
EGLDisplay AcquireDisplay(std::string& error)
{
    if (s_Display != EGL_NO_DISPLAY)
        return s_Display;
    // An extension function, so it is looked up at run time and may be absent.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        error = "eglGetPlatformDisplayEXT is not available";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        error = "no surfaceless EGL display";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        error = "eglInitialize failed";
        return EGL_NO_DISPLAY;
    }
    // Cached only once eglInitialize has succeeded, so a non-empty s_Display is an initialized
    // one.
    s_Display = display;
    return display;
}
} // namespace

HeadlessGLContext::~HeadlessGLContext()
{
    Destroy();
}

// Destroy leaves m_Error alone, so the reason outlives the cleanup. The constant false lets Create
// fail in one return statement.
bool HeadlessGLContext::Fail(const std::string& message)
{
    m_Error = message;
    ErrorString("Headless GL context: " + message);
    Destroy();
    return false;
}

bool HeadlessGLContext::Create(int width, int height)
{
    Destroy();
    m_Error.clear();
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return Fail("framebuffer size out of range");

    // Display.
    std::string error;
    m_Display = AcquireDisplay(error);
    if (m_Display == EGL_NO_DISPLAY)
        return Fail(error);

    // ES 1.1 context, current without a surface.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("eglBindAPI(EGL_OPENGL_ES_API) failed");
    // The pbuffer bit replaces EGL's default of asking for window support, which a display without
    // windows cannot offer. No pbuffer is made.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, hence the check of the count.
    if (!eglChooseConfig(m_Display, configAttribs, &config, 1, &configCount) || configCount < 1)
        return Fail("no EGL config with OpenGL ES 1.x rendering");
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttribs);
    if (m_Context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext for OpenGL ES 1.1 failed");
    if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
        return Fail("eglMakeCurrent without a surface failed");

    // Entry points.
    if (!LoadGLESFunctions())
        return Fail("OpenGLES entry points could not be loaded");

    // Framebuffer: RGB565 colour and 16-bit depth renderbuffers.
    const GLESFunctions& gl = GetRealGLESFunctions();
    m_Width = width;
    m_Height = height;
    // Each name goes straight into its member, so a later Fail can delete whatever exists by then.
    gl.GenFramebuffersOES(1, &m_Framebuffer);
    gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    gl.GenRenderbuffersOES(1, &m_ColorBuffer);
    gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, m_ColorBuffer);
    gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, width, height);
    gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_ColorBuffer);
    gl.GenRenderbuffersOES(1, &m_DepthBuffer);
    gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, m_DepthBuffer);
    gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
    gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_DepthBuffer);
    // The storage calls above are not checked one by one; an attachment left without storage shows
    // up here as an incomplete framebuffer.
    GLenum status = gl.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        char text[64];
        snprintf(text, sizeof text, "framebuffer incomplete (status 0x%04X)", unsigned(status));
        return Fail(text);
    }
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would be drawn without this call.
    gl.Viewport(0, 0, width, height);
    return true;
}

void HeadlessGLContext::Destroy()
{
    // GL deletes act on the current context, so they run only while that is ours; otherwise the
    // objects go with the context below. g_GL is tested because Create can fail before the entry
    // points are loaded.
    if (m_Context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_Context && g_GL != nullptr)
    {
        const GLESFunctions& gl = GetRealGLESFunctions();
        gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        if (m_Framebuffer)
            gl.DeleteFramebuffersOES(1, &m_Framebuffer);
        if (m_ColorBuffer)
            gl.DeleteRenderbuffersOES(1, &m_ColorBuffer);
        if (m_DepthBuffer)
            gl.DeleteRenderbuffersOES(1, &m_DepthBuffer);
    }
    m_Framebuffer = m_ColorBuffer = m_DepthBuffer = 0;
    m_Width = m_Height = 0;
    if (m_Context != EGL_NO_CONTEXT)
    {
        // EGL puts off destroying a context that is still current, so it is released first.
        if (eglGetCurrentContext() == m_Context)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
        m_Context = EGL_NO_CONTEXT;
    }
    // Only this object's handle is dropped; s_Display stays initialized for the next Create.
    m_Display = EGL_NO_DISPLAY;
}

bool HeadlessGLContext::MakeCurrent()
{
    if (!IsCreated())
        return false;
    return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
}

// Acts on whichever context is current, so call MakeCurrent first if another one has been in use.
void HeadlessGLContext::BindFramebuffer()
{
    if (IsCreated())
        GetRealGLESFunctions().BindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
}

// Reads the framebuffer bound at the time and does not bind its own; call BindFramebuffer first if
// another was bound.
std::vector<UInt8> HeadlessGLContext::ReadPixels()
{
    std::vector<UInt8> pixels;
    if (!IsCreated())
        return pixels;
    const GLESFunctions& gl = GetRealGLESFunctions();
    pixels.resize(size_t(m_Width) * size_t(m_Height) * 4);
    gl.Finish();
    // Keeps rows tightly packed, as the vector's size assumes. With an alignment of 8, a width of
    // 321 would pad each row from 1284 to 1288 bytes and write past the end. The setting stays at
    // 1 afterwards.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

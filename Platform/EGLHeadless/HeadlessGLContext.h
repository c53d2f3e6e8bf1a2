#pragma once

// An OpenGL ES 1.1 context with no display: a surfaceless Mesa EGL display, an ES 1.1 context made
// current, and an offscreen framebuffer object (RGB565 colour, 16-bit depth) to draw into and read
// back. Used by the headless player and by the device tests.

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

class HeadlessGLContext
{
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // The largest side of a framebuffer Create makes, in pixels.
    static constexpr int kLargestSide = 4096;

    // Opens the display, makes the context current, loads the GL entry points and binds a complete
    // framebuffer of the given size. On failure everything made so far is undone, the reason is
    // logged and kept in GetError(), and false is returned.
    bool Create(int width = 320, int height = 480);
    // Releases the framebuffer and the context (the display stays open for the process).
    void Destroy();

    bool IsCreated() const { return m_Context != EGL_NO_CONTEXT; }
    bool MakeCurrent();
    // Binds this context's framebuffer (after something else was bound).
    void BindFramebuffer();

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    GLuint GetFramebuffer() const { return m_Framebuffer; }
    const std::string& GetError() const { return m_Error; }

    // The colour buffer as RGBA8 bytes, bottom row first (as GL gives it); width × height × 4 bytes.
    // Finishes pending drawing first. Empty when no context is created.
    std::vector<UInt8> ReadPixels();

private:
    bool Fail(const std::string& message);

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    GLuint m_Framebuffer = 0;
    GLuint m_ColorBuffer = 0;
    GLuint m_DepthBuffer = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Error;
};

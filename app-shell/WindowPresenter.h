#pragma once

// The window's picture of the device's screen: the engine draws into an offscreen framebuffer of the
// device's surface (portrait, the command line's size), and each present draws it into the window's own
// framebuffer upright or turned a quarter (the game in landscape) and scaled to fit, with black bars
// around it. The frames the driver writes are the device's surface, as headless.

#include <GLES/gl.h>

class WindowPresenter
{
public:
    // Makes the device's framebuffer and binds it (the device takes the bound framebuffer as its screen);
    // false when it can't be made complete.
    bool Create(int width, int height);
    void Destroy();
    // Draws the device's surface into the window's framebuffer of the given size, then binds the
    // device's framebuffer again; the device's cached GL state is forgotten (the caller invalidates it).
    void Present(int windowWidth, int windowHeight, bool turned);

private:
    int m_Width = 0;
    int m_Height = 0;
    // The colour texture is a power of two in each direction; the surface is its bottom left corner.
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Texture = 0;
    GLuint m_Depth = 0;
};

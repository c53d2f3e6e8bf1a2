#pragma once

// Shared by the texture tests: the object model's start-up once per binary, textures made and destroyed
// through the registry, and a device fixture that reads an uploaded texture's texels back exactly (the
// texture attached to a framebuffer object, then glReadPixels).

#include "Runtime/Graphics/Texture2D.h"
#include "tests/GfxDevice/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// A run-time Texture2D owned by the registry; destroyed with the holder.
class TextureHolder
{
public:
    TextureHolder();
    ~TextureHolder();
    Texture2D* operator->() const { return m_Texture; }
    Texture2D* get() const { return m_Texture; }

private:
    Texture2D* m_Texture;
};

class TextureDeviceTest : public GfxDeviceTest
{
protected:
    // The RGBA8 texels of level 0 of a device texture, bottom row first; empty when GL cannot read it.
    std::vector<UInt8> ReadTexture(UInt32 name, int width, int height);
    // Draws a full-screen quad with the texture on unit 0 (replace, point filtering set by the caller).
    void DrawTexturedQuad(UInt32 name);
};

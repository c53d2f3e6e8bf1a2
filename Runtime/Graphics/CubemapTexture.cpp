// Cube map: size rules of the six faces and the upload that devices without cube maps skip.

#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

Cubemap::Cubemap(ObjectCreationMode mode) : Texture2D(mode)
{
    m_TextureDimension = 4;
}

bool Cubemap::InitTexture(int width, int height, TextureFormat format, int mipFlags, int)
{
    if (!IsPowerOfTwo(UInt32(width)) || !IsPowerOfTwo(UInt32(height)))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", this);
        return false;
    }
    SetDirty();
    if (!Texture2D::InitTexture(width, width, format, mipFlags, 6))
        return false;
    m_TextureDimension = 4;
    return true;
}

void Cubemap::UploadTexture(int, bool)
{
    // The device takes no cube maps: nothing is created on it.
    if (!gGraphicsCaps.hasCubeMaps || !IsGfxDeviceCreated())
        return;
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", this);
    GetGfxDevice().UploadTextureCube();
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
}

IMPLEMENT_CLASS(Cubemap)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

// Rectangle texture: power-of-two sides, clamped wrap, the refused device upload.

#include "Runtime/Graphics/TextureRect.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

TextureRect::TextureRect(ObjectCreationMode mode) : Texture2D(mode)
{
    m_TextureDimension = 5;
}

bool TextureRect::InitTexture(int width, int height, TextureFormat format, int mipFlags, int imageCount)
{
    // A rectangle has no depth, so 1, itself a power of two, leaves the decision to the sides:
    // 256x128 passes, 256x100 is logged and refused.
    if (!CheckPowerOfTwoTextureSize(*this, width, height, 1))
        return false;
    if (!Texture2D::InitTexture(width, height, format, mipFlags, imageCount))
        return false;
    m_TextureDimension = 5;
    return true;
}

void TextureRect::UploadTexture(int, bool)
{
    if (!IsGfxDeviceCreated())
        return;
    GetGfxDevice().UploadTextureRect();
    // Clamp must be set before ApplySettings. It overwrites the texture's own setting, so a chosen
    // repeat is lost and a later save stores clamp.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
}

IMPLEMENT_CLASS(TextureRect)
IMPLEMENT_OBJECT_SERIALIZE(TextureRect)

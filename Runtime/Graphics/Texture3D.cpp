// Volume texture: power-of-two sides and depth, depth slices as images, the refused device upload.

#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

bool CheckPowerOfTwoTextureSize(Texture const& texture, int width, int height, int depth)
{
    if (IsPowerOfTwo(UInt32(width)) && IsPowerOfTwo(UInt32(height)) && IsPowerOfTwo(UInt32(depth)))
        return true;
    ErrorStringObject("Texture has non-power of two size", &texture);
    return false;
}

Texture3D::Texture3D(ObjectCreationMode mode) : Texture2D(mode)
{
    m_TextureDimension = 3;
}

bool Texture3D::InitTexture(int width, int height, TextureFormat format, int mipFlags, int depth)
{
    // The size is checked before the base allocates, so a refusal leaves the texture untouched.
    // Depth counts as a side: 64x64x6 is refused, 64x64x8 passes.
    if (!CheckPowerOfTwoTextureSize(*this, width, height, depth))
        return false;
    // Depth goes in as the image count, so each slice is stored as one image and GetDepth reads
    // the same number back.
    if (!Texture2D::InitTexture(width, height, format, mipFlags, depth))
        return false;
    m_TextureDimension = 3;
    return true;
}

void Texture3D::UploadTexture(int, bool)
{
    // Without a device nothing is sent, and the sampling settings are not applied either.
    if (!IsGfxDeviceCreated())
        return;
    GetGfxDevice().UploadTexture3D();
    ApplySettings();
}

IMPLEMENT_CLASS(Texture3D)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

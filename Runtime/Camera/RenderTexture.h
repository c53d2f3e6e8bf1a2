#pragma once

// A texture that cameras, image filters and grab passes draw into: its description (size, depth
// buffer, colour format, power-of-two, cube map, mip maps) and the device render target made from it.
// One render texture, or the back buffer, is the active target; every live render texture is listed
// so that all can be released together.

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

namespace Glazewerk
{
class FastPropertyName;
}

enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

class RenderTexture : public Texture
{
public:
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

    explicit RenderTexture(ObjectCreationMode mode);
    ~RenderTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetDimension() const override;
    void ExtractImage(ImageReference*, int) const override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    bool HasMipMap() const override { return m_MipMap; }
    void Reload() override {}

    // Makes the device target; false (with a message) when the description cannot be made.
    bool Create();
    // Destroys the device target (the active texture is forgotten first, with a message).
    void Release();
    bool IsCreated() const { return m_RenderTexture.IsValid(); }

    // Description setters are refused (message, no change) while the texture is created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetIsCubemap(bool cube);
    void SetMipMap(bool mipMap);
    // Recreates a created texture when the flag changes.
    void SetIsPowerOfTwo(bool pot);
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetIsPowerOfTwo() const { return m_IsPowerOfTwo; }
    bool GetIsCubemap() const { return m_IsCubemap; }
    bool GetMipMap() const { return m_MipMap; }

    // Binds this texture to a texture property of the global sheet, with no texture matrix.
    void SetGlobalProperty(Glazewerk::FastPropertyName const& name);
    void UpdateUVScaleAndTexelSize();

    // Render textures can be used when the device supports them and they are switched on.
    static bool IsEnabled();
    // Switching off makes the back buffer active and releases every render texture first.
    static void SetEnabled(bool enabled);
    // Makes a texture (created on demand) or the back buffer (null) the target, with its viewport.
    static void SetActive(RenderTexture* texture, int face = -1);
    static RenderTexture* GetActive();
    static int GetActiveFace();
    static void ReleaseAll();
    // Every live render texture.
    static size_t GetLiveCount();

private:
    SInt32 m_Width;
    SInt32 m_Height;
    SInt32 m_ColorFormat;
    SInt32 m_DepthFormat;
    bool m_IsPowerOfTwo;
    bool m_IsCubemap;
    bool m_MipMap;
    ObjectHandle<RenderTexture_Tag> m_RenderTexture;
    SInt32 m_DeviceExtra;
};

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_IsPowerOfTwo, "m_IsPowerOfTwo", 16);
    transfer.Transfer(m_IsCubemap, "m_IsCubemap");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

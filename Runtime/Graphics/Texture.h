#pragma once

// The abstract base of every texture: sampling settings, UV scale and texel size, the texture environments
// that bind it, and the two global quality controls (anisotropy mode and master texture limit). A texture's
// name on the device is its instance ID.

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Utilities/LinkedList.h"

class Texture : public NamedObject
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    explicit Texture(ObjectCreationMode mode);
    ~Texture() override;

    virtual int GetDimension() const = 0;
    // Copies one image into destination, scaled to its size and converted to its format.
    virtual void ExtractImage(ImageReference* destination, int imageIndex) const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual UInt32 GetUnscaledGLTextureName() const { return static_cast<UInt32>(GetInstanceID()); }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    // Applies the settings to the device texture, then tells the bound environments the mip bias.
    virtual void ApplySettings();
    virtual bool HasMipMap() const { return false; }
    // Uploads the texture again.
    virtual void Reload() = 0;

    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    TextureSettings& GetSettings() { return m_TextureSettings; }
    TextureSettings const& GetSettings() const { return m_TextureSettings; }

    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    void SetUVScale(float x, float y);
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();
    // The environments that bind this texture link themselves here.
    List& GetTexEnvUsers() { return m_TexEnvUsers; }

    // 0 off, 1 per texture, 2 forced on; a change re-applies the settings of every texture.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    // Top mip levels skipped on upload; a change reloads every texture, loading unloaded ones first.
    static void SetMasterTextureLimit(int limit);
    static int GetMasterTextureLimit();

protected:
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

    TextureSettings m_TextureSettings;

private:
    float m_UVScaleX, m_UVScaleY;
    float m_TexelSizeX, m_TexelSizeY;
    List m_TexEnvUsers;
};

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

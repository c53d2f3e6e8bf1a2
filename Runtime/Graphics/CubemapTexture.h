#pragma once

// Cube map: a Texture2D of six square power-of-two faces. Devices without cube-map support (OpenGL ES
// 1.1 here) load and keep it but never upload it.

#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    REGISTER_DERIVED_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()

    explicit Cubemap(ObjectCreationMode mode);

    int GetDimension() const override { return 4; }
    // Square power-of-two faces; the image count is always 6.
    bool InitTexture(int width, int height, TextureFormat format, int mipFlags = 1, int imageCount = 1) override;
    void UploadTexture(int imageIndex, bool reload) override;
};

// No fields of its own: the stored form is Texture2D's.
template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

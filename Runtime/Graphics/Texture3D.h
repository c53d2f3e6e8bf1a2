#pragma once

// Volume texture: a Texture2D whose images are the depth slices; width, height and depth are powers
// of two. The OpenGL ES device refuses its upload.

#include "Runtime/Graphics/Texture2D.h"

class Texture3D : public Texture2D
{
public:
    REGISTER_DERIVED_CLASS(Texture3D, Texture2D)
    DECLARE_OBJECT_SERIALIZE()

    explicit Texture3D(ObjectCreationMode mode);

    int GetDimension() const override { return 3; }
    // The depth becomes the image count.
    bool InitTexture(int width, int height, TextureFormat format, int mipFlags = 1, int depth = 1) override;
    void UploadTexture(int imageIndex, bool reload) override;
    int GetDepth() const { return m_ImageCount; }
};

// No fields of its own: the stored form is Texture2D's.
template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Logs "Texture has non-power of two size" for the texture and answers false unless every side is a
// power of two (the size rule of volume and rectangle textures).
bool CheckPowerOfTwoTextureSize(Texture const& texture, int width, int height, int depth);

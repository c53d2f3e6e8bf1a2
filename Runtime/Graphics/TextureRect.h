#pragma once

// Rectangle texture: a Texture2D with power-of-two sides and its own device target. The OpenGL ES
// device refuses its upload.

#include "Runtime/Graphics/Texture2D.h"

class TextureRect : public Texture2D
{
public:
    REGISTER_DERIVED_CLASS(TextureRect, Texture2D)
    DECLARE_OBJECT_SERIALIZE()

    explicit TextureRect(ObjectCreationMode mode);

    int GetDimension() const override { return 5; }
    bool InitTexture(int width, int height, TextureFormat format, int mipFlags = 1, int imageCount = 1) override;
    void UploadTexture(int imageIndex, bool reload) override;
};

// No fields of its own: the stored form is Texture2D's.
template<class TransferFunction>
void TextureRect::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

#pragma once

// A texture that keeps its pixels: one or more images of one size and format, each with an optional full
// mip chain, stored bottom row first. From this image data it derives what is uploaded (for sizes that are
// not powers of two: a copy scaled to the device size and an unscaled, border-padded one under the second
// device name), answers pixel reads and writes, reads pixels back from the screen, encodes PNG and resizes.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/EndianHelper.h"

#include <vector>

struct TextureRepresentation
{
    UInt8* data = nullptr;
    SInt32 width = 0;
    SInt32 height = 0;
    TextureFormat format = kTexFormatARGB32;
    SInt32 imageSize = 0; // bytes of one image including its mip chain
};

class Texture2D : public Texture
{
public:
    REGISTER_DERIVED_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()

    explicit Texture2D(ObjectCreationMode mode);
    ~Texture2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetDimension() const override { return m_TextureDimension; }
    void ExtractImage(ImageReference* destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_TexData.width; }
    int GetDataHeight() const override { return m_TexData.height; }
    UInt32 GetUnscaledGLTextureName() const override;
    int GetGLWidth() const override { return m_ScaledTexData.width; }
    int GetGLHeight() const override { return m_ScaledTexData.height; }
    void ApplySettings() override;
    bool HasMipMap() const override { return m_MipMap; }
    void Reload() override;

    virtual void UploadTexture(int imageIndex, bool reload);
    virtual TextureFormat GetTextureFormat() const { return m_TexData.format; }
    // Allocates image data for a new size and format (contents undefined); does not upload. False, with the
    // texture unchanged, for an out-of-range size, an invalid format or a size that cannot be allocated.
    virtual bool InitTexture(int width, int height, TextureFormat format, int mipFlags = 1, int imageCount = 1);
    // Rebuilds the mip chain, recomputes the representations, uploads and marks dirty.
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();

    bool Resize(int width, int height, TextureFormat format, bool mipMap);
    bool Resize(int width, int height) { return Resize(width, height, GetTextureFormat(), HasMipMap()); }

    // One level of one image as an image reference; false without image data or for compressed formats.
    bool GetWriteImageReference(ImageReference* out, int imageIndex, int mipLevel) const;

    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixel(int imageIndex, int x, int y, ColorRGBAf const& color);
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* out) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, ColorRGBAf const* colors, int mipLevel);
    // Copies a framebuffer rectangle into the image at (destX, destY); nothing is uploaded. False, with a
    // message, when the image, its format or the rectangle cannot take it.
    bool ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMipMaps);
    bool EncodeToPNG(std::vector<UInt8>& out) const;

    void RebuildMipMap();
    int CountDataMipmaps() const;
    int CountMipmaps() const;

    int GetImageCount() const { return m_ImageCount; }
    bool IsNonPowerOfTwo() const { return m_NonPowerOfTwo; }
    UInt8* GetRawImageData() { return m_TexData.data; }
    UInt8 const* GetRawImageData() const { return m_TexData.data; }
    SInt32 GetCompleteImageSize() const { return m_TexData.imageSize; }
    TextureRepresentation const& GetScaledRepresentation() const { return m_ScaledTexData; }
    TextureRepresentation const& GetUnscaledRepresentation() const { return m_UnscaledTexData; }

protected:
    // Bytes of one image (with its mip chain when m_MipMap) for the current size and format.
    SInt64 CalculateCompleteImageSize() const;
    // Whether the stored sizes, counts and byte count of a loaded texture agree; logs the refusal.
    bool CheckStoredImageData(SInt64 byteCount);
    void InitTextureRepresentations();
    void ComputeTextureRepresentations();
    void ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const;
    void DestroyTexture();
    void DestroyRepresentations();
    // Frees the image data and forgets the size: what a refused file leaves.
    void MakeEmpty();

    TextureRepresentation m_TexData;
    TextureRepresentation m_ScaledTexData;
    TextureRepresentation m_UnscaledTexData;
    SInt32 m_ImageCount;
    SInt32 m_TextureDimension;
    SInt32 m_UploadImageIndex;
    bool m_MipMap;
    bool m_NonPowerOfTwo;
    bool m_OwnsRepresentations;

private:
    // Level 0 of image imageIndex for the pixel operations; logs and answers false when refused.
    bool GetPixelReference(int imageIndex, ImageReference* out, char const* undefinedMessage) const;
    // Swaps 2- and 4-byte words of formats stored as words, after reading a byte-swapped file.
    void SwapImageDataWords();
};

// The image data is a typeless byte block: its byte count, the bytes, padding to 4.
template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SInt32 format = static_cast<SInt32>(m_TexData.format);
    transfer.Transfer(m_TexData.width, "m_Width", 16);
    transfer.Transfer(m_TexData.height, "m_Height", 16);
    transfer.Transfer(m_TexData.imageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(format, "m_TextureFormat", kHideInEditorMask);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");

    SInt64 stored = static_cast<SInt64>(m_ImageCount) * m_TexData.imageSize;
    int byteCount = m_TexData.data != nullptr && stored > 0 && stored <= 0x7FFFFFFF ? static_cast<int>(stored) : 0;
    int position = 0;
    transfer.TransferTypeless(&byteCount, &position, "image data", kHideInEditorMask);
    if constexpr (TransferFunction::ReadsData())
    {
        m_TexData.format = static_cast<TextureFormat>(format);
        DestroyTexture();
        if (!CheckStoredImageData(byteCount))
        {
            MakeEmpty();
            return;
        }
        int spare = IsAnyCompressedTextureFormat(m_TexData.format) ? 0 : GetBytesFromTextureFormat(m_TexData.format);
        m_TexData.data = new UInt8[static_cast<size_t>(byteCount) + static_cast<size_t>(spare)];
        transfer.TransferTypelessData(position, 0, byteCount, m_TexData.data);
        if (transfer.IsSwapping())
            SwapImageDataWords();
        if (m_TextureDimension == 1)
            m_TextureDimension = 2;
        m_NonPowerOfTwo = m_TexData.width > 0 && m_TexData.height > 0 &&
                          !(IsPowerOfTwo(static_cast<UInt32>(m_TexData.width)) &&
                            IsPowerOfTwo(static_cast<UInt32>(m_TexData.height)));
        InitTextureRepresentations();
        ComputeTextureRepresentations();
    }
    else
        transfer.TransferTypelessData(position, 0, byteCount, m_TexData.data);
}

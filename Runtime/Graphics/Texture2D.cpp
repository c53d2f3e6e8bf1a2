// 2D textures: image data, representations for the device, upload, pixel access, read-back, PNG, resize.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Life cycle and stored image data
//   Device representations and upload
//   Resizing and image references
//   Pixel access
//   Read-back and PNG

#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Graphics/Image/ImageDecompression.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] Helpers

namespace
{
// Holds a texture's images in one buffer, image after image with the mip levels of each in
// sequence, and derives from it what the device receives. With power-of-two sides the device
// representations are the buffer itself; otherwise they are two separate copies with sides rounded
// up, one stretched and one padded. InitTexture replaces the buffer, and the pixel methods edit it
// in place. Edits become visible through UpdateImageData, which rebuilds the mip levels,
// recomputes the copies and uploads, in that order.
char const* const kSourcePath = "Runtime/Graphics/Texture2D";
int const kMaxTextureSide = 10000;
// The largest signed 32-bit value, since TextureRepresentation sizes are stored as SInt32.
SInt64 const kMaxImageDataBytes = 0x7FFFFFFF;

char const* const kUnsupportedPixelFormat =
    "Unsupported image format - the texture needs to be either ARGB32, RGB24 or Alpha8";
char const* const kUnsupportedReadFormat = "Unsupported image format - the texture needs to be ARGB32 or RGB24";
char const* const kNoReference = "Unable to retrieve image reference";

void LogError(std::string const& message, Object const* context)
{
    DebugStringToFile(message, 0, kSourcePath, __LINE__, kModeError, context);
}

bool IsPixelFormat(TextureFormat f)
{
    return f == kTexFormatARGB32 || f == kTexFormatRGB24 || f == kTexFormatAlpha8;
}

// −1 maps to size − 1.
int RepeatInt(int x, int size)
{
    // Division truncates toward zero, so the added multiple always reaches zero or more. With size
    // 8, -1 gains 8 and gives 7, while -9 gains 16 and also gives 7.
    if (x < 0)
        x = x + (1 - x / size) * size;
    return x % size;
}

int ClampInt(int x, int size)
{
    // The size must be at least 1; a size of 0 would yield -1.
    return std::min(std::max(x, 0), size - 1);
}

UInt8 ToByte(float value)
{
    float clamped = std::min(std::max(value, 0.0f), 1.0f);
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, and 1.0 becomes 255.5, which
    // truncates to 255.
    return static_cast<UInt8>(clamped * 255.0f + 0.5f);
}

// Any format outside the two named cases is read as a single alpha byte with white colour, so
// callers check IsPixelFormat first.
ColorRGBAf ReadTexel(UInt8 const* p, TextureFormat format)
{
    float const k = 1.0f / 255.0f;
    switch (format)
    {
    case kTexFormatARGB32:
        return ColorRGBAf(p[1] * k, p[2] * k, p[3] * k, p[0] * k);
    case kTexFormatRGB24:
        return ColorRGBAf(p[0] * k, p[1] * k, p[2] * k, 1.0f);
    default:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] * k);
    }
}

// Mirrors ReadTexel's byte order. Channels the format lacks are dropped: alpha for RGB24, colour
// for Alpha8.
void WriteTexel(UInt8* p, TextureFormat format, ColorRGBAf const& c)
{
    switch (format)
    {
    case kTexFormatARGB32:
        p[0] = ToByte(c.a), p[1] = ToByte(c.r), p[2] = ToByte(c.g), p[3] = ToByte(c.b);
        return;
    case kTexFormatRGB24:
        p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
        return;
    default:
        p[0] = ToByte(c.a);
        return;
    }
}

// The first source level not larger than the destination in both directions, on power-of-two sizes.
int SourceMipLevelForBlit(int width, int height, int destinationWidth, int destinationHeight)
{
    // Sizes are compared as powers of two. From 256 × 256 to 64 × 32 the differences are 2 and 3,
    // so level 3 (32 × 32) is chosen. A larger destination gives level 0. The result can exceed
    // the levels that exist, so callers cap it.
    auto bits = [](int v) { return HighestBit(NextPowerOfTwo(static_cast<UInt32>(std::max(v, 1)))); };
    return std::max(0, std::max(bits(width) - bits(destinationWidth), bits(height) - bits(destinationHeight)));
}

int LevelSize(int size, int level)
{
    // The shift is capped because shifting a 32-bit int by 32 or more is undefined. A side of 5
    // gives 5, 2, 1 and then stays at 1.
    return std::max(size >> std::min(level, 31), 1);
}
} // namespace

// [SECTION] Life cycle and stored image data

Texture2D::Texture2D(ObjectCreationMode mode)
    : Texture(mode), m_ImageCount(0), m_TextureDimension(2), m_UploadImageIndex(0), m_MipMap(false),
      m_NonPowerOfTwo(false), m_OwnsRepresentations(false)
{
}

Texture2D::~Texture2D()
{
    DestroyTexture();
}

void Texture2D::Reset()
{
    // Image data and representations stay as they are; just the sampling settings return to their
    // defaults.
    m_TextureSettings.Reset();
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Uploads the representations as they stand, so for other than power-of-two sizes they must
    // have been computed before this point.
    UploadTexture(m_UploadImageIndex, false);
}

UInt32 Texture2D::GetUnscaledGLTextureName() const
{
    // Matches the names used by UploadTexture: a 100 × 100 texture with instance ID 40 has its
    // unscaled copy under 41. The ID following such a texture's own must therefore not name
    // another texture.
    return static_cast<UInt32>(GetInstanceID()) + (m_NonPowerOfTwo ? 1u : 0u);
}

SInt64 Texture2D::CalculateCompleteImageSize() const
{
    // The offset of the level after the last one equals the bytes of the whole chain.
    if (m_MipMap)
        return CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, CountDataMipmaps());
    return CalculateImageSize(m_TexData.width, m_TexData.height, m_TexData.format);
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_TexData.width, m_TexData.height, 1) : 1;
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels the device gets. When the sides were rounded up to powers of two, this
    // chain can be longer than that of CountDataMipmaps, so the two are not interchangeable as
    // bounds for the image data.
    return m_MipMap ? CalculateMipMapCount3D(m_ScaledTexData.width, m_ScaledTexData.height, 1) : 1;
}

// Every check and the allocation of the new buffer come before the old one is freed, so a failed
// call leaves the texture usable. For a moment both buffers exist. Of mipFlags, bit 0 alone is
// read.
bool Texture2D::InitTexture(int width, int height, TextureFormat format, int mipFlags, int imageCount)
{
    // Refuse sizes and formats the texture cannot hold; nothing changes then.
    if (width < 0 || width > kMaxTextureSide || height < 0 || height > kMaxTextureSide)
    {
        LogError("Texture has out of range widht / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogError("TextureFormat is invalid!", this);
        return false;
    }
    if (imageCount < 0)
    {
        LogError("Texture has an invalid image count", this);
        return false;
    }
    bool mipMap = (mipFlags & 1) != 0;
    SInt64 complete = mipMap ? CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1))
                             : CalculateImageSize(width, height, format);
    // An empty texture holds at most one (empty) image.
    if (complete == 0)
        imageCount = std::min(imageCount, 1);
    // One extra texel follows the images of uncompressed formats. In a 0 × 0 texture, LevelSize
    // still reports a 1 × 1 level, and this texel is the memory behind it.
    int spare = IsAnyCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
    SInt64 total = complete * imageCount + spare;
    // The product is formed in 64 bits and cannot wrap here. A 10,000 × 10,000 ARGB32 image
    // without mip levels takes 400,000,000 bytes, so five images pass and six are refused.
    if (complete * imageCount > kMaxImageDataBytes)
    {
        LogError("Texture is too large to allocate", this);
        return false;
    }
    // Zero-filled: pixels a script never writes read (and draw) the same on every run.
    UInt8* data = new (std::nothrow) UInt8[static_cast<size_t>(total)]();
    if (data == nullptr)
    {
        LogError("Texture is too large to allocate", this);
        return false;
    }

    // Replace the old image data and representations.
    DestroyTexture();
    m_TextureDimension = 2;
    m_TexData.data = data;
    m_TexData.width = width;
    m_TexData.height = height;
    m_TexData.format = format;
    m_TexData.imageSize = static_cast<SInt32>(complete);
    m_MipMap = mipMap;
    m_ImageCount = imageCount;
    // One side that is not a power of two is enough, as in 256 × 100. An empty texture counts as
    // power-of-two, so no separate copies are allocated for it.
    m_NonPowerOfTwo = width > 0 && height > 0 &&
                      !(IsPowerOfTwo(static_cast<UInt32>(width)) && IsPowerOfTwo(static_cast<UInt32>(height)));
    // Reads the size, format, mip flag, image count and m_NonPowerOfTwo, so those must be set
    // beforehand.
    InitTextureRepresentations();
    UploadTexture(0, false);
    SetDirty();
    return true;
}

// Compares the header fields with the byte count stored beside them, so that later offset
// arithmetic stays within the buffer. Two 64 × 64 ARGB32 images without mip levels, for example,
// must state 16,384 bytes per image and 32,768 in total.
bool Texture2D::CheckStoredImageData(SInt64 byteCount)
{
    bool empty = m_TexData.width == 0 && m_TexData.height == 0 && byteCount == 0;
    if (empty && m_TexData.imageSize == 0)
    {
        // Images of no bytes: any stored count beyond one would only make every per-image loop spin.
        m_ImageCount = std::min(std::max(m_ImageCount, 0), 1);
        return true;
    }
    bool sizesValid = m_TexData.width > 0 && m_TexData.height > 0 && m_ImageCount >= 0 &&
                      IsValidTextureFormat(m_TexData.format);
    // The size is computed only for valid sides and formats; -1 stands in otherwise and is not
    // used, as the next test returns.
    SInt64 complete = sizesValid ? CalculateCompleteImageSize() : -1;
    if (!sizesValid)
    {
        LogError(Format("Texture data is malformed: %dx%d format %u with %d images is not a valid texture (%lld "
                        "stored bytes)",
                        m_TexData.width, m_TexData.height, m_TexData.format, m_ImageCount, byteCount),
                 this);
        return false;
    }
    // The size of one image is tested by itself first: with zero images the product would be 0 and
    // hide an oversized image, and the bound also keeps the 64-bit product from overflowing.
    if (complete > kMaxImageDataBytes || complete * m_ImageCount > kMaxImageDataBytes ||
        m_TexData.imageSize != complete || byteCount != static_cast<SInt64>(m_ImageCount) * m_TexData.imageSize)
    {
        LogError(Format("Texture data is malformed: %dx%d format %u needs %lld bytes for each of %d images; stored "
                        "are images of %d bytes in %lld bytes",
                        m_TexData.width, m_TexData.height, m_TexData.format, complete, m_ImageCount,
                        m_TexData.imageSize, byteCount),
                 this);
        return false;
    }
    return true;
}

void Texture2D::MakeEmpty()
{
    // The buffers go first, while the ownership flag still describes them.
    DestroyTexture();
    m_TexData.width = m_TexData.height = 0;
    m_TexData.imageSize = 0;
    m_ImageCount = 0;
    m_MipMap = false;
    // Must be cleared before InitTextureRepresentations, which would otherwise allocate separate
    // copies for the empty texture. The format is kept.
    m_NonPowerOfTwo = false;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    InitTextureRepresentations();
}

// Reverses the byte order within each 16-bit texel or 32-bit float, so bytes 1 2 3 4 of a float
// become 4 3 2 1. Other formats are left alone. Separate device copies are not touched and have to
// be recomputed afterwards.
void Texture2D::SwapImageDataWords()
{
    SInt64 bytes = static_cast<SInt64>(m_ImageCount) * m_TexData.imageSize;
    UInt8* p = m_TexData.data;
    if (m_TexData.format == kTexFormatARGB4444 || m_TexData.format == kTexFormatRGB565)
        for (SInt64 i = 0; i + 1 < bytes; i += 2)
            std::swap(p[i], p[i + 1]);
    else if (m_TexData.format == kTexFormatARGBFloat)
        for (SInt64 i = 0; i + 3 < bytes; i += 4)
            std::swap(p[i], p[i + 3]), std::swap(p[i + 1], p[i + 2]);
}

// [SECTION] Device representations and upload

void Texture2D::DestroyRepresentations()
{
    // Without ownership, both pointers alias m_TexData.data, and deleting them here would free
    // that buffer twice.
    if (m_OwnsRepresentations)
    {
        delete[] m_ScaledTexData.data;
        if (m_UnscaledTexData.data != nullptr)
        {
            if (IsGfxDeviceCreated())
                GetGfxDevice().DeleteTexture(static_cast<UInt32>(GetInstanceID()) + 1);
            delete[] m_UnscaledTexData.data;
        }
    }
    // Cleared in both cases, so that UploadTexture finds no data instead of following a stale
    // pointer.
    m_ScaledTexData.data = nullptr;
    m_UnscaledTexData.data = nullptr;
    m_OwnsRepresentations = false;
}

void Texture2D::DestroyTexture()
{
    if (m_TexData.data != nullptr)
    {
        if (IsGfxDeviceCreated())
            GetGfxDevice().DeleteTexture(static_cast<UInt32>(GetInstanceID()));
        delete[] m_TexData.data;
        m_TexData.data = nullptr;
    }
    // In the shared case the representation pointers dangle from the delete above until this call
    // clears them.
    DestroyRepresentations();
}

void Texture2D::InitTextureRepresentations()
{
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    DestroyRepresentations();
    if (!m_NonPowerOfTwo)
    {
        // Sharing the buffer means pixel writes are at once part of what gets uploaded. The
        // pointers are copied, so this method must run again whenever m_TexData.data is replaced.
        m_ScaledTexData = m_TexData;
        m_UnscaledTexData = m_TexData;
        // The lower bound of 1 avoids a division by zero for an empty texture.
        SetTexelSize(1.0f / std::max(m_TexData.width, 1), 1.0f / std::max(m_TexData.height, 1));
        return;
    }
    // Sides round up, so 100 × 60 becomes 128 × 64 for both copies.
    int width = static_cast<int>(NextPowerOfTwo(static_cast<UInt32>(m_TexData.width)));
    int height = static_cast<int>(NextPowerOfTwo(static_cast<UInt32>(m_TexData.height)));
    bool compressed = IsAnyCompressedTextureFormat(m_TexData.format);
    // The scaled copy of a compressed texture is stored as RGBA32, because resizing needs decoded
    // texels. The unscaled copy keeps the format, since its blocks can be copied as they are.
    TextureFormat formats[2] = {compressed ? static_cast<TextureFormat>(kTexFormatRGBA32) : m_TexData.format,
                                m_TexData.format};
    TextureRepresentation* representations[2] = {&m_ScaledTexData, &m_UnscaledTexData};
    int levels = m_MipMap ? CalculateMipMapCount3D(width, height, 1) : 1;
    for (int i = 0; i < 2; i++)
    {
        TextureRepresentation& r = *representations[i];
        r.width = width;
        r.height = height;
        r.format = formats[i];
        r.imageSize = static_cast<SInt32>(CalculateMipMapOffset(width, height, r.format, levels));
        int spare = IsAnyCompressedTextureFormat(r.format) ? 0 : GetBytesFromTextureFormat(r.format);
        r.data = new UInt8[static_cast<size_t>(r.imageSize) * static_cast<size_t>(m_ImageCount) + spare];
    }
    m_OwnsRepresentations = true;
    SetTexelSize(1.0f / width, 1.0f / height);
}

// Fills the buffers that InitTextureRepresentations allocated. It has to run after every change to
// the image data of a texture with other than power-of-two sides; with shared buffers there is
// nothing to do.
void Texture2D::ComputeTextureRepresentations()
{
    if (!m_NonPowerOfTwo || m_TexData.data == nullptr)
        return;
    bool compressed = IsAnyCompressedTextureFormat(m_TexData.format);
    int levels = CountMipmaps();
    for (int image = 0; image < m_ImageCount; image++)
        for (int level = 0; level < levels; level++)
        {
            int width = LevelSize(m_ScaledTexData.width, level), height = LevelSize(m_ScaledTexData.height, level);
            // Scaled: every level resized with bilinear filtering.
            TextureFormat scaledFormat = m_ScaledTexData.format;
            UInt8* scaled = m_ScaledTexData.data + static_cast<SInt64>(image) * m_ScaledTexData.imageSize +
                            CalculateMipMapOffset(m_ScaledTexData.width, m_ScaledTexData.height, scaledFormat, level);
            ImageReference scaledRef(width, height, GetRowBytesFromWidthAndFormat(width, scaledFormat), scaledFormat,
                                     scaled);
            // Each level is taken from the stored image data and not from the level above it in
            // this copy, so hand-written mip levels are preserved and resampling errors do not add
            // up.
            ExtractImageInternal(&scaledRef, true, image);

            // Unscaled: the image in the lower-left corner, borders repeated (compressed: blocks, zeros).
            TextureFormat format = m_TexData.format;
            UInt8* unscaled = m_UnscaledTexData.data + static_cast<SInt64>(image) * m_UnscaledTexData.imageSize +
                              CalculateMipMapOffset(m_UnscaledTexData.width, m_UnscaledTexData.height, format, level);
            if (!compressed)
            {
                ImageReference ref(width, height, GetRowBytesFromWidthAndFormat(width, format), format, unscaled);
                ExtractImageInternal(&ref, false, image);
                continue;
            }
            // The copy's chain can be longer than the stored one, so the smallest stored level
            // serves for the remaining levels.
            int source = std::min(SourceMipLevelForBlit(m_TexData.width, m_TexData.height, width, height),
                                  CountDataMipmaps() - 1);
            UInt8 const* sourceData = m_TexData.data + static_cast<SInt64>(image) * m_TexData.imageSize +
                                      CalculateMipMapOffset(m_TexData.width, m_TexData.height, format, source);
            BlitCopyCompressedImage(format, sourceData, LevelSize(m_TexData.width, source),
                                    LevelSize(m_TexData.height, source), unscaled, width, height, true);
        }
}

void Texture2D::ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const
{
    // An empty texture holds no level to read (its smallest level would still be one block).
    if (m_TexData.data == nullptr || m_TexData.width <= 0 || m_TexData.height <= 0 || imageIndex < 0 ||
        imageIndex >= m_ImageCount)
        return;
    // Starting from a level near the destination's size means a strong reduction uses the prepared
    // mip levels. Without mip levels the cap makes this level 0.
    int level = std::min(SourceMipLevelForBlit(m_TexData.width, m_TexData.height, destination->GetWidth(),
                                               destination->GetHeight()),
                         CountDataMipmaps() - 1);
    int width = LevelSize(m_TexData.width, level), height = LevelSize(m_TexData.height, level);
    UInt8* data = m_TexData.data + static_cast<SInt64>(imageIndex) * m_TexData.imageSize +
                  CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level);
    // Declared outside the block below because source may end up pointing into its pixels, which
    // must live until the blit.
    Image decoded;
    ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, m_TexData.format), m_TexData.format,
                          data);
    if (IsAnyCompressedTextureFormat(m_TexData.format))
    {
        // Decoded into an image whose sides are rounded up to 4, then clipped to the level's size.
        int paddedWidth = (width + 3) & ~3, paddedHeight = (height + 3) & ~3;
        // The decoder writes whole 4 × 4 blocks: a 10 × 6 level is decoded into 12 × 8, and the
        // clip then hides the padding.
        decoded.ReformatImage(paddedWidth, paddedHeight, kTexFormatRGBA32);
        // If the memory is missing or decoding fails, the destination keeps its previous contents
        // and the caller is not told.
        if (decoded.GetImageData() == nullptr ||
            !DecompressNativeTextureFormat(m_TexData.format, width, height, data,
                                           size_t(CalculateImageSize(width, height, m_TexData.format)), paddedWidth, paddedHeight,
                                           decoded.GetImageData()))
            return;
        source = decoded.ClipImage(0, 0, width, height);
    }
    if (scale)
        destination->BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
    else
    {
        destination->BlitImage(source, ImageReference::BLIT_COPY);
        // Repeats the edge texels into the area beyond the image, so filtering at the border does
        // not mix in unrelated pixels.
        PadImageBorder(*destination, width, height);
    }
}

void Texture2D::ExtractImage(ImageReference* destination, int imageIndex) const
{
    ExtractImageInternal(destination, true, imageIndex);
}

void Texture2D::UploadTexture(int imageIndex, bool reload)
{
    // A missing device, missing data or an index outside the images makes this a silent no-op, so
    // callers need no checks of their own.
    if (!IsGfxDeviceCreated() || m_ScaledTexData.data == nullptr || imageIndex < 0 || imageIndex >= m_ImageCount)
        return;
    GfxDevice& device = GetGfxDevice();
    UInt32 name = static_cast<UInt32>(GetInstanceID());
    int levels = m_MipMap ? CalculateMipMapCount3D(m_ScaledTexData.width, m_ScaledTexData.height, 1) : 1;
    // The scaled representation under the instance ID, the unscaled one (non-power-of-two only) under ID + 1.
    device.UploadTexture2D(name, GetDimension(),
                           m_ScaledTexData.data + static_cast<SInt64>(imageIndex) * m_ScaledTexData.imageSize,
                           m_ScaledTexData.width, m_ScaledTexData.height, m_ScaledTexData.format, levels, reload,
                           GetMasterTextureLimit());
    // Filter, wrap and related settings belong to the device texture, so they are applied after
    // each upload and separately for each of the two names.
    m_TextureSettings.Apply(name, GetDimension(), m_MipMap, false);
    if (m_NonPowerOfTwo)
    {
        device.UploadTexture2D(name + 1, GetDimension(),
                               m_UnscaledTexData.data + static_cast<SInt64>(imageIndex) * m_UnscaledTexData.imageSize,
                               m_UnscaledTexData.width, m_UnscaledTexData.height, m_UnscaledTexData.format, levels,
                               reload, GetMasterTextureLimit());
        m_TextureSettings.Apply(name + 1, GetDimension(), m_MipMap, false);
    }
}

// Differs from the base method in covering the second device name as well and in skipping the
// device part when no device exists. The environments hear of the mip bias in either case.
void Texture2D::ApplySettings()
{
    UInt32 name = static_cast<UInt32>(GetInstanceID());
    if (IsGfxDeviceCreated())
    {
        m_TextureSettings.Apply(name, GetDimension(), m_MipMap, false);
        if (m_NonPowerOfTwo)
            m_TextureSettings.Apply(name + 1, GetDimension(), m_MipMap, false);
    }
    NotifyMipBiasChanged();
}

void Texture2D::Reload()
{
    if (IsGfxDeviceCreated())
    {
        // The old device textures are removed first, then the existing representations are
        // uploaded again with the current master texture limit. Image data is neither read from
        // disk nor recomputed.
        GetGfxDevice().DeleteTexture(static_cast<UInt32>(GetInstanceID()));
        if (m_NonPowerOfTwo)
            GetGfxDevice().DeleteTexture(static_cast<UInt32>(GetInstanceID()) + 1);
    }
    UploadTexture(m_UploadImageIndex, true);
}

void Texture2D::UpdateImageData()
{
    // Has to precede the recomputation, which reads the stored mip levels when building the
    // smaller levels of the copies.
    RebuildMipMap();
    UpdateImageDataDontTouchMipmap();
}

// The route for compressed data and for mip levels written by hand, which RebuildMipMap would
// refuse or overwrite.
void Texture2D::UpdateImageDataDontTouchMipmap()
{
    ComputeTextureRepresentations();
    UploadTexture(m_UploadImageIndex, false);
    SetDirty();
}

void Texture2D::RebuildMipMap()
{
    if (m_TexData.data == nullptr || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TexData.format))
    {
        LogError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    // Level 0 of every image is the source; whatever the lower levels held is overwritten. Nothing
    // is uploaded here.
    for (int image = 0; image < m_ImageCount; image++)
        CreateMipMap(m_TexData.data + static_cast<SInt64>(image) * m_TexData.imageSize, m_TexData.width,
                     m_TexData.height, 1, m_TexData.format);
}

// [SECTION] Resizing and image references

bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipMap)
{
    if (IsAnyCompressedTextureFormat(format))
    {
        LogError("Can't resize to a compressed texture format", this);
        return false;
    }
    // The old pixels are not carried over: the texture comes back zero-filled and with a single
    // image.
    return InitTexture(width, height, format, mipMap ? 1 : 0, 1);
}

// Hands out a view into the stored image data, writable although the method is const. It stays
// valid until the buffer is replaced, and writes through it need UpdateImageData to reach the
// device. Failure is silent, leaving the message to the caller. Compressed formats are refused
// because their texels have no address of their own.
bool Texture2D::GetWriteImageReference(ImageReference* out, int imageIndex, int mipLevel) const
{
    if (m_TexData.data == nullptr || IsAnyCompressedTextureFormat(m_TexData.format) || imageIndex < 0 ||
        imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    int width = LevelSize(m_TexData.width, mipLevel), height = LevelSize(m_TexData.height, mipLevel);
    UInt8* data = m_TexData.data + static_cast<SInt64>(imageIndex) * m_TexData.imageSize +
                  CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, mipLevel);
    *out = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TexData.format), m_TexData.format, data);
    return out->GetImageData() != nullptr;
}

bool Texture2D::GetPixelReference(int imageIndex, ImageReference* out, char const* undefinedMessage) const
{
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        LogError(Format("%s (valid values are 0 - %d", undefinedMessage, m_ImageCount - 1), this);
        return false;
    }
    // The index was checked above and level 0 exists in any texture, so what remains is a
    // compressed format or missing data, and the message is chosen accordingly.
    if (!GetWriteImageReference(out, imageIndex, 0))
    {
        LogError(IsAnyCompressedTextureFormat(m_TexData.format) ? kUnsupportedPixelFormat : kNoReference, this);
        return false;
    }
    return true;
}

// [SECTION] Pixel access

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    // Every failure logs an error and returns opaque white, so a caller cannot tell it from a
    // white texel.
    ImageReference ref;
    if (!GetPixelReference(imageIndex, &ref, "GetPixel called on an undefined image"))
        return ColorRGBAf(1, 1, 1, 1);
    if (!IsPixelFormat(ref.GetFormat()))
    {
        LogError(kUnsupportedPixelFormat, this);
        return ColorRGBAf(1, 1, 1, 1);
    }
    int width = ref.GetWidth(), height = ref.GetHeight();
    // Coordinates outside the image follow the texture's own wrap mode. At width 64, x = -1 reads
    // column 63 when repeating and column 0 when clamping.
    if (x < 0 || x >= width || y < 0 || y >= height)
    {
        bool repeat = m_TextureSettings.m_WrapMode == 0;
        x = repeat ? RepeatInt(x, width) : ClampInt(x, width);
        y = repeat ? RepeatInt(y, height) : ClampInt(y, height);
    }
    int bpp = GetBytesFromTextureFormat(ref.GetFormat());
    return ReadTexel(ref.GetRowPtr(y) + x * bpp, ref.GetFormat());
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    ImageReference ref;
    if (!GetPixelReference(imageIndex, &ref, "GetPixel called on an undefined image"))
        return ColorRGBAf(1, 1, 1, 1);
    // No half-texel offset is applied, so texel n lies exactly at n / width. With width 4, u = 0.6
    // gives 2.4, which mixes 0.6 of texel 2 with 0.4 of texel 3.
    float fx = ref.GetWidth() * u, fy = ref.GetHeight() * v;
    float ix = std::floor(fx), iy = std::floor(fy);
    // Coordinates beyond the int range wrap or clamp like any other outside texel.
    int x = static_cast<int>(std::max(std::min(ix, 1e9f), -1e9f));
    int y = static_cast<int>(std::max(std::min(iy, 1e9f), -1e9f));
    float tx = fx - ix, ty = fy - iy;
    // The neighbours may lie one past the edge; GetPixel wraps or clamps them. At width 4, u = 0.9
    // reads texels 3 and 4, and the latter becomes 0 or 3. The limit of 1e9 above leaves room for
    // the + 1.
    ColorRGBAf c00 = GetPixel(imageIndex, x, y), c10 = GetPixel(imageIndex, x + 1, y);
    ColorRGBAf c01 = GetPixel(imageIndex, x, y + 1), c11 = GetPixel(imageIndex, x + 1, y + 1);
    if (!IsPixelFormat(ref.GetFormat()))
        return ColorRGBAf(1, 1, 1, 1);
    return Lerp(Lerp(c00, c10, tx), Lerp(c01, c11, tx), ty);
}

// Changes level 0 of the stored image and nothing more: mip levels, device copies and the device
// texture follow with UpdateImageData, so many pixels can be set for one upload.
void Texture2D::SetPixel(int imageIndex, int x, int y, ColorRGBAf const& color)
{
    ImageReference ref;
    if (!GetPixelReference(imageIndex, &ref, "GetPixel called on an undefined image"))
        return;
    if (!IsPixelFormat(ref.GetFormat()))
    {
        LogError(kUnsupportedPixelFormat, this);
        return;
    }
    int width = ref.GetWidth(), height = ref.GetHeight();
    if (x < 0 || x >= width || y < 0 || y >= height)
    {
        bool repeat = m_TextureSettings.m_WrapMode == 0;
        x = repeat ? RepeatInt(x, width) : ClampInt(x, width);
        y = repeat ? RepeatInt(y, height) : ClampInt(y, height);
    }
    WriteTexel(ref.GetRowPtr(y) + x * GetBytesFromTextureFormat(ref.GetFormat()), ref.GetFormat(), color);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* out) const
{
    // An empty rectangle succeeds before any other argument is looked at, even with an invalid mip
    // level.
    if (width == 0 || height == 0)
        return true;
    if (width < 0 || height < 0)
    {
        LogError("Width and height must be positive", this);
        return false;
    }
    // Levels beyond the image data's chain (possible for non-power-of-two sizes) are refused too.
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= CountDataMipmaps())
    {
        LogError("Invalid mip level", this);
        return false;
    }
    ImageReference ref;
    if (!GetWriteImageReference(&ref, 0, mipLevel))
    {
        LogError(IsAnyCompressedTextureFormat(m_TexData.format) ? kUnsupportedPixelFormat : kNoReference, this);
        return false;
    }
    // Summed in 64 bits, so a huge x plus width cannot wrap to a small number and slip past the
    // test. Unlike GetPixel, rectangles are not wrapped or clamped.
    if (x < 0 || y < 0 || static_cast<SInt64>(x) + width > ref.GetWidth() ||
        static_cast<SInt64>(y) + height > ref.GetHeight())
    {
        LogError("Texture rectangle is out of bounds", this);
        return false;
    }
    if (!IsPixelFormat(ref.GetFormat()))
    {
        LogError(kUnsupportedPixelFormat, this);
        return false;
    }
    int bpp = GetBytesFromTextureFormat(ref.GetFormat());
    for (int row = 0; row < height; row++)
    {
        // Rows are written to out without gaps, starting with row y, so out must have room for
        // width * height colours.
        UInt8 const* p = ref.GetRowPtr(y + row) + x * bpp;
        for (int column = 0; column < width; column++, p += bpp)
            *out++ = ReadTexel(p, ref.GetFormat());
    }
    return true;
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, ColorRGBAf const* colors, int mipLevel)
{
    if (width == 0 || height == 0)
        return;
    if (width < 0 || height < 0)
    {
        LogError("Width and height must be positive", this);
        return;
    }
    // The product is formed in 64 bits before the comparison. Surplus colours are ignored.
    if (colors == nullptr || colorCount < static_cast<SInt64>(width) * height)
    {
        LogError("Array size must be at least width*height", this);
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= CountDataMipmaps())
    {
        LogError("Invalid mip level", this);
        return;
    }
    ImageReference ref;
    if (!GetWriteImageReference(&ref, 0, mipLevel))
    {
        LogError(IsAnyCompressedTextureFormat(m_TexData.format) ? kUnsupportedPixelFormat : kNoReference, this);
        return;
    }
    if (x < 0 || y < 0 || static_cast<SInt64>(x) + width > ref.GetWidth() ||
        static_cast<SInt64>(y) + height > ref.GetHeight())
    {
        LogError("Texture rectangle is out of bounds", this);
        return;
    }
    if (!IsPixelFormat(ref.GetFormat()))
    {
        LogError(kUnsupportedPixelFormat, this);
        return;
    }
    int bpp = GetBytesFromTextureFormat(ref.GetFormat());
    for (int row = 0; row < height; row++)
    {
        // The order matches GetPixels, so its output can be written back unchanged. The device is
        // not updated here.
        UInt8* p = ref.GetRowPtr(y + row) + x * bpp;
        for (int column = 0; column < width; column++, p += bpp)
            WriteTexel(p, ref.GetFormat(), *colors++);
    }
}

// [SECTION] Read-back and PNG

bool Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMipMaps)
{
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        LogError(Format("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                        m_ImageCount - 1),
                 this);
        return false;
    }
    if (m_TexData.format != kTexFormatARGB32 && m_TexData.format != kTexFormatRGB24)
    {
        LogError(kUnsupportedReadFormat, this);
        return false;
    }
    ImageReference ref;
    if (!GetWriteImageReference(&ref, imageIndex, 0))
    {
        LogError(kNoReference, this);
        return false;
    }
    // Clip the screen rectangle at 0 and the destination at the image's far edges.
    SInt64 w = width, h = height;
    // Cutting the left part shortens the width but does not move destX: x = -10 with width 100
    // reads 90 columns from 0, still placed at destX.
    if (x < 0)
        w += x, x = 0;
    if (y < 0)
        h += y, y = 0;
    // With 90 columns left, destX = 200 and an image 256 wide, 290 exceeds 256 and the width
    // becomes 56.
    if (w + destX > m_TexData.width)
        w = static_cast<SInt64>(m_TexData.width) - destX;
    if (h + destY > m_TexData.height)
        h = static_cast<SInt64>(m_TexData.height) - destY;
    if (destX < 0 || destY < 0 || destX >= m_TexData.width || destY >= m_TexData.height)
    {
        LogError("Texture rectangle is out of bounds", this);
        return false;
    }
    // A rectangle clipped to nothing, or a missing device, counts as success: no pixels are
    // copied, yet the steps below still run.
    bool read = true;
    if (w > 0 && h > 0 && IsGfxDeviceCreated())
        read = GetGfxDevice().ReadbackImage(ref, x, y, static_cast<int>(w), static_cast<int>(h), destX, destY);
    // Flips the whole image, including pixels outside the rectangle just read.
    if (flip)
        ref.FlipImageY();
    // Brings the stored mip levels in line with the new level 0. Uploading remains the caller's
    // task.
    if (rebuildMipMaps && m_MipMap)
        RebuildMipMap();
    return read;
}

bool Texture2D::EncodeToPNG(std::vector<UInt8>& out) const
{
    if (m_TexData.format != kTexFormatARGB32 && m_TexData.format != kTexFormatRGB24)
    {
        LogError(kUnsupportedReadFormat, this);
        return false;
    }
    // Encodes level 0 of the first image from memory, so pixels set but not yet uploaded are
    // included.
    ImageReference ref;
    if (!GetWriteImageReference(&ref, 0, 0))
    {
        LogError(kNoReference, this);
        return false;
    }
    if (!ConvertImageToPNGBuffer(ref, out))
    {
        LogError("Failed to encode to PNG", this);
        return false;
    }
    return true;
}

IMPLEMENT_CLASS(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

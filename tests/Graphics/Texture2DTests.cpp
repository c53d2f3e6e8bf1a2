// 2D textures without a device: sizes and refusals, representations for non-power-of-two sizes, pixel
// access, resizing, and the stored form with its checks of malformed image data.

#include "tests/Graphics/GraphicsTestSupport.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The tests drive a texture through its public calls and look at raw bytes, returned colours and
// logged messages. The storage tests use one path: WriteStreamed turns a texture into bytes, a
// test may patch or swap fields at fixed offsets, and ReadStreamed or ReadSafe loads them into a
// fresh texture. Those offsets hold only while the texture's name is empty, as a name would move
// every field behind it. Refusals are checked by the exact message and by what state the texture
// is left in.
typedef std::vector<UInt8> Bytes;

Bytes WriteStreamed(Texture2D& texture)
{
    Bytes bytes;
    // The cache writes into bytes, so the vector is declared first and outlives it.
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.GetCachedWriter().InitWrite(cache, 0);
    texture.VirtualRedirectTransfer(writer);
    // End pairs with InitWrite and has to come before the vector is handed back.
    writer.GetCachedWriter().End();
    return bytes;
}

// kSwap picks the reader for the other byte order; the transfer through the texture is the same in
// both cases.
template<bool kSwap>
void ReadStreamed(Bytes& bytes, Texture2D& texture)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<kSwap> reader;
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    texture.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

TypeTree BuildTypeTree(Texture2D& texture)
{
    TypeTree tree;
    // Runs the texture's own transfer with a proxy that records the fields into the tree, so the
    // tree always follows the layout the texture writes.
    ProxyTransfer proxy(tree, 0, &texture, static_cast<int>(sizeof(Texture2D)));
    texture.VirtualRedirectTransfer(proxy);
    return tree;
}

void ReadSafe(TypeTree const& stored, Bytes& bytes, Texture2D& texture, int flags = 0)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    SafeBinaryRead reader;
    // This reader is given the layout the bytes were written with, and it must have it before the
    // transfer starts.
    reader.Init(stored, 0, static_cast<int>(bytes.size()), nullptr, flags);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    texture.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// The stream of a texture with an empty name in the other byte order: every 4-byte field reversed (the mip
// flag and its padding, and the pixel bytes, stay).
Bytes SwapTextureStream(Bytes bytes)
{
    // Offset 0 is the name's length and 48 the byte count. 20 is left out because the mip flag is
    // a single byte with padding. A field of 1, stored 01 00 00 00, becomes 00 00 00 01.
    for (size_t offset : {0, 4, 8, 12, 16, 24, 28, 32, 36, 40, 44, 48})
        std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 4);
    return bytes;
}

// Counts messages equal to the whole text, not those that merely contain it; other messages are
// ignored.
int Count(LogRecorder& log, std::string const& text)
{
    int n = 0;
    for (LoggedMessage const& m : log.Messages())
        n += m.message == text ? 1 : 0;
    return n;
}

void ExpectColor(ColorRGBAf const& expected, ColorRGBAf const& actual)
{
    // Compares with a tolerance of a few units in the last place, since values such as 128 / 255
    // are rounded.
    EXPECT_FLOAT_EQ(expected.r, actual.r);
    EXPECT_FLOAT_EQ(expected.g, actual.g);
    EXPECT_FLOAT_EQ(expected.b, actual.b);
    EXPECT_FLOAT_EQ(expected.a, actual.a);
}
} // namespace

TEST(Texture2D, InitTextureRefusesAndKeepsTheTexture)
{
    TextureHolder texture;
    // The state that each refusal below has to leave alone: 8 wide and RGB24.
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGB24, 1, 1));
    struct Case
    {
        int width, height;
        TextureFormat format;
        char const* message;
    } cases[] = {
        {-1, 4, kTexFormatRGB24, "Texture has out of range widht / height"},
        {10001, 4, kTexFormatRGB24, "Texture has out of range widht / height"},
        {4, 10001, kTexFormatRGB24, "Texture has out of range widht / height"},
        {4, 4, 0, "TextureFormat is invalid!"},
        {4, 4, 13, "TextureFormat is invalid!"},
    };
    for (Case const& c : cases)
    {
        // A recorder for each case, so that the count of one does not include messages from the
        // cases before.
        LogRecorder log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0, 1));
        EXPECT_EQ(1, Count(log, c.message)) << c.width << "x" << c.height;
        EXPECT_EQ(8, texture->GetDataWidth());
        EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    }
    // 10000 × 10000 RGBA32 with 30 images passes the side check but not the 2^31-byte limit.
    LogRecorder log;
    // One image is 400,000,000 bytes and 30 are 12,000,000,000, more than 32 bits hold, so the
    // product has to be formed in a wider type before it is compared.
    EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatRGBA32, 0, 30));
    EXPECT_EQ(8, texture->GetDataWidth());
    // 8 × 4 with mips: 96 + 24 + 6 + 3 bytes.
    EXPECT_EQ(4, texture->CountDataMipmaps());
    // Each side is halved but not below 1, so 2 × 1 is followed by 1 × 1. RGB24 takes 3 bytes a
    // pixel, 129 in all.
    EXPECT_EQ(8 * 4 * 3 + 4 * 2 * 3 + 2 * 1 * 3 + 1 * 1 * 3, texture->GetCompleteImageSize());
}

TEST(Texture2D, DeviceSizesAndNames)
{
    TextureHolder npot, pot;
    ASSERT_TRUE(npot->InitTexture(100, 60, kTexFormatARGB32, 0, 1));
    ASSERT_TRUE(pot->InitTexture(64, 64, kTexFormatARGB32, 0, 1));
    // Each side goes up to the next power of two, and the texel size follows from these sides and
    // not from 100 × 60.
    EXPECT_EQ(128, npot->GetGLWidth());
    EXPECT_EQ(64, npot->GetGLHeight());
    EXPECT_FLOAT_EQ(1.0f / 128, npot->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 64, npot->GetTexelSizeY());
    // The unscaled form of such a texture has a name of its own, one above the instance ID.
    EXPECT_EQ(static_cast<UInt32>(npot->GetInstanceID()) + 1, npot->GetUnscaledGLTextureName());
    EXPECT_TRUE(npot->IsNonPowerOfTwo());
    EXPECT_EQ(64, pot->GetGLWidth());
    // With a power-of-two size there is no separate unscaled form, so the name is the instance ID
    // itself.
    EXPECT_EQ(static_cast<UInt32>(pot->GetInstanceID()), pot->GetUnscaledGLTextureName());
    EXPECT_EQ(pot->GetRawImageData(), pot->GetScaledRepresentation().data); // shared, not copied
}

TEST(Texture2D, NonPowerOfTwoRepresentations)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(3, 1, kTexFormatAlpha8, 0, 1));
    UInt8* data = texture->GetRawImageData();
    data[0] = 0, data[1] = 120, data[2] = 240;
    // The representations are made from the pixel bytes, so this comes after the bytes are written
    // and before they are read.
    texture->UpdateImageData();
    TextureRepresentation const& scaled = texture->GetScaledRepresentation();
    TextureRepresentation const& unscaled = texture->GetUnscaledRepresentation();
    // The centre of target column i lies at (i + 0.5) × 3 / 4 - 0.5. Column 1 gives 0.625, so
    // 0.625 × 120 = 75; column 2 gives 1.375, so 120 + 0.375 × 120 = 165.
    ASSERT_EQ(4, scaled.width);
    // Bilinear 3 → 4: centres at -0.125 (clamped to 0), 0.625, 1.375 and 2.125 source pixels.
    EXPECT_EQ((std::vector<UInt8>{0, 75, 165, 240}), std::vector<UInt8>(scaled.data, scaled.data + 4));
    // Unscaled: the image in the corner, the last column repeated.
    EXPECT_EQ((std::vector<UInt8>{0, 120, 240, 240}), std::vector<UInt8>(unscaled.data, unscaled.data + 4));
    EXPECT_EQ(kTexFormatAlpha8, scaled.format);
}

TEST(Texture2D, NewImageDataIsZeroUntilWritten)
{
    // A freed block of the same size, filled, that the new image data may reuse.
    const int width = 70, height = 33;
    const size_t bytes = size_t(width) * height * 4 + 4;
    UInt8* used = new UInt8[bytes];
    // Any value but 0 will do: if the allocator hands this block out again, bytes that were not
    // cleared stand out.
    std::memset(used, 0xAB, bytes);
    delete[] used;
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(width, height, kTexFormatARGB32, 0, 1));
    UInt8 const* p = texture->GetRawImageData();
    // All 70 × 33 × 4 = 9240 bytes have to be zero, so the number of zeros must equal the size.
    EXPECT_EQ(std::count(p, p + size_t(width) * height * 4, UInt8(0)), std::ptrdiff_t(width) * height * 4);
}

TEST(Texture2D, PixelAddressingAndFormats)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatARGB32, 0, 1));
    // Red holds the column and green the row, so a colour read back tells which texel it came
    // from. Steps of 1 / 255 are stored exactly in 8 bits.
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 2; y++)
            texture->SetPixel(0, x, y, ColorRGBAf(x / 255.0f, y / 255.0f, 0, 1));
    // Wrap mode 0 repeats: x = -1 reads column 3; wrap mode 1 clamps to column 0.
    EXPECT_FLOAT_EQ(3 / 255.0f, texture->GetPixel(0, -1, 0).r);
    // Column 5 repeats to 5 - 4 = 1, and row -1 to row 1 of two.
    EXPECT_FLOAT_EQ(1 / 255.0f, texture->GetPixel(0, 5, -1).r);
    EXPECT_FLOAT_EQ(1 / 255.0f, texture->GetPixel(0, 5, -1).g);
    texture->SetWrapMode(1);
    EXPECT_FLOAT_EQ(0.0f, texture->GetPixel(0, -1, 0).r);
    // Both coordinates are past the end: 99 clamps to column 3 and 9 to row 1.
    EXPECT_FLOAT_EQ(3 / 255.0f, texture->GetPixel(0, 99, 9).r);

    // SetPixel clamps and rounds: 0.5 → 128, 2 → 255, -1 → 0.
    texture->SetPixel(0, 0, 0, ColorRGBAf(0.5f, 2.0f, -1.0f, 0.25f));
    // In memory ARGB32 starts with alpha: 0.25 × 255 = 63.75 rounds to 64, followed by red, green
    // and blue.
    UInt8 const* p = texture->GetRawImageData();
    EXPECT_EQ((std::vector<UInt8>{64, 128, 255, 0}), std::vector<UInt8>(p, p + 4));

    LogRecorder log;
    // There is only image 0. Reading another logs a message and gives white.
    ExpectColor(ColorRGBAf(1, 1, 1, 1), texture->GetPixel(1, 0, 0));
    EXPECT_EQ(1, Count(log, "GetPixel called on an undefined image (valid values are 0 - 0"));
    texture->SetPixel(-1, 0, 0, ColorRGBAf(0, 0, 0, 0));
    // SetPixel logs the same text for image -1, so this recorder now holds it twice.
    EXPECT_EQ(2, Count(log, "GetPixel called on an undefined image (valid values are 0 - 0"));
}

TEST(Texture2D, Alpha8ReadsAsWhiteWithAlpha)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatAlpha8, 0, 1));
    // Four bytes cover the whole 2 × 2 image, as Alpha8 has one byte a pixel.
    std::fill(texture->GetRawImageData(), texture->GetRawImageData() + 4, 128);
    ColorRGBAf expected(1, 1, 1, 128 / 255.0f);
    ExpectColor(expected, texture->GetPixel(0, 1, 1));
    // With every texel equal, the blend is the same wherever the sample falls, so only the
    // conversion to white with alpha is tested.
    ExpectColor(expected, texture->GetPixelBilinear(0, 0.3f, 0.6f));
    ColorRGBAf out[4];
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 2, 0, out));
    for (ColorRGBAf const& c : out)
        ExpectColor(expected, c);
}

TEST(Texture2D, BilinearSamplesBetweenTexels)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatRGB24, 0, 1));
    // Clamping matters for the last check: with repeat, a sample right of column 1 would blend
    // with black column 0.
    texture->SetWrapMode(1);
    texture->SetPixel(0, 0, 0, ColorRGBAf(0, 0, 0, 1));
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 1, 1, 1));
    // u = 0.25 → fx = 0.5: halfway between columns 0 and 1.
    EXPECT_NEAR(0.5f, texture->GetPixelBilinear(0, 0.25f, 0.0f).r, 1e-6);
    // u = 0.9 gives fx = 1.8, between column 1 and a column 2 that does not exist; clamped, both
    // are column 1, which is white.
    EXPECT_NEAR(1.0f, texture->GetPixelBilinear(0, 0.9f, 0.0f).r, 1e-6); // clamped beyond the last column
}

TEST(Texture2D, GetAndSetPixelsRefusals)
{
    TextureHolder texture;
    // With mip maps a 4 × 4 texture has levels of 4, 2 and 1 pixels a side, so 0 to 2 are valid
    // and 3 is refused.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 1, 1));
    ColorRGBAf colors[16];
    std::fill(colors, colors + 16, ColorRGBAf(1, 0, 0, 1));
    struct Case
    {
        // Bounds are those of the chosen level: x 3 with width 2 reaches 5 of 4 columns, and at
        // level 1 y 1 with height 2 reaches 3 of 2 rows. A width of 0 is accepted and needs no
        // pixels.
        int x, y, width, height, count, mip;
        char const* message; // null: accepted
    } cases[] = {
        {0, 0, 0, 4, 16, 0, nullptr},
        {0, 0, -1, 4, 16, 0, "Width and height must be positive"},
        {0, 0, 4, 4, 15, 0, "Array size must be at least width*height"},
        {0, 0, 1, 1, 16, 3, "Invalid mip level"},
        {0, 0, 1, 1, 16, -1, "Invalid mip level"},
        {3, 0, 2, 1, 16, 0, "Texture rectangle is out of bounds"},
        {-1, 0, 1, 1, 16, 0, "Texture rectangle is out of bounds"},
        {0, 1, 2, 2, 16, 1, "Texture rectangle is out of bounds"},
        {1, 1, 1, 1, 16, 1, nullptr},
        {0, 0, 4, 4, 16, 0, nullptr},
    };
    for (Case const& c : cases)
    {
        LogRecorder log;
        texture->SetPixels(c.x, c.y, c.width, c.height, c.count, colors, c.mip);
        if (c.message == nullptr)
            EXPECT_TRUE(log.Messages().empty()) << c.x << " " << c.width;
        else
            EXPECT_EQ(1, Count(log, c.message)) << c.message;
    }
    ColorRGBAf out[16];
    ASSERT_TRUE(texture->GetPixels(0, 0, 4, 4, 0, out));
    // The last accepted case filled the whole level, so the final element is red. RGB24 stores no
    // alpha and reads back as 1.
    ExpectColor(ColorRGBAf(1, 0, 0, 1), out[15]);
    // This recorder stays until the end of the test, so the counts below add up over the three
    // textures.
    LogRecorder log;
    EXPECT_FALSE(texture->GetPixels(2, 2, 4, 4, 0, out));
    EXPECT_EQ(1, Count(log, "Texture rectangle is out of bounds"));

    TextureHolder rgba;
    ASSERT_TRUE(rgba->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    EXPECT_FALSE(rgba->GetPixels(0, 0, 1, 1, 0, out));
    ExpectColor(ColorRGBAf(1, 1, 1, 1), rgba->GetPixel(0, 0, 0));
    // One message from GetPixels and one from GetPixel. The first returns false, while the second
    // has no way to fail and gives white.
    EXPECT_EQ(2, Count(log, "Unsupported image format - the texture needs to be either ARGB32, RGB24 or Alpha8"));

    TextureHolder dxt;
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT1, 0, 1));
    ExpectColor(ColorRGBAf(1, 1, 1, 1), dxt->GetPixel(0, 0, 0));
    EXPECT_EQ(3, Count(log, "Unsupported image format - the texture needs to be either ARGB32, RGB24 or Alpha8"));
    std::vector<UInt8> png;
    EXPECT_FALSE(dxt->EncodeToPNG(png));
    // Encoding has a message of its own, with a different list of formats, so it does not add to
    // the count above.
    EXPECT_EQ(1, Count(log, "Unsupported image format - the texture needs to be ARGB32 or RGB24"));
}

TEST(Texture2D, ResizeAndEncode)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGB24, 0, 1));
    {
        LogRecorder log;
        // The format is refused before anything changes, so the width is still 2 afterwards.
        EXPECT_FALSE(texture->Resize(4, 4, kTexFormatDXT1, false));
        EXPECT_EQ(1, Count(log, "Can't resize to a compressed texture format"));
        EXPECT_EQ(2, texture->GetDataWidth());
    }
    // Without a format argument the texture keeps the one it has.
    ASSERT_TRUE(texture->Resize(3, 5));
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    // Row 4 is the last of the new five and would be outside the old height of 2.
    texture->SetPixel(0, 0, 4, ColorRGBAf(1, 0, 0, 1));
    std::vector<UInt8> png;
    ASSERT_TRUE(texture->EncodeToPNG(png));
    // The first byte of the PNG signature; the pixels themselves are not decoded here.
    EXPECT_EQ(0x89, png[0]);
}

TEST(Texture2D, StoredFormRoundTrips)
{
    // 4 is a power of two and 6 is not, so both ways of holding the device data go through
    // storage.
    for (int width : {4, 6})
    {
        TextureHolder texture, copy;
        ASSERT_TRUE(texture->InitTexture(width, 2, kTexFormatRGB565, 1, 2));
        texture->SetWrapMode(1);
        UInt8* data = texture->GetRawImageData();
        // GetCompleteImageSize is for one image with its mip levels, so two images need twice
        // that: for width 4, 11 pixels of 2 bytes make 22 bytes each. Multiplying by 7 makes
        // neighbouring bytes differ, so a swap shows.
        for (int i = 0; i < 2 * texture->GetCompleteImageSize(); i++)
            data[i] = static_cast<UInt8>(i * 7);
        Bytes bytes = WriteStreamed(*texture.get());
        ReadStreamed<false>(bytes, *copy.get());
        EXPECT_EQ(width, copy->GetDataWidth());
        EXPECT_EQ(2, copy->GetImageCount());
        EXPECT_TRUE(copy->HasMipMap());
        EXPECT_EQ(1, copy->GetWrapMode());
        EXPECT_EQ(texture->GetCompleteImageSize(), copy->GetCompleteImageSize());
        EXPECT_EQ(0, std::memcmp(data, copy->GetRawImageData(), 2 * static_cast<size_t>(texture->GetCompleteImageSize())));
        EXPECT_EQ(width != 4, copy->IsNonPowerOfTwo());
        // Writing the copy again must give the same bytes, which also covers stored fields that
        // are not compared one by one above.
        EXPECT_EQ(bytes, WriteStreamed(*copy.get()));

        // The same file in the other byte order: RGB565 words are swapped back after reading.
        TypeTree tree = BuildTypeTree(*texture.get());
        // Only the fields are reversed here, while the pixel bytes stay. The swapping reader
        // therefore turns each 16-bit pixel round: bytes 0, 7 come out as 7, 0.
        Bytes swapped = SwapTextureStream(bytes);
        TextureHolder fromSwapped;
        ReadStreamed<true>(swapped, *fromSwapped.get());
        // Asserted, because the next lines read through the pointer.
        ASSERT_NE(nullptr, fromSwapped->GetRawImageData());
        UInt8 const* s = fromSwapped->GetRawImageData();
        EXPECT_EQ(data[1], s[0]);
        EXPECT_EQ(data[0], s[1]);
        // The tolerant reader gives the same texture.
        TextureHolder safe;
        ReadSafe(tree, bytes, *safe.get());
        EXPECT_EQ(bytes, WriteStreamed(*safe.get()));
    }
}

TEST(Texture2D, MalformedStoredImageDataIsRefused)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
    Bytes good = WriteStreamed(*texture.get());
    // Offsets after the name (4 bytes of an empty string): width 4, height 8, size 12, format 16, mip 20,
    // image count 24, dimension 28, settings 32-47, byte count 48.
    auto patched = [&](size_t offset, SInt32 value) {
        Bytes b = good;
        std::memcpy(&b[offset], &value, 4);
        return b;
    };
    struct Case
    {
        char const* name;
        // The good stream holds one image of 4 × 4 × 4 = 64 bytes. Two images or a width of 8
        // would need 128, and a complete size of 32 is too small. A width of 0x40000000 needs 2^34
        // bytes, which is 0 when cut to 32 bits and would then look small enough.
        Bytes bytes;
    } cases[] = {
        {"count above the images", patched(24, 2)},
        {"complete size too small", patched(12, 32)},
        {"width too large", patched(4, 8)},
        {"negative height", patched(8, -4)},
        {"invalid format", patched(16, 13)},
        {"overflowing size", patched(4, 0x40000000)},
        {"negative image count", patched(24, -1)},
    };
    for (Case& c : cases)
    {
        LogRecorder log;
        TextureHolder copy;
        ReadStreamed<false>(c.bytes, *copy.get());
        // A refused stream leaves an empty texture, with no data and width 0, and logs one
        // message, not one for each check.
        EXPECT_EQ(nullptr, copy->GetRawImageData()) << c.name;
        EXPECT_EQ(0, copy->GetDataWidth()) << c.name;
        EXPECT_EQ(1u, log.Messages().size()) << c.name;
        // Reading a pixel of that empty texture still gives white.
        ExpectColor(ColorRGBAf(1, 1, 1, 1), copy->GetPixel(0, 0, 0));
    }
    // A stored dimension of 1 reads as 2.
    Bytes dimension = patched(28, 1);
    TextureHolder copy;
    ReadStreamed<false>(dimension, *copy.get());
    // This field is corrected and not refused, so the pixels are loaded as well.
    EXPECT_EQ(2, copy->GetDimension());
    EXPECT_NE(nullptr, copy->GetRawImageData());
}

// A size refusal names the size the format needs beside the sizes stored.
TEST(Texture2D, SizeRefusalNamesTheSizeTheFormatNeeds)
{
    struct Case
    {
        TextureFormat format;
        int side;
        // imageSize goes into the stream twice, as the complete size and as the byte count, so the
        // two stored sizes agree and only the format or the image count contradicts them.
        SInt32 imageSize, imageCount;
        char const* expected;
    } const cases[] = {
        // 16×16 DXT1 is 32 blocks of 8 bytes, stored as if it were 16 bytes
        {kTexFormatDXT1, 16, 16, 1, "16x16 format 10 needs 128 bytes for each of 1 images; stored are images of 16 bytes in 16 bytes"},
        // Two images claimed for the bytes of one
        {kTexFormatARGB32, 4, 64, 2, "4x4 format 5 needs 64 bytes for each of 2 images; stored are images of 64 bytes in 64 bytes"},
    };
    for (Case const& c : cases)
    {
        TextureHolder texture;
        // Built with its true size, so that all other fields are valid before three of them are
        // patched.
        ASSERT_TRUE(texture->InitTexture(c.side, c.side, c.format, 0, 1));
        Bytes bytes = WriteStreamed(*texture.get());
        // Offsets as above: size 12, image count 24, byte count 48, then the image data
        // The bytes of one image of the claimed size follow
        SInt32 const stored = c.imageSize;
        std::memcpy(&bytes[12], &c.imageSize, 4);
        std::memcpy(&bytes[24], &c.imageCount, 4);
        std::memcpy(&bytes[48], &stored, 4);
        // The pixel bytes start at 52, right after the byte count at 48, and the stream is cut to
        // the length it now claims.
        bytes.resize(52 + static_cast<size_t>(stored));
        LogRecorder log;
        TextureHolder copy;
        ReadStreamed<false>(bytes, *copy.get());
        EXPECT_EQ(nullptr, copy->GetRawImageData()) << c.expected;
        // Asserted before the first message is indexed.
        ASSERT_EQ(1u, log.Messages().size()) << c.expected;
        // Searched for as a part, since the message may hold more text around it.
        EXPECT_NE(std::string::npos, log.Messages()[0].message.find(c.expected)) << log.Messages()[0].message;
    }
}

TEST(Texture2D, EmptyTextureHoldsAtMostOneImage)
{
    // Stored: no pixels, no bytes, but a huge image count and mip maps on.
    TextureHolder empty;
    // This texture was never initialised, so its stream has the fields but no pixel bytes behind
    // them.
    Bytes bytes = WriteStreamed(*empty.get());
    SInt32 const imageCount = 352321536;
    bytes[20] = 1;
    std::memcpy(&bytes[24], &imageCount, 4);
    TextureHolder copy;
    ReadStreamed<false>(bytes, *copy.get());
    // The stream is accepted, but the count is cut to one, so later work for each image stays
    // bounded.
    EXPECT_EQ(1, copy->GetImageCount());
    EXPECT_EQ(0, copy->GetDataWidth());
    // Must also cope with an image that has no pixels.
    copy->UpdateImageData();

    // Made empty: the count is cut to one as well.
    TextureHolder made;
    // 2^30 images of no pixels still take 0 bytes, so the byte limit does not stop this count and
    // it has to be cut separately.
    ASSERT_TRUE(made->InitTexture(0, 0, kTexFormatAlpha8, 0, 1 << 30));
    EXPECT_EQ(1, made->GetImageCount());
    made->UpdateImageData();

    // An empty compressed texture has no block to decode: extracting leaves the destination as it was.
    for (TextureFormat format : {kTexFormatDXT1, kTexFormatPVRTC_RGB2})
    {
        TextureHolder compressed;
        ASSERT_TRUE(compressed->InitTexture(0, 0, format, 0, 1));
        // The destination has the size of one 4 × 4 block, so a block decoded by mistake would
        // overwrite the fill.
        Image out(4, 4, kTexFormatRGBA32);
        out.ClearImage(ColorRGBA32(1, 2, 3, 4));
        compressed->ExtractImage(&out, 0);
        // The first byte is red in RGBA32, still the 1 from the fill.
        EXPECT_EQ(1, out.GetImageData()[0]) << format;
    }
}

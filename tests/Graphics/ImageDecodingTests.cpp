// PNG and JPEG loading into textures: formats, row order, alpha, re-initialisation, the placeholder, and
// refusal of oversized headers before allocation. JPEG fixtures were made with
// tests/fixtures/Graphics/make_jpeg_fixtures.cpp; PNG inputs are written here with libpng.

#include "Runtime/Graphics/Image/PNGEncoding.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "tests/Graphics/GraphicsTestSupport.h"

#include <png.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace
{
// Encoded bytes come from fixtures, from libpng or from a hand-built header, go through the
// loaders into a texture, and are checked texel by texel with Texel. Texel rows count from the
// bottom, so the top row of a file is found at height - 1. Good input must change the texture's
// size and format. Unreadable input to the general loader must give the placeholder, and a refusal
// by the PNG or JPEG loader must leave the earlier texture alone, which the size test sees by its
// width of 4.
std::vector<UInt8> ReadFixture(char const* name)
{
    std::ifstream in(std::string(KRELO_FIXTURES) + "/Graphics/" + name, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The write callback for libpng, which hands over the file in pieces; each goes at the end of the
// vector registered in WritePng.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<UInt8>* out = static_cast<std::vector<UInt8>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG written by libpng itself: rows top first, the given colour type and bit depth.
std::vector<UInt8> WritePng(int width, int height, int colorType, int bitDepth, std::vector<UInt8> const& rows,
                            std::vector<png_color> const& palette = {}, std::vector<png_byte> const& trnsAlpha = {},
                            png_color_16 const* trnsColor = nullptr)
{
    std::vector<UInt8> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng keeps the address of out, so the vector has to stay in place until png_write_end has
    // returned.
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Transparency comes in two forms: one alpha for each palette entry, or a single colour key.
    // With a key the alpha pointer is null and the count 0.
    if (!trnsAlpha.empty() || trnsColor != nullptr)
        png_set_tRNS(png, info, trnsAlpha.empty() ? nullptr : trnsAlpha.data(), static_cast<int>(trnsAlpha.size()),
                     trnsColor);
    png_write_info(png, info);
    // The row length follows from the data, which must therefore hold whole rows: 12 bytes for two
    // rows of one 16-bit RGB pixel give 6 bytes a row.
    size_t rowBytes = rows.size() / static_cast<size_t>(height);
    for (int y = 0; y < height; y++)
        png_write_row(png, rows.data() + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Only a signature and an IHDR chunk of the given size (with a correct CRC), then an empty IDAT and IEND.
std::vector<UInt8> PngHeaderOnly(UInt32 width, UInt32 height)
{
    // The eight signature bytes, then the IHDR length of 13 as a big-endian number, then the chunk
    // type.
    std::vector<UInt8> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width before height, high byte first: 9000 is 0x2328 and becomes 00 00 23 28.
    for (UInt32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<UInt8>(v >> shift));
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods 0.
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // A chunk's CRC covers type and data but not the length. It starts after 8 signature and 4
    // length bytes, and runs over 4 + 13 = 17 bytes.
    uLong crc = crc32(0, out.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<UInt8>(crc >> shift));
    // Length 0, type and CRC. With no data the CRC depends on the type alone, so it can be a
    // constant.
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E});
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return out;
}

std::vector<UInt8> Texel(Texture2D& texture, int x, int y)
{
    ImageReference ref;
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns nothing.
    EXPECT_TRUE(texture.GetWriteImageReference(&ref, 0, 0));
    int bpp = GetBytesFromTextureFormat(ref.GetFormat());
    // The bytes come back in the texture's own order, so ARGB32 gives alpha first and RGB24 gives
    // three bytes.
    UInt8 const* p = ref.GetRowPtr(y) + x * bpp;
    return std::vector<UInt8>(p, p + bpp);
}

void ExpectPlaceholder(Texture2D& texture)
{
    // Size and format are asserted first, because the texel reads below rely on both. A failure
    // leaves this helper but not the test that called it.
    ASSERT_EQ(8, texture.GetDataWidth());
    ASSERT_EQ(8, texture.GetDataHeight());
    ASSERT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
    std::vector<UInt8> white = {255, 255, 255}, red = {255, 0, 0};
    // Row 0 (bottom): . . . R R . . .; row 7 (top): . . R R R R . .
    EXPECT_EQ(white, Texel(texture, 2, 0));
    EXPECT_EQ(red, Texel(texture, 3, 0));
    EXPECT_EQ(red, Texel(texture, 4, 0));
    EXPECT_EQ(white, Texel(texture, 0, 2));
    EXPECT_EQ(red, Texel(texture, 1, 5));
    EXPECT_EQ(red, Texel(texture, 2, 7));
    EXPECT_EQ(white, Texel(texture, 1, 7));
    // Counting the red texels, 20 of 64, catches a stray or missing one that the single checks
    // above do not touch.
    int redCount = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            redCount += Texel(texture, x, y) == red ? 1 : 0;
    EXPECT_EQ(2 + 2 + 2 + 2 + 4 + 4 + 4, redCount);
}

void ExpectNear(std::vector<int> const& expected, std::vector<UInt8> const& actual, int tolerance)
{
    // Equal lengths are required before the loop indexes both vectors with one counter.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "channel " << i;
}
} // namespace

TEST(ImageDecoding, UnreadableBuffersGetThePlaceholder)
{
    std::vector<std::vector<UInt8>> inputs = {
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, // 7 bytes
        std::vector<UInt8>(64, 'x'),             // neither format
        ReadFixture("cmyk.jpg"),                 // four components
        {},
    };
    // A valid file cut in half: signature and header can be read, but the image cannot be
    // completed.
    std::vector<UInt8> png = WritePng(2, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<UInt8>(12, 9));
    inputs.push_back(std::vector<UInt8>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)));
    std::vector<UInt8> jpeg = ReadFixture("rgb.jpg");
    inputs.push_back(std::vector<UInt8>(jpeg.begin(), jpeg.begin() + 200)); // truncated inside the scan
    for (std::vector<UInt8> const& input : inputs)
    {
        TextureHolder texture;
        // The result is true even when the placeholder was used, so a caller cannot tell from it
        // whether the image was readable. For the empty input the size is 0 and the pointer may be
        // null.
        EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture.get(), input.data(), input.size()));
        ExpectPlaceholder(*texture.get());
    }
}

TEST(ImageDecoding, JpegLoadsAsRGB24TopRowLast)
{
    TextureHolder texture;
    // Begun with another size, another format and mip maps on: the load has to replace the first
    // two, and the mip maps must still be there afterwards.
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, 1, 1));
    std::vector<UInt8> jpeg = ReadFixture("rgb.jpg");
    ASSERT_TRUE(LoadJpegIntoTexture(*texture.get(), jpeg.data(), jpeg.size()));
    EXPECT_EQ(100, texture->GetDataWidth());
    EXPECT_EQ(50, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_TRUE(texture->HasMipMap());
    // Row 45 of 50 is near the top. JPEG is lossy, hence the tolerance of 8 per channel.
    ExpectNear({200, 40, 40}, Texel(*texture.get(), 50, 45), 8); // the file's first rows are the top
    ExpectNear({30, 60, 220}, Texel(*texture.get(), 50, 5), 8);

    // Loaded into the same texture, so this also covers going from one loaded image to another.
    std::vector<UInt8> gray = ReadFixture("gray.jpg");
    ASSERT_TRUE(LoadJpegIntoTexture(*texture.get(), gray.data(), gray.size()));
    std::vector<UInt8> left = Texel(*texture.get(), 1, 4), right = Texel(*texture.get(), 14, 4);
    ExpectNear({40, 40, 40}, left, 6);
    ExpectNear({210, 210, 210}, right, 6);
    // The channels are compared exactly here: the grey level may be off, but a grey pixel must
    // have equal channels.
    EXPECT_EQ(left[0], left[2]);
}

TEST(ImageDecoding, PngTypesLoadAsARGB32)
{
    struct Case
    {
        char const* name;
        std::vector<UInt8> png;
        // Alpha first. 16-bit samples keep their high byte (0x1234 gives 0x12), and 2-bit grey is
        // spread over the full range: 0x1B holds 0, 1, 2, 3, so the first pixel is 0 and the last
        // 255.
        std::vector<UInt8> topLeftARGB, bottomRightARGB;
    };
    png_color palette[2] = {{10, 20, 30}, {40, 50, 60}};
    png_color_16 grayKey = {};
    // Grey pixels of exactly 7 become transparent but keep their colour, so {7, 200} gives alpha 0
    // and then 255.
    grayKey.gray = 7;
    std::vector<Case> cases = {
        {"rgb", WritePng(2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), {255, 1, 2, 3},
         {255, 10, 11, 12}},
        {"rgba", WritePng(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {4, 1, 2, 3}, {8, 5, 6, 7}},
        {"16-bit", WritePng(1, 2, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0, 0, 0xFF, 0xFF}),
         {255, 0x12, 0x56, 0x9A}, {255, 0, 0, 0xFF}},
        {"grey with transparency", WritePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}, {}, {}, &grayKey),
         {0, 7, 7, 7}, {255, 200, 200, 200}},
        {"palette", WritePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {palette[0], palette[1]}), {255, 40, 50, 60},
         {255, 10, 20, 30}},
        {"palette with alpha", WritePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {palette[0], palette[1]}, {128, 64}),
         {64, 40, 50, 60}, {128, 10, 20, 30}},
        {"2-bit grey", WritePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), {255, 0, 0, 0}, {255, 255, 255, 255}},
        {"grey alpha", WritePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 33}), {33, 90, 90, 90}, {33, 90, 90, 90}},
    };
    for (Case const& c : cases)
    {
        TextureHolder texture;
        ASSERT_TRUE(LoadPngIntoTexture(*texture.get(), c.png.data(), c.png.size())) << c.name;
        ASSERT_EQ(kTexFormatARGB32, texture->GetTextureFormat()) << c.name;
        int w = texture->GetDataWidth(), h = texture->GetDataHeight();
        // The file's first row is the texture's last, so top left is at row h - 1 and bottom right
        // at row 0.
        EXPECT_EQ(c.topLeftARGB, Texel(*texture.get(), 0, h - 1)) << c.name;
        EXPECT_EQ(c.bottomRightARGB, Texel(*texture.get(), w - 1, 0)) << c.name;
    }
}

TEST(ImageDecoding, EncodeDecodeRoundTrips)
{
    struct Case
    {
        TextureFormat format;
        std::vector<UInt8> bottom, top; // one pixel per row
        // Both directions turn the rows over, so bottom must come back as bottom. The ARGB32 pixel
        // with alpha 0 keeps 9, 8, 7, which would be lost if colours were multiplied by alpha on
        // the way.
        std::vector<UInt8> bottomARGB, topARGB;
    } cases[] = {
        {kTexFormatRGB565, {0x00, 0xF8}, {0xE0, 0x07}, {255, 255, 0, 0}, {255, 0, 255, 0}},
        {kTexFormatRGB24, {1, 2, 3}, {250, 128, 0}, {255, 1, 2, 3}, {255, 250, 128, 0}},
        {kTexFormatARGB32, {17, 1, 2, 3}, {0, 9, 8, 7}, {17, 1, 2, 3}, {0, 9, 8, 7}},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> pixels = c.bottom;
        pixels.insert(pixels.end(), c.top.begin(), c.top.end());
        std::vector<UInt8> png;
        ASSERT_TRUE(ConvertImageToPNGBuffer(
            ImageReference(1, 2, static_cast<int>(c.bottom.size()), c.format, pixels.data()), png));
        TextureHolder texture;
        ASSERT_TRUE(LoadPngIntoTexture(*texture.get(), png.data(), png.size()));
        EXPECT_EQ(c.bottomARGB, Texel(*texture.get(), 0, 0)) << c.format;
        EXPECT_EQ(c.topARGB, Texel(*texture.get(), 0, 1)) << c.format;
    }
}

TEST(ImageDecoding, OversizedHeadersAreRefusedBeforeAllocation)
{
    TextureHolder texture;
    // A small known texture: a width that is still 4 later shows that a refused load did not
    // initialise it again.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
    // 9000 × 8000 is below the side limit but above 2^26 pixels; 20000 is above the side limit.
    for (auto size : {std::pair<UInt32, UInt32>(9000, 8000), std::pair<UInt32, UInt32>(20000, 1)})
    {
        std::vector<UInt8> png = PngHeaderOnly(size.first, size.second);
        EXPECT_FALSE(LoadPngIntoTexture(*texture.get(), png.data(), png.size()));
        EXPECT_EQ(4, texture->GetDataWidth());
    }
    // The same for a JPEG whose frame header claims 20000 × 20000.
    std::vector<UInt8> jpeg = ReadFixture("rgb.jpg");
    // The bound keeps i + 8 inside the file, the last byte patched.
    for (size_t i = 0; i + 8 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            // After the marker come two length bytes and one precision byte, then height and
            // width, high byte first. 0x4E20 is 20000.
            jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;
            // Only the first match is the frame header; the same two bytes further on must not be
            // changed.
            break;
        }
    EXPECT_FALSE(LoadJpegIntoTexture(*texture.get(), jpeg.data(), jpeg.size()));
    EXPECT_EQ(4, texture->GetDataWidth());
    // Frames whose power-of-two copies pass the pixel limit (8194 × 4098 is below it, its two copies of
    // 16384 × 8192 are not), hidden behind fill and stray bytes; a power-of-two image of 2^26 pixels has none.
    for (char const* name : {"fuzz/jpeg/stray-bytes-before-frame-8194x4098.jpg", "fuzz/jpeg/fill-bytes-12364x3081.jpg"})
    {
        std::vector<UInt8> const large = ReadFixture(name);
        // A fixture that cannot be opened gives an empty vector, and its refusal would say nothing
        // about image sizes.
        ASSERT_FALSE(large.empty()) << name;
        EXPECT_FALSE(LoadJpegIntoTexture(*texture.get(), large.data(), large.size())) << name;
        EXPECT_EQ(4, texture->GetDataWidth());
    }
    // 8192 × 8192 is exactly 2^26, so the limit itself is still allowed.
    EXPECT_TRUE(IsDecodableImageSize(8192, 8192));
    EXPECT_TRUE(IsDecodableImageSize(3000, 2000)); // with copies of 4096 × 2048
    EXPECT_FALSE(IsDecodableImageSize(8194, 4098));
    // A size the texture itself refuses (above 10000) leaves it unchanged too.
    std::vector<UInt8> wide = WritePng(10001, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<UInt8>(10001, 1));
    // One row of 10001 grey pixels is far below the pixel limit, so it is the side length that
    // counts here.
    EXPECT_FALSE(LoadPngIntoTexture(*texture.get(), wide.data(), wide.size()));
    EXPECT_EQ(4, texture->GetDataWidth());
}

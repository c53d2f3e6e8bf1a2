// PNG encoding, checked by decoding with libpng's simplified reader: colour type by format, alpha kept,
// last row first; files are replaced atomically and left alone on failure.

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Each test builds raw pixel rows, encodes them through the image classes and reads the result
// back with an independent decoder, so a mistake made the same way in encoder and loader cannot
// cancel out. Input rows start at the bottom, while Decoded holds them from the top, so the
// expected rows change places. The file test carries one folder and one path through a first
// write, two refusals and a second write, and each step relies on what the one before left there.
struct Decoded
{
    bool ok = false;
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<UInt8> rgba; // top row first
};

Decoded DecodeReference(std::vector<UInt8> const& bytes)
{
    Decoded d;
    // The simplified reader wants a zeroed struct with its version set before the first call.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return d;
    // Read this before the next line replaces the file's own format with the one asked for.
    d.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    // The size macro depends on the format, so it comes after the switch to RGBA: 1 x 2 pixels
    // give 8 bytes.
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr) != 0;
    return d;
}

std::string TempFolder()
{
    // A writable array, because mkdtemp fills in the X characters in place.
    char pattern[] = "/tmp/krelo-png-XXXXXX";
    return mkdtemp(pattern);
}

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(PNGEncoding, ColourTypeAlphaAndRowOrder)
{
    struct Case
    {
        TextureFormat format;
        // RGB565 is stored low byte first: {0x00, 0xF8} is the word 0xF800, all five red bits set,
        // which decodes to 255, 0, 0.
        std::vector<UInt8> bottom, top; // one pixel per row in the image's own layout
        bool alpha;
        std::vector<UInt8> topRGBA, bottomRGBA;
    } cases[] = {
        {kTexFormatRGB24, {1, 2, 3}, {200, 100, 50}, false, {200, 100, 50, 255}, {1, 2, 3, 255}},
        {kTexFormatRGB565, {0x00, 0xF8}, {0x1F, 0x00}, false, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {kTexFormatARGB32, {128, 10, 20, 30}, {0, 1, 2, 3}, true, {1, 2, 3, 0}, {10, 20, 30, 128}},
        {kTexFormatRGBA32, {9, 8, 7, 6}, {5, 4, 3, 2}, true, {5, 4, 3, 2}, {9, 8, 7, 6}},
        {kTexFormatAlpha8, {77}, {0}, true, {255, 255, 255, 0}, {255, 255, 255, 77}},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> pixels = c.bottom;
        pixels.insert(pixels.end(), c.top.begin(), c.top.end());
        ImageReference image(1, 2, static_cast<int>(c.bottom.size()), c.format, pixels.data());
        // One byte is already there, so an encoder that cleared or overwrote its output would
        // show.
        std::vector<UInt8> png = {0xAB};
        ASSERT_TRUE(ConvertImageToPNGBuffer(image, png)) << c.format;
        EXPECT_EQ(0xAB, png[0]); // appended
        Decoded d = DecodeReference(std::vector<UInt8>(png.begin() + 1, png.end()));
        ASSERT_TRUE(d.ok) << c.format;
        EXPECT_EQ(1, d.width);
        EXPECT_EQ(2, d.height);
        EXPECT_EQ(c.alpha, d.hasAlpha) << c.format;
        EXPECT_EQ(c.topRGBA, std::vector<UInt8>(d.rgba.begin(), d.rgba.begin() + 4)) << c.format;
        EXPECT_EQ(c.bottomRGBA, std::vector<UInt8>(d.rgba.begin() + 4, d.rgba.end())) << c.format;
    }
}

TEST(PNGEncoding, RefusesImagesWithoutConvertiblePixels)
{
    std::vector<UInt8> png;
    EXPECT_FALSE(ConvertImageToPNGBuffer(ImageReference(), png));
    // Two rows of one pixel, each pixel four floats of 4 bytes.
    std::vector<UInt8> floats(32, 0);
    EXPECT_FALSE(ConvertImageToPNGBuffer(ImageReference(1, 2, 16, kTexFormatARGBFloat, floats.data()), png));
    EXPECT_TRUE(png.empty());
}

TEST(PNGEncoding, FilesAreReplacedAtomically)
{
    std::string folder = TempFolder();
    std::string path = folder + "/frame.png";
    Image image(3, 3, kTexFormatRGBA32);
    image.ClearImage(ColorRGBA32(1, 2, 3, 4));

    ASSERT_TRUE(ConvertImageToPNGFile(image, path));
    std::string first = ReadFile(path);
    Decoded d = DecodeReference(std::vector<UInt8>(first.begin(), first.end()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(3, d.width);

    // A failed encode leaves the file as it was and no temporary beside it.
    std::vector<UInt8> floats(64);
    // 2 x 2 pixels of 16 bytes fill the 64 bytes, so only the format can be the cause.
    EXPECT_FALSE(ConvertImageToPNGFile(ImageReference(2, 2, 32, kTexFormatARGBFloat, floats.data()), path));
    EXPECT_EQ(first, ReadFile(path));
    // An unwritable target fails too.
    EXPECT_FALSE(ConvertImageToPNGFile(image, folder + "/missing/frame.png"));

    image.ClearImage(ColorRGBA32(9, 9, 9, 9));
    ASSERT_TRUE(ConvertImageToPNGFile(image, path));
    EXPECT_NE(first, ReadFile(path));
    std::remove(path.c_str());
    // rmdir succeeds only on an empty folder, so a leftover temporary would fail here.
    EXPECT_EQ(0, rmdir(folder.c_str())); // nothing else was left in the folder
}

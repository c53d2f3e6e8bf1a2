// Upload on the real device: each format's conversion read back exactly from the GL texture, the size
// and format refusals, the master texture limit, and a 2 × 2 texture drawn on a quad with point filtering.

#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "tests/Graphics/GraphicsTestSupport.h"

namespace
{
int Count(std::vector<std::string> const& lines, std::string const& text)
{
    int n = 0;
    for (std::string const& line : lines)
        n += line == text ? 1 : 0;
    return n;
}
} // namespace

TEST_F(TextureDeviceTest, EachFormatReachesGLWithItsConversion)
{
    struct Case
    {
        TextureFormat format;
        int width;
        std::vector<UInt8> bytes;
        std::vector<UInt8> rgba;
    } cases[] = {
        {kTexFormatRGBA32, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kTexFormatARGB32, 1, {255, 1, 2, 3}, {1, 2, 3, 255}},               // sent as 3, 2, 1, 255 (BGRA)
        {kTexFormatARGB4444, 1, {0xF0, 0xF0}, {0, 240, 0, 240}},             // sent as 0, 240, 0, 240 (BGRA)
        {kTexFormatARGB4444, 1, {0x21, 0x43}, {48, 32, 16, 64}},
        {kTexFormatRGB24, 2, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 255, 40, 50, 60, 255}},
        {kTexFormatRGB565, 2, {0x00, 0xF8, 0x1F, 0x00}, {255, 0, 0, 255, 0, 0, 255, 255}},
    };
    UInt32 name = 5000;
    for (Case const& c : cases)
    {
        UploadTexture2DGLES(++name, 2, c.bytes.data(), c.width, 1, c.format, 1, false, 0);
        EXPECT_EQ(c.rgba, ReadTexture(name, c.width, 1)) << "format " << c.format;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TextureDeviceTest, RefusesTooBigWrongDimensionAndUnsupportedFormats)
{
    std::vector<UInt8> bytes(1025 * 4 * 2);
    UploadTexture2DGLES(6001, 2, bytes.data(), 1025, 1, kTexFormatRGBA32, 1, false, 0);
    UploadTexture2DGLES(6002, 3, bytes.data(), 4, 4, kTexFormatRGBA32, 1, false, 0);
    UploadTexture2DGLES(6003, 2, bytes.data(), 4, 4, kTexFormatAlphaLum16, 3, false, 0);
    UploadTexture2DGLES(6004, 2, bytes.data(), 4, 4, kTexFormatRGB24NoUpload, 1, false, 0);
    std::vector<std::string> errors = Errors();
    EXPECT_EQ(1, Count(errors, "Texture is too big!"));
    EXPECT_EQ(1, Count(errors, "Incorrect texture dimension!"));
    EXPECT_EQ(2, Count(errors, "Format not supported!")); // once per texture, not per level
    EXPECT_TRUE(ReadTexture(6003, 4, 4).empty());          // no level reached GL
}

TEST_F(TextureDeviceTest, MasterTextureLimitSkipsTheLargestLevels)
{
    // A 4 × 4 RGBA32 chain: level 0 all 10, level 1 all 20, level 2 all 30.
    std::vector<UInt8> chain;
    chain.insert(chain.end(), 4 * 4 * 4, 10);
    chain.insert(chain.end(), 2 * 2 * 4, 20);
    chain.insert(chain.end(), 1 * 1 * 4, 30);
    UploadTexture2DGLES(7001, 2, chain.data(), 4, 4, kTexFormatRGBA32, 3, false, 1);
    EXPECT_EQ(std::vector<UInt8>(2 * 2 * 4, 20), ReadTexture(7001, 2, 2));
    UploadTexture2DGLES(7002, 2, chain.data(), 4, 4, kTexFormatRGBA32, 3, false, 20);
    EXPECT_EQ(std::vector<UInt8>(4, 30), ReadTexture(7002, 1, 1));
    UploadTexture2DGLES(7003, 2, chain.data(), 4, 4, kTexFormatRGBA32, 1, false, 20);
    EXPECT_EQ(std::vector<UInt8>(4 * 4 * 4, 10), ReadTexture(7003, 4, 4)); // no mip maps: uploaded whole
}

TEST_F(TextureDeviceTest, TwoByTwoTextureOnAQuadShowsItsTexels)
{
    TextureHolder texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    // Colours exact in the RGB565 framebuffer; rows bottom first.
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    texture->SetPixel(0, 1, 0, ColorRGBAf(0, 1, 0, 1));
    texture->SetPixel(0, 0, 1, ColorRGBAf(0, 0, 1, 1));
    texture->SetPixel(0, 1, 1, ColorRGBAf(1, 1, 1, 1));
    texture->SetFilterMode(0);
    texture->UpdateImageData();
    DrawTexturedQuad(static_cast<UInt32>(texture->GetInstanceID()));
    EXPECT_PIXEL_NEAR(Pixel(10, 10), 255, 0, 0, 2);
    EXPECT_PIXEL_NEAR(Pixel(310, 10), 0, 255, 0, 2);
    EXPECT_PIXEL_NEAR(Pixel(10, 470), 0, 0, 255, 2);
    EXPECT_PIXEL_NEAR(Pixel(310, 470), 255, 255, 255, 2);
    EXPECT_PIXEL_NEAR(Pixel(159, 239), 255, 0, 0, 2);
    EXPECT_PIXEL_NEAR(Pixel(160, 240), 255, 255, 255, 2);
    EXPECT_TRUE(Errors().empty());
}

// Compressed level decoding: DXT colour and alpha blocks made by hand, edge blocks, size checks.

#include "Runtime/Graphics/Image/ImageDecompression.h"
#include "Platform/PVRTC/PVRTCDecompress.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
typedef std::array<UInt8, 4> Px;

// Colour block: two 5-6-5 colours, every row 0xE4 so that column x uses index x.
std::vector<UInt8> ColorBlock(UInt16 c0, UInt16 c1)
{
    return {UInt8(c0), UInt8(c0 >> 8), UInt8(c1), UInt8(c1 >> 8), 0xE4, 0xE4, 0xE4, 0xE4};
}

std::vector<UInt8> Concat(std::vector<UInt8> a, std::vector<UInt8> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<UInt8> DecodeOneBlock(UInt32 format, std::vector<UInt8> const& block)
{
    std::vector<UInt8> out(16 * 4, 0xCD);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, 4, 4, block.data(), block.size(), 4, 4, out.data()));
    return out;
}

Px At(std::vector<UInt8> const& out, int width, int x, int y)
{
    UInt8 const* p = &out[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<UInt8> const kOpaqueAlpha5 = {255, 255, 0, 0, 0, 0, 0, 0}; // a0 = a1 = 255, index 0
std::vector<UInt8> const kOpaqueAlpha3(8, 0xFF);
} // namespace

// Column x of each block uses colour index x.
TEST(DXT, ColourBlockPalettes)
{
    struct Case { char const* name; UInt32 format; std::vector<UInt8> block; Px colors[4]; };
    Case const cases[] = {
        {"dxt1 four colours", 10, ColorBlock(0xF800, 0x001F),
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        {"dxt1 three colours", 10, ColorBlock(0x001F, 0xF800),
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
        {"dxt1 equal colours", 10, ColorBlock(0x07E0, 0x07E0),
         {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}},
        {"dxt5 never three colours", 12, Concat(kOpaqueAlpha5, ColorBlock(0x001F, 0xF800)),
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}},
        {"dxt3 never three colours", 11, Concat(kOpaqueAlpha3, ColorBlock(0x001F, 0xF800)),
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}},
        // 5-6-5 expansion replicates the high bits: r 16 -> 132, g 32 -> 130, b 1 -> 8.
        {"expansion", 10, ColorBlock(UInt16((16 << 11) | (32 << 5) | 1), 0),
         {{132, 130, 8, 255}, {0, 0, 0, 255}, {88, 86, 5, 255}, {44, 43, 2, 255}}},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> out = DecodeOneBlock(c.format, c.block);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(c.colors[x], At(out, 4, x, y)) << c.name << " at " << x << "," << y;
    }
}

TEST(DXT, AlphaBlocks)
{
    // DXT5: 3-bit indices, texels 0-7 from bytes 2-4 and 8-15 from bytes 5-7.
    auto dxt5 = [](UInt8 a0, UInt8 a1, std::array<int, 16> idx) {
        std::vector<UInt8> b = {a0, a1, 0, 0, 0, 0, 0, 0};
        for (int half = 0; half < 2; ++half)
        {
            UInt32 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= UInt32(idx[half * 8 + i]) << (3 * i);
            for (int k = 0; k < 3; ++k)
                b[2 + 3 * half + k] = UInt8(bits >> (8 * k));
        }
        return Concat(b, ColorBlock(0xFFFF, 0xFFFF));
    };
    std::array<int, 16> ones, ramp;
    ones.fill(1);
    for (int i = 0; i < 16; ++i)
        ramp[i] = i & 7;
    struct Case { char const* name; UInt32 format; std::vector<UInt8> block; std::array<int, 16> alpha; };
    Case const cases[] = {
        {"dxt5 255/0 index 1", 12, dxt5(255, 0, ones), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"dxt5 eight steps", 12, dxt5(255, 0, ramp), {255, 0, 218, 182, 145, 109, 72, 36, 255, 0, 218, 182, 145, 109, 72, 36}},
        {"dxt5 six steps", 12, dxt5(0, 255, ramp), {0, 255, 51, 102, 153, 204, 0, 255, 0, 255, 51, 102, 153, 204, 0, 255}},
        {"dxt3 nibbles", 11, Concat({0x1F, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x10, 0x00}, ColorBlock(0xFFFF, 0xFFFF)),
         {255, 17, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 17, 0, 0}},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> out = DecodeOneBlock(c.format, c.block);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(c.alpha[i], out[i * 4 + 3]) << c.name << " texel " << i;
            EXPECT_EQ(255, out[i * 4]) << c.name << " keeps its colour";
        }
    }
}

// A 5 x 3 DXT1 level is two blocks; decoded whole into 8 x 4, and clipped into 5 x 3.
TEST(DXT, EdgeBlocksAreClippedToTheDestination)
{
    std::vector<UInt8> level = Concat(ColorBlock(0xF800, 0x001F), ColorBlock(0x07E0, 0x001F));
    std::vector<UInt8> whole(8 * 4 * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(10, 5, 3, level.data(), level.size(), 8, 4, whole.data()));
    EXPECT_EQ((Px{255, 0, 0, 255}), At(whole, 8, 0, 0));
    EXPECT_EQ((Px{0, 255, 0, 255}), At(whole, 8, 4, 3));
    EXPECT_EQ((Px{85, 0, 170, 255}), At(whole, 8, 3, 3));
    EXPECT_EQ((Px{0, 85, 170, 255}), At(whole, 8, 7, 3));

    // Exactly sized, with a guard after it: only 5 x 3 pixels are written, equal to the whole decode.
    std::vector<UInt8> clipped(5 * 3 * 4 + 16, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(10, 5, 3, level.data(), level.size(), 5, 3, clipped.data()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(whole, 8, x, y), At(clipped, 5, x, y)) << x << "," << y;
    for (size_t i = 5 * 3 * 4; i < clipped.size(); ++i)
        EXPECT_EQ(0xCD, clipped[i]);

    // The whole-block decoder writes rows of the wider destination.
    std::vector<UInt8> blocks(8 * 4 * 4, 0);
    DecompressDXT1(2, 1, 8, level.data(), blocks.data());
    EXPECT_EQ(whole, blocks);
}

TEST(DXT, RefusesShortDataAndSmallDestinations)
{
    std::vector<UInt8> data(64, 0);
    std::vector<UInt8> out(16 * 16 * 4, 0xAB);
    struct Case { UInt32 format; int w, h; size_t bytes; int dw, dh; };
    Case const cases[] = {
        {10, 5, 5, 31, 8, 8},  // four DXT1 blocks need 32 bytes
        {12, 8, 4, 31, 8, 4},  // two DXT5 blocks need 32
        {11, 4, 4, 16, 3, 4},  // destination narrower than the level
        {10, 4, 8, 64, 4, 4},  // destination lower than the level
        {10, 0, 4, 64, 4, 4},  // empty level
        {33, 12, 8, 64, 16, 8}, // PVRTC needs powers of two
        {33, 16, 8, 63, 16, 8}, // PVRTC data one byte short
    };
    for (Case const& c : cases)
    {
        LogRecorder log;
        EXPECT_FALSE(DecompressNativeTextureFormat(c.format, c.w, c.h, data.data(), c.bytes, c.dw, c.dh, out.data()))
            << c.format << " " << c.w << "x" << c.h;
        EXPECT_EQ(1u, log.Messages().size());
    }
    for (UInt8 v : out)
        ASSERT_EQ(0xAB, v);
    // Uncompressed formats are not this decoder's: nothing is written.
    EXPECT_TRUE(DecompressNativeTextureFormat(4, 4, 4, data.data(), data.size(), 4, 4, out.data()));
    EXPECT_EQ(0xAB, out[0]);
}

// PVRTC levels go to the PVRTC decoder, rows the destination's width apart.
TEST(DXT, PVRTCLevelsDecodeIntoTheDestinationRows)
{
    // Flat opaque red in colour B, every modulation value 3.
    std::vector<UInt8> data(PVRTC::DataSize(true, 16, 8));
    for (size_t i = 0; i < data.size(); i += 8)
    {
        data[i] = data[i + 1] = data[i + 2] = data[i + 3] = 0xFF;
        UInt32 color = (0x8000u | (31u << 10)) << 16;
        for (int k = 0; k < 4; ++k)
            data[i + 4 + k] = UInt8(color >> (8 * k));
    }
    std::vector<UInt8> out(20 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(31, 16, 8, data.data(), data.size(), 20, 8, out.data()));
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ((Px{255, 0, 0, 255}), At(out, 20, x, y)) << x << "," << y;
        ASSERT_EQ((Px{0xCD, 0xCD, 0xCD, 0xCD}), At(out, 20, 16, y));
    }
}

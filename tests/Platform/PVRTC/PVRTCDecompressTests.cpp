// PVRTC decoding: block order, colour layouts, modulation modes, images made by the test encoder.

#include "Platform/PVRTC/PVRTCDecompress.h"
#include "tests/Platform/PVRTC/PVRTCTestEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
// A level whose every block has the same colours, modulation from a function of the block.
std::vector<UInt8> MakeLevel(bool twoBit, int w, int h, std::function<UInt32(int, int)> modulation, UInt32 colorWord)
{
    int across = PVRTC::BlocksAcross(twoBit, w), down = PVRTC::BlocksDown(twoBit, h);
    std::vector<UInt8> data(PVRTC::DataSize(twoBit, w, h));
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx)
            PutPVRTCBlock(data, bx, by, across, down, modulation(bx, by), colorWord);
    return data;
}

std::vector<UInt8> Decode(std::vector<UInt8> const& data, bool twoBit, int w, int h)
{
    std::vector<UInt8> out(size_t(w) * h * 4, 0xCD);
    EXPECT_TRUE(DecompressPVRTC(data.data(), data.size(), twoBit, w, h, true, out.data(), w));
    return out;
}

// Colour word with A opaque black, B opaque white.
UInt32 const kBlackWhite = 0x8000u | (0xFFFFu << 16);
} // namespace

TEST(PVRTC, SizesFollowTheBlockGrid)
{
    struct Case { bool twoBit; int w, h; size_t bytes; };
    Case const cases[] = {
        {false, 4, 4, 32}, {false, 8, 8, 32}, {false, 16, 8, 64}, {false, 1024, 1024, 524288},
        {true, 4, 4, 32},  {true, 16, 8, 32}, {true, 32, 8, 64},  {true, 8, 32, 128},
        {false, 12, 8, 0}, {false, 0, 8, 0},  {true, 16, -4, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.bytes, PVRTC::DataSize(c.twoBit, c.w, c.h)) << c.twoBit << " " << c.w << "x" << c.h;
}

TEST(PVRTC, MortonIndexInterleavesYIntoTheLowBit)
{
    // 4 x 4 grid, rows y = 0..3, columns x = 0..3.
    UInt32 const square[4][4] = {{0, 2, 8, 10}, {1, 3, 9, 11}, {4, 6, 12, 14}, {5, 7, 13, 15}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(square[y][x], PVRTC::MortonIndex(x, y, 4, 4)) << x << "," << y;
    // 4 across x 2 down: one interleaved bit, then the rest of x.
    UInt32 const wide[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(wide[y][x], PVRTC::MortonIndex(x, y, 4, 2)) << x << "," << y;
    // 2 across x 4 down: the rest of y.
    UInt32 const tall[4][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(tall[y][x], PVRTC::MortonIndex(x, y, 2, 4)) << x << "," << y;
}

// Every block of a 16 x 16 level carries its own position in its modulation bits; with
// black and white colours everywhere the decoded texels read the position back exactly, which
// checks that the decoder finds each block at its Morton place.
TEST(PVRTC, DecodedBlocksComeFromTheirMortonPlaces)
{
    // Row 0 of a block: x in texel 0, y in texel 1 (values 0..3 give 0, 96, 159, 255).
    auto mod = [](int bx, int by) { return UInt32(bx) | (UInt32(by) << 2); };
    std::vector<UInt8> out = Decode(MakeLevel(false, 16, 16, mod, kBlackWhite), false, 16, 16);
    int const grey[4] = {0, 96, 159, 255};
    for (int by = 0; by < 4; ++by)
        for (int bx = 0; bx < 4; ++bx)
        {
            UInt8 const* t0 = &out[(size_t(by * 4) * 16 + bx * 4) * 4];
            EXPECT_EQ(grey[bx], t0[0]) << bx << "," << by;
            EXPECT_EQ(grey[by], t0[4]) << bx << "," << by;
            EXPECT_EQ(255, t0[3]);
        }
}

TEST(PVRTC, FourBitModulationValues)
{
    struct Case { bool punchThrough; int value; UInt8 grey; UInt8 alpha; };
    Case const cases[] = {
        {false, 0, 0, 255}, {false, 1, 96, 255}, {false, 2, 159, 255}, {false, 3, 255, 255},
        {true, 0, 0, 255},  {true, 1, 128, 255}, {true, 2, 128, 0},    {true, 3, 255, 255},
    };
    for (Case const& c : cases)
    {
        UInt32 mod = 0;
        for (int i = 0; i < 16; ++i)
            mod |= UInt32(c.value) << (2 * i);
        std::vector<UInt8> out =
            Decode(MakeLevel(false, 8, 8, [&](int, int) { return mod; }, kBlackWhite | (c.punchThrough ? 1 : 0)),
                   false, 8, 8);
        for (size_t i = 0; i < out.size(); i += 4)
        {
            ASSERT_EQ(c.grey, out[i]) << c.punchThrough << " " << c.value;
            ASSERT_EQ(c.grey, out[i + 2]);
            ASSERT_EQ(c.alpha, out[i + 3]) << c.punchThrough << " " << c.value;
        }
    }
}

// 2-bit interpolated mode: stored values at even x + y, rows 0 and 2 white, rows 1 and 3
// black; the texels between take the average of four neighbours, of the two in their row or
// of the two in their column, as the flag bits of stored values 0 and 10 say.
TEST(PVRTC, TwoBitInterpolatedModulation)
{
    struct Case { char const* name; UInt32 mod; UInt8 evenRowGap; UInt8 oddRowGap; };
    Case const cases[] = {
        {"both", 0x00FF00FEu, 128, 128},
        {"horizontal", 0x00EF00FFu, 255, 0},
        {"vertical", 0x00FF00FFu, 0, 255},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> out = Decode(MakeLevel(true, 16, 8, [&](int, int) { return c.mod; }, kBlackWhite | 1), true, 16, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                UInt8 v = out[(size_t(y) * 16 + x) * 4];
                bool stored = ((x + y) & 1) == 0;
                UInt8 expected = stored ? ((y & 1) ? 0 : 255) : ((y & 1) ? c.oddRowGap : c.evenRowGap);
                ASSERT_EQ(expected, v) << c.name << " at " << x << "," << y;
            }
    }
    // Direct mode: one bit per texel.
    std::vector<UInt8> out = Decode(MakeLevel(true, 16, 8, [](int, int) { return 0x0000FF0Fu; }, kBlackWhite), true, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            int bit = (y % 4) * 8 + (x % 8);
            ASSERT_EQ(((0x0000FF0Fu >> bit) & 1) ? 255 : 0, out[(size_t(y) * 16 + x) * 4]) << x << "," << y;
        }
}

TEST(PVRTC, ColourLayouts)
{
    struct Case { UInt32 colorWord; UInt8 a[4]; UInt8 b[4]; };
    Case const cases[] = {
        // A opaque 31,0,15 (4-bit blue); B opaque 0,31,0.
        {0x8000u | (31u << 10) | (15u << 1) | ((0x8000u | (31u << 5)) << 16), {255, 0, 255, 255}, {0, 255, 0, 255}},
        // A translucent alpha 7, 0,15,7 (3-bit blue); B translucent alpha 3, 15,0,0.
        {(7u << 12) | (15u << 4) | (7u << 1) | (((3u << 12) | (15u << 8)) << 16), {0, 255, 255, 238}, {255, 0, 0, 102}},
        // Translucent 4-bit 1 expands through 5 bits: 1 -> 2 -> 16.
        {(1u << 8) | (((1u << 4)) << 16), {16, 0, 0, 0}, {0, 16, 0, 0}},
    };
    for (Case const& c : cases)
        for (int side = 0; side < 2; ++side)
        {
            UInt32 mod = side ? 0xFFFFFFFFu : 0;
            std::vector<UInt8> out = Decode(MakeLevel(false, 8, 8, [&](int, int) { return mod; }, c.colorWord), false, 8, 8);
            UInt8 const* want = side ? c.b : c.a;
            for (size_t i = 0; i < out.size(); i += 4)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(want[ch], out[i + ch]) << std::hex << c.colorWord << " side " << side << " ch " << ch;
        }
}

TEST(PVRTC, EncodedImagesDecodeWithinTolerance)
{
    enum Pattern { kFlat, kTranslucentFlat, kGradient, kAlphaGradient };
    struct Case { bool twoBit; int w, h; Pattern pattern; int maxError; double meanError; };
    Case const cases[] = {
        {false, 8, 8, kFlat, 4, 4},         {false, 32, 16, kFlat, 4, 4},     {false, 4, 4, kFlat, 4, 4},
        {true, 16, 8, kFlat, 4, 4},         {true, 8, 32, kFlat, 4, 4},       {false, 16, 16, kTranslucentFlat, 17, 17},
        {true, 32, 32, kTranslucentFlat, 17, 17}, {false, 64, 64, kGradient, 24, 6}, {true, 64, 64, kGradient, 40, 10},
        {false, 64, 32, kAlphaGradient, 32, 8},
    };
    for (Case const& c : cases)
    {
        std::vector<UInt8> image(size_t(c.w) * c.h * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                UInt8* p = &image[(size_t(y) * c.w + x) * 4];
                switch (c.pattern)
                {
                case kFlat: p[0] = 200; p[1] = 64; p[2] = 16; p[3] = 255; break;
                case kTranslucentFlat: p[0] = 40; p[1] = 180; p[2] = 90; p[3] = 120; break;
                case kGradient: p[0] = UInt8(x * 255 / (c.w - 1)); p[1] = UInt8(y * 255 / (c.h - 1)); p[2] = 128; p[3] = 255; break;
                case kAlphaGradient: p[0] = 255; p[1] = 255; p[2] = 255; p[3] = UInt8(x * 200 / (c.w - 1)); break;
                }
            }
        std::vector<UInt8> out = Decode(EncodePVRTC(image, c.w, c.h, c.twoBit), c.twoBit, c.w, c.h);
        // Edge texels interpolate with the wrapped-around far side; measure the interior of gradients.
        int margin = (c.pattern == kGradient || c.pattern == kAlphaGradient) ? (c.twoBit ? 8 : 4) : 0;
        int worst = 0;
        double sum = 0;
        int count = 0;
        for (int y = margin; y < c.h - margin; ++y)
            for (int x = margin; x < c.w - margin; ++x)
                for (int ch = 0; ch < 4; ++ch)
                {
                    size_t i = (size_t(y) * c.w + x) * 4 + ch;
                    int e = std::abs(int(out[i]) - int(image[i]));
                    worst = std::max(worst, e);
                    sum += e;
                    ++count;
                }
        EXPECT_LE(worst, c.maxError) << c.twoBit << " " << c.w << "x" << c.h << " pattern " << c.pattern;
        EXPECT_LE(sum / count, c.meanError) << c.twoBit << " " << c.w << "x" << c.h << " pattern " << c.pattern;
    }
}

TEST(PVRTC, RefusesBadSizesAndShortData)
{
    std::vector<UInt8> data(64, 0);
    std::vector<UInt8> out(16 * 16 * 4, 0xAB);
    struct Case { bool twoBit; int w, h; size_t bytes; };
    Case const cases[] = {{false, 12, 8, 64}, {false, 16, 8, 63}, {true, 32, 8, 56}, {false, 0, 0, 64}, {true, -16, 8, 64}};
    for (Case const& c : cases)
        EXPECT_FALSE(DecompressPVRTC(data.data(), c.bytes, c.twoBit, c.w, c.h, true, out.data(), 16)) << c.w << "x" << c.h;
    EXPECT_FALSE(DecompressPVRTC(nullptr, 64, false, 8, 8, true, out.data(), 8));
    // A row pitch below the width.
    EXPECT_FALSE(DecompressPVRTC(data.data(), 64, false, 16, 8, true, out.data(), 8));
    for (UInt8 v : out)
        ASSERT_EQ(0xAB, v);
}

// Without wrapping the edge blocks repeat, so a flat left half and a flat right half keep
// their colours at the outer edges.
TEST(PVRTC, ClampedEdgesDoNotBlendWithTheFarSide)
{
    int const w = 16, h = 8;
    UInt32 white = 0x8000u | 0x7FFFu | (0xFFFFu << 16), black = 0x8000u | (0x8000u << 16);
    int across = PVRTC::BlocksAcross(false, w), down = PVRTC::BlocksDown(false, h);
    std::vector<UInt8> data(PVRTC::DataSize(false, w, h));
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx)
            PutPVRTCBlock(data, bx, by, across, down, 0, bx < across / 2 ? white : black);
    std::vector<UInt8> clamped(size_t(w) * h * 4), wrapped(size_t(w) * h * 4);
    ASSERT_TRUE(DecompressPVRTC(data.data(), data.size(), false, w, h, false, clamped.data(), w));
    ASSERT_TRUE(DecompressPVRTC(data.data(), data.size(), false, w, h, true, wrapped.data(), w));
    EXPECT_EQ(255, clamped[0]);
    EXPECT_EQ(0, clamped[(w - 1) * 4]);
    EXPECT_LT(wrapped[0], 255);
    EXPECT_GT(wrapped[(w - 1) * 4], 0);
}

namespace
{
int Five(int v4) { return (v4 << 1) | (v4 >> 3); }
int Eight(int v5) { return (v5 << 3) | (v5 >> 2); }

// Colour A (b = false) or B of a colour word as 8-bit RGBA, from the layouts ColourLayouts checks.
std::vector<int> BlockColour(UInt32 word, bool b)
{
    UInt32 v = b ? word >> 16 : word & 0xFFFF;
    if (v & 0x8000)
        return {Eight((v >> 10) & 31), Eight((v >> 5) & 31), Eight(b ? v & 31 : Five((v >> 1) & 15)), 255};
    int blue = b ? Five(v & 15) : (((v >> 1) & 7) << 2) | (((v >> 1) & 7) >> 1);
    return {Eight(Five((v >> 8) & 15)), Eight(Five((v >> 4) & 15)), Eight(blue), int(((v >> 12) & 7) << 1) * 17};
}

// A level's 32-bit words by block, and the blocks' two colours blended from the four blocks bx x by with
// bilinear weights (summing to 1 << shift >> 3) and then by the modulation weight m.
struct ReferenceBlocks
{
    std::vector<UInt8> const& data;
    int across, down;
    UInt32 Word(int bx, int by, int offset) const
    {
        UInt8 const* p = &data[size_t(PVRTC::MortonIndex(UInt32(bx), UInt32(by), UInt32(across), UInt32(down))) * 8 + offset];
        return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24);
    }
    std::vector<UInt8> Blend(int const bx[2], int const by[2], int const weight[2][2], int m, int shift) const
    {
        std::vector<UInt8> texel(4);
        for (int ch = 0; ch < 4; ++ch)
        {
            int a = 0, b = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    UInt32 colours = Word(bx[i], by[j], 4);
                    a += BlockColour(colours, false)[ch] * weight[j][i];
                    b += BlockColour(colours, true)[ch] * weight[j][i];
                }
            texel[ch] = UInt8((a * (8 - m) + b * m + (1 << (shift - 1))) >> shift);
        }
        return texel;
    }
};

// Random levels of the given sizes decoded, wrapped and not, texel by texel as the reference says.
void ExpectTexelsMatchReference(bool twoBit, unsigned seed, std::initializer_list<std::pair<int, int>> sizes,
                                std::vector<UInt8> (*reference)(std::vector<UInt8> const&, int, int, bool, int, int))
{
    std::srand(seed);
    for (bool wrap : {true, false})
        for (auto size : sizes)
        {
            int w = size.first, h = size.second;
            std::vector<UInt8> data(PVRTC::DataSize(twoBit, w, h));
            for (UInt8& b : data)
                b = UInt8(std::rand());
            std::vector<UInt8> out(size_t(w) * h * 4);
            ASSERT_TRUE(DecompressPVRTC(data.data(), data.size(), twoBit, w, h, wrap, out.data(), w));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(reference(data, w, h, wrap, x, y),
                              std::vector<UInt8>(&out[(size_t(y) * w + x) * 4], &out[(size_t(y) * w + x) * 4 + 4]))
                        << w << "x" << h << " wrap " << wrap << " at " << x << ", " << y;
        }
}

// One 4-bit texel straight from the description: the four blocks around it weighted bilinearly by
// the texel's place between their centres, then its own block's modulation.
std::vector<UInt8> ReferenceTexel4(std::vector<UInt8> const& data, int w, int h, bool wrap, int x, int y)
{
    int across = PVRTC::BlocksAcross(false, w), down = PVRTC::BlocksDown(false, h);
    auto fold = [wrap](int v, int n) { return wrap ? (v + n) % n : std::min(std::max(v, 0), n - 1); };
    ReferenceBlocks blocks{data, across, down};
    auto word = [&](int bx, int by, int offset) { return blocks.Word(bx, by, offset); };
    int fx = (x + 2) % 4, fy = (y + 2) % 4;
    int bx[2] = {fold((x + 2) / 4 - 1, across), fold((x + 2) / 4, across)};
    int by[2] = {fold((y + 2) / 4 - 1, down), fold((y + 2) / 4, down)};
    int weight[2][2] = {{(4 - fx) * (4 - fy), fx * (4 - fy)}, {(4 - fx) * fy, fx * fy}};
    UInt32 own = word(bx[fx < 2 ? 0 : 1], by[fy < 2 ? 0 : 1], 4);
    UInt32 mod = word(bx[fx < 2 ? 0 : 1], by[fy < 2 ? 0 : 1], 0);
    int v = (mod >> (2 * ((y & 3) * 4 + (x & 3)))) & 3;
    static int const kWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}};
    int m = kWeights[own & 1][v];
    std::vector<UInt8> texel = blocks.Blend(bx, by, weight, m, 7);
    if ((own & 1) && v == 2)
        texel[3] = 0;
    return texel;
}
} // namespace

TEST(PVRTC, FourBitTexelsMatchTheDescriptionEverywhere)
{
    // Random blocks: every colour layout, both modes, every modulation value, at edges and inside.
    ExpectTexelsMatchReference(false, 3, {{32, 16}, {8, 64}, {4, 2}}, &ReferenceTexel4);
}

namespace
{
// One 2-bit texel straight from the description: 8 × 4 blocks weighted bilinearly between their centres,
// the own block's modulation (one bit per texel, or 2-bit values on the even texels with the odd ones
// averaged from their neighbours, mirrored at unwrapped edges).
std::vector<UInt8> ReferenceTexel2(std::vector<UInt8> const& data, int w, int h, bool wrap, int x, int y)
{
    int across = PVRTC::BlocksAcross(true, w), down = PVRTC::BlocksDown(true, h);
    int gridW = across * 8, gridH = down * 4;
    auto fold = [wrap](int v, int n) { return wrap ? (v + n) % n : std::min(std::max(v, 0), n - 1); };
    ReferenceBlocks blocks{data, across, down};
    auto word = [&](int bx, int by, int offset) { return blocks.Word(bx, by, offset); };
    static int const kWeights[4] = {0, 3, 5, 8};
    auto stored = [&](int sx, int sy) {
        if (wrap)
            sx = (sx + gridW) % gridW, sy = (sy + gridH) % gridH;
        else
        {
            sx = sx < 0 ? -sx : sx >= gridW ? 2 * (gridW - 1) - sx : sx;
            sy = sy < 0 ? -sy : sy >= gridH ? 2 * (gridH - 1) - sy : sy;
        }
        UInt32 mod = word(sx / 8, sy / 4, 0);
        int bit = (sy % 4) * 8 + sx % 8;
        if ((word(sx / 8, sy / 4, 4) & 1) == 0)
            return ((mod >> bit) & 1) ? 8 : 0;
        int v = (mod >> (2 * (bit / 2))) & 3;
        if (bit / 2 == 0 || bit / 2 == 10)
            v = (v & 2) ? 3 : 0;
        return kWeights[v];
    };
    int fx = (x + 4) % 8, fy = (y + 2) % 4;
    int bx[2] = {fold((x + 4) / 8 - 1, across), fold((x + 4) / 8, across)};
    int by[2] = {fold((y + 2) / 4 - 1, down), fold((y + 2) / 4, down)};
    int weight[2][2] = {{(8 - fx) * (4 - fy), fx * (4 - fy)}, {(8 - fx) * fy, fx * fy}};
    UInt32 own = word(x / 8, y / 4, 4), mod = word(x / 8, y / 4, 0);
    int m = stored(x, y);
    if ((own & 1) && (x + y) % 2 == 1)
    {
        if ((mod & 1) == 0)
            m = (stored(x - 1, y) + stored(x + 1, y) + stored(x, y - 1) + stored(x, y + 1) + 2) / 4;
        else if (mod & (1u << 20))
            m = (stored(x, y - 1) + stored(x, y + 1) + 1) / 2;
        else
            m = (stored(x - 1, y) + stored(x + 1, y) + 1) / 2;
    }
    return blocks.Blend(bx, by, weight, m, 8);
}
} // namespace

TEST(PVRTC, TwoBitTexelsMatchTheDescriptionEverywhere)
{
    // Random blocks: every colour layout, both modes, all three interpolation directions, at edges and
    // inside, on levels smaller than their block grid too.
    ExpectTexelsMatchReference(true, 5, {{64, 16}, {16, 64}, {8, 4}, {32, 2}}, &ReferenceTexel2);
}

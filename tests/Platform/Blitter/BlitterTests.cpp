// Blitter: conversions between every pair of layouts checked byte by byte against hand-computed values,
// nearest and bilinear scaling, clears by channel mask, flips, and refusal of float surfaces.

#include "Platform/Blitter/Blitter.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using Blitter::PixelFormat;
using Blitter::Surface;

namespace
{
// Fields are bits per pixel, the red, green, blue and alpha masks, then the float flag. Masks
// apply to the pixel read as a little-endian number, so 0xFF means the first byte in memory. A
// zero mask marks a channel the layout lacks: the cases below expect missing alpha to read as 255
// and missing colour as white.
PixelFormat const kA8 = {8, 0, 0, 0, 0xFF, false};
PixelFormat const k4444 = {16, 0x0F00, 0x00F0, 0x000F, 0xF000, false};
PixelFormat const kRGB24 = {24, 0xFF, 0xFF00, 0xFF0000, 0, false};
PixelFormat const kRGBA32 = {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, false};
// Alpha has the low mask here, so the bytes in memory run A, R, G, B; in k4444 alpha takes the top
// bits of the number instead.
PixelFormat const kARGB32 = {32, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF, false};
PixelFormat const k565 = {16, 0xF800, 0x07E0, 0x001F, 0, false};
PixelFormat const kBGRA32 = {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, false}; // generic path
PixelFormat const kFloat = {128, 1, 2, 3, 0, true};

// Wraps the vector as a surface with no padding between rows. The surface only points into the
// vector, which must outlive it, keep its size and hold at least height rows.
Surface Make(std::vector<UInt8>& bytes, int width, int height, PixelFormat format)
{
    return {width, height, width * format.bits / 8, format, bytes.data()};
}

// One pixel in, one pixel out, both as bytes in memory order. For "rgba>565", 16, 32, 64 reduce to
// 2, 8, 8, giving 0x1108, stored as 0x08, 0x11.
struct ConversionCase
{
    char const* name;
    PixelFormat from;
    std::vector<UInt8> source;
    PixelFormat to;
    std::vector<UInt8> expected;
};
} // namespace

TEST(Blitter, ConvertsOnePixelBetweenLayouts)
{
    // 8→n bits: (v·max + 127) / 255; n→8 bits: (v·255 + max/2) / max.
    std::vector<ConversionCase> cases = {
        {"rgba>argb", kRGBA32, {16, 32, 64, 128}, kARGB32, {128, 16, 32, 64}},
        {"rgba>rgb24", kRGBA32, {16, 32, 64, 128}, kRGB24, {16, 32, 64}},
        {"rgba>565", kRGBA32, {16, 32, 64, 128}, k565, {0x08, 0x11}},
        {"rgba>565 red", kRGBA32, {255, 0, 0, 255}, k565, {0x00, 0xF8}},
        {"rgba>4444", kRGBA32, {16, 32, 64, 128}, k4444, {0x24, 0x81}},
        {"rgba>4444 white", kRGBA32, {255, 255, 255, 255}, k4444, {0xFF, 0xFF}},
        {"rgba>a8", kRGBA32, {16, 32, 64, 128}, kA8, {128}},
        {"rgba>bgra", kRGBA32, {1, 2, 3, 4}, kBGRA32, {3, 2, 1, 4}},
        {"565>rgba", k565, {0x08, 0x11}, kRGBA32, {16, 32, 66, 255}},
        {"565>rgba white", k565, {0xFF, 0xFF}, kRGBA32, {255, 255, 255, 255}},
        {"4444>rgba", k4444, {0x24, 0x81}, kRGBA32, {17, 34, 68, 136}},
        {"4444>argb", k4444, {0xF0, 0xF0}, kARGB32, {255, 0, 255, 0}},
        {"a8>rgba", kA8, {128}, kRGBA32, {255, 255, 255, 128}},
        {"a8>565", kA8, {128}, k565, {0xFF, 0xFF}},
        {"rgb24>rgba", kRGB24, {1, 2, 3}, kRGBA32, {1, 2, 3, 255}},
        {"rgb24>a8", kRGB24, {1, 2, 3}, kA8, {255}},
        {"argb>rgb24", kARGB32, {9, 1, 2, 3}, kRGB24, {1, 2, 3}},
        {"argb>4444", kARGB32, {255, 0, 255, 0}, k4444, {0xF0, 0xF0}},
        {"argb>565", kARGB32, {0, 0, 255, 0}, k565, {0xE0, 0x07}},
        {"bgra>argb", kBGRA32, {3, 2, 1, 4}, kARGB32, {4, 1, 2, 3}},
        {"565>4444", k565, {0x00, 0xF8}, k4444, {0x00, 0xFF}},
    };
    for (ConversionCase& c : cases)
    {
        // The filler value occurs in no expected result, so a byte that Blit leaves unwritten
        // fails the comparison.
        std::vector<UInt8> out(c.expected.size(), 0xCD);
        ASSERT_TRUE(Blitter::Blit(Make(out, 1, 1, c.to), Make(c.source, 1, 1, c.from), Blitter::kBlitCopy)) << c.name;
        EXPECT_EQ(c.expected, out) << c.name;
    }
}

TEST(Blitter, EveryLayoutRoundTripsThroughRGBA)
{
    // Values exact in each layout survive to it and back.
    std::vector<UInt8> rgba = {0, 17, 34, 255, 255, 136, 68, 0, 119, 238, 51, 170};
    for (PixelFormat f : {kA8, k4444, kRGB24, kARGB32, k565, kBGRA32})
    {
        // Three pixels in the tested layout, and twelve bytes for the same three in RGBA.
        std::vector<UInt8> middle(static_cast<size_t>(3 * f.bits / 8)), back(12);
        ASSERT_TRUE(Blitter::Blit(Make(middle, 3, 1, f), Make(rgba, 3, 1, kRGBA32), Blitter::kBlitCopy));
        ASSERT_TRUE(Blitter::Blit(Make(back, 3, 1, kRGBA32), Make(middle, 3, 1, f), Blitter::kBlitCopy));
        std::vector<UInt8> again(middle.size());
        ASSERT_TRUE(Blitter::Blit(Make(again, 3, 1, f), Make(back, 3, 1, kRGBA32), Blitter::kBlitCopy));
        // Compares the two encoded forms, not the RGBA bytes, because a layout may drop channels
        // or precision. In 5-6-5 the first pixel's green 17 becomes 4, returns as 16, and must
        // encode to 4 again.
        EXPECT_EQ(middle, again) << f.bits;
    }
}

TEST(Blitter, CopyTakesTheOverlapAndKeepsTheRest)
{
    // The two surfaces differ in row pitch, so the copy has to step each by its own: running
    // straight through memory would give 1, 2, 3, 4 instead of 1, 2, 4, 5.
    std::vector<UInt8> source = {1, 2, 3, 4, 5, 6}; // 3 × 2 Alpha8
    std::vector<UInt8> destination(4, 0xEE);        // 2 × 2 Alpha8, row pitch 2
    ASSERT_TRUE(Blitter::Blit(Make(destination, 2, 2, kA8), Make(source, 3, 2, kA8), Blitter::kBlitCopy));
    EXPECT_EQ((std::vector<UInt8>{1, 2, 4, 5}), destination);

    // The single source row has to fill both target rows; a plain copy of the overlap would leave
    // 0xEE behind.
    std::vector<UInt8> wide(6, 0xEE); // 3 × 2 target of a 2 × 1 source
    std::vector<UInt8> small = {7, 8};
    ASSERT_TRUE(Blitter::Blit(Make(wide, 3, 2, kA8), Make(small, 2, 1, kA8), Blitter::kBlitNearest));
    // Different sizes scale with nearest sampling: centre positions 1/3, 1, 5/3 pick columns 0, 1, 1.
    EXPECT_EQ((std::vector<UInt8>{7, 8, 8, 7, 8, 8}), wide);
}

TEST(Blitter, ScalesNearestAndBilinear)
{
    // Target centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp to
    // the end pixels, the inner two give 63.75 and 191.25, rounded to 64 and 191.
    std::vector<UInt8> row = {0, 255};
    std::vector<UInt8> up(4);
    ASSERT_TRUE(Blitter::Blit(Make(up, 4, 1, kA8), Make(row, 2, 1, kA8), Blitter::kBlitBilinear));
    EXPECT_EQ((std::vector<UInt8>{0, 64, 191, 255}), up);

    std::vector<UInt8> quad = {0, 1, 2, 3}; // 2 × 2 → 1 × 1 averages with rounding
    std::vector<UInt8> one(1);
    ASSERT_TRUE(Blitter::Blit(Make(one, 1, 1, kA8), Make(quad, 2, 2, kA8), Blitter::kBlitBilinear));
    EXPECT_EQ(2, one[0]);

    // Halving puts the target centres on the borders between source pixels. Nearest takes the
    // right-hand pixel of each pair, 20 and 40; bilinear averages the pairs to 15 and 35.
    std::vector<UInt8> four = {10, 20, 30, 40};
    std::vector<UInt8> two(2);
    ASSERT_TRUE(Blitter::Blit(Make(two, 2, 1, kA8), Make(four, 4, 1, kA8), Blitter::kBlitNearest));
    EXPECT_EQ((std::vector<UInt8>{20, 40}), two);
    ASSERT_TRUE(Blitter::Blit(Make(two, 2, 1, kA8), Make(four, 4, 1, kA8), Blitter::kBlitBilinear));
    EXPECT_EQ((std::vector<UInt8>{15, 35}), two);

    // Equal sizes copy in every mode (no filtering).
    std::vector<UInt8> same(4);
    ASSERT_TRUE(Blitter::Blit(Make(same, 2, 2, kA8), Make(quad, 2, 2, kA8), Blitter::kBlitBilinear));
    EXPECT_EQ(quad, same);
}

TEST(Blitter, ClearsTheChannelsOfTheMask)
{
    // The clear colour is 10, 20, 30, 40 throughout, and mask 3 selects both colour and alpha. In
    // 4444, alpha 40 reduces to 2, so 0x1234 becomes 0x2234 and the other three channels stay.
    struct Case
    {
        PixelFormat format;
        int mask;
        // Clear works directly on the bytes of before, which are then compared with after.
        std::vector<UInt8> before, after;
    } cases[] = {
        {kRGBA32, Blitter::kClearColor, {1, 2, 3, 4}, {10, 20, 30, 4}},
        {kRGBA32, Blitter::kClearAlpha, {1, 2, 3, 4}, {1, 2, 3, 40}},
        {kRGBA32, 3, {1, 2, 3, 4}, {10, 20, 30, 40}},
        {kARGB32, Blitter::kClearColor, {4, 1, 2, 3}, {4, 10, 20, 30}},
        {k4444, Blitter::kClearAlpha, {0x34, 0x12}, {0x34, 0x22}},
        {kA8, Blitter::kClearColor, {5}, {5}},
        {kA8, Blitter::kClearAlpha, {5}, {40}},
    };
    for (Case& c : cases)
    {
        ASSERT_TRUE(Blitter::Clear(Make(c.before, 1, 1, c.format), 10, 20, 30, 40, c.mask));
        EXPECT_EQ(c.after, c.before) << c.format.bits << " " << c.mask;
    }

    // Clears of every channel on wider surfaces with padded rows: every pixel, no byte of the padding.
    struct Wide
    {
        PixelFormat format;
        // The cleared pixel's bytes in memory order. For 565 the colour reduces to 1, 5, 4, which
        // makes 0x08A4.
        std::vector<UInt8> pixel;
    } wide[] = {{kRGB24, {10, 20, 30}}, {k565, {0xA4, 0x08}}, {kARGB32, {40, 10, 20, 30}}, {kA8, {40}}};
    for (Wide const& c : wide)
    {
        // An odd width leaves a remainder after any even-sized group of pixels, and the three
        // extra bytes make row starts change alignment from row to row.
        int bytes = c.format.bits / 8, width = 37, pitch = width * bytes + 3;
        std::vector<UInt8> memory(static_cast<size_t>(pitch) * 5, 0xEE);
        // Built by hand because Make cannot describe padded rows.
        ASSERT_TRUE(Blitter::Clear({width, 5, pitch, c.format, memory.data()}, 10, 20, 30, 40, 3));
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < pitch; x++)
            {
                // The remainder picks the byte within the pixel. In RGB24, x = 110 is the last
                // blue byte, 30, and x = 111 is already padding.
                UInt8 expected = x < width * bytes ? c.pixel[static_cast<size_t>(x % bytes)] : 0xEE;
                ASSERT_EQ(expected, memory[static_cast<size_t>(y * pitch + x)]) << c.format.bits << " " << x << ", " << y;
            }
    }
}

TEST(Blitter, FlipsRowsInPlace)
{
    // Three bytes per pixel show that rows swap whole: reversing all the bytes would start with 9,
    // 8, 7. With an odd row count the middle row stays in place.
    std::vector<UInt8> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // 1 × 3 RGB24
    ASSERT_TRUE(Blitter::FlipY(Make(rows, 1, 3, kRGB24)));
    EXPECT_EQ((std::vector<UInt8>{7, 8, 9, 4, 5, 6, 1, 2, 3}), rows);
}

TEST(Blitter, RefusesFloatsAndEmptySurfaces)
{
    LogRecorder log;
    // One float pixel takes 16 bytes; the 0xAB filler shows that the refused blit writes nothing
    // to its target.
    std::vector<UInt8> floats(16, 0), bytes(4, 0xAB);
    EXPECT_FALSE(Blitter::Blit(Make(bytes, 1, 1, kRGBA32), Make(floats, 1, 1, kFloat), Blitter::kBlitCopy));
    EXPECT_FALSE(Blitter::Clear(Make(floats, 1, 1, kFloat), 1, 2, 3, 4, 3));
    EXPECT_EQ(std::vector<UInt8>(4, 0xAB), bytes);
    // Read before the two refusals at the end, so this test does not say whether those log
    // anything.
    std::vector<LoggedMessage> messages = log.Messages();
    // Stops the test on a wrong count, since the lines below index both messages.
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("Float blitting is not supported in the standalone player", messages[0].message);
    EXPECT_EQ("Clearing float images not supported in player", messages[1].message);

    // Zero width alone is enough for refusal, even with a valid pointer.
    Surface empty = {0, 1, 0, kA8, bytes.data()};
    EXPECT_FALSE(Blitter::Blit(Make(bytes, 1, 1, kRGBA32), empty, Blitter::kBlitCopy));
    // Four Alpha8 pixels need four bytes, so a pitch of 3 would make rows overlap.
    Surface shortPitch = {4, 1, 3, kA8, bytes.data()};
    EXPECT_FALSE(Blitter::FlipY(shortPitch));
}

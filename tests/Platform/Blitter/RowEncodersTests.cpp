// Row encoders: every channel value 0-255 reduced as (v * max + 127) / 255, at every row length from 1
// to 40 (vector groups and tails) and odd addresses, in each instruction-set form, against values computed here pixel by pixel.

#include "Platform/Blitter/RowEncoders.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// 256 pixels in which every channel takes every value once.
std::vector<UInt8> EveryValue()
{
    std::vector<UInt8> rgba;
    for (int i = 0; i < 256; i++)
        for (int k : {i, 255 - i, (i * 3 + 1) & 255, (i * 5 + 7) & 255})
            rgba.push_back(static_cast<UInt8>(k));
    return rgba;
}

UInt32 Round(UInt8 v, UInt32 max)
{
    return static_cast<UInt32>((v * max + 127) / 255);
}

struct Layout
{
    char const* name;
    int bytes;
    void (*encode)(UInt8 const*, UInt8*, int);
    UInt32 (*expected)(UInt8 const*);
};

Layout const kLayouts[] = {
    {"RGB24", 3, Blitter::EncodeRGB24Row, [](UInt8 const* p) { return p[0] | (p[1] << 8) | (UInt32(p[2]) << 16); }},
    {"RGB565", 2, Blitter::EncodeRGB565Row,
     [](UInt8 const* p) { return (Round(p[0], 31) << 11) | (Round(p[1], 63) << 5) | Round(p[2], 31); }},
    {"ARGB4444", 2, Blitter::EncodeARGB4444Row,
     [](UInt8 const* p) {
         return (Round(p[3], 15) << 12) | (Round(p[0], 15) << 8) | (Round(p[1], 15) << 4) | Round(p[2], 15);
     }},
};
} // namespace

TEST(RowEncoders, EveryValueAtEveryLengthAndAlignment)
{
    std::vector<UInt8> const source = EveryValue();
    // Every form the machine has: scalar, SSE2, AVX2 (a level the processor lacks falls back).
    for (int level : {0, 1, 2})
    {
        for (Layout const& layout : kLayouts)
        {
            Blitter::SetRowEncoderLimit(level);
            // The whole row, then short rows from odd offsets; the byte after each row stays untouched.
            std::vector<std::pair<int, int>> runs = {{0, 256}};
            for (int length = 1; length <= 40; length++)
                runs.push_back({(length * 37) % 200, length});
            for (auto const& run : runs)
            {
                std::vector<UInt8> input(source.begin() + run.first * 4, source.begin() + (run.first + run.second) * 4);
                input.insert(input.begin(), 0); // odd source address
                std::vector<UInt8> out(static_cast<size_t>(run.second) * layout.bytes + 2, 0xA5);
                layout.encode(input.data() + 1, out.data() + 1, run.second);
                EXPECT_EQ(0xA5, out.front()) << layout.name;
                EXPECT_EQ(0xA5, out.back()) << layout.name << " length " << run.second;
                for (int i = 0; i < run.second; i++)
                {
                    UInt32 value = 0;
                    for (int b = 0; b < layout.bytes; b++)
                        value |= UInt32(out[1 + static_cast<size_t>(i) * layout.bytes + b]) << (8 * b);
                    ASSERT_EQ(layout.expected(&input[1 + static_cast<size_t>(i) * 4]), value)
                        << layout.name << " level " << level << " pixel " << i << " of " << run.second << " from "
                        << run.first;
                }
            }
        }
    }
    Blitter::SetRowEncoderLimit(2);
}

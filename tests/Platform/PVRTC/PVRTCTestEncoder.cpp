// Test-only PVRTC encoder: min/max block colours, nearest modulation value per texel.

#include "tests/Platform/PVRTC/PVRTCTestEncoder.h"

#include "Platform/PVRTC/PVRTCDecompress.h"

#include <algorithm>
#include <cmath>

namespace
{
int Quantize(int value, int maxCode, int maxValue)
{
    int q = int(std::lround(double(value) * maxCode / maxValue));
    return std::clamp(q, 0, maxCode);
}

// Repeats the top three bits below the five, so both ends stay exact: 0 gives 0, 31 gives 248 | 7
// = 255.
int Bits5To8(int v) { return (v << 3) | (v >> 2); }

struct Rgba { int c[4]; };

// Colour half of 15 bits plus opacity flag; the A half leaves bit 0 for the mode flag.
// `decoded` receives what the decoder will read back.
UInt32 PackColor(Rgba const& in, bool isA, Rgba& decoded)
{
    // A gets the block's smallest alpha and B the largest, so one block may store A translucent
    // and B opaque.
    bool opaque = in.c[3] == 255;
    if (opaque)
    {
        int r = Quantize(in.c[0], 31, 255), g = Quantize(in.c[1], 31, 255);
        decoded.c[0] = Bits5To8(r);
        decoded.c[1] = Bits5To8(g);
        decoded.c[3] = 255;
        if (isA)
        {
            int b = Quantize(in.c[2], 15, 255);
            decoded.c[2] = Bits5To8((b << 1) | (b >> 3));
            return 0x8000u | (r << 10) | (g << 5) | (b << 1);
        }
        int b = Quantize(in.c[2], 31, 255);
        decoded.c[2] = Bits5To8(b);
        return 0x8000u | (r << 10) | (g << 5) | b;
    }
    // The decoded alpha is a multiple of 34, at most 7 * 34 = 238, hence this full scale: 128
    // gives code 4 and reads back as 136.
    int a = Quantize(in.c[3], 7, 238);
    int r = Quantize(in.c[0], 15, 255), g = Quantize(in.c[1], 15, 255);
    decoded.c[0] = Bits5To8((r << 1) | (r >> 3));
    decoded.c[1] = Bits5To8((g << 1) | (g >> 3));
    decoded.c[3] = a * 34;
    if (isA)
    {
        int b = Quantize(in.c[2], 7, 255);
        decoded.c[2] = Bits5To8((b << 2) | (b >> 1));
        return (a << 12) | (r << 8) | (g << 4) | (b << 1);
    }
    int b = Quantize(in.c[2], 15, 255);
    decoded.c[2] = Bits5To8((b << 1) | (b >> 3));
    return (a << 12) | (r << 8) | (g << 4) | b;
}

// Nearest weight of t (0..1) among the stored values' weights.
int NearestValue(double t, int const* weights, int count)
{
    // An exact tie keeps the lower index: t = 0.5 is 0.125 away from both 3/8 and 5/8 and gives
    // value 1.
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (std::fabs(t - weights[i] / 8.0) < std::fabs(t - weights[best] / 8.0))
            best = i;
    return best;
}
} // namespace

void PutPVRTCBlock(std::vector<UInt8>& data, int bx, int by, int blocksAcross, int blocksDown, UInt32 modulation,
                   UInt32 colorWord)
{
    // A block is eight bytes, modulation word before colour word, each low byte first. The vector
    // must already reach past them, as nothing here grows it.
    size_t at = size_t(PVRTC::MortonIndex(bx, by, blocksAcross, blocksDown)) * 8;
    for (int i = 0; i < 4; ++i)
    {
        data[at + i] = UInt8(modulation >> (8 * i));
        data[at + 4 + i] = UInt8(colorWord >> (8 * i));
    }
}

std::vector<UInt8> EncodePVRTC(std::vector<UInt8> const& rgba, int width, int height, bool twoBitMode)
{
    int const bw = twoBitMode ? 8 : 4, bh = 4;
    int const across = PVRTC::BlocksAcross(twoBitMode, width), down = PVRTC::BlocksDown(twoBitMode, height);
    std::vector<UInt8> data(PVRTC::DataSize(twoBitMode, width, height));
    auto texel = [&](int x, int y) {
        Rgba p;
        // Coordinates wrap, so blocks reaching beyond a small image repeat it: with width 4, x = 5
        // reads column 1.
        UInt8 const* s = &rgba[(size_t(y % height) * width + (x % width)) * 4];
        for (int c = 0; c < 4; ++c)
            p.c[c] = s[c];
        return p;
    };
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx)
        {
            // The extremes are taken per channel, so neither colour need occur in the block: pure
            // red and pure green texels give black and yellow.
            Rgba lo = {{255, 255, 255, 255}}, hi = {{0, 0, 0, 0}};
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x)
                {
                    Rgba p = texel(bx * bw + x, by * bh + y);
                    for (int c = 0; c < 4; ++c)
                    {
                        lo.c[c] = std::min(lo.c[c], p.c[c]);
                        hi.c[c] = std::max(hi.c[c], p.c[c]);
                    }
                }
            Rgba da, db;
            UInt32 colorWord = PackColor(lo, true, da) | (PackColor(hi, false, db) << 16);
            // Distances are measured between the decoded colours, because those are what the
            // decoder blends, not the exact extremes.
            double len2 = 0;
            for (int c = 0; c < 4; ++c)
                len2 += double(db.c[c] - da.c[c]) * (db.c[c] - da.c[c]);
            UInt32 modulation = 0;
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x)
                {
                    Rgba p = texel(bx * bw + x, by * bh + y);
                    double t = 0;
                    // Projects the texel onto the line from A to B. When both decode to the same
                    // colour there is no line, and t = 0 gives every texel value 0 instead of
                    // dividing by zero.
                    if (len2 > 0)
                    {
                        for (int c = 0; c < 4; ++c)
                            t += double(p.c[c] - da.c[c]) * (db.c[c] - da.c[c]);
                        t /= len2;
                    }
                    if (twoBitMode)
                    {
                        static int const kWeights[2] = {0, 8};
                        modulation |= UInt32(NearestValue(t, kWeights, 2)) << (y * 8 + x);
                    }
                    else
                    {
                        static int const kWeights[4] = {0, 3, 5, 8};
                        // Two bits per texel, row by row from the low end: texel x = 1, y = 2
                        // lands at bit 18.
                        modulation |= UInt32(NearestValue(t, kWeights, 4)) << (2 * (y * 4 + x));
                    }
                }
            PutPVRTCBlock(data, bx, by, across, down, modulation, colorWord);
        }
    return data;
}

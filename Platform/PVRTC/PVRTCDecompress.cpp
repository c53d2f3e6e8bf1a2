// PVRTC 2- and 4-bit decoding: block colours, modulation, bilinear upscale of the two
// low-resolution colour images.

#include "Platform/PVRTC/PVRTCDecompress.h"

#include "Runtime/Utilities/BitUtility.h"

#include <cstring>

namespace
{
int Log2(UInt32 v) { return v == 0 ? 0 : HighestBit(v); }

// Blocks along one side: at least 2; 0 when the side is not a positive power of two.
int BlocksAlong(int texels, int blockSide)
{
    if (texels <= 0 || !IsPowerOfTwo(UInt32(texels)))
        return 0;
    int blocks = texels / blockSide;
    return blocks < 2 ? 2 : blocks;
}

int Expand4To5(int v) { return (v << 1) | (v >> 3); }
int Expand3To5(int v) { return (v << 2) | (v >> 1); }
int Expand5To8(int v) { return (v << 3) | (v >> 2); }

// One colour of a block as 8-bit red, green, blue, alpha.
struct Color { int r, g, b, a; };

// Colour A sits in bits 1-15 of the colour word, colour B in bits 16-31; the top bit of each
// half tells an opaque colour (5-5-5, A with 4-bit blue) from a translucent one (3-bit alpha
// and 4-4-4, A with 3-bit blue).
Color DecodeColorA(UInt32 colorWord)
{
    UInt32 v = colorWord & 0xFFFF;
    Color c;
    if (v & 0x8000)
    {
        c.r = Expand5To8((v >> 10) & 31);
        c.g = Expand5To8((v >> 5) & 31);
        c.b = Expand5To8(Expand4To5((v >> 1) & 15));
        c.a = 255;
    }
    else
    {
        c.r = Expand5To8(Expand4To5((v >> 8) & 15));
        c.g = Expand5To8(Expand4To5((v >> 4) & 15));
        c.b = Expand5To8(Expand3To5((v >> 1) & 7));
        c.a = (((v >> 12) & 7) << 1) * 17;
    }
    return c;
}

Color DecodeColorB(UInt32 colorWord)
{
    UInt32 v = colorWord >> 16;
    Color c;
    if (v & 0x8000)
    {
        c.r = Expand5To8((v >> 10) & 31);
        c.g = Expand5To8((v >> 5) & 31);
        c.b = Expand5To8(v & 31);
        c.a = 255;
    }
    else
    {
        c.r = Expand5To8(Expand4To5((v >> 8) & 15));
        c.g = Expand5To8(Expand4To5((v >> 4) & 15));
        c.b = Expand5To8(Expand4To5(v & 15));
        c.a = (((v >> 12) & 7) << 1) * 17;
    }
    return c;
}

UInt32 ReadLE32(UInt8 const* p) { return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24); }

// The level being decoded: block grid geometry and block access with wrapping or clamping.
struct Level
{
    UInt8 const* data;
    bool twoBit;
    bool wrap;
    int blocksAcross, blocksDown;
    int blockW, blockH;

    int WrapBlockX(int bx) const
    {
        if (wrap)
            return bx & (blocksAcross - 1);
        return bx < 0 ? 0 : (bx >= blocksAcross ? blocksAcross - 1 : bx);
    }
    int WrapBlockY(int by) const
    {
        if (wrap)
            return by & (blocksDown - 1);
        return by < 0 ? 0 : (by >= blocksDown ? blocksDown - 1 : by);
    }
    UInt8 const* Block(int bx, int by) const
    {
        return data + size_t(PVRTC::MortonIndex(UInt32(bx), UInt32(by), UInt32(blocksAcross), UInt32(blocksDown))) * 8;
    }
    UInt32 ModulationWord(int bx, int by) const { return ReadLE32(Block(bx, by)); }
    UInt32 ColorWord(int bx, int by) const { return ReadLE32(Block(bx, by) + 4); }

    // Texel coordinates outside the grid: wrapped, or mirrored at the edge (mirroring keeps the
    // checkerboard parity of the 2-bit interpolated mode).
    void FoldTexel(int& x, int& y) const
    {
        int gridW = blocksAcross * blockW, gridH = blocksDown * blockH;
        if (wrap)
        {
            x &= gridW - 1;
            y &= gridH - 1;
            return;
        }
        if (x < 0) x = -x;
        if (x >= gridW) x = 2 * (gridW - 1) - x;
        if (y < 0) y = -y;
        if (y >= gridH) y = 2 * (gridH - 1) - y;
    }

    // Modulation weight (0 to 8 towards colour B) of the stored value at texel (x, y) of the
    // grid; in 2-bit interpolated mode only positions with even x + y hold a stored value.
    // punchThrough is set for the 4-bit mode's transparent value.
    int StoredWeight(int x, int y, bool& punchThrough) const
    {
        int bx = x / blockW, by = y / blockH;
        return StoredWeightIn(ModulationWord(bx, by), (ColorWord(bx, by) & 1) != 0, x - bx * blockW, y - by * blockH,
                              punchThrough);
    }

    // The same for texel (tx, ty) of a block with the given modulation word and mode flag.
    int StoredWeightIn(UInt32 mod, bool modeFlag, int tx, int ty, bool& punchThrough) const
    {
        punchThrough = false;
        if (!twoBit)
        {
            int v = (mod >> (2 * (ty * 4 + tx))) & 3;
            if (!modeFlag)
            {
                static int const kWeights[4] = {0, 3, 5, 8};
                return kWeights[v];
            }
            static int const kPunchWeights[4] = {0, 4, 4, 8};
            punchThrough = v == 2;
            return kPunchWeights[v];
        }
        if (!modeFlag)
            return ((mod >> (ty * 8 + tx)) & 1) ? 8 : 0;
        // Interpolated mode: 16 stored values of 2 bits in raster order of the even positions.
        // The low bits of values 0 and 10 carry the interpolation direction; those two values
        // take their high bit in place of the low one.
        int slot = (ty * 8 + tx) >> 1;
        int v = (mod >> (2 * slot)) & 3;
        if (slot == 0 || slot == 10)
            v = (v & 2) ? 3 : 0;
        static int const kWeights[4] = {0, 3, 5, 8};
        return kWeights[v];
    }

    // Weight of texel (x, y), which lies in a block with the given modulation word and mode flag.
    int Weight(int x, int y, UInt32 mod, bool modeFlag, bool& punchThrough) const
    {
        int tx = x & (blockW - 1), ty = y & (blockH - 1);
        if (!twoBit || !modeFlag || ((x + y) & 1) == 0)
            return StoredWeightIn(mod, modeFlag, tx, ty, punchThrough);
        punchThrough = false;
        bool pt;
        auto at = [&](int nx, int ny) {
            FoldTexel(nx, ny);
            return StoredWeight(nx, ny, pt);
        };
        if ((mod & 1) == 0)
            return (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) >> 2;
        if (mod & (1u << 20))
            return (at(x, y - 1) + at(x, y + 1) + 1) >> 1;
        return (at(x - 1, y) + at(x + 1, y) + 1) >> 1;
    }
};
} // namespace

namespace PVRTC
{
int BlocksAcross(bool twoBitMode, int width) { return BlocksAlong(width, BlockWidth(twoBitMode)); }

int BlocksDown(bool twoBitMode, int height) { return BlocksAlong(height, BlockHeight(twoBitMode)); }

size_t DataSize(bool twoBitMode, int width, int height)
{
    return size_t(BlocksAcross(twoBitMode, width)) * size_t(BlocksDown(twoBitMode, height)) * 8;
}

UInt32 MortonIndex(UInt32 x, UInt32 y, UInt32 blocksAcross, UInt32 blocksDown)
{
    UInt32 shortSide = blocksAcross < blocksDown ? blocksAcross : blocksDown;
    int bits = Log2(shortSide);
    UInt32 index = 0;
    for (int i = 0; i < bits; ++i)
        index |= (((y >> i) & 1) << (2 * i)) | (((x >> i) & 1) << (2 * i + 1));
    UInt32 rest = blocksAcross > blocksDown ? (x >> bits) : (y >> bits);
    return index | (rest << (2 * bits));
}
} // namespace PVRTC

bool DecompressPVRTC(UInt8 const* data, size_t dataSize, bool twoBitMode, int width, int height, bool wrap,
                     UInt8* destination, int destinationPitch)
{
    size_t needed = PVRTC::DataSize(twoBitMode, width, height);
    if (needed == 0 || data == nullptr || destination == nullptr || dataSize < needed || destinationPitch < width)
        return false;

    Level level;
    level.data = data;
    level.twoBit = twoBitMode;
    level.wrap = wrap;
    level.blocksAcross = PVRTC::BlocksAcross(twoBitMode, width);
    level.blocksDown = PVRTC::BlocksDown(twoBitMode, height);
    level.blockW = PVRTC::BlockWidth(twoBitMode);
    level.blockH = PVRTC::BlockHeight(twoBitMode);
    int const bw = level.blockW, bh = level.blockH;
    // Bilinear weights sum to bw x bh and modulation weights to 8, both powers of two.
    int const shift = Log2(UInt32(bw * bh * 8));
    int const round = 1 << (shift - 1);

    // Each cell lies between the centres of four blocks, whose colours it interpolates; cell
    // (cx, cy) starts half a block before block (cx, cy).
    for (int cy = 0; cy <= level.blocksDown; ++cy)
    {
        int y0 = cy * bh - bh / 2;
        if (y0 >= height)
            break;
        int by0 = level.WrapBlockY(cy - 1), by1 = level.WrapBlockY(cy);
        for (int cx = 0; cx <= level.blocksAcross; ++cx)
        {
            int x0 = cx * bw - bw / 2;
            if (x0 >= width)
                break;
            int bx0 = level.WrapBlockX(cx - 1), bx1 = level.WrapBlockX(cx);
            UInt32 words[4] = {level.ColorWord(bx0, by0), level.ColorWord(bx1, by0), level.ColorWord(bx0, by1),
                               level.ColorWord(bx1, by1)};
            UInt32 mods[4] = {level.ModulationWord(bx0, by0), level.ModulationWord(bx1, by0),
                              level.ModulationWord(bx0, by1), level.ModulationWord(bx1, by1)};
            Color a[4], b[4];
            for (int i = 0; i < 4; ++i)
            {
                a[i] = DecodeColorA(words[i]);
                b[i] = DecodeColorB(words[i]);
            }
            for (int fy = 0; fy < bh; ++fy)
            {
                int y = y0 + fy;
                if (y < 0)
                    continue;
                if (y >= height)
                    break;
                UInt8* row = destination + size_t(y) * size_t(destinationPitch) * 4;
                for (int fx = 0; fx < bw; ++fx)
                {
                    int x = x0 + fx;
                    if (x < 0)
                        continue;
                    if (x >= width)
                        break;
                    int w[4] = {(bw - fx) * (bh - fy), fx * (bh - fy), (bw - fx) * fy, fx * fy};
                    int ca[4] = {0, 0, 0, 0}, cb[4] = {0, 0, 0, 0};
                    for (int i = 0; i < 4; ++i)
                    {
                        ca[0] += a[i].r * w[i]; ca[1] += a[i].g * w[i]; ca[2] += a[i].b * w[i]; ca[3] += a[i].a * w[i];
                        cb[0] += b[i].r * w[i]; cb[1] += b[i].g * w[i]; cb[2] += b[i].b * w[i]; cb[3] += b[i].a * w[i];
                    }
                    bool punchThrough = false;
                    // The texel's own block is the cell's left or right, lower or upper corner.
                    int corner = (fx < bw / 2 ? 0 : 1) + (fy < bh / 2 ? 0 : 2);
                    int m = level.Weight(x, y, mods[corner], (words[corner] & 1) != 0, punchThrough);
                    UInt8* px = row + size_t(x) * 4;
                    for (int ch = 0; ch < 4; ++ch)
                        px[ch] = UInt8((ca[ch] * (8 - m) + cb[ch] * m + round) >> shift);
                    if (punchThrough)
                        px[3] = 0;
                }
            }
        }
    }
    return true;
}

// PVRTC 2- and 4-bit decoding: block colours, modulation, bilinear upscale of the two
// low-resolution colour images.

#include "Platform/PVRTC/PVRTCDecompress.h"

#include "Runtime/Utilities/BitUtility.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
struct Color { int c[4]; };

// Colour A sits in bits 1-15 of the colour word, colour B in bits 16-31; the top bit of each
// half tells an opaque colour (5-5-5, A with 4-bit blue) from a translucent one (3-bit alpha
// and 4-4-4, A with 3-bit blue).
Color DecodeColorA(UInt32 colorWord)
{
    UInt32 v = colorWord & 0xFFFF;
    Color c;
    if (v & 0x8000)
    {
        c.c[0] = Expand5To8((v >> 10) & 31);
        c.c[1] = Expand5To8((v >> 5) & 31);
        c.c[2] = Expand5To8(Expand4To5((v >> 1) & 15));
        c.c[3] = 255;
    }
    else
    {
        c.c[0] = Expand5To8(Expand4To5((v >> 8) & 15));
        c.c[1] = Expand5To8(Expand4To5((v >> 4) & 15));
        c.c[2] = Expand5To8(Expand3To5((v >> 1) & 7));
        c.c[3] = (((v >> 12) & 7) << 1) * 17;
    }
    return c;
}

Color DecodeColorB(UInt32 colorWord)
{
    UInt32 v = colorWord >> 16;
    Color c;
    if (v & 0x8000)
    {
        c.c[0] = Expand5To8((v >> 10) & 31);
        c.c[1] = Expand5To8((v >> 5) & 31);
        c.c[2] = Expand5To8(v & 31);
        c.c[3] = 255;
    }
    else
    {
        c.c[0] = Expand5To8(Expand4To5((v >> 8) & 15));
        c.c[1] = Expand5To8(Expand4To5((v >> 4) & 15));
        c.c[2] = Expand5To8(Expand4To5(v & 15));
        c.c[3] = (((v >> 12) & 7) << 1) * 17;
    }
    return c;
}

UInt32 ReadLE32(UInt8 const* p) { return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24); }

// A block's colours decoded once (each serves the four cells around its centre), its modulation word
// and its colour word (bit 0: the modulation mode).
struct DecodedBlock
{
    alignas(16) SInt16 ab[8]; // a's red, green, blue, alpha, then b's
    Color a, b;
    UInt32 mod, word;
    // 2-bit mode: the stored modulation weight (0 to 8) of each texel, raster order; in the
    // interpolated mode only the texels with even x + y hold one.
    SInt8 stored[32];
};

// Stored weights of a 2-bit block: one bit per texel in the direct mode; in the interpolated mode 16
// values of 2 bits in raster order of the even positions, where the low bits of values 0 and 10 carry
// the interpolation direction and those two values take their high bit in place of the low one.
void FillStoredWeights2(DecodedBlock& block)
{
    static SInt8 const kWeights[4] = {0, 3, 5, 8};
    UInt32 const mod = block.mod;
    if ((block.word & 1) == 0)
    {
        for (int i = 0; i < 32; ++i)
            block.stored[i] = SInt8(((mod >> i) & 1) ? 8 : 0);
        return;
    }
    for (int i = 0; i < 32; ++i)
    {
        int const slot = i >> 1;
        int v = (mod >> (2 * slot)) & 3;
        if (slot == 0 || slot == 10)
            v = (v & 2) ? 3 : 0;
        block.stored[i] = kWeights[v];
    }
}

// Modulation weights of the eight texels of one row (fy, block row ty) of a 2-bit cell whose texels 0-3
// lie in its left blocks (their columns 4-7) and 4-7 in its right blocks (columns 0-3). Every
// neighbour an interpolated texel reads lies in the cell's four blocks, as long as the row is not on an
// unwrapped edge of the grid.
void CellRowWeights2(DecodedBlock const* const* corners, int fy, int ty, SInt16* weights)
{
    int const cornerRow = fy < 2 ? 0 : 2;
    // The block rows above and below the texel's row.
    int const upRow = ty == 0 ? 0 : cornerRow, downRow = ty == 3 ? 2 : cornerRow;
    int const up = ((ty + 3) & 3) * 8, down = ((ty + 1) & 3) * 8, here = ty * 8;
    auto stored = [&](int row, int rowOffset, int fx) {
        DecodedBlock const& block = *corners[row + (fx < 4 ? 0 : 1)];
        return int(block.stored[rowOffset + ((fx + 4) & 7)]);
    };
    for (int fx = 0; fx < 8; ++fx)
    {
        DecodedBlock const& own = *corners[cornerRow + (fx < 4 ? 0 : 1)];
        // Cells start on even x, so x + y is odd exactly when fx + ty is.
        if ((own.word & 1) == 0 || ((fx + ty) & 1) == 0)
        {
            weights[fx] = SInt16(own.stored[here + ((fx + 4) & 7)]);
            continue;
        }
        int const left = stored(cornerRow, here, fx - 1), right = stored(cornerRow, here, fx + 1);
        int const above = stored(upRow, up, fx), below = stored(downRow, down, fx);
        if ((own.mod & 1) == 0)
            weights[fx] = SInt16((left + right + above + below + 2) >> 2);
        else if (own.mod & (1u << 20))
            weights[fx] = SInt16((above + below + 1) >> 1);
        else
            weights[fx] = SInt16((left + right + 1) >> 1);
    }
}

#if defined(__SSE2__)
// 4-bit mode rows on 16-bit lanes: every sum stays below 2^15 (colour 255 x 16 bilinear weight x 8).
struct ModulationTables
{
    // For two adjacent texels' 2-bit values (bits 0-1 and 2-3 of the index) and the mode flag: their
    // weights, each in the four lanes of its texel, and the byte mask clearing punch-through alpha.
    alignas(16) SInt16 weights[2][16][8];
    UInt64 alphaKeep[16];
    ModulationTables()
    {
        static int const kWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}};
        for (int mode = 0; mode < 2; ++mode)
            for (int bits = 0; bits < 16; ++bits)
                for (int lane = 0; lane < 8; ++lane)
                    weights[mode][bits][lane] = SInt16(kWeights[mode][(bits >> (lane < 4 ? 0 : 2)) & 3]);
        for (int bits = 0; bits < 16; ++bits)
        {
            alphaKeep[bits] = ~UInt64(0);
            for (int texel = 0; texel < 2; ++texel)
                if (((bits >> (2 * texel)) & 3) == 2)
                    alphaKeep[bits] &= ~(UInt64(0xFF) << (32 * texel + 24));
        }
    }
};

// The left edge values of a and b along row fy of a cell (weighted by the cell's height, 4), and their
// step per texel (right edge minus left).
void RowEdges(DecodedBlock const* const* corners, int fy, __m128i& left, __m128i& step)
{
    __m128i const wy0 = _mm_set1_epi16(SInt16(4 - fy)), wy1 = _mm_set1_epi16(SInt16(fy));
    __m128i c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = _mm_load_si128(reinterpret_cast<__m128i const*>(corners[i]->ab));
    left = _mm_add_epi16(_mm_mullo_epi16(c[0], wy0), _mm_mullo_epi16(c[2], wy1));
    __m128i right = _mm_add_epi16(_mm_mullo_epi16(c[1], wy0), _mm_mullo_epi16(c[3], wy1));
    step = _mm_sub_epi16(right, left);
}

// One whole row (fy) of a 4-bit cell: two texels from each of the row's two own blocks.
void DecodeCellRow4(DecodedBlock const* const* corners, int fy, int ty, UInt8* px)
{
    static ModulationTables const tables;
    __m128i left, step;
    RowEdges(corners, fy, left, step);
    __m128i base = _mm_slli_epi16(left, 2);
    __m128i baseA = _mm_unpacklo_epi64(base, base), baseB = _mm_unpackhi_epi64(base, base);
    __m128i stepA = _mm_unpacklo_epi64(step, step), stepB = _mm_unpackhi_epi64(step, step);
    __m128i const eight = _mm_set1_epi16(8), round = _mm_set1_epi16(64);
    int const cornerRow = fy < 2 ? 0 : 2;
    for (int half = 0; half < 2; ++half)
    {
        int const fx = 2 * half;
        __m128i const fxs = _mm_set_epi16(SInt16(fx + 1), SInt16(fx + 1), SInt16(fx + 1), SInt16(fx + 1), SInt16(fx),
                                          SInt16(fx), SInt16(fx), SInt16(fx));
        __m128i ca = _mm_add_epi16(baseA, _mm_mullo_epi16(stepA, fxs));
        __m128i cb = _mm_add_epi16(baseB, _mm_mullo_epi16(stepB, fxs));
        DecodedBlock const& own = *corners[cornerRow + half];
        int const mode = int(own.word & 1);
        // The cell starts half a block into its left blocks: texels 0, 1 are their 2, 3; texels 2, 3
        // are 0, 1 of the right blocks.
        int const bits = int((own.mod >> (2 * (ty * 4 + ((fx + 2) & 3)))) & 15);
        __m128i m = _mm_load_si128(reinterpret_cast<__m128i const*>(tables.weights[mode][bits]));
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(ca, _mm_sub_epi16(eight, m)), _mm_mullo_epi16(cb, m));
        __m128i out = _mm_srli_epi16(_mm_add_epi16(sum, round), 7);
        __m128i bytes = _mm_packus_epi16(out, out);
        if (mode)
            bytes = _mm_and_si128(bytes, _mm_set_epi64x(0, SInt64(tables.alphaKeep[bits])));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(px + 8 * half), bytes);
    }
}

// One whole row (fy) of a 2-bit cell, two texels at a time. Sums reach 255 x 32 bilinear weight x 8,
// past the signed range: the lanes are used as unsigned 16 bits (wrapping products, logical shift).
void DecodeCellRow2(DecodedBlock const* const* corners, int fy, int ty, UInt8* px)
{
    alignas(16) SInt16 weights[8];
    CellRowWeights2(corners, fy, ty, weights);
    __m128i left, step;
    RowEdges(corners, fy, left, step);
    __m128i base = _mm_slli_epi16(left, 3);
    __m128i const twoSteps = _mm_slli_epi16(step, 1);
    // Lanes 0-3 texel fx, lanes 4-7 texel fx + 1.
    __m128i const firstPair = _mm_set_epi16(1, 1, 1, 1, 0, 0, 0, 0);
    __m128i ca = _mm_add_epi16(_mm_unpacklo_epi64(base, base), _mm_mullo_epi16(_mm_unpacklo_epi64(step, step), firstPair));
    __m128i cb = _mm_add_epi16(_mm_unpackhi_epi64(base, base), _mm_mullo_epi16(_mm_unpackhi_epi64(step, step), firstPair));
    __m128i const stepA = _mm_unpacklo_epi64(twoSteps, twoSteps), stepB = _mm_unpackhi_epi64(twoSteps, twoSteps);
    __m128i const eight = _mm_set1_epi16(8), round = _mm_set1_epi16(128);
    __m128i const all = _mm_load_si128(reinterpret_cast<__m128i const*>(weights));
    for (int pair = 0; pair < 4; ++pair)
    {
        // The pair's two weights, each in its texel's four lanes.
        __m128i m;
        switch (pair)
        {
        case 0: m = _mm_shufflelo_epi16(all, 0x00); m = _mm_unpacklo_epi64(m, _mm_shufflelo_epi16(all, 0x55)); break;
        case 1: m = _mm_shufflelo_epi16(all, 0xAA); m = _mm_unpacklo_epi64(m, _mm_shufflelo_epi16(all, 0xFF)); break;
        case 2:
        {
            __m128i high = _mm_unpackhi_epi64(all, all);
            m = _mm_unpacklo_epi64(_mm_shufflelo_epi16(high, 0x00), _mm_shufflelo_epi16(high, 0x55));
            break;
        }
        default:
        {
            __m128i high = _mm_unpackhi_epi64(all, all);
            m = _mm_unpacklo_epi64(_mm_shufflelo_epi16(high, 0xAA), _mm_shufflelo_epi16(high, 0xFF));
            break;
        }
        }
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(ca, _mm_sub_epi16(eight, m)), _mm_mullo_epi16(cb, m));
        __m128i out = _mm_srli_epi16(_mm_add_epi16(sum, round), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(px + 8 * pair), _mm_packus_epi16(out, out));
        ca = _mm_add_epi16(ca, stepA);
        cb = _mm_add_epi16(cb, stepB);
    }
}
#endif

// The level being decoded: block grid geometry and block access with wrapping or clamping.
struct Level
{
    UInt8 const* data;
    // Morton positions split into a part from x and one from y (their bits never overlap).
    std::vector<UInt32> xPart, yPart;
    // Two rows of decoded blocks, row by in slot by & 1: a cell row reads block rows cy - 1 and cy
    // (wrapped or clamped), and its texels' neighbours lie in the same two rows.
    mutable std::vector<DecodedBlock> rows;
    mutable int rowInSlot[2];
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
    void Prepare()
    {
        UInt32 const across = UInt32(blocksAcross), down = UInt32(blocksDown);
        xPart.resize(across);
        yPart.resize(down);
        for (UInt32 bx = 0; bx < across; ++bx)
            xPart[bx] = PVRTC::MortonIndex(bx, 0, across, down);
        for (UInt32 by = 0; by < down; ++by)
            yPart[by] = PVRTC::MortonIndex(0, by, across, down);
        rows.resize(2 * size_t(across));
        rowInSlot[0] = rowInSlot[1] = -1;
    }
    void DecodeRow(int by) const
    {
        DecodedBlock* block = &rows[size_t(by & 1) * size_t(blocksAcross)];
        for (int bx = 0; bx < blocksAcross; ++bx, ++block)
        {
            UInt8 const* p = data + size_t(xPart[size_t(bx)] | yPart[size_t(by)]) * 8;
            block->mod = ReadLE32(p);
            block->word = ReadLE32(p + 4);
            block->a = DecodeColorA(block->word);
            block->b = DecodeColorB(block->word);
            for (int ch = 0; ch < 4; ++ch)
            {
                block->ab[ch] = SInt16(block->a.c[ch]);
                block->ab[4 + ch] = SInt16(block->b.c[ch]);
            }
            if (twoBit)
                FillStoredWeights2(*block);
        }
        rowInSlot[by & 1] = by;
    }
    DecodedBlock const& Block(int bx, int by) const
    {
        if (rowInSlot[by & 1] != by)
            DecodeRow(by);
        return rows[size_t(by & 1) * size_t(blocksAcross) + size_t(bx)];
    }
    UInt32 ModulationWord(int bx, int by) const { return Block(bx, by).mod; }
    UInt32 ColorWord(int bx, int by) const { return Block(bx, by).word; }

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

    level.data = data;
    level.Prepare();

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
            DecodedBlock const* corners[4] = {&level.Block(bx0, by0), &level.Block(bx1, by0), &level.Block(bx0, by1),
                                              &level.Block(bx1, by1)};
            // The texels of the cell inside the level.
            int fxBegin = x0 < 0 ? -x0 : 0, fxEnd = width - x0 < bw ? width - x0 : bw;
            int fyBegin = y0 < 0 ? -y0 : 0, fyEnd = height - y0 < bh ? height - y0 : bh;
            for (int fy = fyBegin; fy < fyEnd; ++fy)
            {
                int y = y0 + fy;
                UInt8* row = destination + size_t(y) * size_t(destinationPitch) * 4;
#if defined(__SSE2__)
                if (!twoBitMode && fxBegin == 0 && fxEnd == bw)
                {
                    DecodeCellRow4(corners, fy, y & (bh - 1), row + size_t(x0) * 4);
                    continue;
                }
                // Unwrapped edge rows mirror their vertical neighbours: those take the general path.
                if (twoBitMode && fxBegin == 0 && fxEnd == bw && (wrap || (y > 0 && y + 1 < level.blocksDown * bh)))
                {
                    DecodeCellRow2(corners, fy, y & (bh - 1), row + size_t(x0) * 4);
                    continue;
                }
#endif
                // Along the row both colours are linear in fx: bw x (the left edge's value) at fx = 0,
                // then one step per texel; the same sums as the four bilinear weights give.
                int const wy0 = bh - fy, wy1 = fy;
                int ca[4], cb[4], da[4], db[4];
                for (int ch = 0; ch < 4; ++ch)
                {
                    int leftA = corners[0]->a.c[ch] * wy0 + corners[2]->a.c[ch] * wy1;
                    int rightA = corners[1]->a.c[ch] * wy0 + corners[3]->a.c[ch] * wy1;
                    int leftB = corners[0]->b.c[ch] * wy0 + corners[2]->b.c[ch] * wy1;
                    int rightB = corners[1]->b.c[ch] * wy0 + corners[3]->b.c[ch] * wy1;
                    da[ch] = rightA - leftA;
                    db[ch] = rightB - leftB;
                    ca[ch] = leftA * bw + da[ch] * fxBegin;
                    cb[ch] = leftB * bw + db[ch] * fxBegin;
                }
                // The texel's own block is the cell's left or right, lower or upper corner.
                int const cornerRow = fy < bh / 2 ? 0 : 2;
                int const ty = y & (bh - 1);
                UInt8* px = row + size_t(x0 + fxBegin) * 4;
                for (int fx = fxBegin; fx < fxEnd; ++fx, px += 4)
                {
                    DecodedBlock const& own = *corners[cornerRow + (fx < bw / 2 ? 0 : 1)];
                    bool const modeFlag = (own.word & 1) != 0;
                    int x = x0 + fx;
                    bool punchThrough = false;
                    int m;
                    if (!twoBitMode)
                    {
                        // 4-bit mode: two bits per texel in raster order of the block.
                        static int const kWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}};
                        int v = (own.mod >> (2 * (ty * 4 + (x & 3)))) & 3;
                        m = kWeights[modeFlag][v];
                        punchThrough = modeFlag && v == 2;
                    }
                    else
                        m = level.Weight(x, y, own.mod, modeFlag, punchThrough);
                    for (int ch = 0; ch < 4; ++ch)
                    {
                        px[ch] = UInt8((ca[ch] * (8 - m) + cb[ch] * m + round) >> shift);
                        ca[ch] += da[ch];
                        cb[ch] += db[ch];
                    }
                    if (punchThrough)
                        px[3] = 0;
                }
            }
        }
    }
    return true;
}

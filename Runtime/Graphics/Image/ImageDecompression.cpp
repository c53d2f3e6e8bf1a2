// DXT block decoding and the entry that sends each compressed format to its decoder.

#include "Runtime/Graphics/Image/ImageDecompression.h"

#include "Platform/PVRTC/PVRTCDecompress.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Turns compressed texture levels into RGBA pixels. DecompressNativeTextureFormat checks the
// sizes, hands PVRTC to its own decoder and sends DXT data to DecompressBlocks, which decodes one
// 4 x 4 block at a time into a DecodedBlock and lets WriteBlock copy the part that fits. The block
// decoders read their 8 or 16 bytes without a length check, so the source must be measured before
// they run. Multi-byte values are put together from single bytes, low byte first, so the host's
// byte order does not matter.
UInt16 ReadLE16(UInt8 const* p) { return UInt16(p[0] | (p[1] << 8)); }

void Expand565(UInt16 c, UInt8 out[4])
{
    // The top bits are repeated in the empty low bits, so that full scale reaches 255 and zero
    // stays 0: a 5-bit 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = UInt8((r << 3) | (r >> 2));
    out[1] = UInt8((g << 2) | (g >> 4));
    out[2] = UInt8((b << 3) | (b >> 2));
    out[3] = 255;
}

// Copies the part of a decoded block that lies inside the destination.
void WriteBlock(DecodedBlock const& block, int bx, int by, int destinationWidth, int destinationHeight,
                UInt8* destination)
{
    int x0 = bx * 4, y0 = by * 4;
    // Levels whose size is not a multiple of 4 end in a partial block: at width 6, block 1 starts
    // at x 4 and keeps 2 columns. A block must start inside the destination width, since a
    // negative w would become a huge copy size.
    int w = destinationWidth - x0 < 4 ? destinationWidth - x0 : 4;
    int h = destinationHeight - y0 < 4 ? destinationHeight - y0 : 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(destination + (size_t(y0 + y) * size_t(destinationWidth) + size_t(x0)) * 4, block.rgba[y * 4],
                    size_t(w) * 4);
}

// Walks the blocks row by row; blockBytes 8 (DXT1) or 16, alphaKind 0 none, 1 explicit, 2 linear.
void DecompressBlocks(int blocksAcross, int blocksDown, int destinationWidth, int destinationHeight,
                      UInt8 const* source, UInt8* destination, int blockBytes, int alphaKind)
{
    DecodedBlock block;
    for (int by = 0; by < blocksDown; ++by)
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            UInt8 const* b = source + (size_t(by) * size_t(blocksAcross) + size_t(bx)) * size_t(blockBytes);
            if (alphaKind == 0)
                DecodeColorBlock(b, true, block);
            else
            {
                // The 16-byte formats hold alpha in the first 8 bytes and colour in the last 8.
                // Colour goes first because it writes all four bytes of each texel, alpha 255
                // included; the alpha decoder then replaces the fourth.
                DecodeColorBlock(b + 8, false, block);
                if (alphaKind == 1)
                    DecodeAlphaExplicit(b, block);
                else
                    DecodeAlpha3BitLinear(b, block);
            }
            WriteBlock(block, bx, by, destinationWidth, destinationHeight, destination);
        }
}

} // namespace

void GetColorBlockColors(UInt8 const* block, bool dxt1, UInt8 colors[4][4])
{
    UInt16 c0 = ReadLE16(block), c1 = ReadLE16(block + 2);
    Expand565(c0, colors[0]);
    Expand565(c1, colors[1]);
    // The order of the two raw 16-bit colours picks the mode, so they are compared before
    // expansion. With four colours, the ends 255 and 0 give 170 and 85 between them.
    if (!dxt1 || c0 > c1)
    {
        for (int ch = 0; ch < 3; ++ch)
        {
            colors[2][ch] = UInt8((2 * colors[0][ch] + colors[1][ch]) / 3);
            colors[3][ch] = UInt8((colors[0][ch] + 2 * colors[1][ch]) / 3);
        }
        colors[2][3] = colors[3][3] = 255;
        return;
    }
    for (int ch = 0; ch < 3; ++ch)
        colors[2][ch] = UInt8((colors[0][ch] + colors[1][ch]) / 2);
    colors[2][3] = 255;
    // In three-colour mode, index 3 means transparent black.
    std::memset(colors[3], 0, 4);
}

void DecodeColorBlock(UInt8 const* block, bool dxt1, DecodedBlock& out)
{
    UInt8 colors[4][4];
    GetColorBlockColors(block, dxt1, colors);
    for (int row = 0; row < 4; ++row)
    {
        // One byte holds a row, with the leftmost texel in the lowest two bits: 0xE4 picks colours
        // 0, 1, 2, 3 from left to right.
        UInt8 bits = block[4 + row];
        for (int x = 0; x < 4; ++x)
            std::memcpy(out.rgba[row * 4 + x], colors[(bits >> (2 * x)) & 3], 4);
    }
}

void DecodeAlphaExplicit(UInt8 const* alphaBlock, DecodedBlock& out)
{
    for (int row = 0; row < 4; ++row)
    {
        UInt16 word = ReadLE16(alphaBlock + 2 * row);
        // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255: 8 gives 136 and 15 gives 255.
        for (int x = 0; x < 4; ++x)
            out.rgba[row * 4 + x][3] = UInt8(((word >> (4 * x)) & 15) * 17);
    }
}

void DecodeAlpha3BitLinear(UInt8 const* alphaBlock, DecodedBlock& out)
{
    int a0 = alphaBlock[0], a1 = alphaBlock[1];
    UInt8 palette[8];
    palette[0] = UInt8(a0);
    palette[1] = UInt8(a1);
    // A larger first end point selects six steps between the ends: 210 and 0 give 180 at index 2
    // down to 30 at index 7. Otherwise there are four steps, so 0 and 100 give 20, 40, 60 and 80,
    // and the last two entries are fixed at 0 and 255.
    if (a0 > a1)
        for (int i = 2; i < 8; ++i)
            palette[i] = UInt8(((8 - i) * a0 + (i - 1) * a1) / 7);
    else
    {
        for (int i = 2; i < 6; ++i)
            palette[i] = UInt8(((6 - i) * a0 + (i - 1) * a1) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    // Texels 0-7 from bytes 2-4, texels 8-15 from bytes 5-7, three bits each, lowest first.
    for (int half = 0; half < 2; ++half)
    {
        UInt8 const* p = alphaBlock + 2 + 3 * half;
        // Some indices cross a byte border, such as texel 2 in bits 6 to 8, so the three bytes are
        // joined before shifting.
        UInt32 bits = UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16);
        for (int i = 0; i < 8; ++i)
            out.rgba[half * 8 + i][3] = palette[(bits >> (3 * i)) & 7];
    }
}

void DecompressDXT1(int blocksAcross, int blocksDown, int destinationWidth, UInt8 const* source, UInt8* destination)
{
    // The destination height is taken from the block count, so no rows are clipped here and the
    // buffer must have room for them all.
    DecompressBlocks(blocksAcross, blocksDown, destinationWidth, blocksDown * 4, source, destination, 8, 0);
}

void DecompressDXT3(int blocksAcross, int blocksDown, int destinationWidth, UInt8 const* source, UInt8* destination)
{
    DecompressBlocks(blocksAcross, blocksDown, destinationWidth, blocksDown * 4, source, destination, 16, 1);
}

void DecompressDXT5(int blocksAcross, int blocksDown, int destinationWidth, UInt8 const* source, UInt8* destination)
{
    DecompressBlocks(blocksAcross, blocksDown, destinationWidth, blocksDown * 4, source, destination, 16, 2);
}

bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, UInt8 const* source, size_t sourceSize,
                                   int destinationWidth, int destinationHeight, UInt8* destination)
{
    // Both range tests, and the twoBit test below, depend on the order of the enum values.
    bool dxt = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
    bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    if (!dxt && !pvrtc)
        return true;
    if (width <= 0 || height <= 0 || destinationWidth < width || destinationHeight < height || source == nullptr ||
        destination == nullptr)
    {
        ErrorString(Format("Cannot decode a %dx%d compressed level into a %dx%d destination", width, height,
                           destinationWidth, destinationHeight));
        return false;
    }
    if (pvrtc)
    {
        bool twoBit = format <= kTexFormatPVRTC_RGBA2;
        if (PVRTC::DataSize(twoBit, width, height) == 0)
        {
            ErrorString(Format("PVRTC level size %dx%d is not a power of two", width, height));
            return false;
        }
        if (!DecompressPVRTC(source, sourceSize, twoBit, width, height, true, destination, destinationWidth))
        {
            ErrorString(Format("PVRTC level data is shorter than its %dx%d size needs", width, height));
            return false;
        }
        return true;
    }
    UInt64 needed = UInt64(CalculateImageSize(width, height, format));
    // The block walk has no bounds check on the source, so short data must be refused before it
    // starts.
    if (UInt64(sourceSize) < needed)
    {
        ErrorString(Format("Compressed level data is shorter than its %dx%d size needs (%llu of %llu bytes)", width,
                           height, (unsigned long long)sourceSize, (unsigned long long)needed));
        return false;
    }
    // Partial blocks count as whole ones: a 5 x 5 level has 2 x 2 blocks, which is 32 bytes in
    // DXT1.
    int blocksAcross = (width + 3) / 4, blocksDown = (height + 3) / 4;
    int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    int alphaKind = format == kTexFormatDXT1 ? 0 : (format == kTexFormatDXT3 ? 1 : 2);
    DecompressBlocks(blocksAcross, blocksDown, destinationWidth, destinationHeight, source, destination, blockBytes,
                     alphaKind);
    return true;
}

// The blitter: every conversion goes through one row of 8-bit RGBA (bytes r, g, b, a); the common layouts
// have their own decoders and encoders, any other mask layout takes the generic path. Scaling samples the
// source in 8-bit RGBA with centre-aligned coordinates (bilinear weights in 1/256 steps, rounded).

#include "Platform/Blitter/Blitter.h"
#include "Platform/Blitter/RowEncoders.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Blitter
{
namespace
{
// Copies, scales, clears and flips pixel surfaces whose formats are described by bit masks. Blit
// picks a copy, nearest or bilinear routine; each builds one Codec per surface, decodes source
// rows to RGBA bytes and encodes the result into the destination row. Clear uses the Codec to form
// a pixel value and a write mask, while FlipY moves raw rows and needs no Codec. IsUsable guards
// the public functions, and the row helpers behind them do no bounds checks. Bilinear scaling
// keeps its work buffers per thread.
enum Layout
{
    kLayoutGeneric,
    kLayoutA8,
    kLayoutRGB565,
    kLayoutARGB4444,
    kLayoutRGB24,
    kLayoutRGBA32,
    kLayoutARGB32
};

// Picks the fast path by exact mask match; a format that differs in a single mask bit falls back
// to the generic one. A new layout needs its own case in both Codec::Decode and Codec::Encode,
// whose switches have no default and would leave the output row unwritten.
Layout ClassifyLayout(PixelFormat const& f)
{
    if (f.bits == 8 && f.aMask == 0xFF && (f.rMask | f.gMask | f.bMask) == 0)
        return kLayoutA8;
    if (f.bits == 16 && f.rMask == 0xF800 && f.gMask == 0x07E0 && f.bMask == 0x001F && f.aMask == 0)
        return kLayoutRGB565;
    if (f.bits == 16 && f.aMask == 0xF000 && f.rMask == 0x0F00 && f.gMask == 0x00F0 && f.bMask == 0x000F)
        return kLayoutARGB4444;
    if (f.bits == 24 && f.rMask == 0xFF && f.gMask == 0xFF00 && f.bMask == 0xFF0000 && f.aMask == 0)
        return kLayoutRGB24;
    if (f.bits == 32 && f.rMask == 0xFF && f.gMask == 0xFF00 && f.bMask == 0xFF0000 && f.aMask == 0xFF000000u)
        return kLayoutRGBA32;
    if (f.bits == 32 && f.aMask == 0xFF && f.rMask == 0xFF00 && f.gMask == 0xFF0000 && f.bMask == 0xFF000000u)
        return kLayoutARGB32;
    return kLayoutGeneric;
}

// One channel of the generic path: position and width of its mask.
struct Channel
{
    UInt32 mask;
    int shift;
    UInt32 max; // largest value of the channel; 0 when the format lacks it
};

// Splits a mask of adjacent bits into position and range: 0x07E0 gives shift 5 and max 63.
Channel MakeChannel(UInt32 mask)
{
    Channel c = {mask, 0, 0};
    // __builtin_ctz is undefined for 0, so an absent channel leaves here with max 0, the value
    // DecodeChannel and EncodeChannel test for.
    if (mask == 0)
        return c;
    c.shift = __builtin_ctz(mask);
    c.max = mask >> c.shift;
    return c;
}

// n-bit value to 8 bits and back, rounded to nearest.
inline UInt8 Expand(UInt32 v, UInt32 max)
{
    if (max == 255)
        return static_cast<UInt8>(v);
    // A channel can be almost as wide as the pixel, and v * 255 would then overflow 32 bits.
    if (max > 255)
        return static_cast<UInt8>((static_cast<UInt64>(v) * 255 + max / 2) / max);
    // Adding half the divisor rounds to nearest: for v = 16 and max = 31, (4080 + 15) / 31 = 132.
    // Reduce takes 132 back to (4092 + 127) / 255 = 16.
    return static_cast<UInt8>((v * 255 + max / 2) / max);
}
inline UInt32 Reduce(UInt8 v, UInt32 max)
{
    if (max == 255)
        return v;
    return static_cast<UInt32>((static_cast<UInt64>(v) * max + 127) / 255);
}

// Builds the value from the lowest byte up, whatever the host's byte order, so the masks always
// refer to little-endian pixels. The bytes r, g, b of a 24-bit pixel give r in the low 8 bits,
// matching mask 0xFF. Reading byte by byte also needs no alignment and never touches the byte
// after a 3-byte pixel.
inline UInt32 LoadPixel(UInt8 const* p, int bytes)
{
    UInt32 v = 0;
    for (int i = 0; i < bytes; i++)
        v |= static_cast<UInt32>(p[i]) << (8 * i);
    return v;
}
inline void StorePixel(UInt8* p, int bytes, UInt32 v)
{
    for (int i = 0; i < bytes; i++)
        p[i] = static_cast<UInt8>(v >> (8 * i));
}

// Translates rows between one pixel format and RGBA bytes. It does not change after construction,
// so one instance serves all rows of a surface. The row methods trust the caller for the count and
// for buffers of count * 4 RGBA bytes.
class Codec
{
public:
    explicit Codec(PixelFormat const& f)
        : m_Layout(ClassifyLayout(f)), m_Bytes(f.bits / 8), m_R(MakeChannel(f.rMask)), m_G(MakeChannel(f.gMask)),
          m_B(MakeChannel(f.bMask)), m_A(MakeChannel(f.aMask))
    {
    }

    Layout GetLayout() const { return m_Layout; }
    int Bytes() const { return m_Bytes; }

    // count pixels of src into rgba (4 bytes each). Missing colour reads as white, missing alpha as opaque.
    void Decode(UInt8 const* src, UInt8* rgba, int count) const
    {
        switch (m_Layout)
        {
        case kLayoutRGBA32:
            std::memcpy(rgba, src, static_cast<size_t>(count) * 4);
            return;
        case kLayoutARGB32:
            for (int i = 0; i < count; i++, src += 4, rgba += 4)
            {
                rgba[0] = src[1];
                rgba[1] = src[2];
                rgba[2] = src[3];
                rgba[3] = src[0];
            }
            return;
        case kLayoutRGB24:
            for (int i = 0; i < count; i++, src += 3, rgba += 4)
            {
                rgba[0] = src[0];
                rgba[1] = src[1];
                rgba[2] = src[2];
                rgba[3] = 255;
            }
            return;
        case kLayoutA8:
            for (int i = 0; i < count; i++, rgba += 4)
            {
                rgba[0] = rgba[1] = rgba[2] = 255;
                rgba[3] = src[i];
            }
            return;
        case kLayoutRGB565:
        {
            // Table lookups replace a division per channel; the entries come from Expand, so they
            // equal what the generic path computes.
            UInt8 const* kExpand5 = GetTables().five;
            UInt8 const* kExpand6 = GetTables().six;
            for (int i = 0; i < count; i++, src += 2, rgba += 4)
            {
                UInt32 v = src[0] | (src[1] << 8);
                rgba[0] = kExpand5[v >> 11];
                rgba[1] = kExpand6[(v >> 5) & 63];
                rgba[2] = kExpand5[v & 31];
                rgba[3] = 255;
            }
            return;
        }
        case kLayoutARGB4444:
            for (int i = 0; i < count; i++, src += 2, rgba += 4)
            {
                UInt32 v = src[0] | (src[1] << 8);
                // 255 / 15 is exactly 17, so the product needs no rounding: 15 becomes 255 and 8
                // becomes 136.
                rgba[0] = static_cast<UInt8>(((v >> 8) & 15) * 17);
                rgba[1] = static_cast<UInt8>(((v >> 4) & 15) * 17);
                rgba[2] = static_cast<UInt8>((v & 15) * 17);
                rgba[3] = static_cast<UInt8>((v >> 12) * 17);
            }
            return;
        case kLayoutGeneric:
            for (int i = 0; i < count; i++, src += m_Bytes, rgba += 4)
            {
                UInt32 v = LoadPixel(src, m_Bytes);
                // A channel the format lacks has max 0 and reads as 255, in line with the fixed
                // layouts above.
                rgba[0] = DecodeChannel(v, m_R, 255);
                rgba[1] = DecodeChannel(v, m_G, 255);
                rgba[2] = DecodeChannel(v, m_B, 255);
                rgba[3] = DecodeChannel(v, m_A, 255);
            }
            return;
        }
    }

    void Encode(UInt8 const* rgba, UInt8* dst, int count) const
    {
        switch (m_Layout)
        {
        case kLayoutRGBA32:
            std::memcpy(dst, rgba, static_cast<size_t>(count) * 4);
            return;
        case kLayoutARGB32:
            for (int i = 0; i < count; i++, dst += 4, rgba += 4)
            {
                dst[0] = rgba[3];
                dst[1] = rgba[0];
                dst[2] = rgba[1];
                dst[3] = rgba[2];
            }
            return;
        case kLayoutRGB24:
            EncodeRGB24Row(rgba, dst, count);
            return;
        case kLayoutA8:
            // Only alpha survives; the colour of the row is dropped.
            for (int i = 0; i < count; i++, rgba += 4)
                dst[i] = rgba[3];
            return;
        case kLayoutRGB565:
            EncodeRGB565Row(rgba, dst, count);
            return;
        case kLayoutARGB4444:
            EncodeARGB4444Row(rgba, dst, count);
            return;
        case kLayoutGeneric:
            for (int i = 0; i < count; i++, dst += m_Bytes, rgba += 4)
                StorePixel(dst, m_Bytes, Pack(rgba[0], rgba[1], rgba[2], rgba[3]));
            return;
        }
    }

    // The pixel value of a colour and the bits of the channels a clear mask selects.
    UInt32 Pack(UInt8 r, UInt8 g, UInt8 b, UInt8 a) const
    {
        // A channel missing from the format contributes no bits, so its argument has no effect.
        return EncodeChannel(r, m_R) | EncodeChannel(g, m_G) | EncodeChannel(b, m_B) | EncodeChannel(a, m_A);
    }
    // Absent channels have mask 0 and add nothing. For RGB565, kClearAlpha alone gives 0, and
    // Clear then leaves the pixel values as they are.
    UInt32 MaskOf(int clearMask) const
    {
        UInt32 m = 0;
        if (clearMask & kClearColor)
            m |= m_R.mask | m_G.mask | m_B.mask;
        if (clearMask & kClearAlpha)
            m |= m_A.mask;
        return m;
    }

private:
    static UInt8 DecodeChannel(UInt32 v, Channel const& c, UInt8 missing)
    {
        return c.max == 0 ? missing : Expand((v & c.mask) >> c.shift, c.max);
    }
    static UInt32 EncodeChannel(UInt8 v, Channel const& c)
    {
        return c.max == 0 ? 0 : (Reduce(v, c.max) << c.shift) & c.mask;
    }

    struct Tables
    {
        UInt8 five[32];
        UInt8 six[64];
        Tables()
        {
            for (UInt32 i = 0; i < 32; i++)
                five[i] = Expand(i, 31);
            for (UInt32 i = 0; i < 64; i++)
                six[i] = Expand(i, 63);
        }
    };
    static Tables const& GetTables()
    {
        // Built on first use; C++ guarantees that initialising a local static is thread-safe, and
        // the tables are constant afterwards.
        static Tables const tables;
        return tables;
    }

    Layout m_Layout;
    int m_Bytes;
    Channel m_R, m_G, m_B, m_A;
};

bool IsUsable(Surface const& s)
{
    if (s.data == nullptr || s.width <= 0 || s.height <= 0)
        return false;
    // Accepted here without looking at bits or pitch, so that Blit and Clear can report the
    // unsupported format themselves instead of failing silently.
    if (s.format.isFloat)
        return true;
    int bytes = s.format.bits / 8;
    if (bytes < 1 || bytes > 4 || s.format.bits % 8 != 0)
        return false;
    // Compared in 64 bits so a large width cannot overflow. Since the row size is positive, a zero
    // or negative pitch is refused as well.
    return static_cast<SInt64>(s.pitch) >= static_cast<SInt64>(s.width) * bytes;
}

inline UInt8* Row(Surface const& s, int y)
{
    return static_cast<UInt8*>(s.data) + static_cast<std::ptrdiff_t>(y) * s.pitch;
}

// Copies the top left area both surfaces share, without scaling; destination pixels outside it
// keep their content.
void CopyArea(Surface const& dst, Surface const& src)
{
    int w = std::min(dst.width, src.width);
    int h = std::min(dst.height, src.height);
    if (dst.format == src.format)
    {
        size_t rowBytes = static_cast<size_t>(w) * (dst.format.bits / 8);
        // Goes row by row because the pitches may differ even when the formats match. memmove
        // allows a source row that overlaps its destination row.
        for (int y = 0; y < h; y++)
            std::memmove(Row(dst, y), Row(src, y), rowBytes);
        return;
    }
    Codec in(src.format), out(dst.format);
    std::vector<UInt8> buffer;
    // When either side already is RGBA bytes, its own row serves as the intermediate one, which
    // saves the buffer and a second pass.
    bool direct = in.GetLayout() == kLayoutRGBA32 || out.GetLayout() == kLayoutRGBA32;
    if (!direct)
        buffer.resize(static_cast<size_t>(w) * 4);
    for (int y = 0; y < h; y++)
    {
        if (in.GetLayout() == kLayoutRGBA32)
            out.Encode(Row(src, y), Row(dst, y), w);
        else if (out.GetLayout() == kLayoutRGBA32)
            in.Decode(Row(src, y), Row(dst, y), w);
        else
        {
            in.Decode(Row(src, y), buffer.data(), w);
            out.Encode(buffer.data(), Row(dst, y), w);
        }
    }
}

// Each destination pixel takes the source pixel under its centre. Source rows are still read after
// destination rows have been written, so the two surfaces must not share memory; the same holds
// for ScaleBilinear.
void ScaleNearest(Surface const& dst, Surface const& src)
{
    Codec in(src.format), out(dst.format);
    std::vector<int> columns(static_cast<size_t>(dst.width));
    // Computes (x + 0.5) * source / destination in integers, doubled to avoid the half. From width
    // 4 to 2 the columns are 4 / 4 = 1 and 12 / 4 = 3; from 2 to 4 they are 0, 0, 1, 1.
    for (int x = 0; x < dst.width; x++)
        columns[static_cast<size_t>(x)] =
            std::min(src.width - 1, static_cast<int>((2 * static_cast<SInt64>(x) + 1) * src.width / (2 * static_cast<SInt64>(dst.width))));
    std::vector<UInt8> source(static_cast<size_t>(src.width) * 4), line(static_cast<size_t>(dst.width) * 4);
    int decodedRow = -1;
    for (int y = 0; y < dst.height; y++)
    {
        int sy = std::min(src.height - 1,
                          static_cast<int>((2 * static_cast<SInt64>(y) + 1) * src.height / (2 * static_cast<SInt64>(dst.height))));
        // When enlarging, neighbouring destination rows often map to the same source row, which
        // then is decoded once.
        if (sy != decodedRow)
        {
            in.Decode(Row(src, sy), source.data(), src.width);
            decodedRow = sy;
        }
        UInt32 const* from = reinterpret_cast<UInt32 const*>(source.data());
        UInt32* to = reinterpret_cast<UInt32*>(line.data());
        // Moves whole RGBA pixels as 32-bit units, so their channel order does not matter here.
        for (int x = 0; x < dst.width; x++)
            to[x] = from[columns[static_cast<size_t>(x)]];
        out.Encode(line.data(), Row(dst, y), dst.width);
    }
}

// Source tap pair and weight of the second tap (0..256) for each destination position.
struct Taps
{
    int first;
    int second;
    int weight;
};

// Fills one entry per destination position, used for columns and rows alike. From size 2 to 4 the
// positions are -64, 64, 192 and 320: the first is clamped to 0, the next two blend pixels 0 and 1
// with weights 64 and 192, and the last lands on pixel 1 with weight 0.
void MakeTaps(int sourceSize, int destinationSize, std::vector<Taps>& taps)
{
    taps.resize(static_cast<size_t>(destinationSize));
    for (int i = 0; i < destinationSize; i++)
    {
        // Centre-aligned position in 1/256 source pixels: ((i + 0.5) * s / d - 0.5) * 256.
        SInt64 pos = ((2 * static_cast<SInt64>(i) + 1) * sourceSize * 128) / destinationSize - 128;
        // Positions before the centre of the first pixel repeat that pixel. The clamp also keeps
        // the shift and mask below from working on a negative number.
        if (pos < 0)
            pos = 0;
        int first = static_cast<int>(pos >> 8);
        int weight = static_cast<int>(pos & 255);
        // From the centre of the last pixel onwards there is no right neighbour, so both taps name
        // the last pixel and index no further.
        if (first >= sourceSize - 1)
        {
            first = sourceSize - 1;
            weight = 0;
        }
        taps[static_cast<size_t>(i)] = {first, std::min(first + 1, sourceSize - 1), weight};
    }
}

struct BilinearScratch
{
    std::vector<Taps> columns, rows;
    std::vector<UInt8> upper, lower, line;
};

void ScaleBilinear(Surface const& dst, Surface const& src)
{
    Codec in(src.format), out(dst.format);
    // The taps and rows in buffers kept by the thread, so a texture scaled again takes no new memory.
    thread_local BilinearScratch scratch;
    std::vector<Taps>& columns = scratch.columns;
    std::vector<Taps>& rows = scratch.rows;
    MakeTaps(src.width, dst.width, columns);
    MakeTaps(src.height, dst.height, rows);
    size_t sourceBytes = static_cast<size_t>(src.width) * 4;
    std::vector<UInt8>& upper = scratch.upper;
    std::vector<UInt8>& lower = scratch.lower;
    std::vector<UInt8>& line = scratch.line;
    // resize keeps the capacity but also old bytes, so the rows hold data of an earlier call until
    // they are decoded again.
    upper.resize(sourceBytes);
    lower.resize(sourceBytes);
    line.resize(static_cast<size_t>(dst.width) * 4);
    // No row is loaded yet. These must start at -1 on each call, because the scratch rows may
    // belong to another surface.
    int upperRow = -1, lowerRow = -1;
    for (int y = 0; y < dst.height; y++)
    {
        Taps const& ty = rows[static_cast<size_t>(y)];
        if (ty.first != upperRow)
        {
            // Moving down one source row turns the old lower row into the upper one, so swapping
            // saves a decode. The row numbers must be swapped along with the buffers, or the test
            // on ty.second would accept the wrong content.
            if (ty.first == lowerRow)
                upper.swap(lower), std::swap(upperRow, lowerRow);
            else
                in.Decode(Row(src, ty.first), upper.data(), src.width), upperRow = ty.first;
        }
        // On the last source row both taps are equal, so that row is held in both buffers.
        // Enlarging 2 rows to 4 decodes rows 0 and 1 for the first line, nothing for the next two,
        // then row 1 again after the swap.
        if (ty.second != lowerRow)
        {
            in.Decode(Row(src, ty.second), lower.data(), src.width);
            lowerRow = ty.second;
        }
        UInt32 wy1 = static_cast<UInt32>(ty.weight), wy0 = 256 - wy1;
        UInt8* o = line.data();
        for (int x = 0; x < dst.width; x++, o += 4)
        {
            Taps const& tx = columns[static_cast<size_t>(x)];
            UInt32 wx1 = static_cast<UInt32>(tx.weight), wx0 = 256 - wx1;
            UInt8 const* a = &upper[static_cast<size_t>(tx.first) * 4];
            UInt8 const* b = &upper[static_cast<size_t>(tx.second) * 4];
            UInt8 const* c = &lower[static_cast<size_t>(tx.first) * 4];
            UInt8 const* d = &lower[static_cast<size_t>(tx.second) * 4];
            for (int k = 0; k < 4; k++)
            {
                // Each pair of weights sums to 256, so the result is scaled by 65536 and at most
                // 255 * 65536 + 32768, which fits 32 bits. Blending 0 and 255 with weight 64 in
                // equal rows gives 16320 * 256, which rounds from 63.75 to 64. Alpha is blended
                // like the colours, which are not weighted by it.
                UInt32 top = a[k] * wx0 + b[k] * wx1;
                UInt32 bottom = c[k] * wx0 + d[k] * wx1;
                o[k] = static_cast<UInt8>((top * wy0 + bottom * wy1 + 32768) >> 16);
            }
        }
        out.Encode(line.data(), Row(dst, y), dst.width);
    }
}
} // namespace

bool Blit(Surface const& destination, Surface const& source, int mode)
{
    if (!IsUsable(destination) || !IsUsable(source))
        return false;
    if (destination.format.isFloat || source.format.isFloat)
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return false;
    }
    bool sameSize = destination.width == source.width && destination.height == source.height;
    // Equal sizes need no resampling, so the mode is ignored for them. With kBlitCopy and
    // different sizes just the shared area is copied.
    if (mode == kBlitCopy || sameSize)
        CopyArea(destination, source);
    else if (mode == kBlitNearest)
        ScaleNearest(destination, source);
    else
        ScaleBilinear(destination, source);
    return true;
}

bool Clear(Surface const& destination, UInt8 r, UInt8 g, UInt8 b, UInt8 a, int mask)
{
    if (!IsUsable(destination))
        return false;
    if (destination.format.isFloat)
    {
        ErrorString("Clearing float images not supported in player");
        return false;
    }
    Codec codec(destination.format);
    // Bits outside keep must survive: channels the mask leaves out, and pixel bits that belong to
    // no channel.
    UInt32 keep = codec.MaskOf(mask);
    UInt32 value = codec.Pack(r, g, b, a) & keep;
    int bytes = codec.Bytes();
    // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. Clearing
    // colour in RGB565 gives keep 0xFFFF and takes the fast path; in ARGB4444 it gives 0x0FFF and
    // goes pixel by pixel.
    UInt32 const everyBit = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    if (keep == everyBit)
    {
        // Every bit is written: the first row is the pixel repeated by doubling copies, then every row
        // a copy of it.
        size_t rowBytes = static_cast<size_t>(destination.width) * static_cast<size_t>(bytes);
        UInt8* first = Row(destination, 0);
        StorePixel(first, bytes, value);
        // Each copy is no longer than the part already filled, so the ranges never overlap. For 5
        // pixels of 3 bytes the filled size goes 3, 6, 12, and the last copy is cut to the
        // remaining 3 bytes. Padding after the row is not touched.
        for (size_t filled = static_cast<size_t>(bytes); filled < rowBytes; filled *= 2)
            std::memcpy(first + filled, first, std::min(filled, rowBytes - filled));
        for (int y = 1; y < destination.height; y++)
            std::memcpy(Row(destination, y), first, rowBytes);
        return true;
    }
    for (int y = 0; y < destination.height; y++)
    {
        UInt8* p = Row(destination, y);
        // Reads each pixel back to merge the kept bits with the new ones.
        for (int x = 0; x < destination.width; x++, p += bytes)
            StorePixel(p, bytes, (LoadPixel(p, bytes) & ~keep) | value);
    }
    return true;
}

bool FlipY(Surface const& surface)
{
    if (!IsUsable(surface))
        return false;
    size_t rowBytes = static_cast<size_t>(surface.width) * static_cast<size_t>(surface.format.bits / 8);
    std::vector<UInt8> buffer(rowBytes);
    // Swaps rows from both ends towards the middle through a one-row buffer. With an odd height
    // the middle row stays where it is, and a single row is left unchanged. Padding bytes between
    // rows are not moved.
    for (int top = 0, bottom = surface.height - 1; top < bottom; top++, bottom--)
    {
        std::memcpy(buffer.data(), Row(surface, top), rowBytes);
        std::memcpy(Row(surface, top), Row(surface, bottom), rowBytes);
        std::memcpy(Row(surface, bottom), buffer.data(), rowBytes);
    }
    return true;
}
} // namespace Blitter

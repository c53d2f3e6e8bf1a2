// Row encoders from 8-bit RGBA. The SSE2 forms reduce channels with one multiply: for bytes v,
// ((v + c) * m) >> 16 equals (v * max + 127) / 255 with c, m = 8, 3856 (max 15), 4, 7972 (max 31) and
// 2, 16192 (max 63), for every v from 0 to 255 (the tests compare every value with the scalar form).

#include "Platform/Blitter/RowEncoders.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Blitter
{
namespace
{
inline void StoreWord(UInt8* dst, UInt32 v)
{
    dst[0] = static_cast<UInt8>(v);
    dst[1] = static_cast<UInt8>(v >> 8);
}

inline UInt32 Pixel565(UInt8 const* p)
{
    return (ReduceChannel(p[0], 31) << 11) | (ReduceChannel(p[1], 63) << 5) | ReduceChannel(p[2], 31);
}

inline UInt32 Pixel4444(UInt8 const* p)
{
    return (ReduceChannel(p[3], 15) << 12) | (ReduceChannel(p[0], 15) << 8) | (ReduceChannel(p[1], 15) << 4) |
           ReduceChannel(p[2], 15);
}

#if defined(__SSE2__)
// Four RGBA pixels with each byte reduced: bytes of lane k multiplied as lane k of add and mul.
inline __m128i ReduceBytes(__m128i px, __m128i add, __m128i mul)
{
    __m128i const zero = _mm_setzero_si128();
    __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_unpacklo_epi8(px, zero), add), mul);
    __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_unpackhi_epi8(px, zero), add), mul);
    return _mm_packus_epi16(lo, hi);
}

// The low 16 bits of the 32-bit lanes of a and b, in order, as eight 16-bit lanes.
inline __m128i PackLow16(__m128i a, __m128i b)
{
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// Reduced bytes r, g, b of each 32-bit lane to r << 11 | g << 5 | b.
inline __m128i Pack565(__m128i q)
{
    __m128i r = _mm_and_si128(_mm_slli_epi32(q, 11), _mm_set1_epi32(0xF800));
    __m128i g = _mm_and_si128(_mm_srli_epi32(q, 3), _mm_set1_epi32(0x07E0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(q, 16), _mm_set1_epi32(0x001F));
    return _mm_or_si128(_mm_or_si128(r, g), b);
}

// Reduced bytes r, g, b, a of each 32-bit lane to a << 12 | r << 8 | g << 4 | b.
inline __m128i Pack4444(__m128i q)
{
    __m128i a = _mm_and_si128(_mm_srli_epi32(q, 12), _mm_set1_epi32(0xF000));
    __m128i r = _mm_and_si128(_mm_slli_epi32(q, 8), _mm_set1_epi32(0x0F00));
    __m128i g = _mm_and_si128(_mm_srli_epi32(q, 4), _mm_set1_epi32(0x00F0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(q, 16), _mm_set1_epi32(0x000F));
    return _mm_or_si128(_mm_or_si128(a, r), _mm_or_si128(g, b));
}

// Four RGBA pixels to their twelve RGB bytes in the low bytes of the result.
inline __m128i PackRGB24(__m128i px)
{
    // In each 64-bit lane: the first pixel's three bytes, then the second's right after them.
    __m128i first = _mm_and_si128(px, _mm_set1_epi64x(0x0000000000FFFFFFLL));
    __m128i second = _mm_and_si128(_mm_srli_epi64(px, 8), _mm_set1_epi64x(0x0000FFFFFF000000LL));
    __m128i six = _mm_or_si128(first, second);
    // The upper lane's six bytes follow the lower lane's.
    return _mm_or_si128(_mm_move_epi64(six), _mm_slli_si128(_mm_unpackhi_epi64(six, _mm_setzero_si128()), 6));
}

// Reduction constants of a layout: the adds and multipliers of the r, g, b, a lanes, 16 bits each.
UInt64 const kAdd565 = 0x0000000400020004ull, kMul565 = 0x00001F243F401F24ull; // 4, 2, 4; 7972, 16192, 7972
UInt64 const kAdd4444 = 0x0008000800080008ull, kMul4444 = 0x0F100F100F100F10ull; // 8; 3856

// Eight pixels a loop: reduce, pack each pixel into the low 16 bits of its lane, narrow.
template<__m128i (*Pack)(__m128i)>
int EncodeRow16SSE2(UInt8 const* rgba, UInt8* dst, int count, UInt64 addLanes, UInt64 mulLanes)
{
    __m128i const add = _mm_set1_epi64x(SInt64(addLanes)), mul = _mm_set1_epi64x(SInt64(mulLanes));
    int i = 0;
    for (; i + 8 <= count; i += 8, rgba += 32, dst += 16)
    {
        __m128i a = ReduceBytes(_mm_loadu_si128(reinterpret_cast<__m128i const*>(rgba)), add, mul);
        __m128i b = ReduceBytes(_mm_loadu_si128(reinterpret_cast<__m128i const*>(rgba + 16)), add, mul);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), PackLow16(Pack(a), Pack(b)));
    }
    return i;
}

// The same sixteen pixels a loop where the processor has AVX2 (chosen at run time). Unpacks and packs
// work inside 128-bit halves, so only the final 16-bit pack needs its quarters reordered.
#define KRELO_AVX2 __attribute__((target("avx2")))
KRELO_AVX2 inline __m256i ReduceBytes8(__m256i px, __m256i add, __m256i mul)
{
    __m256i const zero = _mm256_setzero_si256();
    __m256i lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpacklo_epi8(px, zero), add), mul);
    __m256i hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpackhi_epi8(px, zero), add), mul);
    return _mm256_packus_epi16(lo, hi);
}

KRELO_AVX2 inline __m256i PackLow16x8(__m256i a, __m256i b)
{
    a = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
    b = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

KRELO_AVX2 inline __m256i Pack565x8(__m256i q)
{
    __m256i r = _mm256_and_si256(_mm256_slli_epi32(q, 11), _mm256_set1_epi32(0xF800));
    __m256i g = _mm256_and_si256(_mm256_srli_epi32(q, 3), _mm256_set1_epi32(0x07E0));
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(q, 16), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

KRELO_AVX2 inline __m256i Pack4444x8(__m256i q)
{
    __m256i a = _mm256_and_si256(_mm256_srli_epi32(q, 12), _mm256_set1_epi32(0xF000));
    __m256i r = _mm256_and_si256(_mm256_slli_epi32(q, 8), _mm256_set1_epi32(0x0F00));
    __m256i g = _mm256_and_si256(_mm256_srli_epi32(q, 4), _mm256_set1_epi32(0x00F0));
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(q, 16), _mm256_set1_epi32(0x000F));
    return _mm256_or_si256(_mm256_or_si256(a, r), _mm256_or_si256(g, b));
}

template<__m256i (*Pack)(__m256i)>
KRELO_AVX2 int EncodeRow16AVX2(UInt8 const* rgba, UInt8* dst, int count, UInt64 addLanes, UInt64 mulLanes)
{
    __m256i const add = _mm256_set1_epi64x(SInt64(addLanes)), mul = _mm256_set1_epi64x(SInt64(mulLanes));
    int i = 0;
    for (; i + 16 <= count; i += 16, rgba += 64, dst += 32)
    {
        __m256i a = ReduceBytes8(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(rgba)), add, mul);
        __m256i b = ReduceBytes8(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(rgba + 32)), add, mul);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), PackLow16x8(Pack(a), Pack(b)));
    }
    return i;
}
#undef KRELO_AVX2

int HardwareLevel()
{
    static int const level = __builtin_cpu_supports("avx2") ? 2 : 1;
    return level;
}
#else
int HardwareLevel()
{
    return 0;
}
#endif

int g_Limit = 2;

int Level()
{
    int hardware = HardwareLevel();
    return g_Limit < hardware ? g_Limit : hardware;
}
} // namespace

int SetRowEncoderLimit(int level)
{
    int previous = g_Limit;
    g_Limit = level;
    return previous;
}

void EncodeRGB24Row(UInt8 const* rgba, UInt8* dst, int count)
{
    int i = 0;
#if defined(__SSE2__)
    // Each group of four stores 16 bytes of which 12 count; the next group overwrites the rest, so the
    // vector loop stops while at least four pixels are left for the tail.
    if (Level() >= 1)
        for (; i + 8 <= count; i += 4, rgba += 16, dst += 12)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                             PackRGB24(_mm_loadu_si128(reinterpret_cast<__m128i const*>(rgba))));
#endif
    for (; i < count; i++, rgba += 4, dst += 3)
    {
        dst[0] = rgba[0];
        dst[1] = rgba[1];
        dst[2] = rgba[2];
    }
}

void EncodeRGB565Row(UInt8 const* rgba, UInt8* dst, int count)
{
    int i = 0;
#if defined(__SSE2__)
    if (Level() >= 2)
        i = EncodeRow16AVX2<Pack565x8>(rgba, dst, count, kAdd565, kMul565);
    else if (Level() >= 1)
        i = EncodeRow16SSE2<Pack565>(rgba, dst, count, kAdd565, kMul565);
#endif
    for (rgba += 4 * i, dst += 2 * i; i < count; i++, rgba += 4, dst += 2)
        StoreWord(dst, Pixel565(rgba));
}

void EncodeARGB4444Row(UInt8 const* rgba, UInt8* dst, int count)
{
    int i = 0;
#if defined(__SSE2__)
    if (Level() >= 2)
        i = EncodeRow16AVX2<Pack4444x8>(rgba, dst, count, kAdd4444, kMul4444);
    else if (Level() >= 1)
        i = EncodeRow16SSE2<Pack4444>(rgba, dst, count, kAdd4444, kMul4444);
#endif
    for (rgba += 4 * i, dst += 2 * i; i < count; i++, rgba += 4, dst += 2)
        StoreWord(dst, Pixel4444(rgba));
}
} // namespace Blitter

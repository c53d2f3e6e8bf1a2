/*
 * Computes 2D gradient noise on a 256-periodic lattice. Noise folds each coordinate to its
 * absolute value, splits it into a cell index and a fraction, hashes the four cell corners through
 * p, and blends the grad2 value of each corner by the faded fractions. NoiseNormalized shifts and
 * scales that result. The only shared data is the constant table.
 */
#include "Runtime/Math/PerlinNoise.h"

#include <cmath>

#include "Runtime/Math/MathConstants.h"

#define KRELO_PERLIN_PERMUTATION                                                                                     \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,      \
        240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, \
        33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146,   \
        158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25,  \
        63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, \
        109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, \
        59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,   \
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218,     \
        246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107,   \
        49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205,    \
        93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

// Stored twice so that hashing needs no second wrap: p[X] + Y + 1 is at most 255 + 255 + 1 = 511,
// the last index.
const int PerlinNoise::p[512] = {KRELO_PERLIN_PERMUTATION, KRELO_PERLIN_PERMUTATION};

#undef KRELO_PERLIN_PERMUTATION

namespace
{
// Goes from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join
// smoothly; Fade(0.5) = 0.125 * 4 = 0.5.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float LerpNoise(float t, float a, float b) { return a + t * (b - a); }

// From 2^24 on every float is an integer; reducing it modulo 256 keeps the lattice cell and keeps the
// conversion to int defined. Infinities and NaN count as 0.
inline float LatticeSafe(float a)
{
    // NaN fails this comparison too and so reaches the isfinite test.
    if (a < 16777216.0f)
        return a;
    return std::isfinite(a) ? std::fmod(a, 256.0f) : 0.0f;
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    // int() truncates toward zero, which equals floor only for non-negative input.
    x = LatticeSafe(std::fabs(x));
    y = LatticeSafe(std::fabs(y));
    const int ix = int(x);
    const int iy = int(y);
    const int X = ix & 255;
    const int Y = iy & 255;
    x -= float(ix);
    y -= float(iy);

    const float u = Fade(x);
    const float v = Fade(y);

    const int A = p[X] + Y;
    const int B = p[X + 1] + Y;
    const int AA = p[A], AB = p[A + 1], BA = p[B], BB = p[B + 1];

    // Each gradient takes the offset from its own corner, hence the - 1.0f terms.
    const float gAA = grad2(p[AA], x, y);
    const float gBA = grad2(p[BA], x - 1.0f, y);
    const float gAB = grad2(p[AB], x, y - 1.0f);
    const float gBB = grad2(p[BB], x - 1.0f, y - 1.0f);
    return LerpNoise(v, LerpNoise(u, gAA, gBA), LerpNoise(u, gAB, gBB));
}

float PerlinNoise::NoiseNormalized(float x, float y)
{
    return (Noise(x, y) + MathConstants::kNoiseOffset) / MathConstants::kNoiseScale;
}

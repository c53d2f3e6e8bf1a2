/*
 * Checks the random generator and the Perlin noise for exact, reproducible output. The generator
 * tests rely on equal seeds giving equal sequences: a second generator replays the draws of a
 * function under test, which reveals the number, order and use of those draws. The noise tests
 * check the permutation table first, then compare values with a fixture file, and finally cover
 * symmetry, lattice points and extreme coordinates. Changing the number or order of draws breaks
 * these tests even when the distribution stays right.
 */
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "MathTestUtils.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Random.h"

TEST(Rand, SequenceFromSeedZero)
{
    // The shared generator must not have been seeded or drawn from earlier in the same process, or
    // this fails.
    EXPECT_EQ(gScriptingRand.GetSeed(), 0u);
    Rand r;
    // From seed 0 the state becomes 0 · 214013 + 2531011 = 2531011, and shifting it right by 16
    // bits gives 38.
    EXPECT_EQ(r.Get(), 38);
    EXPECT_EQ(r.GetSeed(), 2531011u);
    EXPECT_EQ(r.Get(), 7719);
    // The recurrence wraps modulo 2^32.
    r.SetSeed(0xFFFFFFFFu);
    // The seed acts as -1 modulo 2^32, so the new state is 2531011 - 214013 = 2316998 and the draw
    // is 35.
    EXPECT_EQ(r.Get(), int(((0xFFFFFFFFu * 214013u + 2531011u) >> 16) & 0x7FFF));

    // Results stay in 0..32767, floats in 0..1.
    Rand s(12345);
    for (int i = 0; i < 10000; ++i)
    {
        const int v = s.Get();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    // The product must round to exactly 1, or the largest draw would miss the end of a float
    // range.
    EXPECT_EQ(32767 * MathConstants::kInv32767, 1.0f);
}

TEST(Rand, FloatRangeEndpoints)
{
    // Find seeds whose next draw is 32767 and 0; the float form then gives exactly min and max.
    UInt32 seedMax = 0, seedZero = 0;
    bool foundMax = false, foundZero = false;
    // The search needs no upper bound: the multiplier is odd, so each step maps 32-bit states one
    // to one and every draw value is reached from some seed.
    for (UInt32 seed = 0; !(foundMax && foundZero); ++seed)
    {
        Rand r(seed);
        const int v = r.Get();
        if (v == 32767 && !foundMax)
        {
            seedMax = seed;
            foundMax = true;
        }
        if (v == 0 && !foundZero)
        {
            seedZero = seed;
            foundZero = true;
        }
    }
    Rand a(seedMax);
    // The ends are reversed: the largest draw gives min and the draw 0 gives max.
    EXPECT_EQ(RangedRandom(a, -3.5f, 7.25f), -3.5f);
    Rand b(seedZero);
    EXPECT_EQ(RangedRandom(b, -3.5f, 7.25f), 7.25f);
}

TEST(Rand, IntegerRanges)
{
    Rand r(99);
    EXPECT_EQ(RangedRandom(r, 5, 5), 5);
    EXPECT_EQ(r.GetSeed(), 99u); // no draw

    // The upper bound is excluded, so 0 is the only possible result, yet a draw is still consumed,
    // unlike in the case of equal bounds.
    for (int i = 0; i < 50; ++i)
    {
        const UInt32 before = r.GetSeed();
        EXPECT_EQ(RangedRandom(r, 0, 1), 0);
        EXPECT_NE(r.GetSeed(), before);
    }

    // With the bounds reversed the first is still included and the second excluded: 3, 2 and 1
    // occur, 0 does not.
    std::set<int> seen;
    for (int i = 0; i < 300; ++i)
    {
        const int v = RangedRandom(r, 3, 0);
        ASSERT_TRUE(v == 1 || v == 2 || v == 3) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);

    // min + (Get mod (max - min)), one draw.
    Rand x(7), y(7);
    EXPECT_EQ(RangedRandom(x, -10, 20), -10 + y.Get() % 30);
    // The widest span does not overflow.
    for (int i = 0; i < 100; ++i)
    {
        // The span is 2^32 - 1 and fits only an unsigned type. A draw of at most 32767 is smaller
        // than the span, so the modulo leaves it alone and results stay near the minimum.
        const int v = RangedRandom(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::min() + 32768);
    }
}

TEST(Rand, UnitVectorsAndBall)
{
    // Equal seeds let b count the draws made through a, while c starts the ball test from the same
    // state.
    Rand a(0), b(0), c(0);
    const Vector3f v = RandomUnitVector(a);
    b.Get();
    b.Get();
    EXPECT_EQ(a.GetSeed(), b.GetSeed()); // two draws
    EXPECT_NEAR(Magnitude(v), 1.0f, 1e-6f);

    // Draw order: z first, then the angle.
    Rand d(0);
    // A uniform z with a uniform angle spreads points evenly over the sphere's surface.
    const float z = RangedRandom(d, -1.0f, 1.0f);
    const float angle = RangedRandom(d, 0.0f, MathConstants::kTwoPI);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.x, std::sqrt(1 - z * z) * std::cos(angle));

    const Vector3f p = RandomPointInsideUnitSphere(c);
    // e replays the direction and then draws once more for the radius. The cube root evens out the
    // density, because volume grows with the cube of the radius.
    Rand e(0);
    RandomUnitVector(e);
    const float t = e.GetFloat();
    EXPECT_EQ(c.GetSeed(), e.GetSeed()); // three draws
    EXPECT_TRUE(VectorNear(p, v * std::pow(t, MathConstants::kOneThird), 0));

    Rand f(4242);
    double sumZ = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const Vector3f u = RandomUnitVector(f);
        ASSERT_NEAR(Magnitude(u), 1.0f, 1e-5f);
        sumZ += u.z;
        ASSERT_LE(Magnitude(RandomPointInsideUnitSphere(f)), 1.0f + 1e-6f);
    }
    // z has a standard deviation of about 0.577, so the mean of 20000 samples varies by about
    // 0.004 and the limit is roughly five times that.
    EXPECT_NEAR(sumZ / 20000, 0.0, 0.02);
}

TEST(PerlinNoise, PermutationTable)
{
    const int head[] = {151, 160, 137, 91, 90, 15, 131, 13, 201, 95};
    const int tail[] = {215, 61, 156, 180};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PerlinNoise::p[i], head[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PerlinNoise::p[252 + i], tail[i]);
    std::set<int> values;
    for (int i = 0; i < 256; ++i)
    {
        values.insert(PerlinNoise::p[i]);
        // The repeated second half lets a lookup add up to 255 to a table value without wrapping
        // the index.
        EXPECT_EQ(PerlinNoise::p[i + 256], PerlinNoise::p[i]);
    }
    // 256 distinct values between 0 and 255 prove that the table is a permutation.
    EXPECT_EQ(values.size(), 256u);
    EXPECT_EQ(*values.begin(), 0);
    EXPECT_EQ(*values.rbegin(), 255);
}

TEST(PerlinNoise, MatchesTheReferenceImplementation)
{
    std::ifstream file(MathFixturePath("perlin.txt"));
    std::string line;
    int n = 0;
    while (std::getline(file, line))
    {
        double x, y, expected;
        std::istringstream(line) >> x >> y >> expected;
        EXPECT_NEAR(PerlinNoise::Noise(float(x), float(y)), expected, 2e-6) << x << " " << y;
        ++n;
    }
    // Also fails when the fixture cannot be opened, since the loop above would then check nothing.
    EXPECT_GE(n, 200);
}

TEST(PerlinNoise, LatticeMirrorAndNormalized)
{
    // At whole coordinates the offsets to the lattice point are zero, so its gradient contributes
    // nothing. The range passes 256 in both directions to cover the table's wrap.
    for (int x = -300; x <= 300; x += 7)
        for (int y = -300; y <= 300; y += 11)
            ASSERT_EQ(PerlinNoise::Noise(float(x), float(y)), 0.0f) << x << " " << y;

    for (float x = 0.1f; x < 20; x += 1.37f)
        for (float y = 0.05f; y < 20; y += 2.11f)
        {
            const float n = PerlinNoise::Noise(x, y);
            ASSERT_EQ(PerlinNoise::Noise(-x, y), n);
            ASSERT_EQ(PerlinNoise::Noise(x, -y), n);
            // The mapping takes -0.69 to 0 and 0.793 to 1, and is applied without clamping here.
            ASSERT_EQ(PerlinNoise::NoiseNormalized(x, y), (n + 0.69f) / 1.483f);
        }

    EXPECT_EQ(PerlinNoise::NoiseNormalized(0, 0), 0.69f / 1.483f);

    // Huge and non-finite coordinates stay defined: all are lattice points.
    EXPECT_EQ(PerlinNoise::Noise(3e9f, 1e20f), 0.0f);
    // A non-finite x acts as 0, while y keeps its fraction of 0.5, so the result is compared with
    // that point and not with zero.
    EXPECT_EQ(PerlinNoise::Noise(std::numeric_limits<float>::infinity(), 0.5f), PerlinNoise::Noise(0.0f, 0.5f));
    EXPECT_EQ(PerlinNoise::Noise(std::nanf(""), 0.5f), PerlinNoise::Noise(0.0f, 0.5f));

    // The gradient function of the reference for z = 0.
    EXPECT_EQ(grad2(0, 2, 3), 5);
    // Bit 0 negates the first term and bit 1 the second: hash 1 gives -2 + 3 = 1, and hash 3 gives
    // -2 - 3 = -5.
    EXPECT_EQ(grad2(1, 2, 3), 1);
    EXPECT_EQ(grad2(3, 2, 3), -5);
    EXPECT_EQ(grad2(4, 2, 3), 2);  // v = 0
    EXPECT_EQ(grad2(12, 2, 3), 5); // u = y, v = x
    // Only the low four bits count: 30 & 15 = 14, which gives y - x = 3 - 2 = 1.
    EXPECT_EQ(grad2(14 + 16, 2, 3), 1);
    EXPECT_EQ(grad2(13, 2, 3), -3);
}

// The script random generator from scripts: sequences from a seed against the engine generator,
// ranges at their ends, integer ranges over the whole int span, and the shapes of the point and
// rotation helpers.

#include "tests/Math/MathTestUtils.h"
#include "tests/Mono/ManagedCalls.h"

#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector2.h"

#include <climits>
#include <cmath>

namespace
{
void Seed(UInt32 seed)
{
    int value = static_cast<int>(seed);
    RunManaged("Random", "set_seed", {&value});
}

UInt32 CurrentSeed()
{
    return static_cast<UInt32>(As<int>(RunManaged("Random", "get_seed", {})));
}

float Value()
{
    return As<float>(RunManaged("Random", "get_value", {}));
}

// The seed whose next draw leaves the state at next: the generator step solved backwards.
UInt32 SeedBefore(UInt32 next)
{
    UInt32 inverse = 214013u; // Newton's iteration for the inverse modulo 2^32 of an odd multiplier
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    return (next - 2531011u) * inverse;
}
} // namespace

TEST(RandomApi, SequencesFollowTheEngineGeneratorFromASeed)
{
    // Seed 0: one draw gives 38/32767 and leaves the state at 2531011
    Seed(0);
    EXPECT_EQ(Value(), 38.0f * (1.0f / 32767.0f));
    EXPECT_EQ(CurrentSeed(), 2531011u);

    struct Case
    {
        UInt32 seed;
    };
    Case const seeds[] = {{1}, {12345}, {0xFFFFFFFFu}, {0x80000000u}};
    for (Case c : seeds)
    {
        Rand native(c.seed);
        Seed(c.seed);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Value(), native.GetFloat()) << c.seed << " draw " << i;
        float min = -3, max = 5;
        EXPECT_EQ(As<float>(RunManaged("Random", "Range", {&min, &max})), RangedRandom(native, min, max));
        EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("RandomProbes", "OnUnitSphere", {})), RandomUnitVector(native), 0.0f));
        EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("RandomProbes", "InsideUnitSphere", {})), RandomPointInsideUnitSphere(native), 0.0f));
        int low = -10, high = 10;
        EXPECT_EQ(As<int>(RunManaged("NativeOnlyProbes", "RandomRangeInt", {&low, &high})), RangedRandom(native, low, high));
        EXPECT_EQ(CurrentSeed(), native.GetSeed());
    }
}

TEST(RandomApi, RangesAtTheirEnds)
{
    // A draw of 0 gives max, a draw of 1 gives min
    struct EndCase
    {
        UInt32 nextState;
        float expected;
    };
    EndCase const ends[] = {{0x00000000u, 9.0f}, {0x7FFF0000u, -4.0f}};
    for (EndCase c : ends)
    {
        Seed(SeedBefore(c.nextState));
        float min = -4, max = 9;
        EXPECT_EQ(As<float>(RunManaged("Random", "Range", {&min, &max})), c.expected);
        EXPECT_EQ(CurrentSeed(), c.nextState);
    }
    // Equal float bounds still draw; equal int bounds do not
    Seed(77);
    float two = 2;
    EXPECT_EQ(As<float>(RunManaged("Random", "Range", {&two, &two})), 2.0f);
    EXPECT_NE(CurrentSeed(), 77u);
    Seed(77);
    int five = 5;
    EXPECT_EQ(As<int>(RunManaged("NativeOnlyProbes", "RandomRangeInt", {&five, &five})), 5);
    EXPECT_EQ(CurrentSeed(), 77u);

    // Integer ranges over the whole int span stay in range (the span is taken unsigned)
    struct IntCase
    {
        int min, max;
    };
    IntCase const spans[] = {{INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {-1, INT_MAX}, {INT_MAX, INT_MIN}};
    Seed(4242);
    for (IntCase c : spans)
        for (int i = 0; i < 50; ++i)
        {
            const int value = As<int>(RunManaged("NativeOnlyProbes", "RandomRangeInt", {&c.min, &c.max}));
            if (c.min < c.max)
            {
                EXPECT_GE(value, c.min);
                EXPECT_LT(value, c.max);
            }
            else
            {
                EXPECT_GT(value, c.max);
                EXPECT_LE(value, c.min);
            }
        }
}

TEST(RandomApi, CircleAndRotationShapes)
{
    Seed(2024);
    Rand native(2024);
    for (int i = 0; i < 64; ++i)
    {
        const Vector2f point = As<Vector2f>(RunManaged("NativeOnlyProbes", "UnitCircle", {}));
        // One draw for the direction, one for the radius
        const float angle = (1.0f - native.GetFloat()) * 6.2831855f;
        const float radius = std::pow(1.0f - native.GetFloat(), 0.5f);
        EXPECT_FLOAT_EQ(point.x, std::cos(angle) * radius);
        EXPECT_FLOAT_EQ(point.y, std::sin(angle) * radius);
        EXPECT_LE(point.x * point.x + point.y * point.y, 1.0f + 1e-6f);

        const Quaternionf q = As<Quaternionf>(RunManaged("RandomProbes", "Rotation", {}));
        Quaternionf expected(1.0f - 2.0f * native.GetFloat(), 0, 0, 0);
        expected.y = 1.0f - 2.0f * native.GetFloat();
        expected.z = 1.0f - 2.0f * native.GetFloat();
        expected.w = 1.0f - 2.0f * native.GetFloat();
        expected = NormalizeSafe(expected);
        if (expected.w < 0)
            expected = expected * -1.0f;
        EXPECT_TRUE(QuaternionNear(q, expected, 1e-6f));
        EXPECT_GE(q.w, 0.0f);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
    }
    EXPECT_EQ(CurrentSeed(), native.GetSeed());
}

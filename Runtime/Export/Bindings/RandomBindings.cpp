// The bindings of the script random generator: one linear congruential generator shared by every
// KreloEngine.Random member, seeded by the player's driver (the calendar time in a window, a fixed seed
// headless). Values, ranges, points in and on the unit circle and sphere, and uniform rotations.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>

namespace
{
// A point on the unit circle; one draw.
Vector2f RandomUnitVector2(Rand& r)
{
    const float angle = (1.0f - r.GetFloat()) * 6.2831855f;
    return Vector2f(std::cos(angle), std::sin(angle));
}

// Uniform in the unit disc; two draws.
Vector2f RandomPointInsideUnitCircle(Rand& r)
{
    const Vector2f v = RandomUnitVector2(r);
    const float radius = std::pow(1.0f - r.GetFloat(), 0.5f);
    return Vector2f(v.x * radius, v.y * radius);
}

// Four draws, x to w, each 1 - 2u; normalised (identity when too short), w kept non-negative.
Quaternionf RandomQuaternion(Rand& r)
{
    Quaternionf q;
    q.x = RangedRandom(r, -1.0f, 1.0f);
    q.y = RangedRandom(r, -1.0f, 1.0f);
    q.z = RangedRandom(r, -1.0f, 1.0f);
    q.w = RangedRandom(r, -1.0f, 1.0f);
    q = NormalizeSafe(q);
    if (q.w < 0.0f)
        q = q * -1.0f;
    return q;
}
} // namespace

KRELO_BINDING int Random_Get_Custom_PropSeed()
{
    return static_cast<int>(gScriptingRand.GetSeed());
}

KRELO_BINDING void Random_Set_Custom_PropSeed(int seed)
{
    gScriptingRand.SetSeed(static_cast<UInt32>(seed));
}

KRELO_BINDING float Random_Get_Custom_PropValue()
{
    return gScriptingRand.GetFloat();
}

// max when the draw is 0, min when it is 1
KRELO_BINDING float Random_CUSTOM_Range(float min, float max)
{
    return RangedRandom(gScriptingRand, min, max);
}

// [min, max) for min < max; min without a draw when they are equal
KRELO_BINDING int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RangedRandom(gScriptingRand, min, max);
}

KRELO_BINDING Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    return RandomPointInsideUnitSphere(gScriptingRand);
}

KRELO_BINDING Vector3f Random_Get_Custom_PropOnUnitSphere()
{
    return RandomUnitVector(gScriptingRand);
}

KRELO_BINDING void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output)
{
    *output = RandomPointInsideUnitCircle(gScriptingRand);
}

KRELO_BINDING Quaternionf Random_Get_Custom_PropRotation()
{
    return RandomQuaternion(gScriptingRand);
}

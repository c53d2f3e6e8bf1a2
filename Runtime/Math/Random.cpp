#include "Runtime/Math/Random.h"

#include <cmath>

Rand gScriptingRand; // constant-initialised: usable before any other static set-up

int RangedRandom(Rand& r, int min, int max)
{
    // The range is taken in unsigned 32 bits so that no span of two ints overflows.
    if (min < max)
    {
        const UInt32 range = UInt32(max) - UInt32(min);
        return int(UInt32(min) + UInt32(r.Get()) % range);
    }
    if (min > max)
    {
        const UInt32 range = UInt32(min) - UInt32(max);
        return int(UInt32(min) - UInt32(r.Get()) % range);
    }
    return min;
}

Vector3f RandomUnitVector(Rand& r)
{
    const float z = RangedRandom(r, -1.0f, 1.0f);
    const float angle = RangedRandom(r, 0.0f, MathConstants::kTwoPI);
    const float radius = std::sqrt(1.0f - z * z);
    return Vector3f(radius * std::cos(angle), radius * std::sin(angle), z);
}

Vector3f RandomPointInsideUnitSphere(Rand& r)
{
    const Vector3f v = RandomUnitVector(r);
    const float t = r.GetFloat();
    return v * std::pow(t, MathConstants::kOneThird);
}

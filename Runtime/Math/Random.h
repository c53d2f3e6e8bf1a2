#pragma once

#include "Runtime/Utilities/Types.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Vector3.h"

// Linear congruential generator; reproducible from its seed. Not synchronised: each user owns one.
class Rand
{
public:
    constexpr explicit Rand(UInt32 seed = 0) : m_Seed(seed) {}

    // Next integer, 0 to 32767.
    int Get()
    {
        m_Seed = m_Seed * 214013u + 2531011u;
        return int((m_Seed >> 16) & 0x7FFFu);
    }

    // Next float, 0 to 1 inclusive.
    float GetFloat() { return float(Get()) * MathConstants::kInv32767; }

    UInt32 GetSeed() const { return m_Seed; }
    void SetSeed(UInt32 seed) { m_Seed = seed; }

private:
    UInt32 m_Seed;
};

// The generator of the script API's random functions; seed 0 at start.
extern Rand gScriptingRand;

// min·t + max·(1 - t) for the next float t: exactly min when t is 1 and max when t is 0.
inline float RangedRandom(Rand& r, float min, float max)
{
    const float t = r.GetFloat();
    return min * t + max * (1.0f - t);
}

// [min, max) for min < max, (max, min] for min > max, min without a draw when they are equal.
int RangedRandom(Rand& r, int min, int max);

// Uniform on the unit sphere; two draws.
Vector3f RandomUnitVector(Rand& r);
// Uniform in the unit ball; three draws.
Vector3f RandomPointInsideUnitSphere(Rand& r);

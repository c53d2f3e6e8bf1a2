#pragma once

#include "Runtime/Utilities/Types.h"
#include <cstring>
#include <limits>

// Largest integer not greater than f, from the float's bits without touching the rounding mode.
// Values whose integer part does not fit in 31 bits, infinities and NaN saturate.
inline int FloorfToInt(float f)
{
    UInt32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const bool negative = (bits >> 31) != 0;
    const UInt32 magnitude = bits & 0x7FFFFFFFu;
    const int e = int((bits >> 23) & 0xFF) - 127;
    const UInt32 m = (bits & 0x7FFFFFu) | 0x800000u;

    if (e < 0)
        return (negative && magnitude != 0) ? -1 : 0; // |f| < 1: -0.5 floors to -1
    if (e >= 31)
    {
        if (e == 128 && (bits & 0x7FFFFFu) != 0) // NaN
            return 0;
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }

    UInt32 integerPart;
    bool hasFraction;
    if (e <= 23)
    {
        integerPart = m >> (23 - e);
        hasFraction = (m & ((1u << (23 - e)) - 1u)) != 0;
    }
    else
    {
        integerPart = m << (e - 23);
        hasFraction = false;
    }
    if (!negative)
        return int(integerPart);
    return -int(integerPart) - (hasFraction ? 1 : 0);
}

// a < b as a strict weak order over every float, NaN included: NaNs are equal and before every number.
inline bool FloatLessNaNFirst(float a, float b)
{
    return a < b || (a != a && b == b);
}

// f clamped to 0..1, then scaled to 0..255 rounding to nearest. NaN gives 0.
inline int FastNormalizedToByte(float f)
{
    if (!(f >= 0.0f))
        f = 0.0f;
    if (f > 1.0f)
        f = 1.0f;
    return int(f * 255.0f + 0.5f);
}

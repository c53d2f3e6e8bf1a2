#pragma once

// Bit helpers shared by layers, image sizes and mip chains.

#include "Runtime/Utilities/Types.h"

// The highest set bit of x (0 to 31); -1 for 0.
inline int HighestBit(UInt32 x)
{
    return x == 0 ? -1 : 31 - __builtin_clz(x);
}

inline bool IsPowerOfTwo(UInt32 x)
{
    return x != 0 && (x & (x - 1)) == 0;
}

// The smallest power of two not below x (1 for 0 and 1; 2^31 above it).
inline UInt32 NextPowerOfTwo(UInt32 x)
{
    if (x <= 1)
        return 1;
    return x > 0x80000000u ? 0x80000000u : 1u << (HighestBit(x - 1) + 1);
}

/*
 * Helpers for the math tests: access to the bits of a float, comparisons that print both values
 * when they fail, and the path of a fixture.
 */
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

inline UInt32 FloatBits(float f)
{
    UInt32 bits;
    /* Copying the bytes is the defined way to reinterpret them; reading through a cast pointer
       would break the aliasing rules. */
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

inline float BitsToFloat(UInt32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

inline ::testing::AssertionResult VectorNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    /* Written as a negated <= so that NaN fails; with > a NaN difference would pass. A tolerance
       of 0 demands equal components. */
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                                 << ", " << b.y << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

/* Compares component by component, so q and -q count as different although they describe the same
   rotation. */
inline ::testing::AssertionResult QuaternionNear(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                 << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w
                                                 << ")";
    return ::testing::AssertionSuccess();
}

inline std::string MathFixturePath(const char* name)
{
    /* KRELO_FIXTURES must expand to the fixture root directory, without the Math part. */
    return std::string(KRELO_FIXTURES) + "/Math/" + name;
}

/*
 * A plain triple of floats with its arithmetic, products, normalizing variants and linear
 * blending, all inline. The normalizing functions differ only in how they treat very short
 * vectors, so the choice between them matters at the call site. Functions that need rotations or
 * longer case handling are only declared at the end. Nothing here keeps state, and the asserts
 * hold the layout fixed for sharing raw memory.
 */
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Math/MathConstants.h"

// Three floats: points, directions and scales. The layout (x, y, z) is shared with the managed API.
class Vector3f
{
public:
    float x, y, z;

    Vector3f() = default; // not initialised
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // Reads three consecutive floats, so v must point to at least that many. It is explicit so
    // that a pointer does not turn into a vector unnoticed.
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }

    // Treats the three fields as an array. i must be 0, 1 or 2; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; } // no check for 0
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // Exact comparison: rounding differences count as unequal, and a NaN component makes a vector
    // unequal to itself.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    // The length at or below which NormalizeSafe gives up; also used as a tolerance in the
    // direction and orthogonalizing code.
    static constexpr float epsilon = MathConstants::kEpsilon;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    // These constants have the class's own type, which is incomplete until the closing brace, so
    // they are defined after it.
    static const Vector3f infinityVec;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;

    // Serialized form: type name "Vector3f", every transfer kind.
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The flag is added before any of the fields is transferred.
        transfer.AddMetaFlag(0x2000);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

inline constexpr Vector3f Vector3f::infinityVec{std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity()};
inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};

// Code that passes these vectors as raw memory depends on 12 bytes without padding, a virtual
// table or custom copying.
static_assert(sizeof(Vector3f) == 12 && std::is_standard_layout<Vector3f>::value &&
                  std::is_trivially_copyable<Vector3f>::value,
              "Vector3f layout is shared with managed code");

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Preferred for comparing distances, as it needs no root. Compare it with a squared limit.
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }

// Perpendicular to both inputs; x axis by y axis gives z axis. Swapping the arguments flips the
// sign, and parallel inputs give zero, so the result cannot be normalized without a check.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// No guard: a zero vector gives non-numbers.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }

// Zero when the length is not greater than epsilon.
inline Vector3f NormalizeSafe(const Vector3f& v)
{
    float len = Magnitude(v);
    // A NaN length fails this test too and yields zero.
    if (len > Vector3f::epsilon)
        return v / len;
    return Vector3f::zero;
}

// Exact 1/sqrt(f); 0 (and -0) are returned unchanged.
inline float FastInvSqrt(float f)
{
    // Without this, 0 would give infinity, and NormalizeFast would multiply it by zero components
    // into NaN.
    if (f == 0.0f)
        return f;
    return 1.0f / std::sqrt(f);
}

// A zero vector stays zero, but unlike NormalizeSafe there is no tolerance: a tiny vector whose
// square does not underflow is still scaled up.
inline Vector3f NormalizeFast(const Vector3f& v) { return v * FastInvSqrt(Dot(v, v)); }

// (1 - t)·a + t·b; t is not clamped.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    // The weights add up to 1. This form gives a at t = 0 and b at t = 1 for finite inputs, and
    // extrapolates outside that range.
    float s = 1.0f - t;
    return Vector3f(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z);
}

// Moves current towards target by at most maxDelta.
inline float ClampedMove(float current, float target, float maxDelta)
{
    // The sign of delta picks the direction, and its size is capped. From 5 towards 2 with
    // maxDelta 1, the result is 4; with maxDelta 10 it is exactly the full step to 2. A negative
    // maxDelta moves away from the target.
    float delta = target - current;
    if (delta > 0.0f)
        return current + (delta > maxDelta ? maxDelta : delta);
    return current - (-delta > maxDelta ? maxDelta : -delta);
}

// Returns target itself once it is within maxDistance.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
// maxAngle is in radians and limits the turn; maxMagnitudeDelta limits the change of length
// separately.
Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxAngle, float maxMagnitudeDelta);
// Direction spherically, length linearly; t is not clamped.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Changes both in place. u keeps its direction, and v is bent to be perpendicular to it, so the
// order of arguments matters.
void OrthoNormalize(Vector3f* u, Vector3f* v);
// As above, with w made perpendicular to both; a w that vanishes is replaced by the cross product
// of u and v.
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);

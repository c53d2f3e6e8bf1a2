/*
 * A plain pair of floats with component-wise arithmetic, named constants and a serialization hook.
 * Everything is inline and works on values, so no state is shared, and the asserts below the class
 * hold the memory layout fixed.
 */
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Math/MathConstants.h"

// Two floats. The layout (x, y) is shared with the managed API's value type.
class Vector2f
{
public:
    float x, y;

    Vector2f() = default; // not initialised
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Relies on y following x directly in memory. i must be 0 or 1; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    // No check for 0: the components then become infinite or not a number.
    Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    // Exact comparison without tolerance. 0 equals -0, and a vector holding a NaN is not equal
    // even to itself.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static constexpr float epsilon = MathConstants::kEpsilon;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    // Only declared here, because the class is still incomplete at this point. The definitions
    // follow below it.
    static const Vector2f infinityVec;
    static const Vector2f zero;
    static const Vector2f xAxis;
    static const Vector2f yAxis;

    // Serialized form: type name "Vector2f", every transfer kind.
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names and their order are part of the serialized form, so changing either affects
        // stored data.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

inline constexpr Vector2f Vector2f::infinityVec{std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity()};
inline constexpr Vector2f Vector2f::zero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::xAxis{1.0f, 0.0f};
inline constexpr Vector2f Vector2f::yAxis{0.0f, 1.0f};

// Stops the build if a virtual function, another field or a custom copy would break sharing the
// bytes.
static_assert(sizeof(Vector2f) == 8 && std::is_standard_layout<Vector2f>::value &&
                  std::is_trivially_copyable<Vector2f>::value,
              "Vector2f layout is shared with managed code");

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
// Avoids the square root, which is enough for comparing lengths.
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }
// t is not clamped. From (0, 0) to (10, 20), t = 0.25 gives (2.5, 5) and t = 1.5 runs past b to
// (15, 30).
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t)
{
    return Vector2f((1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y);
}

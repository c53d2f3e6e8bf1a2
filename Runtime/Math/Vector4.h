/*
 * A plain group of four floats with component-wise arithmetic and a four-term dot product, all
 * inline and without state. It builds on the three-float vector only for the constructor that adds
 * a fourth component.
 */
#pragma once

#include <type_traits>

#include "Runtime/Math/Vector3.h"

// Four floats (texture tiling and offsets, homogeneous points). Layout shared with the managed API.
class Vector4f
{
public:
    // Declaration order is the memory order that the index operators and GetPtr rely on.
    float x, y, z, w;

    Vector4f() = default; // not initialised
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // For homogeneous coordinates, inW = 1 lets a matrix's translation act on the point, while 0
    // leaves a direction untranslated.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

    // i must be 0 to 3; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector4f& operator+=(const Vector4f& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vector4f& operator-=(const Vector4f& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vector4f& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }

    // Exact on all four components, so two vectors with equal x, y and z still differ when w does.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    // Serialized form: type name "Vector3f", every transfer kind.
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(0x2000);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Guards the 16-byte layout: an added field or virtual function stops the build.
static_assert(sizeof(Vector4f) == 16 && std::is_standard_layout<Vector4f>::value &&
                  std::is_trivially_copyable<Vector4f>::value,
              "Vector4f layout is shared with managed code");

inline Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4f operator*(const Vector4f& v, float s) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
inline Vector4f operator*(float s, const Vector4f& v) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
// Divides w as well, and does not check s for 0.
inline Vector4f operator/(const Vector4f& v, float s) { return Vector4f(v.x / s, v.y / s, v.z / s, v.w / s); }
// Includes w: (1,0,0,1) and (0,1,0,1) give 1, although their first three components are
// perpendicular.
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The bindings of the math value types: spherical interpolation and orthonormalisation of vectors,
// quaternion constructors and conversions, matrix inversion and construction, box tests, the closest
// power of two and Perlin noise. Values arrive by address and results leave by value; the arithmetic
// is the math library's, a binding adds only its clamps and fallbacks. None of them raises.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Types.h"

namespace
{
const float kDegToRad = 0.0174532924f;

// [0, 1]; NaN passes unchanged.
float ClampInterpolation(float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return t;
}

// The rotation taking the z axis onto a direction of non-zero length.
Quaternionf FromZAxis(const Vector3f& direction, float length)
{
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f::zAxis, direction / length);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
} // namespace

KRELO_BINDING Vector3f Vector3_CUSTOM_Slerp(Vector3f const& from, Vector3f const& to, float t)
{
    return Slerp(from, to, ClampInterpolation(t));
}

KRELO_BINDING void Vector3_CUSTOM_Internal_OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
{
    OrthoNormalize(normal, tangent);
}

KRELO_BINDING void Vector3_CUSTOM_Internal_OrthoNormalize3(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
{
    OrthoNormalize(normal, tangent, binormal);
}

KRELO_BINDING Vector3f Vector3_CUSTOM_RotateTowards(Vector3f const& current, Vector3f const& target, float maxRadiansDelta,
                                                    float maxMagnitudeDelta)
{
    return RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_AngleAxis(float angle, Vector3f const& axis)
{
    return AxisAngleToQuaternionSafe(axis, angle / 360.0f * 2.0f * MathConstants::kPI);
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_FromToRotation(Vector3f const& fromDirection, Vector3f const& toDirection)
{
    return FromToQuaternionSafe(fromDirection, toDirection);
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_LookRotation(Vector3f const& forward, Vector3f const& upwards)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, upwards, &result))
        return result;
    // Up parallel to forward, or too short: the shortest arc from the z axis
    const float length = Magnitude(forward);
    if (length > Vector3f::epsilon)
        return FromZAxis(forward, length);
    // The source and line the log names are fixed ones, not this file's.
    DebugStringToFile("Look rotation viewing vector is zero", 0, "Runtime/Export/Generated/Math", 39, kModeLog);
    return result;
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_Slerp(Quaternionf const& from, Quaternionf const& to, float t)
{
    return Slerp(from, to, ClampInterpolation(t));
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_Lerp(Quaternionf const& from, Quaternionf const& to, float t)
{
    return Lerp(from, to, ClampInterpolation(t));
}

// The conjugate: the inverse of unit quaternions only
KRELO_BINDING Quaternionf Quaternion_CUSTOM_Inverse(Quaternionf const& rotation)
{
    return Conjugate(rotation);
}

KRELO_BINDING Vector3f Quaternion_CUSTOM_Internal_ToEulerRad(Quaternionf const& rotation)
{
    return QuaternionToEuler(NormalizeSafe(rotation));
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_Internal_FromEulerRad(Vector3f const& euler)
{
    return EulerToQuaternion(euler);
}

KRELO_BINDING void Quaternion_CUSTOM_Internal_ToAxisAngleRad(Quaternionf const& q, Vector3f* axis, float* angle)
{
    QuaternionToAxisAngle(NormalizeSafe(q), axis, angle);
}

KRELO_BINDING Quaternionf Quaternion_CUSTOM_AxisAngle(Vector3f const& axis, float angle)
{
    return AxisAngleToQuaternionSafe(axis, angle);
}

// A singular matrix gives the zero matrix
KRELO_BINDING Matrix4x4f Matrix4x4_CUSTOM_Inverse(Matrix4x4f const& m)
{
    Matrix4x4f result = m;
    InvertMatrix4x4_Full(result.GetPtr(), result.GetPtr());
    return result;
}

KRELO_BINDING Matrix4x4f Matrix4x4_CUSTOM_Transpose(Matrix4x4f const& m)
{
    Matrix4x4f result = m;
    result.Transpose();
    return result;
}

KRELO_BINDING MonoBoolean Matrix4x4_CUSTOM_Invert(Matrix4x4f const& inMatrix, Matrix4x4f* dest)
{
    return InvertMatrix4x4_Full(inMatrix.GetPtr(), dest->GetPtr());
}

// Bound directly to the property of the value type: the runtime passes the address of the matrix
KRELO_BINDING MonoBoolean Matrix4x4_Get_Custom_PropIsIdentity(Matrix4x4f const& self)
{
    return self.IsIdentity(Vector3f::epsilon);
}

KRELO_BINDING Matrix4x4f Matrix4x4_CUSTOM_TRS(Vector3f const& pos, Quaternionf const& q, Vector3f const& s)
{
    Matrix4x4f result;
    result.SetTRS(pos, q, s);
    return result;
}

KRELO_BINDING Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

KRELO_BINDING Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

KRELO_BINDING MonoBoolean Bounds_CUSTOM_Internal_Contains(AABB const& bounds, Vector3f const& point)
{
    return bounds.IsInside(point);
}

KRELO_BINDING float Bounds_CUSTOM_Internal_SqrDistance(AABB const& bounds, Vector3f const& point)
{
    return CalculateSqrDistance(point, bounds);
}

// The entry distance, negative from inside the box, in units of the direction's length
KRELO_BINDING MonoBoolean Bounds_CUSTOM_Internal_IntersectRay(Ray const& ray, AABB const& bounds, float* distance)
{
    return IntersectRayAABB(ray, bounds, distance);
}

// On the unsigned bits: a value half-way between two powers rounds up; negative values give 0,
// except -2^31, and values from 3·2^29 up give 2^31 read as int32.
KRELO_BINDING int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const UInt32 bits = UInt32(value);
    UInt32 v = bits - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    const UInt32 next = v + 1u;
    const UInt32 prev = next >> 1;
    const UInt32 result = bits - prev >= next - bits ? next : prev;
    return static_cast<int>(result); // 2^31 wraps to -2^31
}

KRELO_BINDING float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return PerlinNoise::NoiseNormalized(x, y);
}

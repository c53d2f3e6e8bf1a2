/*
 * Blends quaternions and converts them to and from Euler angles, matrices and pairs of directions.
 * Matrix3x3f is the common intermediate: QuaternionToEuler reads its angles from one, while
 * FromToQuaternion and LookRotationToQuaternion build one and finish in MatrixToQuaternion, which
 * normalises. QuaternionToMatrix uses its input as given, so a quaternion that is not of unit
 * length gives a matrix that is not a pure rotation.
 */
#include "Runtime/Math/Quaternion.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf r;
    // q and -q are the same rotation; a negative dot product means b lies on the far side, so its
    // negation gives the shorter arc.
    if (Dot(a, b) < 0.0f)
        r = a + t * (-b - a);
    else
        r = a + t * (b - a);
    return Normalize(r);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf c = b;
    if (d < 0.0f)
    {
        c = -b;
        d = -d;
    }
    // As d nears 1, sin(angle) goes to 0 and invSin grows without bound, so close rotations use
    // Lerp instead. The division by sin(angle) keeps unit inputs at unit length: for d = 0.5 and t
    // = 0.5 both weights are sin 30 / sin 60, about 0.577.
    if (d < MathConstants::kQuaternionSlerpLinear)
    {
        const float angle = std::acos(d);
        const float invSin = 1.0f / std::sin(angle);
        return (a * std::sin((1.0f - t) * angle) + c * std::sin(t * angle)) * invSin;
    }
    return Lerp(a, c, t);
}

Quaternionf EulerToQuaternion(const Vector3f& e)
{
    const float cx = std::cos(e.x * 0.5f), sx = std::sin(e.x * 0.5f);
    const float cy = std::cos(e.y * 0.5f), sy = std::sin(e.y * 0.5f);
    const float cz = std::cos(e.z * 0.5f), sz = std::sin(e.z * 0.5f);
    const Quaternionf qX(sx, 0.0f, 0.0f, cx);
    const Quaternionf qY(0.0f, sy, 0.0f, cy);
    const Quaternionf qZ(0.0f, 0.0f, sz, cz);
    return (qY * qX) * qZ;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

namespace
{
// Writes the rotation of q (not normalised) into a column-major matrix with the given column stride.
template <int kStride>
inline void WriteRotation(const Quaternionf& q, float* m)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    // Element (row, column) is at row + column * kStride. A quarter turn about Z has z = w =
    // 0.7071, so zz and wz are 1: column 0 becomes (0, 1, 0), taking X to Y.
    m[0 + 0 * kStride] = 1.0f - (yy + zz);
    m[0 + 1 * kStride] = xy - wz;
    m[0 + 2 * kStride] = xz + wy;
    m[1 + 0 * kStride] = xy + wz;
    m[1 + 1 * kStride] = 1.0f - (xx + zz);
    m[1 + 2 * kStride] = yz - wx;
    m[2 + 0 * kStride] = xz - wy;
    m[2 + 1 * kStride] = yz + wx;
    m[2 + 2 * kStride] = 1.0f - (xx + yy);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation<3>(q, m.m_Data);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation<4>(q, m.m_Data);
    // WriteRotation fills only the 3x3 part; the rest must be set here because the matrix may be
    // uninitialised.
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
    m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation, trace + 1 is 4w², so this branch divides by a root above 1. The identity has
    // trace 3, giving s = 2 and w = 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        // With w small, the largest diagonal element selects the largest of x, y and z, which
        // keeps the divisor away from 0. A half turn about X has diagonal (1, -1, -1): i = 0, s =
        // 2, q.x = 1.
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    q = Normalize(q);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    const float lf = Magnitude(from);
    const float lt = Magnitude(to);
    // Tested before the divisions below, which a zero vector would turn into NaN.
    if (lf < Vector3f::epsilon || lt < Vector3f::epsilon)
        return Quaternionf::identity();
    return FromToQuaternion(from / lf, to / lt);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *out);
    return true;
}

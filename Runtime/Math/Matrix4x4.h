#pragma once

#include <cmath>
#include <type_traits>

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Quaternionf;

// 4x4 float matrix stored column-major (the layout OpenGL ES expects): row r, column c at index r + 4c.
// Columns 0..2 of rows 0..2 are the linear part, indices 12, 13, 14 the translation.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default; // not initialised
    explicit Matrix4x4f(const Matrix3x3f& m);
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator()(int row, int column) { return m_Data[row + column * 4]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& SetIdentity();
    // this := this·b.
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    // fovy in degrees; the OpenGL perspective matrix (view down -Z, depth -1..1).
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    // this := this·S(s).
    Matrix4x4f& Scale(const Vector3f& s);
    // this := this·T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // T(pos)·R(rot).
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& rot);
    // T(pos)·R(rot)·S(scale).
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& rot, const Vector3f& scale);
    // R(rot)^-1·T(-pos), the inverse of SetTR for a unit quaternion.
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& rot);
    Matrix4x4f& Transpose();

    // Every element differs from the identity's by strictly less than epsilon.
    bool IsIdentity(float epsilon) const;
    // No element is infinite or NaN.
    bool IsFinite() const;

    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Matrix4x4f& SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x; m_Data[13] = v.y; m_Data[14] = v.z;
        return *this;
    }

    // Rows 0..2 of M·(v, 1); row 3 is ignored.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    void MultiplyPoint3(const Vector3f& v, Vector3f& out) const { out = MultiplyPoint3(v); }

    // The linear part times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    void MultiplyVector3(const Vector3f& v, Vector3f& out) const { out = MultiplyVector3(v); }

    // Projects with all four rows; false and (0, 0, 0) when |w| is not above 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;

    // Exact when the linear part is a pure rotation.
    Vector3f InverseMultiplyPoint3Affine(const Vector3f& p) const
    {
        Vector3f d(p.x - m_Data[12], p.y - m_Data[13], p.z - m_Data[14]);
        return InverseMultiplyVector3Affine(d);
    }
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[4] * v.x + m_Data[5] * v.y + m_Data[6] * v.z,
                        m_Data[8] * v.x + m_Data[9] * v.y + m_Data[10] * v.z);
    }

    // Serialized form: type name "Matrix4x4f", sixteen floats "e<row><column>" in row-major order.
    static constexpr bool kTransferHoldsNoReferences = true;
    static char const* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static char const* const names[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; row++)
            for (int column = 0; column < 4; column++)
                transfer.Transfer(m_Data[row + 4 * column], names[row * 4 + column]);
    }
};

static_assert(sizeof(Matrix4x4f) == 64 && std::is_standard_layout<Matrix4x4f>::value &&
                  std::is_trivially_copyable<Matrix4x4f>::value,
              "Matrix4x4f layout is shared with managed code and the graphics device");

// a·b: result(r,c) = sum over k of a(r,k)·b(k,c).
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    for (int c = 0; c < 4; ++c)
    {
        const float* bc = b.m_Data + c * 4;
        for (int row = 0; row < 4; ++row)
            r.m_Data[row + c * 4] = a.m_Data[row] * bc[0] + a.m_Data[row + 4] * bc[1] +
                                    a.m_Data[row + 8] * bc[2] + a.m_Data[row + 12] * bc[3];
    }
    return r;
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);

// General inverse by Gauss-Jordan elimination with partial pivoting; in and out may be the same array.
// A singular matrix gives 16 zeros and false.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine matrix (row 3 is (0, 0, 0, 1)); 16 zeros and false when the 3x3 part is singular.
bool InvertMatrix4x4_General3D(const float* in, float* out);

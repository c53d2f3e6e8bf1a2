#pragma once

#include <type_traits>

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// 3x3 float matrix stored column-major: row r, column c at index r + 3c. Points are column vectors.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default; // not initialised
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator()(int row, int column) { return m_Data[row + column * 3]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& operator*=(const Matrix3x3f& b);

    // Columns 0, 1, 2 := x, y, z.
    Matrix3x3f& SetOrthoNormalBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0, 1, 2 := x, y, z.
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& s);
    // The axis must be unit length; angle in radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation turning the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& Transpose();

    // A singular matrix becomes all zeros and false is returned.
    bool Invert();
    // Invert, then Transpose: the normal matrix.
    Matrix3x3f& InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
};

static_assert(sizeof(Matrix3x3f) == 36 && std::is_standard_layout<Matrix3x3f>::value &&
                  std::is_trivially_copyable<Matrix3x3f>::value,
              "Matrix3x3f is nine floats");

// R(axis, angle) as nine floats in Matrix3x3f order; the axis must be unit length.
void GetRotMatrixNormVec(float* out, const float* axis, float angle);
// Rotation matrix taking the unit vector from onto the unit vector to; mtx[r][c] is row r, column c.
void fromToRotation(const float* from, const float* to, float mtx[3][3]);
// Inverse of the Euler convention (R = RY·RX·RZ). False at the poles, with a usable result.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
// Brings each angle into [-0.0001, 2·pi - 0.0001] with at most one correction of 2·pi.
void MakePositive(Vector3f& euler);
// +Z onto view, +Y towards up. False, m untouched, when view is zero or parallel to up.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);

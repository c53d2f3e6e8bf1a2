/*
 * Builds, multiplies and inverts 3x3 matrices and converts rotations from an axis and angle, a
 * pair of directions or a view direction, and back to Euler angles. The axis-angle and from-to
 * setters delegate to free functions that work on raw arrays. Inversion borrows the 4x4
 * elimination by widening the matrix and cutting the result back. Angles are in radians, and
 * MatrixToEuler passes its results through MakePositive on both of its exits.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>
#include <utility>

#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& inM)
{
    // Copy b first so that m *= m works.
    const Matrix3x3f b = inM;
    for (int r = 0; r < 3; ++r)
    {
        // Each new element of the row needs all three old ones, so they are saved before the first
        // is overwritten.
        float row[3] = {Get(r, 0), Get(r, 1), Get(r, 2)};
        for (int c = 0; c < 3; ++c)
            Get(r, c) = row[0] * b.Get(0, c) + row[1] * b.Get(1, c) + row[2] * b.Get(2, c);
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // For an orthonormal basis the transpose is the inverse, so this matrix takes x to (1,0,0), y
    // to (0,1,0) and z to (0,0,1).
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    GetRotMatrixNormVec(m_Data, axis.GetPtr(), angle);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = mtx[r][c];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The added row and column are those of the identity, so the upper 3x3 block of the 4x4
    // inverse is the 3x3 inverse. Passing the same pointer twice works because the elimination
    // copies its input first.
    Matrix4x4f m(*this);
    bool ok = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    *this = Matrix3x3f(m);
    return ok;
}

Matrix3x3f& Matrix3x3f::InvertTranspose()
{
    // A scale of (2,1,1) becomes (0.5,1,1), which keeps normals perpendicular to the stretched
    // surface. A singular matrix ends as all zeros.
    Invert();
    Transpose();
    return *this;
}

void GetRotMatrixNormVec(float* out, const float* axis, float angle)
{
    const float nx = axis[0], ny = axis[1], nz = axis[2];
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Rodrigues' formula: c on the diagonal, t times the products of axis components, and s times
    // the cross-product terms. For axis (0,0,1) and a quarter turn, out[1] is 1 and out[3] is -1,
    // so +X goes to +Y.
    const float t = 1.0f - c;
    // index r + 3c
    out[0] = c + nx * nx * t;
    out[3] = nx * ny * t - nz * s;
    out[6] = nx * nz * t + ny * s;
    out[1] = nx * ny * t + nz * s;
    out[4] = c + ny * ny * t;
    out[7] = ny * nz * t - nx * s;
    out[2] = nx * nz * t - ny * s;
    out[5] = ny * nz * t + nx * s;
    out[8] = c + nz * nz * t;
}

// The construction of Moller and Hughes, "Efficiently building a matrix to rotate one vector to
// another"; comparisons in double precision.
void fromToRotation(const float* from, const float* to, float mtx[3][3])
{
    const Vector3f f(from), t(to);
    const float e = Dot(f, t);
    const Vector3f v = Cross(f, t);
    const double kEps = 0.000001;

    // Nearly parallel vectors are handled apart because Dot(v, v) tends to 0 and the general case
    // divides by it.
    if ((double)e > 1.0 - kEps)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = r == c ? 1.0f : 0.0f;
    }
    else if ((double)e < -1.0 + kEps)
    {
        // Opposite vectors leave the turning axis open, so a perpendicular is chosen: the cross
        // product of f with the X axis, or with the Y axis when f lies almost along X.
        Vector3f left(0.0f, f.z, -f.y);
        if ((double)Dot(left, left) < kEps)
            left = Vector3f(-f.z, 0.0f, f.x);
        left *= 1.0f / std::sqrt(Dot(left, left));
        const Vector3f up = Cross(left, f);
        // A half turn about up: up is kept while f and left are reversed. The matrix is symmetric,
        // so the upper triangle is computed and then mirrored.
        for (int r = 0; r < 3; ++r)
            for (int c = r; c < 3; ++c)
                mtx[r][c] = up[r] * up[c] - f[r] * f[c] - left[r] * left[c];
        mtx[1][0] = mtx[0][1];
        mtx[2][0] = mtx[0][2];
        mtx[2][1] = mtx[1][2];
    }
    else
    {
        // For unit vectors this equals 1 / (1 + e). From X to Y, e is 0, v is (0,0,1) and h is 1,
        // so mtx[1][0] is 1 and mtx[0][1] is -1.
        const float h = (float)((1.0 - (double)e) / (double)Dot(v, v));
        mtx[0][0] = e + h * v.x * v.x;
        mtx[1][1] = e + h * v.y * v.y;
        mtx[2][2] = e + h * v.z * v.z;
        mtx[0][1] = h * v.x * v.y - v.z;
        mtx[1][0] = h * v.x * v.y + v.z;
        mtx[0][2] = h * v.x * v.z + v.y;
        mtx[2][0] = h * v.x * v.z - v.y;
        mtx[1][2] = h * v.y * v.z - v.x;
        mtx[2][1] = h * v.y * v.z + v.x;
    }
}

void MakePositive(Vector3f& euler)
{
    for (int i = 0; i < 3; ++i)
    {
        if (euler[i] < MathConstants::kMakePositiveLow)
            euler[i] += MathConstants::kTwoPI;
        else if (euler[i] > MathConstants::kMakePositiveHigh)
            euler[i] -= MathConstants::kTwoPI;
    }
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    const float m12 = m.Get(1, 2);
    // In this convention m(1,2) is -sin(x). Both atan2 argument pairs carry the factor cos(x),
    // which cancels here but tends to 0 near a pole, where y and z can no longer be told apart.
    if (m12 < MathConstants::kEulerPole && m12 > -MathConstants::kEulerPole)
    {
        euler.x = std::asin(-m12);
        euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        MakePositive(euler);
        return true;
    }
    if (m12 <= -MathConstants::kEulerPole)
    {
        // At a pole just one combined turn of y and z can be recovered; it all goes to y and z is
        // set to 0.
        euler.x = MathConstants::kHalfPI;
        euler.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0f;
    }
    else
    {
        euler.x = -MathConstants::kHalfPI;
        euler.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0f;
    }
    MakePositive(euler);
    return false;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    Vector3f z = view;
    float len = Magnitude(z);
    if (len < Vector3f::epsilon)
        return false;
    z /= len;

    // up is not normalised, so the length of x is |up| times the sine of the angle to view; a very
    // short up fails the test below just as a parallel one does.
    Vector3f x = Cross(up, z);
    len = Magnitude(x);
    if (len < Vector3f::epsilon)
        return false;
    x /= len;

    Vector3f y = Cross(z, x);
    // y is unit length when x and z are unit and perpendicular, so this rejects a basis spoiled by
    // rounding.
    if (std::fabs(Dot(y, y) - 1.0f) >= MathConstants::kLookRotationOrtho)
        return false;

    m->SetOrthoNormalBasis(x, y, z);
    return true;
}

/*
 * Builds projection, translation, rotation and scale matrices, transforms points with them and
 * inverts them. Storage is column-major, with element (r, c) at r + 4c and the translation in
 * elements 12 to 14, and points are column vectors, so the rightmost factor of a product acts
 * first. There are two inverses: a pivoting Gauss-Jordan elimination for arbitrary matrices and a
 * cofactor version for affine ones. Both write all zeros and return false when they give up, and
 * both accept the same array as input and output.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
}

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // Same sums as operator*; going through a copy keeps m *= m correct.
    *this = *this * b;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the vertical field of view, from degrees to radians: fovy 90 gives pi/4 and a cotangent
    // of 1.
    const float a = fovy * 0.5f / 360.0f * 2.0f * MathConstants::kPI;
    const float cotangent = std::cos(a) / std::sin(a);
    const float deltaZ = zNear - zFar;
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0f;
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    // Depth runs from -1 at the near plane to 1 at the far plane, looking down -Z. For near 1 and
    // far 3 the two terms are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3. The -1 in
    // row 3 makes w equal to -z.
    Get(2, 2) = (zFar + zNear) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // The identity supplies the zeros and the last row (0,0,0,1), so w stays 1. With left 0 and
    // right 10, x = 10 maps to 2 - 1 = 1.
    SetIdentity();
    const float dx = right - left, dy = top - bottom, dz = zFar - zNear;
    Get(0, 0) = 2.0f / dx;
    Get(0, 3) = -(right + left) / dx;
    Get(1, 1) = 2.0f / dy;
    Get(1, 3) = -(top + bottom) / dy;
    Get(2, 2) = -2.0f / dz;
    Get(2, 3) = -(zFar + zNear) / dz;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    Matrix3x3f m;
    m.SetOrthoNormalBasisInverse(x, y, z);
    *this = Matrix4x4f(m);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Multiplies by the scale on the right, so points are scaled before the existing transform;
    // the translation column stays as it is. Row 3 takes part, which keeps this correct for
    // projections.
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[r + 4] *= s.y;
        m_Data[r + 8] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Multiplies by a translation on the right, so t is measured in the matrix's local axes. Just
    // column 3 changes and it is not an input to another row, so this works in place.
    for (int r = 0; r < 4; ++r)
        m_Data[r + 12] += m_Data[r] * t.x + m_Data[r + 4] * t.y + m_Data[r + 8] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    return SetPosition(t);
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& rot)
{
    QuaternionToMatrix(rot, *this);
    return SetPosition(pos);
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& rot, const Vector3f& scale)
{
    QuaternionToMatrix(rot, *this);
    // Scaling columns, not rows, applies the scale before the rotation: scale (2,1,1) stretches
    // along the object's own X axis.
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[r + 4] *= scale.y;
        m_Data[r + 8] *= scale.z;
    }
    return SetPosition(pos);
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& rot)
{
    // The inverse of translate-after-rotate subtracts pos first and then rotates back, which is
    // why Translate follows the rotation. The conjugate is the inverse rotation only for a unit
    // quaternion.
    QuaternionToMatrix(Conjugate(rot), *this);
    return Translate(-pos);
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Columns start at r + 1 so that each pair is swapped once; a full loop would swap everything
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

bool Matrix4x4f::IsFinite() const
{
    for (float v : m_Data)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const float expected = r == c ? 1.0f : 0.0f;
            // Written as a negated "less than" so that NaN counts as a mismatch. The comparison is
            // strict, so an epsilon of 0 rejects even an exact identity.
            if (!(std::fabs(Get(r, c) - expected) < epsilon))
                return false;
        }
    return true;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    const float x = m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12];
    const float y = m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13];
    const float z = m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14];
    const float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
    // A w this close to 0 has no usable projection. Negative w is still divided, so true does not
    // mean that the point is in front of the camera.
    if (std::fabs(w) > MathConstants::kPerspectiveMinW)
    {
        const float invW = 1.0f / w;
        out = Vector3f(x * invW, y * invW, z * invW);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyPoint3(in[i]);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

namespace
{
// One working row [M | I] of the Gauss-Jordan elimination.
struct EliminationRow
{
    // Elements 0 to 3 hold the matrix being reduced, 4 to 7 the half that becomes the inverse.
    float v[8];
};

// Swaps so that the row with the larger |pivot| in column col sits higher.
inline void PivotUp(EliminationRow*& upper, EliminationRow*& lower, int col)
{
    // Swaps pointers, not contents. Both halves of a row travel together, so no permutation has to
    // be undone later.
    if (std::fabs(lower->v[col]) > std::fabs(upper->v[col]))
        std::swap(upper, lower);
}

// target -= f·pivotRow over columns col+1..3; the identity part only where the pivot row is not 0.
inline void Eliminate(EliminationRow& target, const EliminationRow& pivotRow, int col)
{
    // The caller must have checked that the pivot is not 0. target.v[col] keeps its old value
    // instead of becoming 0, which is harmless because no later step reads it.
    const float f = target.v[col] / pivotRow.v[col];
    for (int j = col + 1; j < 4; ++j)
        target.v[j] -= f * pivotRow.v[j];
    for (int j = 4; j < 8; ++j)
        if (pivotRow.v[j] != 0.0f)
            target.v[j] -= f * pivotRow.v[j];
}

// Back substitution acts on the identity part only.
inline void ScaleRow(EliminationRow& row, float s)
{
    // The left half stays unscaled, so a scaled row is to be read as having 1 on its diagonal.
    for (int j = 4; j < 8; ++j)
        row.v[j] *= s;
}

inline void RemoveColumn(EliminationRow& target, const EliminationRow& source, int col)
{
    // Correct only when source has been scaled and its own higher columns removed; the factor
    // comes from the target's left half, which back substitution leaves unchanged.
    const float f = target.v[col];
    for (int j = 4; j < 8; ++j)
        target.v[j] -= f * source.v[j];
}

inline bool FailInverse(float* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    return false;
}
} // namespace

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    EliminationRow rows[4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            rows[r].v[c] = in[r + 4 * c];
            rows[r].v[c + 4] = r == c ? 1.0f : 0.0f;
        }
    EliminationRow* r0 = &rows[0];
    EliminationRow* r1 = &rows[1];
    EliminationRow* r2 = &rows[2];
    EliminationRow* r3 = &rows[3];

    // Column 0.
    PivotUp(r2, r3, 0);
    // Working from the bottom up carries the largest magnitude to r0: column values 1, -4, 2, 3
    // end with -4 on top. Elimination factors then stay within 1 in magnitude, which limits
    // rounding error.
    PivotUp(r1, r2, 0);
    PivotUp(r0, r1, 0);
    // The pivot is the largest entry left in its column, so 0 here means the whole column is 0 and
    // the matrix is singular. The test is exact; a nearly singular matrix goes on.
    if (r0->v[0] == 0.0f)
        return FailInverse(out);
    Eliminate(*r1, *r0, 0);
    Eliminate(*r2, *r0, 0);
    Eliminate(*r3, *r0, 0);

    // Column 1.
    PivotUp(r2, r3, 1);
    PivotUp(r1, r2, 1);
    if (r1->v[1] == 0.0f)
        return FailInverse(out);
    Eliminate(*r2, *r1, 1);
    Eliminate(*r3, *r1, 1);

    // Column 2.
    PivotUp(r2, r3, 2);
    if (r2->v[2] == 0.0f)
        return FailInverse(out);
    Eliminate(*r3, *r2, 2);

    if (r3->v[3] == 0.0f)
        return FailInverse(out);

    // Back substitution.
    ScaleRow(*r3, 1.0f / r3->v[3]);
    // Rows are solved from the last upwards. Each must lose all columns right of its pivot before
    // it is scaled, because the factors refer to the unscaled row.
    RemoveColumn(*r2, *r3, 3);
    RemoveColumn(*r1, *r3, 3);
    RemoveColumn(*r0, *r3, 3);
    ScaleRow(*r2, 1.0f / r2->v[2]);
    RemoveColumn(*r1, *r2, 2);
    RemoveColumn(*r0, *r2, 2);
    ScaleRow(*r1, 1.0f / r1->v[1]);
    RemoveColumn(*r0, *r1, 1);
    ScaleRow(*r0, 1.0f / r0->v[0]);

    // The pointers are in pivot order, so r0 holds row 0 of the inverse wherever it lies in rows.
    const EliminationRow* result[4] = {r0, r1, r2, r3};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r + 4 * c] = result[r]->v[c + 4];
    return true;
}

// Row 3 of the input is never read, so the result is an inverse only for an affine matrix, with
// row 3 equal to (0,0,0,1).
bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    auto m = [in](int r, int c) { return in[r + 4 * c]; };

    // Determinant of the 3x3 part with positive and negative terms summed apart.
    float pos = 0.0f, neg = 0.0f;
    // Summing each sign apart leaves the cancellation to the single final addition.
    auto accumulate = [&pos, &neg](float t) {
        if (t >= 0.0f)
            pos += t;
        else
            neg += t;
    };
    accumulate(m(0, 0) * m(1, 1) * m(2, 2));
    accumulate(m(1, 0) * m(2, 1) * m(0, 2));
    accumulate(m(2, 0) * m(0, 1) * m(1, 2));
    accumulate(-m(2, 0) * m(1, 1) * m(0, 2));
    accumulate(-m(1, 0) * m(0, 1) * m(2, 2));
    accumulate(-m(0, 0) * m(2, 1) * m(1, 2));
    float det = pos + neg;

    // Rejects determinants below about 3.2e-13 in magnitude. The limit is absolute: a uniform
    // scale of 0.0001 has determinant 1e-12 and passes, while 0.00001 fails.
    if ((double)(det * det) < 1e-25)
        return FailInverse(out);

    det = 1.0f / det;
    // Results collect in a local array because m still reads from in, which may be the same memory
    // as out.
    float r[16];
    // out(r,c) = cofactor of m(c,r) / det
    r[0 + 4 * 0] = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * det;
    r[0 + 4 * 1] = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * det;
    r[0 + 4 * 2] = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * det;
    r[1 + 4 * 0] = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * det;
    r[1 + 4 * 1] = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * det;
    r[1 + 4 * 2] = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * det;
    r[2 + 4 * 0] = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * det;
    r[2 + 4 * 1] = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * det;
    r[2 + 4 * 2] = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * det;

    // The inverse translation is the original one taken through the inverted 3x3 part and negated:
    // scale 2 with translation 4 on X gives -(0.5 * 4) = -2. It needs the nine elements above to
    // be final.
    for (int row = 0; row < 3; ++row)
        r[row + 12] = -(r[row] * m(0, 3) + r[row + 4] * m(1, 3) + r[row + 8] * m(2, 3));

    // Row 3 of an affine inverse is (0, 0, 0, 1).
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof(r));
    return true;
}

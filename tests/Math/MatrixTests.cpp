/*
 * Checks the 3x3 and 4x4 matrices: storage, products, building from position, rotation and scale,
 * projections, Euler angles, rotations between vectors and inverses. Expected values are worked
 * out by hand or come from a second route to the same matrix, such as t * r * s for SetTRS. The
 * inverse tests read their cases from a fixture: LoadInverseCases parses it, FromRows turns each
 * row-ordered input into a matrix, and CheckInverse runs one inversion function and compares.
 * Vectors are columns throughout, so the right factor of a product acts first.
 */
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MathTestUtils.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Takes the numbers as they are read on paper and places them through Get, so callers need not
// know the column-major storage: rows[3] lands in m[12].
Matrix4x4f FromRows(const float rows[16])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r * 4 + c];
    return m;
}

::testing::AssertionResult MatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The index is in storage order, so element 12 in a failure message is row 0, column 3. A
    // tolerance of 0 demands equal values, and NaN fails.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// Vertical field of view 60 degrees, aspect 1.5, near 0.3 and far 100. The Projections test relies
// on these numbers, so change both together.
Matrix4x4f Projection()
{
    Matrix4x4f p;
    p.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    return p;
}
} // namespace

TEST(Matrix, StorageIsColumnMajor)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(7, 8, 9));
    // The translation is the fourth column, which column-major order places at elements 12 to 14.
    EXPECT_EQ(m[12], 7);
    EXPECT_EQ(m[13], 8);
    EXPECT_EQ(m[14], 9);
    EXPECT_EQ(m.Get(0, 3), 7);
    EXPECT_EQ(m.GetPosition(), Vector3f(7, 8, 9));
    m.SetPosition(Vector3f(1, 2, 3));
    // A point is moved by the translation and a vector is not, so (1, 1, 1) gives (2, 3, 4) here
    // but stays unchanged below.
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4));
    EXPECT_EQ(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1));

    Matrix3x3f r;
    // The three vectors become columns: r[3] is the x of the second one, and Get(2, 1) its z.
    r.SetOrthoNormalBasis(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[3], 4);
    EXPECT_EQ(r.Get(2, 1), 6);
    Matrix3x3f ri;
    // The inverse of an orthonormal basis is its transpose. These vectors are not orthonormal and
    // the result is still the plain transpose, so the function relies on its caller for that
    // condition.
    ri.SetOrthoNormalBasisInverse(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    r.Transpose();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r[i], ri[i]);

    // The 3x3 matrix fills the upper left corner; the last row and column are those of the
    // identity.
    const Matrix4x4f m4(ri);
    EXPECT_EQ(m4.Get(1, 2), ri.Get(1, 2));
    EXPECT_EQ(m4.Get(3, 3), 1);
    EXPECT_EQ(m4.Get(1, 3), 0);
    EXPECT_EQ(m4.GetAxisZ(), Vector3f(ri.Get(0, 2), ri.Get(1, 2), ri.Get(2, 2)));
}

TEST(Matrix, ProductsApplyTheRightFactorFirst)
{
    Matrix4x4f t, s;
    t.SetTranslate(Vector3f(1, 0, 0));
    s.SetScale(Vector3f(2, 2, 2));
    // t * s scales first, 1 * 2 + 1 = 3, while s * t moves first, (1 + 1) * 2 = 4.
    EXPECT_EQ((t * s).MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(3, 0, 0));
    EXPECT_EQ((s * t).MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(4, 0, 0));

    // operator*= on projective matrices equals operator*, also when multiplying by itself.
    const Matrix4x4f p = Projection();
    Matrix4x4f q;
    q.SetOrtho(-2, 3, -1, 4, 0.5f, 20);
    Matrix4x4f a = p;
    a *= q;
    EXPECT_TRUE(MatrixNear(a, p * q, 0));
    a = p;
    // Here the factor is also the target, so no entry may be overwritten while later sums still
    // need it.
    a *= a;
    EXPECT_TRUE(MatrixNear(a, p * p, 0));

    Matrix3x3f r1, r2;
    r1.SetAxisAngle(Vector3f::xAxis, 0.3f);
    r2.SetAxisAngle(Vector3f::xAxis, 0.5f);
    // Rotations about the same axis add up, so 0.3 and 0.5 must equal a single turn of 0.8.
    r1 *= r2;
    Matrix3x3f expected;
    expected.SetAxisAngle(Vector3f::xAxis, 0.8f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(r1[i], expected[i], 1e-6f);
}

TEST(Matrix, ScaleTranslateAndTRS)
{
    const Vector3f pos(5, -1, 2);
    Matrix4x4f m;
    m.SetTRS(pos, Quaternionf::identity(), Vector3f(2, 1, 1));
    // The scale acts before the translation: (2, 1, 1) + (5, -1, 2) = (7, 0, 3).
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 1, 1) + pos);

    // SetTRS = T·R·S.
    const Quaternionf rot = Normalize(Quaternionf(0.2f, -0.5f, 0.4f, 0.7f));
    // The negative y factor mirrors the space, so the comparison also covers a matrix with a
    // negative determinant.
    const Vector3f scale(1.5f, -2, 0.5f);
    m.SetTRS(pos, rot, scale);
    Matrix4x4f t, r, s;
    t.SetTranslate(pos);
    QuaternionToMatrix(rot, r);
    s.SetScale(scale);
    EXPECT_TRUE(MatrixNear(m, t * r * s, 1e-6f));

    // Scale and Translate multiply on the right.
    Matrix4x4f tr;
    tr.SetTR(pos, rot);
    EXPECT_TRUE(MatrixNear(tr, t * r, 1e-6f));
    Matrix4x4f scaled = tr;
    scaled.Scale(scale);
    // Scaling T·R on the right gives T·R·S, which is what SetTRS built above.
    EXPECT_TRUE(MatrixNear(scaled, m, 1e-6f));
    Matrix4x4f moved = r;
    moved.Translate(Vector3f(1, 2, 3));
    Matrix4x4f t2;
    t2.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_TRUE(MatrixNear(moved, r * t2, 1e-6f));

    // SetTRInverse undoes SetTR.
    Matrix4x4f inv;
    inv.SetTRInverse(pos, rot);
    EXPECT_TRUE((inv * tr).IsIdentity(1e-5f));
    EXPECT_TRUE((tr * inv).IsIdentity(1e-5f));
    // The point has the translation removed before it is rotated back; the vector in the next
    // check is only rotated back.
    EXPECT_TRUE(VectorNear(tr.InverseMultiplyPoint3Affine(tr.MultiplyPoint3(Vector3f(3, 4, 5))), Vector3f(3, 4, 5), 1e-5f));
    EXPECT_TRUE(VectorNear(tr.InverseMultiplyVector3Affine(tr.MultiplyVector3(Vector3f(3, 4, 5))), Vector3f(3, 4, 5), 1e-5f));
}

TEST(Matrix, IsIdentityNeedsStrictlySmallerDifferences)
{
    Matrix4x4f m;
    m.SetIdentity();
    // The comparison is strict, and 0 < 0 is false, so even an exact identity fails with a
    // tolerance of 0.
    EXPECT_FALSE(m.IsIdentity(0));
    EXPECT_TRUE(m.IsIdentity(1e-6f));
    // One element is off by exactly 0.5: refused at a tolerance of 0.5 and accepted just above it.
    m.Get(2, 1) = 0.5f;
    EXPECT_FALSE(m.IsIdentity(0.5f));
    EXPECT_TRUE(m.IsIdentity(0.50001f));
}

TEST(Matrix, Projections)
{
    // The OpenGL perspective matrix: near plane maps to -1, far plane to +1, looking down -Z.
    const Matrix4x4f p = Projection();
    // Half of 60 degrees gives 1 / tan(30°), about 1.732. The x scale is that divided by the
    // aspect 1.5, about 1.155.
    const float cot = 1.0f / std::tan(30.0f * MathConstants::kPI / 180.0f);
    EXPECT_NEAR(p.Get(1, 1), cot, 1e-5f);
    EXPECT_NEAR(p.Get(0, 0), cot / 1.5f, 1e-5f);
    // The last row makes w = -z, so the later division shrinks points the farther they lie ahead
    // of the camera.
    EXPECT_EQ(p.Get(3, 2), -1);
    EXPECT_EQ(p.Get(3, 3), 0);
    Vector3f out;
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -0.3f), out));
    EXPECT_NEAR(out.z, -1, 1e-5f);
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -100), out));
    EXPECT_NEAR(out.z, 1, 1e-5f);
    // The top of the view frustum at depth 10.
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 10 / cot, -10), out));
    // At depth 10 half the view height is 10 * tan(30°), about 5.77, and this edge must map to 1.
    EXPECT_NEAR(out.y, 1, 1e-5f);

    // A point on the camera plane (w = 0) cannot be projected.
    out = Vector3f(9, 9, 9);
    // With z = 0 there is nothing to divide by. The call returns false and sets the output to
    // zero, so the old 9s do not survive.
    EXPECT_FALSE(p.PerspectiveMultiplyPoint3(Vector3f(1, 2, 0), out));
    EXPECT_EQ(out, Vector3f::zero);

    Matrix4x4f o;
    // Near and far are given as distances ahead, so near 1 and far 11 mean z = -1 and z = -11. The
    // box's low corner maps to -1 and its high corner to +1 on each axis.
    o.SetOrtho(-2, 6, -1, 3, 1, 11);
    EXPECT_TRUE(VectorNear(o.MultiplyPoint3(Vector3f(-2, -1, -1)), Vector3f(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(VectorNear(o.MultiplyPoint3(Vector3f(6, 3, -11)), Vector3f(1, 1, 1), 1e-6f));
    EXPECT_EQ(o.Get(3, 3), 1);
}

TEST(Matrix, MatrixToEulerPolesAndRanges)
{
    Matrix3x3f m;
    Vector3f e;
    QuaternionToMatrix(EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), m);
    EXPECT_TRUE(MatrixToEuler(m, e));
    EXPECT_TRUE(VectorNear(e, Vector3f(0.1f, 0.2f, 0.3f), 1e-6f));

    QuaternionToMatrix(EulerToQuaternion(Vector3f(-0.1f, 0, 0)), m);
    EXPECT_TRUE(MatrixToEuler(m, e));
    // Negative angles come back one full turn higher: -0.1 is reported as about 6.183.
    EXPECT_NEAR(e.x, MathConstants::kTwoPI - 0.1f, 1e-6f);

    // A quarter turn about X: m(1,2) = -1, a pole.
    m.SetAxisAngle(Vector3f::xAxis, MathConstants::kHalfPI);
    // Makes sure the matrix really is at the pole before the results are checked. There the y and
    // z turns share one axis and only their combination is known, so z is set to 0 and false is
    // returned.
    ASSERT_LE(m.Get(1, 2), -MathConstants::kEulerPole);
    EXPECT_FALSE(MatrixToEuler(m, e));
    EXPECT_EQ(e.x, MathConstants::kHalfPI);
    EXPECT_EQ(e.z, 0);

    // The other pole keeps the rotation: rebuilding from the angles gives the same matrix.
    QuaternionToMatrix(EulerToQuaternion(Vector3f(-MathConstants::kHalfPI, 0.7f, 0)), m);
    EXPECT_FALSE(MatrixToEuler(m, e));
    EXPECT_NEAR(e.x, MathConstants::kTwoPI - MathConstants::kHalfPI, 1e-6f);
    Matrix3x3f rebuilt;
    // At a pole several angle triples describe the same rotation, so the matrices are compared
    // instead of the angles.
    QuaternionToMatrix(EulerToQuaternion(e), rebuilt);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(rebuilt[i], m[i], 1e-5f);

    // Small negative values down to -0.0001 and values up to the high limit stay as they are. -7
    // gets one full turn and ends at about -0.717, so the result can still be negative.
    Vector3f v(-0.0001f, MathConstants::kMakePositiveHigh, -7.0f);
    MakePositive(v);
    EXPECT_EQ(v.x, -0.0001f);
    EXPECT_EQ(v.y, MathConstants::kMakePositiveHigh);
    EXPECT_EQ(v.z, -7.0f + MathConstants::kTwoPI); // one correction only
    // -0.00011 is just past the lower limit and gains a turn; 6.3 is past the upper one and drops
    // to about 0.017.
    v = Vector3f(-0.00011f, 6.3f, 1.0f);
    MakePositive(v);
    EXPECT_EQ(v.x, -0.00011f + MathConstants::kTwoPI);
    EXPECT_EQ(v.y, 6.3f - MathConstants::kTwoPI);
    EXPECT_EQ(v.z, 1.0f);
}

TEST(Matrix, LookRotationAndFromTo)
{
    Matrix3x3f m;
    // Looking along +z with y up is the unrotated pose, and it must come out exactly.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &m));
    Matrix3x3f id;
    id.SetIdentity();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], id[i]);

    for (int i = 0; i < 9; ++i)
        m[i] = 42;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 3, 0), Vector3f(0, 1, 0), &m));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::zero, Vector3f(0, 1, 0), &m));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], 42);

    // Opposite vectors: a symmetric rotation that maps from onto to.
    float mtx[3][3];
    const float from[3] = {1, 0, 0}, to[3] = {-1, 0, 0};
    fromToRotation(from, to, mtx);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mtx[r][c], mtx[c][r]);
    // The first column is where (1, 0, 0) lands, so this checks that from is mapped onto to.
    EXPECT_EQ(mtx[0][0], -1);
    EXPECT_EQ(mtx[1][0], 0);
    EXPECT_EQ(mtx[2][0], 0);
    // Many axes give a half turn between opposite vectors, so properties are tested rather than
    // fixed entries. A determinant of +1 rules out a reflection, which would also be symmetric and
    // could map from onto to.
    const double det = mtx[0][0] * (mtx[1][1] * mtx[2][2] - mtx[1][2] * mtx[2][1]) -
                       mtx[0][1] * (mtx[1][0] * mtx[2][2] - mtx[1][2] * mtx[2][0]) +
                       mtx[0][2] * (mtx[1][0] * mtx[2][1] - mtx[1][1] * mtx[2][0]);
    EXPECT_NEAR(det, 1.0, 1e-6);

    // General and identical vectors.
    const Vector3f f = Normalize(Vector3f(0.2f, 0.9f, -0.4f)), t = Normalize(Vector3f(-0.6f, 0.1f, 0.8f));
    m.SetFromToRotation(f, t);
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(f), t, 1e-6f));
    // Equal vectors need no turn, and the result must be the identity without rounding error.
    m.SetFromToRotation(f, f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], id[i]);
}

TEST(Matrix, AxisAngleMatchesTheRotationFormula)
{
    // Normalized because the formula below holds only for an axis of length 1.
    const Vector3f n = Normalize(Vector3f(1, -2, 0.5f));
    const float a = 1.1f;
    Matrix3x3f m;
    m.SetAxisAngle(n, a);
    // Rodrigues: v' = v·c + (n x v)·s + n·(n·v)·(1 - c).
    const Vector3f v(0.3f, 0.8f, -1.2f);
    const Vector3f expected = v * std::cos(a) + Cross(n, v) * std::sin(a) + n * (Dot(n, v) * (1 - std::cos(a)));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(v), expected, 1e-6f));
    // The quaternion of the same axis and angle is the same rotation.
    EXPECT_TRUE(VectorNear(AxisAngleToQuaternion(n, a) * v, expected, 1e-6f));
}

TEST(Matrix, TransformPoints)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::zAxis, 0.5f), Vector3f(2, 2, 2));
    const Vector3f in[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 2, 3)};
    Vector3f out[3];
    // The 3x4 form moves points and includes the translation; the 3x3 form further down treats the
    // same input as vectors and leaves it out.
    TransformPoints3x4(m, in, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], m.MultiplyPoint3(in[i]));
    TransformPoints3x3(m, in, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], m.MultiplyVector3(in[i]));
}

namespace
{
// One fixture case. The two words full and general3d say what each inversion function should do:
// "skip" leaves it untested, "singular" expects a failure, and anything else expects the exact
// inverse.
struct InverseCase
{
    std::string name, full, general3d;
    float input[16];   // row by row
    double exact[16];  // row by row
};

// Reads three lines per case: the header, sixteen input numbers and sixteen exact results. Names
// cannot contain spaces, since the header is split at whitespace. An incomplete last group is
// dropped, and an unreadable file gives an empty list.
std::vector<InverseCase> LoadInverseCases()
{
    std::vector<InverseCase> cases;
    std::ifstream file(MathFixturePath("inverses.txt"));
    std::string header, inputLine, exactLine;
    while (std::getline(file, header) && std::getline(file, inputLine) && std::getline(file, exactLine))
    {
        InverseCase c;
        std::istringstream(header) >> c.name >> c.full >> c.general3d;
        std::istringstream in(inputLine), ex(exactLine);
        for (int i = 0; i < 16; ++i)
        {
            double v;
            in >> v;
            // The input is narrowed to float because the inversion functions take floats; the
            // exact result stays in double as the reference.
            c.input[i] = float(v);
            ex >> c.exact[i];
        }
        cases.push_back(c);
    }
    return cases;
}

// Runs one inversion function on one case. A failed inversion must return false and also clear the
// output to zeros; a successful one is compared entry by entry.
void CheckInverse(const InverseCase& c, const char* kind, const std::string& expectation,
                  bool (*invert)(const float*, float*))
{
    if (expectation == "skip")
        return;
    const Matrix4x4f m = FromRows(c.input);
    Matrix4x4f out;
    for (int i = 0; i < 16; ++i)
        out[i] = 123.0f;
    const bool ok = invert(m.GetPtr(), out.GetPtr());
    if (expectation == "singular")
    {
        EXPECT_FALSE(ok) << c.name << " " << kind;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], 0.0f) << c.name << " " << kind;
        return;
    }
    ASSERT_TRUE(ok) << c.name << " " << kind;
    // The allowed error grows with the largest exact entry: if that is 1000, each entry may be off
    // by 2e-3. Starting at 1 keeps the limit from dropping below 2e-6 for small inverses.
    double scale = 1.0;
    for (double v : c.exact)
        scale = std::max(scale, std::fabs(v));
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(out.Get(r, col), c.exact[r * 4 + col], 2e-6 * scale) << c.name << " " << kind << " (" << r
                                                                             << "," << col << ")";
}
} // namespace

TEST(Matrix, InversesMatchExactRationalResults)
{
    const std::vector<InverseCase> cases = LoadInverseCases();
    // Without this check an absent or truncated fixture would pass, because the loops below would
    // have little or nothing to test.
    ASSERT_GE(cases.size(), 40u);
    int general3d = 0;
    for (const InverseCase& c : cases)
    {
        CheckInverse(c, "full", c.full, InvertMatrix4x4_Full);
        CheckInverse(c, "general3d", c.general3d, InvertMatrix4x4_General3D);
        general3d += c.general3d == "inverse";
    }
    // Also makes sure that enough cases really exercise the General3D path instead of being
    // skipped.
    EXPECT_GE(general3d, 16);

    // In place.
    for (const InverseCase& c : cases)
    {
        // Singular and skipped cases have no inverse to compare with.
        if (c.full != "inverse")
            continue;
        Matrix4x4f m = FromRows(c.input), copy = m;
        Matrix4x4f expected;
        InvertMatrix4x4_Full(copy.GetPtr(), expected.GetPtr());
        // Input and output are the same array, so the function must finish with its input before
        // overwriting it. The tolerance of 0 below requires the same result as with separate
        // arrays.
        ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr()));
        EXPECT_TRUE(MatrixNear(m, expected, 0)) << c.name;
    }
}

TEST(Matrix, General3DWritesTheAffineRow)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::yAxis, 0.4f), Vector3f(2, 3, 4));
    Matrix4x4f inv;
    for (int i = 0; i < 16; ++i)
        inv[i] = std::nanf("");
    ASSERT_TRUE(InvertMatrix4x4_General3D(m.GetPtr(), inv.GetPtr()));
    EXPECT_EQ(inv.Get(3, 0), 0);
    EXPECT_EQ(inv.Get(3, 1), 0);
    EXPECT_EQ(inv.Get(3, 2), 0);
    EXPECT_EQ(inv.Get(3, 3), 1);
    EXPECT_TRUE((inv * m).IsIdentity(1e-5f));
}

TEST(Matrix, Matrix3x3Invert)
{
    Matrix3x3f m;
    // The inverse of a scale holds the reciprocals 0.5, 0.25 and 2, which are exact in binary.
    m.SetScale(Vector3f(2, 4, 0.5f));
    ASSERT_TRUE(m.Invert());
    EXPECT_EQ(m.Get(0, 0), 0.5f);
    EXPECT_EQ(m.Get(1, 1), 0.25f);
    EXPECT_EQ(m.Get(2, 2), 2.0f);

    // The normal matrix of a non-uniform scale.
    m.SetScale(Vector3f(2, 4, 0.5f));
    // Normals stay perpendicular to a stretched surface only under the inverse transpose. For a
    // diagonal matrix that equals the inverse, hence 1 / 4 = 0.25.
    m.InvertTranspose();
    EXPECT_EQ(m.Get(1, 1), 0.25f);

    // A zero scale flattens y and makes the determinant 0. Invert then returns false and replaces
    // the matrix itself with zeros, so the old values are gone after a failure.
    m.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(m.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], 0.0f);
}

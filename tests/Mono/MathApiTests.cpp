// The math value types of the managed API and the native math calls behind them, run through the
// managed runtime: operators against closed forms, and every computation that managed and native code
// share (rotations, Euler angles, matrix inverse, bounds) against the native math library.
//
// Sections (each marked "[SECTION] name" below):
//   Managed calls and native references
//   Rotations
//   Interpolation and matrices
//   Calls without managed callers and bounds
//   Mathf's functions
//   Vectors, rectangles, colours and layouts

#include "tests/Math/MathTestUtils.h"
#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

// [SECTION] Managed calls and native references

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Several tests compare converted angles with a tolerance of zero, so both factors must give the
// same float results as the managed side's conversion. A rounder or more precise value could break
// those checks.
const float kDegToRad = 0.0174532924f;
const float kRadToDeg = 57.2957802f;

// An exception fails the test inside RunManaged and comes back as null, which As turns into a
// zeroed value and Text into "<null>". A zero result can therefore hide a throw, but the test is
// already marked as failed.
MonoObject* Call(char const* className, char const* method, std::vector<void*> arguments)
{
    return RunManaged(className, method, arguments);
}

MonoString* Managed(char const* text)
{
    return MonoStringNew(text);
}

// The parameters are copies on purpose: the runtime takes the address of a modifiable value, which
// constants and temporaries at the call sites can't offer.
Vector3f Rotate(Quaternionf q, Vector3f v)
{
    return As<Vector3f>(Call("MathProbes", "Rotate", {&q, &v}));
}

::testing::AssertionResult MatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The comparison is negated so that NaN fails: a NaN difference is not <= tolerance. This also
    // catches two equal infinities, whose difference is NaN.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// A left shift of the bit pattern, as the managed hash codes make it
int Shl(int value, int bits)
{
    // The shift goes through unsigned because C# simply drops the high bits, while shifting a
    // signed value into its sign bit is not portable in C++. For example 1065353216 shifted by 2
    // gives -33554432.
    return static_cast<int>(static_cast<UInt32>(value) << bits);
}

// Copies a managed float array into native memory. An empty array gives an empty vector, so
// callers assert the size before they index into it.
std::vector<float> Floats(MonoObject* array)
{
    MonoArray* floats = reinterpret_cast<MonoArray*>(array);
    const int count = mono_array_length_safe(floats);
    std::vector<float> values(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = mono_array_get(floats, float, i);
    return values;
}

Matrix4x4f Identity4()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// isIdentity is read directly from the value by its internal call
bool IsIdentity(Matrix4x4f m)
{
    return As<MonoBoolean>(RunManaged("NativeOnlyProbes", "IsIdentity", {&m})) != 0;
}

Matrix4x4f Zero()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    return m;
}

// Runs one function by name through a single probe that takes three floats. Functions with fewer
// parameters get zeros for the rest, and integer and boolean results come back as floats.
float Mathf(char const* name, float a, float b = 0.0f, float c = 0.0f)
{
    MonoString* text = Managed(name);
    return As<float>(Call("MathProbes", "Call", {text, &a, &b, &c}));
}

// Rotations built managed and native from the same Euler angles, and points turned by them.
struct RotationCase
{
    Vector3f degrees;
    Vector3f point;
};
// Beside plain turns the cases hold x at 90 degrees and just short of it, angles outside a half
// turn (-170) and beyond a full one (400), and points that are not of unit length.
RotationCase const kRotations[] = {
    {{0, 0, 0}, {1, 2, 3}},     {{0, 90, 0}, {0, 0, 1}},   {{90, 0, 0}, {0, 0, 1}},       {{90, 90, 0}, {0, 0, 1}},
    {{30, -45, 60}, {1, -2, 0.5f}}, {{-170, 10, 400}, {3, 0, -1}}, {{89.9f, 0, 0}, {0, 1, 0}}, {{0, -90, 0}, {2, 2, 2}},
};
} // namespace

// [SECTION] Rotations

TEST(MathApi, EulerRotationsAgreeWithTheNativeLibrary)
{
    for (RotationCase const& c : kRotations)
    {
        Vector3f degrees = c.degrees;
        const Quaternionf managed = As<Quaternionf>(Call("MathProbes", "Euler", {&degrees}));
        const Quaternionf native = EulerToQuaternion(c.degrees * kDegToRad);
        // A tolerance of zero: the managed entry points must give the native result itself, not
        // one that is merely close.
        EXPECT_TRUE(QuaternionNear(managed, native, 0.0f)) << c.degrees.x << " " << c.degrees.y << " " << c.degrees.z;
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "EulerXYZ", {&degrees.x, &degrees.y, &degrees.z})), native, 0.0f));
        // The product through the rotation matrix, and the matrix of the native library
        Matrix3x3f m;
        QuaternionToMatrix(native, m);
        // The two sides use different formulas for the same rotation, so rounding differs and a
        // small tolerance is needed.
        EXPECT_TRUE(VectorNear(Rotate(native, c.point), m.MultiplyVector3(c.point), 1e-5f));
        // Back to Euler angles: the native conversion of the normalised rotation, in degrees
        Quaternionf q = native;
        const Vector3f euler = As<Vector3f>(Call("MathProbes", "EulerAngles", {&q}));
        EXPECT_TRUE(VectorNear(euler, QuaternionToEuler(NormalizeSafe(native)) * kRadToDeg, 0.0f));
        // Negative angles are returned as positive ones, except for tiny ones near zero. The bound
        // is a little over 0.0001 radians, which is 0.00573 degrees, so rounding noise is not
        // turned into nearly 360.
        EXPECT_GE(euler.x, -0.0058f);
        EXPECT_GE(euler.y, -0.0058f);
        EXPECT_GE(euler.z, -0.0058f);
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "SetEulerAngles", {&degrees})), native, 0.0f));
    }
    // x is applied before y: Euler(90, 90, 0) turns like Euler(0, 90, 0) after Euler(90, 0, 0)
    const Vector3f z(0, 0, 1);
    // The z axis shows the order. Turning about x first sends it to (0, -1, 0), which the turn
    // about y leaves alone. Turning about y first would send it to (1, 0, 0), and the turn about x
    // would leave it there.
    const Vector3f combined = Rotate(EulerToQuaternion(Vector3f(90, 90, 0) * kDegToRad), z);
    const Vector3f stepwise =
        Rotate(EulerToQuaternion(Vector3f(0, 90, 0) * kDegToRad), Rotate(EulerToQuaternion(Vector3f(90, 0, 0) * kDegToRad), z));
    EXPECT_TRUE(VectorNear(combined, stepwise, 1e-6f));
    EXPECT_TRUE(VectorNear(Rotate(EulerToQuaternion(Vector3f(0, 90, 0) * kDegToRad), z), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(Rotate(EulerToQuaternion(Vector3f(90, 0, 0) * kDegToRad), z), Vector3f(0, -1, 0), 1e-6f));
    // Euler(0, -90, 0) reads back as about 270 degrees
    Quaternionf turned = EulerToQuaternion(Vector3f(0, -90, 0) * kDegToRad);
    // -90 + 360 = 270, with a tolerance that allows for rounding in degrees.
    EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "EulerAngles", {&turned})), Vector3f(0, 270, 0), 1e-3f));
}

// The operands q and r are deliberately not of unit length (squared lengths 0.95 and 0.94), so a
// product or dot that normalised its input would not match.
TEST(MathApi, QuaternionProductsAndAngles)
{
    const Quaternionf identity = Quaternionf::identity();
    const Quaternionf q(0.1f, -0.7f, 0.3f, 0.6f);
    const Quaternionf r(-0.5f, 0.2f, 0.8f, -0.1f);
    Quaternionf a = identity, b = q;
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "Product", {&a, &b})), q, 0.0f));
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "Product", {&b, &a})), q, 0.0f));
    a = q;
    b = r;
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "Product", {&a, &b})), q * r, 0.0f));
    EXPECT_EQ(As<float>(Call("MathProbes", "Dot", {&a, &b})), Dot(q, r));
    // The point formula does not normalise
    EXPECT_TRUE(VectorNear(Rotate(Quaternionf(0, 0, 0, 2), Vector3f(1, 0, 0)), Vector3f(1, 0, 0), 0.0f));
    // With x = w = 1 the y column of the rotation formula is 1 - 2·x·x = -1 for y and 2·w·x = 2
    // for z, hence (0, -1, 2). A normalising version would return a vector of length 1.
    EXPECT_TRUE(VectorNear(Rotate(Quaternionf(1, 0, 0, 1), Vector3f(0, 1, 0)), Vector3f(0, -1, 2), 0.0f));

    struct AngleCase
    {
        Quaternionf a, b;
        float degrees;
    };
    const Quaternionf unit = NormalizeSafe(q);
    // A quaternion and its negative are the same rotation, so the second case must give 0, not
    // 360. The last two check that the result is the full turn in degrees, not the half angle
    // stored in the quaternion.
    AngleCase const angles[] = {
        {unit, unit, 0.0f},
        {unit, unit * -1.0f, 0.0f},
        {identity, EulerToQuaternion(Vector3f(0, 180, 0) * kDegToRad), 180.0f},
        {identity, EulerToQuaternion(Vector3f(0, 0, 90) * kDegToRad), 90.0f},
    };
    for (AngleCase c : angles)
        EXPECT_NEAR(As<float>(Call("MathProbes", "Angle", {&c.a, &c.b})), c.degrees, 0.02f);
}

// Runs LookRotation on a normal view, on directions where up gives no help, and on a zero
// direction, which returns the identity and logs a message instead of throwing.
TEST(MathApi, LookRotationAndItsFallbacks)
{
    struct Case
    {
        Vector3f forward, up;
        Quaternionf expected;
        bool logs;
    };
    Quaternionf viewedFromAbove;
    LookRotationToQuaternion(Vector3f(1, 0, 1), Vector3f(0, 1, 0), &viewedFromAbove);
    Case const cases[] = {
        {{1, 0, 1}, {0, 1, 0}, viewedFromAbove, false},
        {{0, 0, 1}, {0, 1, 0}, Quaternionf::identity(), false},
        // Up parallel to forward: the shortest arc from the z axis
        {{0, 1, 0}, {0, 1, 0}, FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), false},
        {{0, 3, 0}, {0, 0, 0}, FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), false},
        {{0, 0, 0}, {0, 1, 0}, Quaternionf::identity(), true},
    };
    for (Case c : cases)
    {
        // A fresh log for each case, created before the call, so a message from one case can't be
        // counted for the next.
        ScriptLog log;
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "LookRotation", {&c.forward, &c.up})), c.expected, 1e-6f))
            << c.forward.x << " " << c.forward.y << " " << c.forward.z;
        std::vector<LoggedMessage> const lines = log.Find("Look rotation viewing vector is zero");
        // An assertion, because lines[0] is read below when a message is expected.
        ASSERT_EQ(lines.size(), c.logs ? 1u : 0u);
        if (c.logs)
        {
            EXPECT_EQ(lines[0].mode & 4, 4);
        }
    }
    // The overload without up gives the same arc as the case above with forward and up both (0, 1,
    // 0), which fits a default up along y.
    Vector3f forward(0, 1, 0);
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "LookRotationDefault", {&forward})),
                               FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), 1e-6f));
}

// [SECTION] Interpolation and matrices

TEST(MathApi, InterpolationClampsAndMeetsItsEnds)
{
    const Vector3f from(1, 0, 0), to(0, 3, 0);
    struct Case
    {
        float t;
        float clamped;
    };
    // Each t comes with the value it must be clamped to, -1 to 0 and 1.5 to 1. The managed call
    // gets the raw t and the native one the clamped value, so the native functions are never asked
    // to extrapolate.
    Case const cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}};
    const Quaternionf qa = Quaternionf::identity();
    const Quaternionf qb = EulerToQuaternion(Vector3f(0, 120, 30) * kDegToRad);
    for (Case c : cases)
    {
        Vector3f a = from, b = to;
        EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "V3Slerp", {&a, &b, &c.t})), Slerp(from, to, c.clamped), 0.0f)) << c.t;
        // Written as to·t + from·(1 - t) because the tolerance is zero: an equal formula such as
        // from + (to - from)·t may round differently.
        EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "V3Lerp", {&a, &b, &c.t})), to * c.clamped + from * (1.0f - c.clamped), 0.0f));
        Quaternionf x = qa, y = qb;
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "QSlerp", {&x, &y, &c.t})), Slerp(qa, qb, c.clamped), 0.0f));
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("MathProbes", "QLerp", {&x, &y, &c.t})), Lerp(qa, qb, c.clamped), 0.0f));
        Vector4f v0(0, 2, 4, 8), v1(8, 4, 2, 0);
        const Vector4f lerp4 = As<Vector4f>(Call("MathProbes", "V4Lerp", {&v0, &v1, &c.t}));
        // x runs from 0 to 8 and w from 8 to 0, so at t = 0.25 they are 2 and 6.
        EXPECT_FLOAT_EQ(lerp4.x, 8.0f * c.clamped);
        EXPECT_FLOAT_EQ(lerp4.w, 8.0f * (1.0f - c.clamped));
    }
    // The vector slerp's middle keeps the interpolated length on the arc
    Vector3f a = from, b = to;
    float half = 0.5f;
    const Vector3f middle = As<Vector3f>(Call("MathProbes", "V3Slerp", {&a, &b, &half}));
    // The ends have lengths 1 and 3, so the middle has length 2 and lies at 45 degrees, with x
    // equal to y. A straight interpolation would give (0.5, 1.5), of length about 1.58.
    EXPECT_NEAR(Magnitude(middle), 2.0f, 1e-5f);
    EXPECT_NEAR(middle.x, middle.y, 1e-5f);
}

TEST(MathApi, MatrixProductsInverseAndPoints)
{
    struct Case
    {
        Vector3f position;
        Vector3f degrees;
        Vector3f scale;
    };
    // Identity, pure translation, a general transform with uneven scale, and a mirroring one with
    // a negative scale.
    Case const cases[] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
                          {{-4, 0.5f, 9}, {30, 60, -15}, {2, 0.5f, 3}}, {{0, 0, 0}, {90, 0, 0}, {1, -1, 1}}};
    const Vector3f point(0.5f, -2, 7);
    for (Case c : cases)
    {
        Quaternionf q = EulerToQuaternion(c.degrees * kDegToRad);
        Vector3f p = c.position, s = c.scale;
        const Matrix4x4f trs = As<Matrix4x4f>(Call("MathProbes", "TRS", {&p, &q, &s}));
        Matrix4x4f native;
        native.SetTRS(c.position, q, c.scale);
        EXPECT_TRUE(MatrixNear(trs, native, 0.0f));
        // A matrix times its inverse, and the inverse against the native one
        Matrix4x4f m = trs;
        // The inverse is checked twice: bit for bit against the native function, and by its
        // effect, since both could share an error that the product with the original matrix would
        // reveal.
        Matrix4x4f inverse = As<Matrix4x4f>(Call("MathProbes", "Inverse", {&m}));
        Matrix4x4f expected;
        InvertMatrix4x4_Full(native.GetPtr(), expected.GetPtr());
        EXPECT_TRUE(MatrixNear(inverse, expected, 0.0f));
        EXPECT_TRUE(MatrixNear(As<Matrix4x4f>(Call("MathProbes", "Multiply", {&m, &inverse})), Identity4(), 1e-5f));
        EXPECT_TRUE(MatrixNear(As<Matrix4x4f>(Call("MathProbes", "Multiply", {&m, &inverse})), native * expected, 1e-5f));
        // Points and directions: TRS(p, q, s)·v = q·(s·v) + p
        Vector3f v = point;
        const Vector3f scaled(point.x * c.scale.x, point.y * c.scale.y, point.z * c.scale.z);
        // Built from the parts rather than from the matrix, so it also checks the order of scale,
        // rotation and translation. The tolerance is wider because the translation and scale make
        // the values larger.
        EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "MultiplyPoint", {&m, &v})), q * scaled + c.position, 1e-4f));
        EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "MultiplyVector", {&m, &v})), native.MultiplyVector3(point), 1e-5f));
        Matrix4x4f transposed = native;
        transposed.Transpose();
        EXPECT_TRUE(MatrixNear(As<Matrix4x4f>(Call("MathProbes", "Transpose", {&m})), transposed, 0.0f));
        // (A·B)·v = A·(B·v)
        Matrix4x4f other;
        // A second transform with its own rotation and uneven scale, so the product differs when
        // the factors are exchanged and a reversed multiplication can't pass.
        other.SetTRS(Vector3f(3, -1, 2), EulerToQuaternion(Vector3f(10, 20, 30) * kDegToRad), Vector3f(1, 2, 1));
        Matrix4x4f product = As<Matrix4x4f>(Call("MathProbes", "Multiply", {&m, &other}));
        EXPECT_TRUE(VectorNear(product.MultiplyPoint3(point), native.MultiplyPoint3(other.MultiplyPoint3(point)), 1e-3f));
    }
    Matrix4x4f identity = As<Matrix4x4f>(Call("MathProbes", "Identity", {}));
    EXPECT_TRUE(MatrixNear(identity, Identity4(), 0.0f));
    // Translation only moves points, never directions
    Vector3f origin(0, 0, 0), position(1, 2, 3), unitScale(1, 1, 1);
    Quaternionf none = Quaternionf::identity();
    Matrix4x4f moved = As<Matrix4x4f>(Call("MathProbes", "TRS", {&position, &none, &unitScale}));
    EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "MultiplyPoint", {&moved, &origin})), position, 0.0f));
    // Starting from the zero vector, any difference comes from the translation: the point lands on
    // (1, 2, 3), the direction stays zero.
    EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "MultiplyVector", {&moved, &origin})), origin, 0.0f));
    // A projective row (0, 0, 1, 0) divides by z: infinite or NaN at z = 0
    Matrix4x4f projective = Identity4();
    // The row makes w equal to z. (2, 4, 2) has w = 2 and becomes (1, 2, 1), while (1, 1, 0) has w
    // = 0 and its x is no longer finite.
    projective(3, 2) = 1.0f;
    projective(3, 3) = 0.0f;
    Vector3f flat(1, 1, 0), deep(2, 4, 2);
    EXPECT_FALSE(std::isfinite(As<Vector3f>(Call("MathProbes", "MultiplyPoint", {&projective, &flat})).x));
    EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "MultiplyPoint", {&projective, &deep})), Vector3f(1, 2, 1), 0.0f));
    // Singular matrices invert to the zero matrix; Invert also says false
    Matrix4x4f singular = Identity4();
    // Leaves the first column all zero, so the determinant is 0 although the rest is still the
    // identity.
    singular(0, 1) = 0.0f;
    singular(0, 0) = 0.0f;
    singular(1, 0) = 0.0f;
    singular(2, 0) = 0.0f;
    for (Matrix4x4f m : {Zero(), singular})
    {
        EXPECT_TRUE(MatrixNear(As<Matrix4x4f>(Call("MathProbes", "Inverse", {&m})), Zero(), 0.0f));
        // Starts as the identity so that a failed inversion which left its destination untouched
        // would be noticed: the zeros must have been written.
        Matrix4x4f dest = Identity4();
        EXPECT_FALSE(As<MonoBoolean>(Call("NativeOnlyProbes", "Invert", {&m})));
        EXPECT_TRUE(MatrixNear(As<Matrix4x4f>(Call("NativeOnlyProbes", "InvertInto", {&m, &dest})), Zero(), 0.0f));
    }
    Matrix4x4f dest = Zero();
    EXPECT_TRUE(As<MonoBoolean>(Call("NativeOnlyProbes", "Invert", {&moved})));
    // The inverse of a move by (1, 2, 3) must bring that position back to the origin. These small
    // whole numbers are exact in floats, so no tolerance is needed.
    dest = As<Matrix4x4f>(Call("NativeOnlyProbes", "InvertInto", {&moved, &dest}));
    EXPECT_TRUE(VectorNear(dest.MultiplyPoint3(position), origin, 0.0f));
}

// These calls are reached through a probe class of their own. The expected entries are worked out
// from the inputs, so the test doesn't rest on comparing with the native functions alone.
TEST(MathApi, NativeOnlyMatrixCalls)
{
    // isIdentity: strictly within 1e-5 of the identity
    EXPECT_TRUE(IsIdentity(Identity4()));
    Matrix4x4f nearly = Identity4();
    nearly(2, 3) = 0.000009f;
    EXPECT_TRUE(IsIdentity(nearly));
    nearly(2, 3) = 0.00001f;
    EXPECT_FALSE(IsIdentity(nearly));
    float left = -2, right = 2, bottom = -1, top = 3, zNear = 0.5f, zFar = 10;
    Matrix4x4f expected;
    expected.SetOrtho(left, right, bottom, top, zNear, zFar);
    EXPECT_TRUE(MatrixNear(As<Matrix4x4f>(Call("NativeOnlyProbes", "Ortho", {&left, &right, &bottom, &top, &zNear, &zFar})),
                           expected, 0.0f));
    // The width is 4, so the x scale is 2 / 4 = 0.5. For y, bottom -1 and top 3 give an offset of
    // -(3 + -1) / 4 = -0.5.
    EXPECT_FLOAT_EQ(expected(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(expected(1, 3), -0.5f);
    float fov = 90, aspect = 2;
    const Matrix4x4f perspective = As<Matrix4x4f>(Call("NativeOnlyProbes", "Perspective", {&fov, &aspect, &zNear, &zFar}));
    // Half of 90 degrees has a tangent of 1, so y is scaled by 1 and x by 1 / aspect = 0.5. The -1
    // in the last row makes w = -z, so the view looks down negative z. The last entry is 10 /
    // -9.5, about -1.05.
    EXPECT_NEAR(perspective(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(perspective(0, 0), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(perspective(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(perspective(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(perspective(2, 3), 2 * zNear * zFar / (zNear - zFar));
}

// [SECTION] Calls without managed callers and bounds

TEST(MathApi, QuaternionCallsWithoutManagedCallers)
{
    // AngleAxis takes degrees and any axis length; a zero axis gives the identity
    struct AngleAxisCase
    {
        float degrees;
        Vector3f axis;
        Quaternionf expected;
    };
    // A quaternion stores half the angle, so a turn of 90 degrees needs the sine and cosine of 45.
    const float s = std::sin(0.25f * MathConstants::kPI), c = std::cos(0.25f * MathConstants::kPI);
    AngleAxisCase const angleAxis[] = {{90, {0, 0, 1}, {0, 0, s, c}}, {90, {0, 0, 2}, {0, 0, s, c}}, {90, {0, 0, 0}, {0, 0, 0, 1}},
                                       {180, {1, 0, 0}, {1, 0, 0, 0}}};
    for (AngleAxisCase k : angleAxis)
    {
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("NativeOnlyProbes", "AngleAxis", {&k.degrees, &k.axis})), k.expected, 1e-6f));
        // The same rotations through the call that takes the axis first and the angle in radians;
        // the expected values don't change.
        float radians = k.degrees * kDegToRad;
        EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("NativeOnlyProbes", "AxisAngle", {&k.axis, &radians})), k.expected, 1e-6f));
    }
    // The inverse is the conjugate, without division
    Quaternionf scaled(0, 0, 0, 2), tilted(0.1f, 0.2f, 0.3f, 0.9f);
    // A true inverse of (0, 0, 0, 2) would be (0, 0, 0, 0.5). Getting the input back shows that
    // the length is not divided out, so the result undoes a rotation only for unit quaternions.
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("NativeOnlyProbes", "Inverse", {&scaled})), scaled, 0.0f));
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("NativeOnlyProbes", "Inverse", {&tilted})), Quaternionf(-0.1f, -0.2f, -0.3f, 0.9f), 0.0f));
    // Axis and angle: (1, 0, 0) and 0 for the identity and for the zero quaternion
    for (Quaternionf q : {Quaternionf::identity(), Quaternionf(0, 0, 0, 0)})
    {
        // The probe packs two results into one vector: the axis in x, y, z and the angle in w.
        const Vector4f axisAngle = As<Vector4f>(Call("NativeOnlyProbes", "ToAxisAngle", {&q}));
        EXPECT_EQ(axisAngle.w, 0.0f);
        EXPECT_TRUE(VectorNear(Vector3f(axisAngle.x, axisAngle.y, axisAngle.z), Vector3f(1, 0, 0), 0.0f));
    }
    Quaternionf quarter(0, 0, 2 * s, 2 * c); // not normalised: the call normalises first
    const Vector4f axisAngle = As<Vector4f>(Call("NativeOnlyProbes", "ToAxisAngle", {&quarter}));
    EXPECT_NEAR(axisAngle.w, 0.5f * MathConstants::kPI, 1e-5f);
    EXPECT_TRUE(VectorNear(Vector3f(axisAngle.x, axisAngle.y, axisAngle.z), Vector3f(0, 0, 1), 1e-5f));
    // FromToRotation: identity for a short direction, the shortest arc otherwise
    Vector3f x(2, 0, 0), y(0, 0.5f, 0), tiny(0.000001f, 0, 0);
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("NativeOnlyProbes", "FromToRotation", {&x, &y})),
                               FromToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), 1e-6f));
    // A length of 0.000001 is too short to count as a direction. The lengths 2 and 0.5 above show
    // that longer or shorter vectors are otherwise accepted as they are.
    EXPECT_TRUE(QuaternionNear(As<Quaternionf>(Call("NativeOnlyProbes", "FromToRotation", {&tiny, &y})), Quaternionf::identity(), 0.0f));
}

TEST(MathApi, VectorCallsWithoutManagedCallers)
{
    // Two vectors: a short normal becomes (1, 0, 0); a tangent along the normal is replaced
    struct Case
    {
        Vector3f normal, tangent;
    };
    // In order: an ordinary pair, a zero normal, a tangent parallel to the normal, and an oblique
    // pair. The middle two have no unique answer, so the native function decides what is expected.
    Case const cases[] = {{{0, 0, 3}, {1, 0, 1}}, {{0, 0, 0}, {0, 2, 0}}, {{0, 2, 0}, {0, 5, 0}}, {{1, 1, 0}, {2, 0, 7}}};
    for (Case c : cases)
    {
        Vector3f n = c.normal, t = c.tangent, en = c.normal, et = c.tangent;
        // The managed method changes its arguments by reference, which a direct invoke can't show
        // here. The probe therefore returns the results as floats: normal first, then tangent.
        const std::vector<float> two = Floats(Call("NativeOnlyProbes", "OrthoNormalize2", {&n, &t}));
        ASSERT_EQ(two.size(), 6u);
        n = Vector3f(&two[0]);
        t = Vector3f(&two[3]);
        OrthoNormalize(&en, &et);
        EXPECT_TRUE(VectorNear(n, en, 0.0f));
        EXPECT_TRUE(VectorNear(t, et, 0.0f));
        // Agreement alone would accept an error on both sides, so the defining properties are
        // checked too: unit length and a right angle.
        EXPECT_NEAR(Magnitude(t), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(n, t), 0.0f, 1e-5f);
        Vector3f b(3, -1, 2), eb = b;
        // The first round overwrote all four vectors with its results, so they are reset;
        // otherwise the version with three vectors would get input that is already orthonormal.
        n = c.normal, t = c.tangent, en = c.normal, et = c.tangent;
        const std::vector<float> three = Floats(Call("NativeOnlyProbes", "OrthoNormalize3", {&n, &t, &b}));
        ASSERT_EQ(three.size(), 9u);
        OrthoNormalize(&en, &et, &eb);
        EXPECT_TRUE(VectorNear(Vector3f(&three[0]), en, 0.0f));
        EXPECT_TRUE(VectorNear(Vector3f(&three[3]), et, 0.0f));
        EXPECT_TRUE(VectorNear(Vector3f(&three[6]), eb, 0.0f));
    }
    Vector3f current(1, 0, 0), target(0, 2, 0);
    float maxRadians = 0.25f * MathConstants::kPI, maxMagnitude = 0.5f;
    const Vector3f turned = As<Vector3f>(Call("NativeOnlyProbes", "RotateTowards", {&current, &target, &maxRadians, &maxMagnitude}));
    EXPECT_TRUE(VectorNear(turned, RotateTowards(current, target, maxRadians, maxMagnitude), 0.0f));
    // The vectors are 90 degrees apart and the limit is 45, so the result stops halfway and x
    // equals y. The length may grow by 0.5 at most, from 1 towards 2, which gives 1.5.
    EXPECT_NEAR(Magnitude(turned), 1.5f, 1e-5f);
    EXPECT_NEAR(turned.x, turned.y, 1e-5f);
}

TEST(MathApi, BoundsTestsAgreeWithTheNativeBox)
{
    // Centre and half sizes: the box spans 0 to 2 in x, -1 to 3 in y and -2 to 4 in z.
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    struct Case
    {
        Vector3f point;
        bool inside;
        float sqrDistance;
    };
    // Points on a face or corner count as inside. (4, 5, 1) is 2 beyond the box in both x and y,
    // hence 4 + 4. NaN is outside, as comparisons with it fail.
    Case const cases[] = {{{1, 1, 1}, true, 0}, {{2, 1, 1}, true, 0},   {{0, -1, -2}, true, 0}, {{2.5f, 1, 1}, false, 0.25f},
                          {{4, 5, 1}, false, 4 + 4}, {{kNaN, 1, 1}, false, 0}};
    for (Case c : cases)
    {
        Vector3f p = c.point;
        EXPECT_EQ(As<MonoBoolean>(Call("NativeOnlyProbes", "Contains", {&box, &p})), c.inside) << c.point.x;
        EXPECT_EQ(box.IsInside(c.point), c.inside) << c.point.x;
        if (!std::isnan(c.point.x))
        {
            EXPECT_FLOAT_EQ(As<float>(Call("NativeOnlyProbes", "SqrDistance", {&box, &p})), c.sqrDistance);
        }
    }
    struct RayCase
    {
        Ray ray;
        bool hits;
        float distance;
    };
    // The distance is that of the entry face, even behind the origin: from (1, 1, 1) along y the
    // box begins at y = -1, which gives -2, not the exit at +2.
    RayCase const rays[] = {
        {{{-5, 1, 1}, {1, 0, 0}}, true, 5},
        {{{-5, 1, 1}, {2, 0, 0}}, true, 2.5f}, // in units of the direction's length
        {{{1, 1, 1}, {0, 1, 0}}, true, -2},    // from inside: negative
        {{{5, 1, 1}, {1, 0, 0}}, false, 0},    // pointing away
        {{{-5, 9, 1}, {1, 0, 0}}, false, 0},
    };
    for (RayCase r : rays)
    {
        // The probe returns the hit flag in x, as 1 for a hit, and the distance in y.
        const Vector2f hit = As<Vector2f>(Call("NativeOnlyProbes", "IntersectRay", {&r.ray, &box}));
        const float distance = hit.y;
        EXPECT_EQ(hit.x == 1.0f, r.hits);
        // A value no case expects. It is compared only after a hit, since a miss promises nothing
        // about the distance.
        float native = 123;
        EXPECT_EQ(IntersectRayAABB(r.ray, box, &native), r.hits);
        if (r.hits)
        {
            EXPECT_FLOAT_EQ(distance, r.distance);
            EXPECT_EQ(distance, native);
        }
    }
}

// [SECTION] Mathf's functions

TEST(MathApi, ClosestPowerOfTwoOnTheBitsOfItsArgument)
{
    struct Case
    {
        int value;
        int expected;
    };
    // A tie rounds up: 3 gives 4, 6 gives 8, 12 gives 16. The same holds at 1610612736, halfway
    // between 2^30 and 2^31, but 2^31 doesn't fit an int and wraps to INT_MIN; one less still
    // gives 2^30. Negative values give 0, except INT_MIN, which has a single bit set and is
    // returned unchanged.
    Case const cases[] = {{0, 0},       {1, 1},           {2, 2},          {3, 4},      {5, 4},         {6, 8},
                          {12, 16},     {1023, 1024},     {-1, 0},         {-5, 0},     {INT_MIN, INT_MIN},
                          {1610612735, 1073741824},       {1610612736, INT_MIN}, {INT_MAX, INT_MIN}};
    for (Case c : cases)
        EXPECT_EQ(As<int>(Call("NativeOnlyProbes", "ClosestPowerOfTwo", {&c.value})), c.expected) << c.value;
}

TEST(MathApi, PerlinNoiseIsMirroredAndDefinedEverywhere)
{
    struct Case
    {
        float x, y;
    };
    // Perlin noise is zero at whole coordinates, so what remains there is the offset and scale
    // that map the noise to its normalised range: 0.69 / 1.483, about 0.465.
    const float atLattice = 0.69f / 1.483f;
    Case const lattice[] = {{0, 0}, {1, 1}, {-1, -1}, {5, -7}};
    for (Case c : lattice)
        EXPECT_FLOAT_EQ(As<float>(Call("NativeOnlyProbes", "PerlinNoise", {&c.x, &c.y})), atLattice);
    Case const mirrored[] = {{0.3f, 2.7f}, {11.5f, 0.25f}};
    for (Case c : mirrored)
    {
        // Both coordinates are negated together, and the results must be equal bit for bit.
        Case n = {-c.x, -c.y};
        const float value = As<float>(Call("NativeOnlyProbes", "PerlinNoise", {&c.x, &c.y}));
        EXPECT_EQ(value, As<float>(Call("NativeOnlyProbes", "PerlinNoise", {&n.x, &n.y})));
        EXPECT_EQ(value, PerlinNoise::NoiseNormalized(c.x, c.y));
    }
    // Out of the int range, infinite or NaN: a finite value, and no undefined conversion
    Case const extreme[] = {{3e9f, 0.5f}, {-1e30f, 2}, {kInf, 0}, {kNaN, kNaN}, {0.5f, -kInf}};
    for (Case c : extreme)
        EXPECT_TRUE(std::isfinite(As<float>(Call("NativeOnlyProbes", "PerlinNoise", {&c.x, &c.y})))) << c.x << " " << c.y;
}

TEST(MathApi, MathfScalarFunctions)
{
    struct Case
    {
        // The name selects the function inside the probe; a, b and c are its arguments in order,
        // and zeros fill places that the function doesn't use.
        char const* name;
        float a, b, c;
        float expected;
    };
    // Some rows pin down odd but relied-on behaviour. Clamp with exchanged bounds returns the
    // first bound, 10. Round takes halves to the even neighbour, so 0.5 gives 0 and 2.5 gives 2.
    // SmoothStep at 0.25 is 3·0.0625 - 2·0.015625 = 0.15625. Min(1, NaN) is NaN but Min(NaN, 1) is
    // 1, because a failed comparison picks the second argument.
    Case const cases[] = {
        {"Clamp01", -0.5f, 0, 0, 0},   {"Clamp01", 1.5f, 0, 0, 1},      {"Clamp01", 0.25f, 0, 0, 0.25f},
        {"Clamp", 5, 10, 0, 10},       {"Clamp", -5, 10, 0, 10},        {"Clamp", 3, 0, 10, 3},
        {"Clamp", 11, 0, 10, 10},      {"Lerp", 0, 10, 2, 10},          {"Lerp", 0, 10, -1, 0},
        {"Lerp", 2, 4, 0.5f, 3},       {"SmoothStep", 0, 1, 0.5f, 0.5f}, {"SmoothStep", 0, 1, 0.25f, 0.15625f},
        {"SmoothStep", 2, 4, 3, 4},    {"Approximately", 1, 1.0000001f, 0, 0}, {"Approximately", 0, -0.0f, 0, 1},
        {"Approximately", kNaN, kNaN, 0, 0}, {"Round", 0.5f, 0, 0, 0}, {"Round", 1.5f, 0, 0, 2},
        {"Round", 2.5f, 0, 0, 2},      {"Round", 3.5f, 0, 0, 4},        {"Round", -0.5f, 0, 0, 0},
        {"Round", -2.5f, 0, 0, -2},    {"Round", 2.6f, 0, 0, 3},        {"Repeat", -1, 3, 0, 2},
        {"Repeat", 7, 3, 0, 1},        {"Repeat", 3, 3, 0, 0},          {"Floor", -0.5f, 0, 0, -1},
        {"Min", 1, 2, 0, 1},           {"Min", 1, kNaN, 0, kNaN},       {"Min", kNaN, 1, 0, 1},
        {"Max", 1, 2, 0, 2},           {"Max", kNaN, 1, 0, 1},          {"MinInt", -3, 4, 0, -3},
        {"MaxInt", -3, 4, 0, 4},       {"Abs", -2, 0, 0, 2},            {"Sqrt", 2, 0, 0, float(std::sqrt(2.0))},
        {"Sin", 1, 0, 0, float(std::sin(1.0))}, {"Cos", 1, 0, 0, float(std::cos(1.0))}, {"Acos", 0.5f, 0, 0, float(std::acos(0.5))},
    };
    for (Case c : cases)
    {
        const float result = Mathf(c.name, c.a, c.b, c.c);
        // NaN is not equal to itself, so the rows that expect it need their own check.
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(result)) << c.name << " " << c.a << " " << c.b;
        }
        else
        {
            EXPECT_EQ(result, c.expected) << c.name << " " << c.a << " " << c.b << " " << c.c;
        }
    }
    // NaN passes clamps; -0 keeps its sign through Abs; out-of-domain roots are NaN
    EXPECT_TRUE(std::isnan(Mathf("Clamp", kNaN, 0, 1)));
    EXPECT_TRUE(std::isnan(Mathf("Clamp01", kNaN)));
    // 0 and -0 compare equal, so a comparison of values could not see the sign; the sign bit is
    // read instead.
    EXPECT_TRUE(std::signbit(Mathf("Abs", -0.0f)));
    EXPECT_TRUE(std::isnan(Mathf("Sqrt", -1)));
    EXPECT_TRUE(std::isnan(Mathf("Acos", 2)));
    // A length of zero gives NaN, not an exception.
    EXPECT_TRUE(std::isnan(Mathf("Repeat", 1, 0)));
}

TEST(MathApi, SmoothDampConvergesWithoutOvershoot)
{
    float current = 0, target = 10, velocity = 0, smoothTime = 0.3f, maxSpeed = kInf, deltaTime = 0.02f;
    // The velocity is passed by reference in managed code, so the probe returns the new position
    // in x and the new velocity in y. An infinite maxSpeed means no speed limit.
    Vector2f step = As<Vector2f>(Call("MathProbes", "SmoothDamp", {&current, &target, &velocity, &smoothTime, &maxSpeed, &deltaTime}));
    EXPECT_NEAR(step.x, 0.0796f, 0.0001f);
    EXPECT_NEAR(step.y, 7.78f, 0.01f);
    for (int i = 0; i < 600; ++i)
    {
        const float previous = step.x;
        // The step feeds itself: position and velocity are read during the call and replaced when
        // it returns. The 600 steps of 0.02 cover 12 seconds, forty times smoothTime, so the value
        // has long settled, without ever moving back or passing the target.
        step = As<Vector2f>(Call("MathProbes", "SmoothDamp", {&step.x, &target, &step.y, &smoothTime, &maxSpeed, &deltaTime}));
        ASSERT_GE(step.x, previous) << i;
        ASSERT_LE(step.x, target) << i;
    }
    EXPECT_NEAR(step.x, target, 1e-3f);

    // At the speed limit the change is clamped to maxSpeed·smoothTime: below maxSpeed·deltaTime per step
    current = 0;
    velocity = 0;
    maxSpeed = 1;
    smoothTime = 0.5f;
    // A hundred steps of at most 0.0197 cover less than 2 of the 10 units, so the target stays far
    // away and the limit is in force throughout.
    for (int i = 0; i < 100; ++i)
    {
        step = As<Vector2f>(Call("MathProbes", "SmoothDamp", {&current, &target, &velocity, &smoothTime, &maxSpeed, &deltaTime}));
        ASSERT_LE(step.x - current, 0.0197f) << i;
        ASSERT_GT(step.x, current) << i;
        // Position and velocity are carried over by hand here, because the checks above need the
        // position before the step.
        current = step.x;
        velocity = step.y;
    }
    // Passing the target lands on it with the velocity stopped
    current = 9.9999f;
    // At this speed one step would go far beyond the remaining 0.0001, so the overshoot rule must
    // take effect. The comparison is exact: the target itself is returned, not a value near it.
    velocity = 50;
    smoothTime = 0.3f;
    maxSpeed = kInf;
    step = As<Vector2f>(Call("MathProbes", "SmoothDamp", {&current, &target, &velocity, &smoothTime, &maxSpeed, &deltaTime}));
    EXPECT_EQ(step.x, target);
    EXPECT_EQ(step.y, 0.0f);
}

// [SECTION] Vectors, rectangles, colours and layouts

TEST(MathApi, VectorOperatorsEqualityAndHashes)
{
    Vector3f a(1, -2, 4), b(0.5f, 3, -1);
    float d = 2;
    // The operations come back in one text: sum, difference, negation, the product with 2 from
    // either side, and the quotient. The final 21 is the squared length, 1 + 4 + 16.
    EXPECT_EQ(Text(Call("MathProbes", "Vector3Arithmetic", {&a, &b, &d})), "1.5,1,3 0.5,-5,5 -1,2,-4 2,-4,8 2,-4,8 0.5,-1,2 21");
    Vector2f p(3, 4), q(1, -1);
    EXPECT_EQ(Text(Call("MathProbes", "Vector2Arithmetic", {&p, &q, &d})), "4,3 2,5 -3,-4 6,8 25 2");
    Vector4f u(1, 2, 3, 4), v(4, 3, 2, 1);
    EXPECT_EQ(Text(Call("MathProbes", "Vector4Arithmetic", {&u, &v, &d})), "5,5,5,5 2,4,6,8");
    EXPECT_EQ(Text(Call("MathProbes", "Directions", {})), "0,0,0 1,1,1 0,0,1 0,0,-1 0,1,0 0,-1,0 1,0,0 -1,0,0");
    Vector3f threeFourTwelve(3, 4, 12);
    EXPECT_EQ(As<float>(Call("MathProbes", "Magnitude", {&threeFourTwelve})), 13.0f);

    // Normalize: zero at or below a length of 1e-5
    struct NormalizeCase
    {
        Vector3f v, expected;
    };
    // 0.00001 is still treated as zero length while 0.00002 becomes a full unit vector. A NaN
    // length doesn't pass the threshold either, so the result is zero and NaN doesn't spread.
    NormalizeCase const normalize[] = {{{0.00001f, 0, 0}, {0, 0, 0}}, {{0.00002f, 0, 0}, {1, 0, 0}}, {{0, 3, 4}, {0, 0.6f, 0.8f}},
                                       {{kNaN, 0, 0}, {0, 0, 0}}};
    for (NormalizeCase c : normalize)
    {
        EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "Normalize", {&c.v})), c.expected, 1e-7f)) << c.v.x;
        // The method that changes the vector in place and the one that returns a copy must agree.
        EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "Normalized", {&c.v})), c.expected, 1e-7f));
    }

    // Vector2 ==: squared distance strictly below 1e-10; Equals: exact, NaN equal to NaN
    struct EqualCase
    {
        Vector2f a, b;
        bool approximate, exact;
    };
    // The difference of 0.000009 has a square of 8.1e-11, below the limit, so == accepts it while
    // Equals doesn't. With NaN it is the other way round. 0 and -0 are equal for both, although
    // their hash codes differ below.
    EqualCase const equal[] = {{{0, 0}, {0.000009f, 0}, true, false},
                               {{0, 0}, {0.00001f, 0}, false, false},
                               {{kNaN, 0}, {kNaN, 0}, false, true},
                               {{0, 1}, {-0.0f, 1}, true, true}};
    for (EqualCase c : equal)
    {
        EXPECT_EQ(As<MonoBoolean>(Call("MathProbes", "Vector2Equal", {&c.a, &c.b})), c.approximate) << c.b.x;
        EXPECT_EQ(As<MonoBoolean>(Call("MathProbes", "Vector2Equals", {&c.a, &c.b})), c.exact) << c.b.x;
    }
    Vector2f twelve(1, 2);
    for (int index : {0, 1, 2, -1})
    {
        // The indexes 2 and -1 lie just outside the valid range on either side. The probe catches
        // the exception and returns its name as text, since one that escaped would fail the test
        // in RunManaged.
        char const* expected = index == 0 ? "1" : index == 1 ? "2" : "IndexOutOfRangeException";
        EXPECT_EQ(Text(Call("MathProbes", "Vector2Index", {&twelve, &index})), expected) << index;
    }
    Vector2f flat(3, 4);
    // Widening sets z to 0 and narrowing drops it, so a round trip through Vector2 loses the
    // depth.
    EXPECT_TRUE(VectorNear(As<Vector3f>(Call("MathProbes", "Widen", {&flat})), Vector3f(3, 4, 0), 0.0f));
    Vector3f deep(3, 4, 5);
    const Vector2f narrowed = As<Vector2f>(Call("MathProbes", "Narrow", {&deep}));
    EXPECT_EQ(narrowed.x, 3.0f);
    EXPECT_EQ(narrowed.y, 4.0f);
    EXPECT_EQ(Text(Call("MathProbes", "EqualsForeign", {&deep})), "False False True False False");

    // Hashes combine the raw bit patterns: 0 and -0 differ
    struct HashCase
    {
        Vector3f v;
        int expected;
    };
    // The float 1 has the bit pattern 1065353216. Placing it on one axis at a time shows each
    // shift: x unchanged, y left by 2 into the sign bit, z right by 2. For -0 the sign bit is the
    // only one set, which is INT_MIN.
    HashCase const hashes[] = {{{1, 0, 0}, 1065353216}, {{0, 1, 0}, -33554432}, {{0, 0, 1}, 266338304}, {{-0.0f, 0, 0}, INT_MIN}};
    for (HashCase c : hashes)
        EXPECT_EQ(As<int>(Call("MathProbes", "HashV3", {&c.v})), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
    const int one = 1065353216;
    Vector2f v2(1, 1);
    // With equal components the terms overlap, so the expected values are built with the same
    // shifts and exclusive ors. Vector4 and Quaternion use a right shift by 1 for w.
    EXPECT_EQ(As<int>(Call("MathProbes", "HashV2", {&v2})), one ^ Shl(one, 2));
    Vector4f v4(0, 0, 0, 1);
    EXPECT_EQ(As<int>(Call("MathProbes", "HashV4", {&v4})), one >> 1);
    Quaternionf q4(1, 1, 1, 1);
    EXPECT_EQ(As<int>(Call("MathProbes", "HashQ", {&q4})), one ^ Shl(one, 2) ^ (one >> 2) ^ (one >> 1));
}

TEST(MathApi, RectanglesOffsetsColoursAndTreeInstances)
{
    Rectf square(0, 0, 10, 10);
    struct Case
    {
        char const* op;
        float value;
        Vector2f point;
        char const* expected;
    };
    // The lower edges belong to the rectangle and the upper ones don't, so (0, 0) is inside and
    // (10, 5) is not. Setting an edge keeps the opposite one in place: xMin = 4 leaves a width of
    // 6. Nothing is clamped, so xMin = 12 gives a width of -2.
    Case const cases[] = {
        {"contains", 0, {0, 0}, "True"},       {"contains", 0, {10, 5}, "False"},      {"contains", 0, {5, 10}, "False"},
        {"contains", 0, {-0.0001f, 5}, "False"}, {"contains", 0, {9.999f, 9.999f}, "True"}, {"contains", 0, {kNaN, 5}, "False"},
        {"xMin", 4, {}, "4 0 6 10"},            {"xMax", 4, {}, "0 0 4 10"},              {"xMin", 12, {}, "12 0 -2 10"},
        {"yMin", 4, {}, "0 4 10 6"},            {"yMax", 4, {}, "0 0 10 4"},              {"edges", 0, {}, "0 0 10 10"},
    };
    for (Case c : cases)
    {
        MonoString* op = Managed(c.op);
        EXPECT_EQ(Text(Call("MathProbes", "RectCase", {&square, op, &c.value, &c.point})), c.expected) << c.op << " " << c.point.x;
    }
    // The NaN width makes a rectangle unequal to itself for the operators, the first two values of
    // the text, while the third value stays True as for identical rectangles.
    Rectf same(1, 2, 3, 4), other(1, 2, 3, 5), withNaN(1, 2, kNaN, 4);
    EXPECT_EQ(Text(Call("MathProbes", "RectCompare", {&same, &same})), "False True True True");
    EXPECT_EQ(Text(Call("MathProbes", "RectCompare", {&same, &other})), "True False False True");
    EXPECT_EQ(Text(Call("MathProbes", "RectCompare", {&withNaN, &withNaN})), "True False True True");
    // The bit patterns of the floats 1, 2, 3 and 4. The width is mixed in before y, so the
    // expression below takes three before two; the order decides which shift each part gets.
    const int one = 1065353216, two = 1073741824, three = 1077936128, four = 1082130432;
    EXPECT_EQ(As<int>(Call("MathProbes", "HashRect", {&same})), one ^ Shl(three, 2) ^ (two >> 2) ^ (four >> 1));

    int left = 2, right = 3, top = 4, bottom = 5;
    Rectf r(10, 10, 100, 50);
    // The left and top borders move the corner out, 10 - 2 = 8 and 10 - 4 = 6. The size grows by
    // both borders of its direction, 100 + 5 and 50 + 9, and those two sums end the text.
    EXPECT_EQ(Text(Call("MathProbes", "Offset", {&left, &right, &top, &bottom, &r})), "8 6 105 59 5 9");
    EXPECT_EQ(Text(Call("MathProbes", "Colors", {})), "1 True 1001 1111 0001 2,-1,0.5,3");

    // Equal keys give 1 both ways; larger keys sort first; NaN gives 1
    struct TreeCase
    {
        float a, b;
        char const* expected;
    };
    // The text holds the comparison both ways round: a key of 2 against 1 gives -1, and the
    // reverse gives 1. The result is never 0 in these cases, not even for equal keys.
    TreeCase const trees[] = {{1, 1, "1 1"}, {2, 1, "-1 1"}, {1, 2, "1 -1"}, {kNaN, 1, "1 1"}};
    for (TreeCase t : trees)
        EXPECT_EQ(Text(Call("MathProbes", "TreeCompare", {&t.a, &t.b})), t.expected) << t.a << " " << t.b;
    EXPECT_EQ(Text(Call("MathProbes", "TreeCompareForeign", {})), "InvalidCastException");
    // Fixes the unboxed size of the managed struct in bytes, so a field added, removed or retyped
    // on that side shows up here.
    EXPECT_EQ(mono_class_value_size(GetMonoManager()->GetBuiltinMonoClass("TreeInstance"), nullptr), 36);
}

// As copies the native size of a type out of the boxed managed value, so the results read that way
// in the tests above make sense only while both sides have the same size.
TEST(MathApi, ValueTypesKeepTheNativeLayouts)
{
    struct Case
    {
        char const* name;
        int size;
    };
    // Sizes are in bytes with four per float: 16 floats make 64 for the matrix, and two vectors of
    // three make 24 for Bounds and Ray. Padding on the managed side would show as a larger number.
    Case const cases[] = {{"Vector2", 8}, {"Vector3", 12}, {"Vector4", 16}, {"Quaternion", 16}, {"Color", 16}, {"Rect", 16},
                          {"Matrix4x4", 64}, {"Bounds", 24}, {"Ray", 24}};
    for (Case c : cases)
        EXPECT_EQ(mono_class_value_size(GetMonoManager()->GetBuiltinMonoClass(c.name), nullptr), c.size) << c.name;
    // Every ToString formats without throwing
    EXPECT_NE(Text(Call("MathProbes", "Texts", {})).find("|"), std::string::npos);
}

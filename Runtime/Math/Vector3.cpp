/*
 * Moves, turns and blends vectors, and builds perpendicular unit axes. The turning functions treat
 * length and direction separately: they rotate a unit vector about an axis through a matrix, then
 * scale it to the new length. Inputs too short or too parallel to define an axis fall back to
 * straight-line movement, and opposed ones borrow a perpendicular axis.
 */
#include "Runtime/Math/Vector3.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"

namespace
{
// Angles are in radians, and the callers here pass a unit axis.
inline Vector3f RotateAbout(const Vector3f& axis, float angle, const Vector3f& v)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}
} // namespace

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    const Vector3f d = target - current;
    // Returning target itself makes the movement end exactly there instead of overshooting. From
    // (0,0,0) to (10,0,0) with a step of 3, the result is (3,0,0).
    if (SqrMagnitude(d) <= maxDistance * maxDistance)
        return target;
    const float len = Magnitude(d);
    if (len <= 1e-5f)
        return current;
    return current + (d / len) * maxDistance;
}

Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxAngle, float maxMagnitudeDelta)
{
    const float lf = Magnitude(from);
    const float lt = Magnitude(to);
    // Written as a negated test so that a NaN length also takes this path.
    if (!(lf > 1e-5f && lt > 1e-5f))
        return MoveTowards(from, to, maxMagnitudeDelta);

    const Vector3f f = from / lf;
    const Vector3f g = to / lt;
    const float d = Dot(f, g);
    if (d > 1.0f - Vector3f::epsilon)
        return MoveTowards(from, to, maxMagnitudeDelta);

    Vector3f rotated;
    if (d < Vector3f::epsilon - 1.0f)
    {
        // Opposed vectors have a cross product near zero, which gives no axis, so one
        // perpendicular to f is used.
        rotated = RotateAbout(OrthoNormalVectorFast(f), maxAngle, f);
    }
    else
    {
        const float angle = std::acos(d);
        const Vector3f axis = Normalize(Cross(f, g));
        // The smaller angle keeps the turn from passing the target direction.
        rotated = RotateAbout(axis, angle < maxAngle ? angle : maxAngle, f);
    }
    // Length changes on its own: from 2 towards 5 with a limit of 1, it becomes 3.
    return rotated * ClampedMove(lf, lt, maxMagnitudeDelta);
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    const float la = Magnitude(a);
    const float lb = Magnitude(b);
    if (la < 1e-5f || lb < 1e-5f)
        return Lerp(a, b, t);

    const float length = la * (1.0f - t) + lb * t;
    const float d = Dot(a, b) / (la * lb);
    if (d > MathConstants::kVectorSlerpParallel)
        return Lerp(a, b, t);

    if (d < -MathConstants::kVectorSlerpParallel)
    {
        const Vector3f f = a / la;
        return RotateAbout(OrthoNormalVectorFast(f), MathConstants::kPI * t, f) * length;
    }
    // For a = (1,0,0), b = (0,3,0) and t = 0.5, the length is 2 and the direction is halfway,
    // about (1.41, 1.41, 0).
    const Vector3f axis = Normalize(Cross(a, b));
    return RotateAbout(axis, std::acos(d) * t, a / la) * length;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // Drops the component that leaves the larger remainder, so the divisor stays well above 0 for
    // a unit n. (0,0,1) gives (0,-1,0).
    if (std::fabs(n.z) > MathConstants::kInvSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

namespace
{
// u := u / |u|, or the x axis when u is (nearly) zero; then v loses its component along u.
inline void OrthoNormalizeFirstPair(Vector3f* u, Vector3f* v)
{
    const float lu = Magnitude(*u);
    if (lu > 1e-5f)
        *u /= lu;
    else
        *u = Vector3f::xAxis;
    *v -= Dot(*u, *v) * *u;
}
} // namespace

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    OrthoNormalizeFirstPair(u, v);
    const float lv = Magnitude(*v);
    if (lv < Vector3f::epsilon)
        *v = OrthoNormalVectorFast(*u);
    else
        *v /= lv;
}

void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w)
{
    OrthoNormalizeFirstPair(u, v);
    const float lv = Magnitude(*v);
    if (lv > Vector3f::epsilon)
        *v /= lv;
    else
        *v = OrthoNormalVectorFast(*u);

    // Both products are taken from the unchanged w, which works because u and v are already
    // perpendicular. w keeps its own side, so the three axes may be left-handed.
    const float dotVW = Dot(*v, *w);
    const float dotUW = Dot(*u, *w);
    *w -= dotVW * *v;
    *w -= dotUW * *u;

    const float lw = Magnitude(*w);
    if (lw > Vector3f::epsilon)
        *w /= lw;
    else
        *w = Cross(*u, *v);
}

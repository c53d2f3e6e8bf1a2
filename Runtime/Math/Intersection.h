#pragma once

// Geometric tests shared by culling, lighting and the script helpers: rays, spheres and frustum
// planes against axis-aligned boxes, and the six planes of a projection matrix.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

class Matrix4x4f;

struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}
};

struct Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};

// Slab test. On a hit writes the entry and exit distances along the ray (entry is negative when the
// origin lies inside); a box entirely behind the origin misses.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outEnter, float* outExit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outEnter);
// Squared distance from the centre strictly below the squared radius.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// Overlap on every axis, touching boxes excluded.
bool IntersectAABBAABB(const AABB& a, const AABB& b);

// Left, right, bottom, top, near, far, each normalised; inside is Dot(normal, p) + distance >= 0.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane* outPlanes);
// False as soon as the box lies wholly outside one of the planes whose bit is in planeMask;
// outMask is always 0.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, UInt32 planeMask, UInt32& outMask);

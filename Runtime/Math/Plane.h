#pragma once

#include "Runtime/Math/Vector3.h"

// Plane of points p with Dot(normal, p) + distance = 0.
class Plane
{
public:
    Vector3f normal;
    float distance;

    Plane() = default; // not initialised
    Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    // No guard for a zero normal.
    void Normalize()
    {
        const float k = 1.0f / Magnitude(normal);
        distance *= k;
        normal *= k;
    }
};

#pragma once

// What the flare manager asks of the physics world: whether anything on the given layers lies on a
// ray within a distance. The physics integration installs its raycast here; without one nothing
// occludes flares.

#include "Runtime/Math/Intersection.h"
#include "Runtime/Utilities/Types.h"

class FlareOcclusionQuery
{
public:
    virtual ~FlareOcclusionQuery() {}
    // ray.direction has unit length.
    virtual bool RaycastTest(const Ray& ray, float distance, UInt32 layerMask) = 0;
};

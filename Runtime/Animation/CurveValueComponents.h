#pragma once

// Component access shared by the curves' three value types (float, Vector3f, Quaternionf), so that
// curve code is written once for all of them.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline float& Component(float& value, int) { return value; }
inline float Component(float const& value, int) { return value; }
inline float& Component(Vector3f& value, int i) { return value[i]; }
inline float Component(Vector3f const& value, int i) { return value[i]; }
inline float& Component(Quaternionf& value, int i) { return value[i]; }
inline float Component(Quaternionf const& value, int i) { return value[i]; }

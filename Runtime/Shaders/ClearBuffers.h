#pragma once

// Clearing the current render target. The device clears directly; a render texture that cannot be
// cleared that way (a device capability plus a mark on the texture) gets the workaround shader's pass.
// Render textures tell through an installed query whether the active one is so marked.

#include "Runtime/Math/Color.h"

namespace Glazewerk
{

// True when a render texture is active and marked as needing the clear workaround.
typedef bool (*ClearWorkaroundQuery)();
void SetClearWorkaroundQuery(ClearWorkaroundQuery query);

// Clears colour and/or depth of the current target to the colour and depth value.
void ClearBuffers(bool clearColor, bool clearDepth, const ColorRGBAf& color, float depth);

} // namespace Glazewerk

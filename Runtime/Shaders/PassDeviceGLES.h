#pragma once

// The shader language's passes on the OpenGL ES device: a pass's fixed-function state, its prepared
// texture sets, and each stage's texture environment bound to its unit. The shader language has no GL
// of its own; InstallPassDevice gives it these answers and the device the texture-binding hooks.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{
class ShaderState;
class TexEnv;
} // namespace Glazewerk

// Installs the pass device into the shader language and the binding hooks into the device (again
// after something replaced them).
void InstallPassDevice();

// The state commands of a pass sent to the device, in the device's order; nothing is sent when the
// device still holds what the same resolved state left on it.
void ApplyShaderStateGLES(const Glazewerk::ShaderState& state);
// Binds the environment's texture (or the built-in default) on the unit with its transform and mip
// bias; an environment the unit already shows unchanged only activates nothing.
void ApplyTexEnvGLES(Glazewerk::TexEnv& env, int unit);

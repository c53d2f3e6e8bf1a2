#pragma once

// The native block behind a managed MaterialPropertyBlock, for bindings of other groups that take
// blocks as arguments.

#include "Runtime/Mono/MonoIncludes.h"

class MaterialPropertyBlock;

// The managed block's native records; a destroyed block raises the null-reference exception.
MaterialPropertyBlock const& GetScriptPropertyBlock(MonoObject* managed);

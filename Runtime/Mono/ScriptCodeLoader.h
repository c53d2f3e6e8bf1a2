#pragma once

// Has the managed runtime do a script class's first-call work as the class loads instead of mid-play:
// each method of the class, of its script base classes and of its nested classes (coroutine steps,
// closures), and what their code calls two calls deep outside the base library, gets its code now, when
// its assembly has an ahead-of-time image: from the image that is a look-up, with the method's code and
// debug information registered; an internal call gets its bridge, and so does each one the code reaches
// a few calls further; a coroutine's steps get their entry points. Getting a method's code runs its class's static constructor, so a class whose constructor does
// more than store values in its own fields is left to its first call, as are generic code (compiled per
// instantiation), code the runtime makes itself and assemblies without an image (compiled on first call).

#include "Runtime/Mono/MonoIncludes.h"

// Whether LoadScriptClassCode does anything (on unless switched off): a program that only lays out
// scripts' fields and calls none of their code, as kdata does, switches it off.
void SetScriptCodeLoadedAtLoad(bool loaded);
// The class's code and its callees'; each method once per process (scripts run in the root domain,
// which lives as long as the process). stopAt: the engine's base class of scripts, not loaded.
void LoadScriptClassCode(MonoClass* klass, MonoClass* stopAt);
// Whether the method got its code here (for tests).
bool HasLoadedScriptMethodCode(MonoMethod* method);
// Whether the method would get its code here: it has code of its own and getting it runs no static
// constructor (for tests).
bool CanLoadScriptMethodCode(MonoMethod* method);

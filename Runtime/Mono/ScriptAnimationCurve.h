#pragma once

// The native float curve behind a managed AnimationCurve: the managed object's first field holds its
// address. Script fields of that class store the native curve's own stored form.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Mono/MonoIncludes.h"

// The curve the managed object owns; null for a null object or one without a curve.
AnimationCurve* GetScriptAnimationCurve(MonoObject* managed);
void SetScriptAnimationCurve(MonoObject* managed, AnimationCurve* curve);

// The native curve of a script field of class AnimationCurve: a null field first receives a new
// default-constructed managed curve. Null without an owning instance or when none could be made.
AnimationCurve* PrepareAnimationCurveTransfer(MonoObject* instance, MonoClassField* field, MonoClass* curveClass);

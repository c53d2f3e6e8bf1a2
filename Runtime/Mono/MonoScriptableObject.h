#pragma once

// Script objects that are not components: a native behaviour (class 114) without a game object whose
// script derives from KreloEngine.ScriptableObject, made by name from native code or bound to a
// managed object its script constructed with `new`.

#include "Runtime/Mono/MonoIncludes.h"

#include <string>

class MonoBehaviour;

// A new script object of the script named className, its managed instance made by the host and reset;
// null with an error logged when there is no such script, its class does not derive from
// ScriptableObject or did not compile.
MonoBehaviour* CreateScriptableObject(std::string const& className);
// Binds a managed object being constructed to a new script object (the ScriptableObject
// constructor); nothing when it already has an instance ID (the host made it). Editor script objects
// are accepted too. Failures are logged and leave the object unbound.
void CreateEngineScriptableObject(MonoObject* managed);

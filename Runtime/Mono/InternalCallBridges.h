#pragma once

// The internal-call bridges the scripts reach, made as the assemblies load. The runtime makes an internal
// call's bridge (its wrapper around the native function) at the call's first use, compiling it, and the
// ahead-of-time images hold none: a script's first Time.time in play would compile one in that frame.
// Here the script assemblies' method bodies are read for the methods they call; each engine internal call
// among them gets its bridge now, and each engine method among them has its body read the same way, a few
// levels down (a property's getter, its overload, the bound call).

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

#include <vector>

struct InternalCallBridgeCount
{
    int scanned = 0;  // method bodies read
    int compiled = 0; // internal calls whose bridge was asked for
};

// engine is the engine assembly's image; scripts the images of the script assemblies (the engine's own
// among them is passed over). Unreadable bodies and tokens are passed over.
InternalCallBridgeCount PrepareInternalCallBridges(MonoImage* engine, std::vector<MonoImage*> const& scripts);

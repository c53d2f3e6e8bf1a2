#pragma once

// Compiles a script class's methods ahead of their first call, so the runtime's compiler does not run
// (and allocate) on the main thread mid-play the first time a collision, a pickup or a coroutine calls
// one of them. A script's class is queued when its script loads and compiled on a thread of its own,
// attached to the runtime: the level load does not wait for it, and a method the main thread calls
// before its turn compiles there as before. Compiled are the class's own methods, those of its nested
// classes and of every class whose objects the code builds (the iterators of its coroutines, with the
// entry point coroutines step them through, and the closures of its lambdas) and, followed through
// their code, the methods they call: outside the base library a few calls deep, inside it only the
// ones called directly. Compiling may run a static constructor (of the method's class, or of a class
// whose statics its code or the code it may inline touches): such a method waits until the scripts'
// own use has set that class up (the runtime reports each static constructor that ran), so static
// constructors still run on the main thread at the point the scripts first use a class.

#include "Runtime/Mono/MonoIncludes.h"

class ScriptPrecompiler
{
public:
    // Starts noting the static constructors that run; before the runtime starts.
    static void WatchStaticConstructors();
    // Makes requests count: the player compiles ahead, tools that only read the assemblies do not.
    static void Enable();
    // Queues the class when enabled (main thread); the compiling thread starts with the first one.
    static void Request(MonoClass* klass);
    // Waits until every queued class is compiled (for tests and benchmarks of the compiler itself).
    static void WaitUntilIdle();
    // Stops the compiling thread after the method it is compiling; queued classes are dropped and later
    // requests ignored. Called before the runtime shuts down and at exit.
    static void Stop();
    // Methods compiled so far by the thread.
    static long GetCompiledCount();
    // Whether compiling the method could now run a static constructor (its class's, or one not yet run
    // of a class whose statics its code, or the small methods it calls and may inline, touch).
    static bool MayRunStaticConstructor(MonoMethod* method);
    // Whether the method is compiled ahead at all: it has code of its own, is not generic and compiling
    // it runs no static constructor.
    static bool CanPrecompile(MonoMethod* method);
};

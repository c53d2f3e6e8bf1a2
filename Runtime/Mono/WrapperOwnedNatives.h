#pragma once

// Native objects that only their managed wrapper owns (a script's curve, animation event, property
// block, ping, download reference): the wrapper's finalizer frees them, but the runtime need not finalize every object before
// the process ends. Each one is listed here while it lives, so it stays the engine's (and reachable)
// until the runtime's full shut-down, which frees the ones still listed.

#include <cstddef>

class WrapperOwnedNatives
{
public:
    typedef void Deleter(void* native);

    // Lists a new native of a wrapper, deleted at shut-down; returns it.
    template <class T> static T* Adopt(T* native)
    {
        Own(native, [](void* listed) { delete static_cast<T*>(listed); });
        return native;
    }
    // Unlists and deletes a native its wrapper lets go (null does nothing). Any thread.
    template <class T> static void Delete(T* native)
    {
        if (native != nullptr && Forget(native))
            delete native;
    }
    // Lists a native (or a reference to one) that release lets go at shut-down.
    static void Own(void* native, Deleter* release);
    // Unlists a native its wrapper lets go: true when the caller is to free it, false when it was not
    // listed (the shut-down freed it already). Any thread.
    static bool Forget(void* native);
    // Frees every native still listed (runtime shut-down, after the last finalizer ran). Main thread.
    static void DeleteAllAtShutdown();
    static size_t GetCount();
};

#pragma once

// What lights need of the effects library: the entries of their halos and lens flares. The effects
// library installs the entries at start-up; until it does (and in programs without it) lights draw
// neither.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct LightEffectHooks
{
    // A new halo entry's handle; 0 when none could be made.
    int (*addHalo)() = nullptr;
    void (*updateHalo)(int handle, const Vector3f& position, ColorRGBA32 color, float size, UInt32 layerMask) = nullptr;
    void (*deleteHalo)(int handle) = nullptr;
    // A new flare entry's handle.
    int (*addFlare)() = nullptr;
    // position is the world position, or the forward axis when directional.
    void (*updateFlare)(int handle, PPtr<Object> flare, const Vector3f& position, bool directional, float brightness,
                        UInt32 layerMask, const ColorRGBAf& color) = nullptr;
    void (*deleteFlare)(int handle) = nullptr;
};

void SetLightEffectHooks(const LightEffectHooks& hooks);
const LightEffectHooks& GetLightEffectHooks();

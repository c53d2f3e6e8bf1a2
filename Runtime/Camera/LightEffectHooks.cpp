// The installed halo and flare entries of lights.

#include "Runtime/Camera/LightEffectHooks.h"

namespace
{
LightEffectHooks gLightEffectHooks;
}

void SetLightEffectHooks(const LightEffectHooks& hooks)
{
    gLightEffectHooks = hooks;
}

const LightEffectHooks& GetLightEffectHooks()
{
    return gLightEffectHooks;
}

/*
 * Keeps the script host, wrapper layout and runtime stages in plain globals without locking; each
 * setter replaces the whole previous value.
 */
#include "Runtime/Misc/ScriptHost.h"

namespace
{
ScriptHost* gScriptHost = nullptr;
}

void SetScriptHost(ScriptHost* host)
{
    gScriptHost = host;
}

ScriptHost* GetScriptHost()
{
    return gScriptHost;
}

// Both offsets start at -1, which makes Reference raise instead of reading a wrapper.
ManagedWrapperLayout gManagedWrapperLayout;

void SetManagedWrapperLayout(ManagedWrapperLayout const& layout)
{
    gManagedWrapperLayout = layout;
}

namespace
{
ScriptRuntimeStages gScriptRuntimeStages;
}

void SetScriptRuntimeStages(ScriptRuntimeStages const& stages)
{
    gScriptRuntimeStages = stages;
}

ScriptRuntimeStages const& GetScriptRuntimeStages()
{
    return gScriptRuntimeStages;
}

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

ManagedWrapperLayout gManagedWrapperLayout;

void SetManagedWrapperLayout(ManagedWrapperLayout const& layout)
{
    gManagedWrapperLayout = layout;
}

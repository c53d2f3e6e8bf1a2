// The screen bindings: size, resolutions, full-screen and cursor flags of the one screen.

#include <vector>

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Mono/MonoManager.h"

// Passes the script's screen properties straight to the one screen manager and keeps no state of
// its own, so each getter shows what the manager holds at that moment. Flags arrive as MonoBoolean
// and are turned into bool by a test against zero. Only the list of resolutions can raise an
// exception, so it alone runs inside InvokeBinding.
KRELO_BINDING int Screen_Get_Custom_PropWidth()
{
    return GetScreenManager().GetWidth();
}

KRELO_BINDING int Screen_Get_Custom_PropHeight()
{
    return GetScreenManager().GetHeight();
}

KRELO_BINDING ScreenManager::Resolution Screen_Get_Custom_PropCurrentResolution()
{
    return GetScreenManager().GetCurrentResolution();
}

// A new array on every call; the record class is the engine API's Resolution.
KRELO_BINDING MonoArray* Screen_Get_Custom_PropResolutions()
{
    return InvokeBinding<MonoArray*>([] {
        // A missing script manager and a missing Resolution class both end as null here, so one
        // test covers both.
        MonoClass* klass = GetMonoManager() != nullptr ? GetMonoManager()->GetCommonClasses().resolution : nullptr;
        if (klass == nullptr)
            RaiseMonoException("The engine API has no Resolution record.");
        const std::vector<ScreenManager::Resolution> list = GetScreenManager().GetResolutions(0);
        // The list is a local copy that lives until the array is built. An empty list passes null
        // with length 0.
        return CreateStructArray(list.empty() ? nullptr : list.data(), int(list.size()), klass);
    });
}

// The refresh rate is a preference handed on with the size; nothing is checked here.
KRELO_BINDING void Screen_CUSTOM_SetResolution(int width, int height, MonoBoolean fullScreen, int preferredRefreshRate)
{
    GetScreenManager().SetResolution(width, height, fullScreen != 0, preferredRefreshRate);
}

KRELO_BINDING MonoBoolean Screen_Get_Custom_PropFullScreen()
{
    return GetScreenManager().GetIsFullScreen();
}

KRELO_BINDING void Screen_Set_Custom_PropFullScreen(MonoBoolean fullScreen)
{
    GetScreenManager().SetIsFullScreen(fullScreen != 0);
}

KRELO_BINDING MonoBoolean Screen_Get_Custom_PropShowCursor()
{
    return GetScreenManager().GetShowCursor();
}

KRELO_BINDING void Screen_Set_Custom_PropShowCursor(MonoBoolean show)
{
    GetScreenManager().SetShowCursor(show != 0);
}

KRELO_BINDING MonoBoolean Screen_Get_Custom_PropLockCursor()
{
    return GetScreenManager().GetLockCursor();
}

KRELO_BINDING void Screen_Set_Custom_PropLockCursor(MonoBoolean lock)
{
    GetScreenManager().SetLockCursor(lock != 0);
}

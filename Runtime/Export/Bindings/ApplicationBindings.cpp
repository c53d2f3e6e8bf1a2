// The application's services for scripts: quitting, level loading and its queries, platform facts,
// paths and versions, URL opening; the system information, layer names and the debug switches.

#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlayerSettings.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Utilities/ApplicationPath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <csignal>
#include <cstdlib>

namespace
{
char const kKreloVersion[] = "1.0.1f3";
int const kPlatform = 8;

// Quitting is only a flag on the input manager: nothing ends here, and CancelQuit withdraws a
// request by clearing the same flag. Without an input manager the request is dropped silently.
void SetQuitRequest(bool quit)
{
    if (InputManager* input = GetInputManager())
        input->m_ShouldQuit = quit;
}

// Valid indices run from 0 to the level count less one: with 3 levels, 2 passes while 3 and -1
// fail.
bool IsLevelIndex(int index)
{
    return index >= 0 && index < PlayerGetLevelCount();
}
} // namespace

KRELO_BINDING void Application_CUSTOM_Quit()
{
    SetQuitRequest(true);
}

KRELO_BINDING void Application_CUSTOM_CancelQuit()
{
    SetQuitRequest(false);
}

KRELO_BINDING void Application_CUSTOM_GarbageCollectUnusedAssets()
{
    CALL_SUBSYSTEM_HOOK(preloadAndGarbageCollectSharedAssets);
}

KRELO_BINDING int Application_Get_Custom_PropLoadedLevel()
{
    return PlayerGetLoadedLevel();
}

KRELO_BINDING MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    return MonoStringNew(PlayerGetLoadedLevelName());
}

KRELO_BINDING void Application_CUSTOM_LoadLevel(int index)
{
    // The second argument chooses between replacing the current level (false) and adding to it
    // (true); the by-name binding passes the same choice from its additive parameter.
    PlayerLoadLevel(index, false);
}

KRELO_BINDING void Application_CUSTOM_LoadLevelAdditive(int index)
{
    PlayerLoadLevel(index, true);
}

KRELO_BINDING void Application_CUSTOM_LoadLevelName(MonoString* name, MonoBoolean additive)
{
    PlayerLoadLevel(MonoStringToCpp(name), additive != 0);
}

// Accepted without effect: the streaming queries below already report levels as fully present, so
// there is nothing to fetch ahead.
KRELO_BINDING void Application_CUSTOM_PreloadLevel(int) {}

KRELO_BINDING void Application_CUSTOM_PreloadLevelName(MonoString*) {}

KRELO_BINDING MonoBoolean Application_Get_Custom_PropIsLoadingLevel()
{
    return IsLoadingLevel();
}

KRELO_BINDING int Application_Get_Custom_PropLevelCount()
{
    return PlayerGetLevelCount();
}

// The name is not looked up; the answer is 1 whatever is passed. The form that takes an index does
// check it.
KRELO_BINDING float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

KRELO_BINDING float Application_CUSTOM_GetStreamProgressForLevel(int index)
{
    // Progress is all or nothing: with 3 levels, index 2 gives 1 and index 3 gives 0.
    return IsLevelIndex(index) ? 1.0f : 0.0f;
}

KRELO_BINDING int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

KRELO_BINDING MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int index)
{
    return IsLevelIndex(index);
}

KRELO_BINDING MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* name)
{
    std::string text = MonoStringToCpp(name);
    BuildSettings* build = GetBuildSettings();
    // Either source is enough: the build's own level list, where -1 means not found, or the
    // late-bound levels. The null test comes first, so without build settings the second source
    // still decides.
    return (build != nullptr && build->GetLevelIndex(text) != -1) || GetHasDelayLoadLateBoundLevel(text);
}

KRELO_BINDING MonoBoolean Application_Get_Custom_PropIsPlaying()
{
    return true;
}

KRELO_BINDING MonoBoolean Application_Get_Custom_PropIsPlayer()
{
    return true;
}

KRELO_BINDING int Application_Get_Custom_PropPlatform()
{
    return kPlatform;
}

KRELO_BINDING MonoBoolean Application_Get_Custom_PropRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetRunInBackground();
}

// Without player settings the value is dropped, and the getter then reports false.
KRELO_BINDING void Application_Set_Custom_PropRunInBackground(MonoBoolean value)
{
    if (PlayerSettings* settings = GetPlayerSettings())
    {
        settings->runInBackground = value != 0;
        // The field is written directly, so the settings object has to be marked as changed by
        // hand.
        settings->SetDirty();
    }
}

KRELO_BINDING void Application_CUSTOM_DontDestroyOnLoad(MonoObject* object)
{
    InvokeBinding<int>([&] {
        // A null or destroyed object raises here, which is why this binding needs the
        // InvokeBinding wrapper that most of its neighbours do without.
        DontDestroyOnLoad(GetReference<Object>(object));
        return 0;
    });
}

KRELO_BINDING MonoString* Application_Get_Custom_PropDataPath()
{
    return MonoStringNew(AppendPathName(GetApplicationPath(), "Data"));
}

KRELO_BINDING MonoString* Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = GetPlayerSettings();
    // Scripts get an empty string, not null, when there are no player settings; the absolute URL
    // getter follows the same rule.
    return MonoStringNew(settings != nullptr ? settings->GetSrcValue() : std::string());
}

KRELO_BINDING MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    PlayerSettings* settings = GetPlayerSettings();
    return MonoStringNew(settings != nullptr ? settings->GetAbsoluteURL() : std::string());
}

KRELO_BINDING void Application_CUSTOM_Internal_CaptureScreenshot(MonoString* path)
{
    std::string text = MonoStringToCpp(path);
    // A NUL anywhere in the managed text refuses the request, however the conversion ends the text.
    if (path != nullptr && text.find('\0') == std::string::npos)
    {
        mono_unichar2 const* units = mono_string_chars(path);
        // The length is the managed string's own count of UTF-16 units, so the scan goes past an
        // embedded NUL. For the units 'a', NUL, 'b' a conversion that stops early gives "a"; the
        // scan finds unit 1 and the text becomes "a" plus a NUL.
        for (int i = 0, length = mono_string_length(path); i < length; ++i)
            if (units[i] == 0)
            {
                text.push_back('\0');
                break;
            }
    }
    // The marked text is still handed on: the appended NUL is the only sign of the refusal, so the
    // queue has to look at the string's full length and not treat it as a C string.
    QueueScreenshot(text);
}

// The call is written to the log and not carried out; the script gets no result back.
KRELO_BINDING void Application_CUSTOM_Internal_ExternalCall(MonoString* call)
{
    DebugStringToFile("External Call: " + MonoStringToCpp(call), 0, __FILE__, __LINE__, kModeLog);
}

KRELO_BINDING MonoString* Application_Get_Custom_PropKreloVersion()
{
    return MonoStringNew(kKreloVersion);
}

KRELO_BINDING int Application_CUSTOM_GetBuildKreloVersion()
{
    BuildSettings* build = GetBuildSettings();
    // 0 stands for having no build settings.
    return build != nullptr ? build->numericVersion : 0;
}

KRELO_BINDING int Application_CUSTOM_GetNumericKreloVersion(MonoString* version)
{
    return GetNumericVersion(MonoStringToCpp(version));
}

KRELO_BINDING void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(MonoStringToCpp(url));
}

// Mode 0 ends the process with a segmentation fault signal, 1 logs a message with its own mode
// flags, 2 aborts, and any other value returns quietly.
KRELO_BINDING void Application_CUSTOM_CommitSuicide(int mode)
{
    switch (mode)
    {
    case 0:
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // The runtime turns a fault into an exception: end the process with the fault's own signal.
        signal(SIGSEGV, SIG_DFL);
        // The default action must be restored before this line, or the runtime's handler would
        // catch the signal and the process would live on.
        raise(SIGSEGV);
        // Reached only if raise returns, for example while the signal is blocked; it also keeps
        // mode 0 from falling into the next case.
        abort();
    case 1: DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, 0x8011); break;
    case 2: abort();
    default: break;
    }
}

KRELO_BINDING MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    return MonoStringNew(systeminfo::GetOperatingSystem());
}

KRELO_BINDING MonoString* SystemInfo_Get_Custom_PropProcessorType()
{
    return MonoStringNew(systeminfo::GetProcessorType());
}

KRELO_BINDING int SystemInfo_Get_Custom_PropProcessorCount()
{
    return systeminfo::GetProcessorCount();
}

KRELO_BINDING int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}

KRELO_BINDING int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    return static_cast<int>(gGraphicsCaps.videoMemoryMB);
}

KRELO_BINDING MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return MonoStringNew(gGraphicsCaps.rendererString);
}

KRELO_BINDING MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return MonoStringNew(gGraphicsCaps.vendorString);
}

KRELO_BINDING MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return MonoStringNew(gGraphicsCaps.driverString);
}

KRELO_BINDING MonoBoolean SystemInfo_Get_Custom_PropSupportsVertexPrograms()
{
    return gGraphicsCaps.hasVertexPrograms;
}

namespace
{
// Render textures can be used: the device supports them and they are switched on.
bool RenderTexturesUsable()
{
    return RenderTexture::IsEnabled();
}
} // namespace

KRELO_BINDING MonoBoolean SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    // The same test opens the shadow, image effect and format queries below, so switching render
    // textures off makes all of them answer false.
    return RenderTexturesUsable();
}

// Shadows need high-precision shading and the depth render-texture format.
KRELO_BINDING MonoBoolean SystemInfo_Get_Custom_PropSupportsShadows()
{
    // Entry 1 of the format table is the depth format.
    return RenderTexturesUsable() && gGraphicsCaps.hasHighPrecision && gGraphicsCaps.supportsRenderTextureFormat[1];
}

// Image effects need off-screen passes and rectangle textures.
KRELO_BINDING MonoBoolean SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexturesUsable() && gGraphicsCaps.hasRenderToTextureEffects && gGraphicsCaps.hasRectTextures;
}

// Formats outside the capabilities' table are not supported.
KRELO_BINDING MonoBoolean SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    // The entry count comes from the array's size, so it follows the table when formats are added.
    // This works only while the member is a true array of bool; for a pointer, sizeof would give
    // the pointer's size.
    int const count = static_cast<int>(sizeof(gGraphicsCaps.supportsRenderTextureFormat) / sizeof(bool));
    // The range tests stand before the lookup, and short-circuiting keeps a bad format from
    // indexing the table: with 5 entries, 4 is looked up while 5 and -1 give false.
    return RenderTexturesUsable() && format >= 0 && format < count && gGraphicsCaps.supportsRenderTextureFormat[format];
}

KRELO_BINDING MonoBoolean Debug_Get_Custom_PropIsDebugBuild()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->isDebugBuild;
}

KRELO_BINDING MonoString* LayerMask_CUSTOM_LayerToName(int layer)
{
    // The cast turns negative layers into large unsigned ones, so -1 arrives as 4294967295.
    return MonoStringNew(LayerToString(static_cast<UInt32>(layer)));
}

KRELO_BINDING int LayerMask_CUSTOM_NameToLayer(MonoString* name)
{
    return StringToLayer(MonoStringToCpp(name));
}

// Accepts its arguments and draws nothing, so scripts that call it run on unchanged; Break below
// likewise returns at once.
KRELO_BINDING void Debug_CUSTOM_DrawLine(Vector3f const*, Vector3f const*, void const*) {}

KRELO_BINDING void Debug_CUSTOM_Break() {}

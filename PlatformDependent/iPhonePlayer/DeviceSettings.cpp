/*
 * Answers the player's device queries with C strings out of one object built on first use. A query
 * goes to that object, which returns its kept text or calls the matching source function to fill
 * it. The pointer handed out belongs to the object's string, so callers don't free it. The
 * idle-timer flag and its callback are plain globals, with no lock around them.
 */
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"

#include "PlatformDependent/iPhonePlayer/DeviceUniqueIdentifier.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace
{
char const kModel[] = "Krelo Linux player";

std::string HostName()
{
    char name[256] = {};
    // One byte is held back, so the zeroed last byte ends the name even when gethostname cuts it
    // short without a terminator.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

std::string Model()
{
    return kModel;
}

std::string SystemName()
{
    utsname info;
    return uname(&info) == 0 ? info.sysname : "";
}

std::string SystemVersion()
{
    utsname info;
    return uname(&info) == 0 ? info.release : "";
}

std::string InstallIdentifier()
{
    // GetStore opens a default store when none is open yet, so the first query has to come after
    // OpenStore for the identifier to lie beside the install's own preferences.
    return LoadOrCreateDeviceIdentifier(DeviceIdentifierPathForStore(PlayerPrefs::GetStore().GetPath()));
}

bool gIdleTimerEnabled = true;
iphone::IdleTimerFunction* gIdleTimerFunction = nullptr;
} // namespace

DeviceSettings::Sources DeviceSettings::MachineSources()
{
    // The order must match the fields of Sources: all five share one type, so the compiler would
    // accept a swap.
    return Sources{&InstallIdentifier, &HostName, &Model, &SystemName, &SystemVersion};
}

DeviceSettings::DeviceSettings(Sources const& sources) : m_Sources(sources) {}

char const* DeviceSettings::Cached(std::string& field, std::string (*source)())
{
    // An empty answer is not kept: the next request asks again.
    if (field.empty() && source != nullptr)
        field = source();
    return field.c_str();
}

namespace iphone
{
DeviceSettings& GetDeviceSettings()
{
    static DeviceSettings settings(DeviceSettings::MachineSources());
    return settings;
}

char const* GetDeviceUniqueIdentifier()
{
    return GetDeviceSettings().GetUniqueIdentifier();
}

char const* GetDeviceName()
{
    return GetDeviceSettings().GetName();
}

char const* GetDeviceModel()
{
    return GetDeviceSettings().GetModel();
}

char const* GetDeviceSystemName()
{
    return GetDeviceSettings().GetSystemName();
}

char const* GetDeviceSystemVersion()
{
    return GetDeviceSettings().GetSystemVersion();
}

bool IsIdleTimerEnabled()
{
    return gIdleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    gIdleTimerEnabled = enabled;
    if (gIdleTimerFunction != nullptr)
        gIdleTimerFunction(enabled);
}

void SetIdleTimerFunction(IdleTimerFunction* function)
{
    // The present flag is not passed on here; a new function first hears of it at the next
    // SetIdleTimerEnabled.
    gIdleTimerFunction = function;
}
} // namespace iphone

namespace systeminfo
{
int GetProcessorCount()
{
    return 1;
}

int GetPhysicalMemoryMB()
{
    return 64;
}

char const* GetProcessorType()
{
    return "ARMv6";
}

char const* GetOperatingSystem()
{
    return "OS X";
}
} // namespace systeminfo

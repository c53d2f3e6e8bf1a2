#pragma once

// The device's identity texts (unique identifier, name, model, system name and version), each asked
// of the platform on first use and kept once it is not empty; the idle-timer flag; the fixed system
// information of the device the game was made for.

#include <string>

class DeviceSettings
{
public:
    // Where the texts come from: this machine's host name, a fixed model text, uname, and the install's
    // identifier kept beside the preferences. Tests give their own.
    struct Sources
    {
        std::string (*uniqueIdentifier)();
        std::string (*name)();
        std::string (*model)();
        std::string (*systemName)();
        std::string (*systemVersion)();
    };
    static Sources MachineSources();

    explicit DeviceSettings(Sources const& sources);

    char const* GetUniqueIdentifier() { return Cached(m_UniqueIdentifier, m_Sources.uniqueIdentifier); }
    char const* GetName() { return Cached(m_Name, m_Sources.name); }
    char const* GetModel() { return Cached(m_Model, m_Sources.model); }
    char const* GetSystemName() { return Cached(m_SystemName, m_Sources.systemName); }
    char const* GetSystemVersion() { return Cached(m_SystemVersion, m_Sources.systemVersion); }

private:
    static char const* Cached(std::string& field, std::string (*source)());

    Sources m_Sources;
    std::string m_UniqueIdentifier;
    std::string m_Name;
    std::string m_Model;
    std::string m_SystemName;
    std::string m_SystemVersion;
};

namespace iphone
{
// The one instance, over this machine's sources.
DeviceSettings& GetDeviceSettings();
char const* GetDeviceUniqueIdentifier();
char const* GetDeviceName();
char const* GetDeviceModel();
char const* GetDeviceSystemName();
char const* GetDeviceSystemVersion();
// Whether the screen may dim and lock when untouched (true at start).
bool IsIdleTimerEnabled();
// Keeps the flag and hands it to the installed function (the windowed driver lets the desktop's
// screen saver run or not); null removes it.
void SetIdleTimerEnabled(bool enabled);
typedef void IdleTimerFunction(bool enabled);
void SetIdleTimerFunction(IdleTimerFunction* function);
} // namespace iphone

namespace systeminfo
{
int GetProcessorCount();
int GetPhysicalMemoryMB();
char const* GetProcessorType();
char const* GetOperatingSystem();
} // namespace systeminfo

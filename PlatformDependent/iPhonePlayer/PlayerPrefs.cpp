#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace
{
std::unique_ptr<PlayerPrefsStore> gStore;
// The clock reading of SyncIfDue's last write; none yet.
double gLastTimedSync = -1.0e300;
double const kSyncInterval = 1.0;
// Whether SyncIfDue's last call found nothing to write.
bool gQuietBefore = true;
// The store's number of the last write started for a change after a quiet call.
unsigned long long gShownWrite = 0;

// The shortest decimal text that reads back as the same float.
std::string FloatToText(float value)
{
    for (int digits = 6; digits < 9; digits++)
    {
        std::string text = Format("%.*g", digits, static_cast<double>(value));
        if (strtof(text.c_str(), nullptr) == value)
            return text;
    }
    return Format("%.9g", static_cast<double>(value));
}

// The leading decimal integer (after white space and an optional sign), clamped to 32 bits; 0 when
// there is none.
int LeadingInteger(std::string const& text)
{
    errno = 0;
    long long value = strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// File names of installs: letters, digits, '-', '_' and '.' only, and a hash of the whole path so two
// bundles of one name don't share a store.
std::string InstallName(std::string const& bundlePath)
{
    std::string base = GetLastPathNameComponent(bundlePath);
    std::string name;
    for (char c : base)
    {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty())
        name = "krelo";
    UInt32 hash = 2166136261u;
    for (unsigned char c : bundlePath)
        hash = (hash ^ c) * 16777619u;
    return Format("%s-%08x.prefs", name.c_str(), hash);
}
} // namespace

std::string PlayerPrefs::StorePathForInstall(std::string const& bundlePath)
{
    return AppendPathName(StoreFolder(), InstallName(bundlePath));
}

std::string PlayerPrefs::StoreFolder()
{
    std::string folder;
    char const* own = getenv("KRELO_PREFS_DIR");
    char const* data = getenv("XDG_DATA_HOME");
    char const* home = getenv("HOME");
    if (own != nullptr && *own != '\0')
        folder = own;
    else if (data != nullptr && *data == '/')
        folder = AppendPathName(data, "krelo");
    else if (home != nullptr && *home != '\0')
        folder = AppendPathName(home, ".local/share/krelo");
    else
        folder = "/tmp/krelo";
    return folder;
}

void PlayerPrefs::OpenStore(std::string const& path)
{
    gStore.reset(new PlayerPrefsStore(path));
    gShownWrite = 0;
}

PlayerPrefsStore& PlayerPrefs::GetStore()
{
    if (gStore == nullptr)
        OpenStore(StorePathForInstall("krelo"));
    return *gStore;
}

bool PlayerPrefs::SetInt(std::string const& key, int value)
{
    GetStore().Set(key, PlayerPrefsStore::kInteger, Format("%d", value));
    return true;
}

bool PlayerPrefs::SetFloat(std::string const& key, float value)
{
    GetStore().Set(key, PlayerPrefsStore::kFloat, FloatToText(value));
    return true;
}

bool PlayerPrefs::SetString(std::string const& key, std::string const& value)
{
    GetStore().Set(key, PlayerPrefsStore::kString, value);
    return true;
}

int PlayerPrefs::GetInt(std::string const& key, int defaultValue)
{
    std::string text;
    if (!GetStore().GetText(key, &text))
        return defaultValue;
    return LeadingInteger(text);
}

float PlayerPrefs::GetFloat(std::string const& key, float defaultValue)
{
    std::string text;
    if (!GetStore().GetText(key, &text))
        return defaultValue;
    return strtof(text.c_str(), nullptr);
}

std::string PlayerPrefs::GetString(std::string const& key, std::string const& defaultValue)
{
    std::string text;
    if (!GetStore().GetText(key, &text))
        return defaultValue;
    return text;
}

bool PlayerPrefs::HasKey(std::string const& key)
{
    return GetStore().Has(key);
}

void PlayerPrefs::DeleteKey(std::string const& key)
{
    GetStore().Delete(key);
}

void PlayerPrefs::DeleteAll()
{
    PlayerPrefsStore& store = GetStore();
    std::vector<std::string> keys = store.Keys();
    for (std::string const& key : keys)
        store.Delete(key);
}

void PlayerPrefs::Sync()
{
    GetStore().Sync();
}

void PlayerPrefs::SyncBeforeNextDraw()
{
    PlayerPrefsStore& store = GetStore();
    if (store.IsDirty())
        gShownWrite = store.SyncInBackground();
}

void PlayerPrefs::SyncInBackground()
{
    GetStore().SyncInBackground();
}

void PlayerPrefs::WaitForDurable()
{
    if (gStore != nullptr)
        gStore->WaitForWrite(gStore->LastHandedWrite());
}

void PlayerPrefs::SyncIfDue(double now)
{
    PlayerPrefsStore& store = GetStore();
    store.ReportFinishedWrites();
    if (!store.IsDirty())
    {
        gQuietBefore = true;
        return;
    }
    // A change after a quiet call (a course's result, a switch) is written at once, and is on disk
    // before its frame shows; changes in consecutive calls are written once a second.
    bool const shown = gQuietBefore;
    bool const due = shown || now - gLastTimedSync >= kSyncInterval;
    gQuietBefore = false;
    if (!due)
        return;
    unsigned long long const write = store.SyncInBackground();
    if (shown)
        gShownWrite = write;
    gLastTimedSync = now;
}

void PlayerPrefs::WaitForShownChanges()
{
    if (gStore != nullptr && gShownWrite != 0)
        gStore->WaitForWrite(gShownWrite);
}

#include "Runtime/Export/WWW.h"

#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Word.h"

#include <curl/curl.h>
#include <unistd.h>

#include <memory>
#include <vector>

char const* const kWWWErrCancelled = "WWW request was cancelled";
char const* const kWWWErrNULLPostDataWithPositiveLength =
    "Internal error when creating request. Post data is NULL but length is larger than 0";
char const* const kWWWErrZeroPostData =
    "Error when creating request. POST request with a zero-sized post buffer is not supported.";
char const* const kWWWErrCustomHeadersWithGET =
    "Error when creating request. GET request with custom headers is not supported.";
char const* const kWWWErrInvalidHeader =
    "Error when creating request. A request header name or value holds a forbidden character.";
char const* const kWWWErrLocalFileOutsideDataFolder =
    "Error when creating request. A file URL must name a file inside the data folder.";
char const* const kWWWErrInvalidContentLength =
    "The answer's Content-Length is invalid or given twice with different values.";

namespace
{
Mutex& SettingsMutex()
{
    static Mutex mutex;
    return mutex;
}

WWWSettings& Settings()
{
    static WWWSettings settings;
    return settings;
}
} // namespace

void SetWWWSettings(WWWSettings const& settings)
{
    Mutex::AutoLock lock(SettingsMutex());
    Settings() = settings;
}

WWWSettings GetWWWSettings()
{
    Mutex::AutoLock lock(SettingsMutex());
    return Settings();
}

std::string GetWWWUserAgent()
{
    return "KreloPlayer/1.0.1f3 (" + GetWWWSettings().userAgentAddress + ")";
}

std::string StripURLQuery(std::string const& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

std::string URLForLogs(std::string const& url)
{
    std::string shown = StripURLQuery(url);
    // "scheme://user:password@host/...": the user part ends at the last '@' before the path
    std::string::size_type authority = shown.find("://");
    if (authority == std::string::npos)
        return shown;
    authority += 3;
    std::string::size_type end = shown.find('/', authority);
    std::string::size_type at = shown.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= authority)
        shown.erase(authority, at + 1 - authority);
    return shown;
}

namespace
{
struct URLHandleFree
{
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
typedef std::unique_ptr<CURLU, URLHandleFree> URLHandle;

// The URL as libcurl's own parser reads it, or null when it refuses it.
URLHandle ParseURL(std::string const& url, unsigned flags)
{
    URLHandle handle(curl_url());
    if (handle == nullptr || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK)
        return URLHandle();
    return handle;
}

bool GetURLPart(CURLU* handle, CURLUPart part, unsigned flags, std::string& value)
{
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK)
        return false;
    value = text;
    curl_free(text);
    return true;
}

// An absolute path with "", "." and ".." segments resolved; false when ".." would leave the root.
bool NormalizeAbsolutePath(std::string const& path, std::string& normalized)
{
    std::vector<std::string> segments;
    std::string::size_type start = 0;
    while (start <= path.size())
    {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment == "..")
        {
            if (segments.empty())
                return false;
            segments.pop_back();
        }
        else if (!segment.empty() && segment != ".")
            segments.push_back(segment);
        start = end + 1;
    }
    normalized.clear();
    for (std::string const& segment : segments)
        normalized += "/" + segment;
    if (normalized.empty())
        normalized = "/";
    return true;
}

std::string PercentEncodePath(std::string const& path)
{
    static char const kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path)
    {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
            encoded += char(c);
        else
        {
            encoded += '%';
            encoded += kDigits[c >> 4];
            encoded += kDigits[c & 15];
        }
    }
    return encoded;
}
} // namespace

bool IsLocalFileURL(std::string const& url)
{
    // A text that parses as a file URL as written is one, whatever a guessed scheme would make of it: the
    // resolver that confines it to the data folder reads it so
    if (URLHandle exact = ParseURL(url, CURLU_NON_SUPPORT_SCHEME))
    {
        std::string scheme;
        if (GetURLPart(exact.get(), CURLUPART_SCHEME, 0, scheme) && ToLower(scheme) == "file")
            return true;
    }
    if (URLHandle handle = ParseURL(url, CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME))
    {
        std::string scheme;
        return GetURLPart(handle.get(), CURLUPART_SCHEME, 0, scheme) && ToLower(scheme) == "file";
    }
    // Unparsable: libcurl opens nothing, but a text that names the scheme is judged as a file URL
    std::string::size_type first = url.find_first_not_of(" \t\r\n");
    return first != std::string::npos && ToLower(url.substr(first, 5)) == "file:";
}

std::string ResolveLocalFileURL(std::string const& url, std::string const& folder)
{
    URLHandle handle = ParseURL(url, 0);
    std::string scheme, host, path;
    if (handle == nullptr || !GetURLPart(handle.get(), CURLUPART_SCHEME, 0, scheme) || ToLower(scheme) != "file")
        return std::string();
    if (GetURLPart(handle.get(), CURLUPART_HOST, 0, host) && !host.empty() && ToLower(host) != "localhost")
        return std::string();
    // Decoding refuses an encoded zero byte
    if (!GetURLPart(handle.get(), CURLUPART_PATH, CURLU_URLDECODE, path) || path.empty() || path[0] != '/')
        return std::string();

    std::string root = folder;
    if (root.empty() || root[0] != '/')
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return std::string();
        root = std::string(cwd) + "/" + root;
    }
    std::string file, base;
    if (!NormalizeAbsolutePath(path, file) || !NormalizeAbsolutePath(root, base))
        return std::string();
    if (base != "/" && (file.size() <= base.size() || file.compare(0, base.size(), base) != 0 || file[base.size()] != '/'))
        return std::string();
    return "file://" + PercentEncodePath(file);
}

WWW::WWW() : m_KreloWebStream(nullptr), m_Decided(false)
{
}

WWW::~WWW()
{
    if (KreloWebStream* stream = GetKreloWebStream())
        stream->Release();
}

void WWW::FeedKreloWebStream(bool finished)
{
    if (!m_Decided)
    {
        LockPartialData();
        KreloWebStreamHeader header;
        UInt8 const* data = GetPartialData();
        int result = ParseStreamHeader(header, data, data + GetPartialSize());
        if (result == kStreamHeaderComplete)
        {
            KreloWebStream* stream = new KreloWebStream();
            stream->Retain();
            m_KreloWebStream.store(stream, std::memory_order_release);
            m_Decided = true;
        }
        else if (result == kStreamHeaderInvalid)
            m_Decided = true;
        UnlockPartialData();
    }

    if (KreloWebStream* stream = GetKreloWebStream())
    {
        LockPartialData();
        stream->UpdateProgress(GetPartialData(), GetPartialSize(), finished);
        UnlockPartialData();
    }
}

void WWW::CallWhenDone(CallbackFunction* callback, Object* object, void* userData, CleanupFunction* cleanup)
{
    WWWDelayCall* record = new WWWDelayCall{this, callback, object, userData, cleanup, nullptr};
    Retain();
    // Due again after every run (negative rate) and held to one run per frame: polled once a frame.
    // Without a delayed-call manager the call is logged and dropped, which runs Cleanup.
    CallDelayed(&WWWDelayCall::Callback, PPtr<Object>(object), 0.0f, record, -1.0f, &WWWDelayCall::Cleanup,
                DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
}

void WWWDelayCall::Callback(Object* object, void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (!record->www->IsDone())
        return;
    // The callback may destroy the object or cancel this call (the record goes with it, and a new record
    // may take its address): its ID is taken first and the call is removed only while it is still there.
    PPtr<Object> target(object);
    bool removed = false;
    record->removed = &removed;
    record->callback(object, record->userData);
    if (removed)
        return;
    record->removed = nullptr;
    // Removing the call runs Cleanup, which frees the record.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(target, &WWWDelayCall::Callback, &WWWDelayCall::MatchForCancel, record);
}

void WWWDelayCall::Cleanup(void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (record->removed != nullptr)
        *record->removed = true;
    record->www->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

bool WWWDelayCall::MatchForCancel(void* callUserData, void* record)
{
    return callUserData == record;
}

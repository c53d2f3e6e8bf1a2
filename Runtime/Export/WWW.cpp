#include "Runtime/Export/WWW.h"

#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Utilities/Mutex.h"

char const* const kWWWErrCancelled = "WWW request was cancelled";
char const* const kWWWErrNULLPostDataWithPositiveLength =
    "Internal error when creating request. Post data is NULL but length is larger than 0";
char const* const kWWWErrZeroPostData =
    "Error when creating request. POST request with a zero-sized post buffer is not supported.";
char const* const kWWWErrCustomHeadersWithGET =
    "Error when creating request. GET request with custom headers is not supported.";
char const* const kWWWErrInvalidHeader =
    "Error when creating request. A request header name or value holds a forbidden character.";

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
    WWWDelayCall* record = new WWWDelayCall{this, callback, object, userData, cleanup};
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
    // The callback may destroy the object: its ID is taken first.
    PPtr<Object> target(object);
    record->callback(object, record->userData);
    // Removing the call runs Cleanup, which frees the record.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(target, &WWWDelayCall::Callback, &WWWDelayCall::MatchForCancel, record);
}

void WWWDelayCall::Cleanup(void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    record->www->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

bool WWWDelayCall::MatchForCancel(void* callUserData, void* record)
{
    return callUserData == record;
}

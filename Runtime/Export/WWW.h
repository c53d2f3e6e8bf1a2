#pragma once

// A download: one HTTP GET or POST of one URL on a thread of its own. The main thread reads its
// progress and, once it is done, its data and error. When the received bytes start with a web stream
// container, they are fed to a KreloWebStream as they arrive.

#include "Runtime/Utilities/Types.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <string>

class KreloWebStream;
class Object;

typedef std::map<std::string, std::string> WWWHeaders;

extern char const* const kWWWErrCancelled;
extern char const* const kWWWErrNULLPostDataWithPositiveLength;
extern char const* const kWWWErrZeroPostData;
extern char const* const kWWWErrCustomHeadersWithGET;
extern char const* const kWWWErrInvalidHeader;
extern char const* const kWWWErrLocalFileOutsideDataFolder;
extern char const* const kWWWErrInvalidContentLength;

// Settings of every download, read by each attempt when it starts.
struct WWWSettings
{
    // The parenthesised web address in the user agent.
    std::string userAgentAddress = "http://krelo.example";
    long connectTimeoutSeconds = 30;
    // A transfer slower than lowSpeedLimit bytes per second for lowSpeedTimeSeconds is ended.
    long lowSpeedLimit = 1;
    long lowSpeedTimeSeconds = 60;
    // Hosts reached without a proxy ("*": all); empty keeps libcurl's default (the environment).
    std::string noProxy;
    // The folder "file:" URLs may read from; empty: the application's data folder.
    std::string localFileFolder;
};
void SetWWWSettings(WWWSettings const& settings);
WWWSettings GetWWWSettings();
// "KreloPlayer/1.0.1f3 (<address>)".
std::string GetWWWUserAgent();

class WWW
{
public:
    typedef void CallbackFunction(Object* object, void* userData);
    typedef void CleanupFunction(void* userData);

    // Starts a download (post length negative: GET). The request is validated first; a refused one
    // is done at once with its error. Returned with reference count 0: the caller retains it.
    static WWW* Create(char const* url, char const* postData, int postLength, WWWHeaders const& headers);

    // Destroys the downloads whose last reference went while their thread ran, once their thread has
    // ended; with wait, waits for every one of them (at shutdown).
    static void CleanupAbortedDownloads(bool wait);

    virtual ~WWW();

    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual UInt8 const* GetData() = 0;
    virtual UInt8 const* GetPartialData() const = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // Null when there is no error. Main thread.
    virtual char const* GetError() = 0;
    virtual char const* GetUrl() const = 0;
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;

    // Hands the received bytes to the web stream, deciding first whether they are one. Download thread.
    void FeedKreloWebStream(bool finished);

    // Arranges for callback(object, userData) to run on the main thread once the download is done,
    // through a delayed call bound to the object that polls it every frame; cleanup(userData) runs when
    // that call is removed, whether or not it called back (never called back: a null or destroyed
    // object, a cancelled call, no delayed-call manager).
    void CallWhenDone(CallbackFunction* callback, Object* object, void* userData, CleanupFunction* cleanup);

    // The web stream, or null unless the download turned out to be one.
    KreloWebStream* GetKreloWebStream() const { return m_KreloWebStream.load(std::memory_order_acquire); }

protected:
    WWW();

private:
    std::atomic<KreloWebStream*> m_KreloWebStream;
    bool m_Decided; // download thread only
};

// One pending completion call of CallWhenDone.
struct WWWDelayCall
{
    WWW* www; // retained until Cleanup
    WWW::CallbackFunction* callback;
    Object* object;
    void* userData;
    WWW::CleanupFunction* cleanup;
    // Set while the callback runs: Cleanup marks it when the record goes meanwhile.
    bool* removed;

    // Run by the delayed call once a frame: calls back once the download is done, then cancels the
    // delayed call.
    static void Callback(Object* object, void* record);
    // Run when the delayed call is removed: releases the download and the user data, frees the record.
    static void Cleanup(void* record);
    static bool MatchForCancel(void* callUserData, void* record);
};

// The refusal message of a request that cannot be made (post data and length disagree, headers with a
// GET, a header name that is empty or holds CR, LF, NUL or ':', a value with CR, LF or NUL, a header
// the request sets itself), else null.
char const* ValidateWWWRequest(char const* postData, int postLength, WWWHeaders const& headers);

// The URL without its query string and fragment, as it may appear in logs.
std::string StripURLQuery(std::string const& url);
// The URL as logs may show it: no query, no fragment, no user name or password.
std::string URLForLogs(std::string const& url);

// Whether libcurl reads the URL as one of the "file" scheme.
bool IsLocalFileURL(std::string const& url);
// The URL libcurl is given for a local file URL: its path decoded, dot segments resolved and encoded
// again, so that what was checked is what is opened. Empty when the URL is malformed, names a host other
// than localhost, or its file does not lie inside the folder.
std::string ResolveLocalFileURL(std::string const& url, std::string const& folder);

/*
 * Carries out one transfer per object on a thread of its own through libcurl and publishes the
 * outcome to the main thread. The constructor validates the request, copies what the thread will
 * need and starts it last; the thread then makes up to two attempts, during which libcurl's
 * callbacks append bytes, check heads and update progress. Received size, progress and result are
 * atomics, and the error text is written before the result that announces it. The abort flag is
 * the one way to stop a running transfer, and the callbacks poll it. An object is freed only after
 * its thread was joined, so a last release during a transfer parks it in a shared list for a later
 * sweep.
 */
#include "Runtime/Export/WWWCurl.h"

#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Utilities/ApplicationPath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformTime.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
char const kOutOfMemoryWhileReceiving[] = "Out of memory while receiving the download.";
char const kThreadStartFailed[] = "Failed to start the download thread.";

// Downloads whose last reference went while their thread still ran.
Mutex& ParkedMutex()
{
    // Allocated and deliberately not deleted, so the mutex still exists if a download is released
    // while static objects are being destroyed. The list below is kept the same way.
    static Mutex* mutex = new Mutex();
    return *mutex;
}

std::vector<WWWCurl*>& Parked()
{
    static std::vector<WWWCurl*>* parked = new std::vector<WWWCurl*>();
    return *parked;
}

void InitializeCurl()
{
    // A static initializer runs once even if several threads arrive together. Create calls this
    // before it starts a thread, so no transfer touches libcurl ahead of its global setup.
    static bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialized;
}

bool HasForbiddenCharacter(std::string const& text, char const* forbidden)
{
    // The count is strlen + 1, so the terminating NUL belongs to the searched set. A NUL inside a
    // header is thereby found although the callers' lists do not show it.
    return text.find_first_of(forbidden, 0, std::strlen(forbidden) + 1) != std::string::npos;
}

// Names may not be empty nor hold CR, LF, NUL or ':'; values may not hold CR, LF or NUL.
bool IsValidHeader(std::string const& name, std::string const& value)
{
    return !name.empty() && !HasForbiddenCharacter(name, "\r\n:") && !HasForbiddenCharacter(value, "\r\n");
}
// Headers the request sets itself (or libcurl does), compared without regard to case: a script's
// copy would go out beside the engine's. Checked after IsValidHeader, so names hold no NUL.
bool IsReservedHeader(std::string const& name)
{
    for (char const* reserved : {"Content-Length", "Host", "Transfer-Encoding"})
        if (stricmp(name.c_str(), reserved) == 0)
            return true;
    return false;
}

} // namespace

// Checks run in order and the first that fails decides the message. A negative length means GET
// even when postData is not null, and the constructor then keeps no body.
char const* ValidateWWWRequest(char const* postData, int postLength, WWWHeaders const& headers)
{
    if (postData == nullptr && postLength > 0)
        return kWWWErrNULLPostDataWithPositiveLength;
    if (postLength < 0 && !headers.empty())
        return kWWWErrCustomHeadersWithGET;
    if (postData != nullptr && postLength == 0)
        return kWWWErrZeroPostData;
    for (WWWHeaders::value_type const& header : headers)
        if (!IsValidHeader(header.first, header.second) || IsReservedHeader(header.first))
            return kWWWErrInvalidHeader;
    return nullptr;
}

WWW* WWW::Create(char const* url, char const* postData, int postLength, WWWHeaders const& headers)
{
    // Each new download also sweeps the parked ones whose thread has ended, without waiting for
    // the others.
    CleanupAbortedDownloads(false);
    InitializeCurl();
    return new WWWCurl(url, postData, postLength, headers);
}

void WWW::CleanupAbortedDownloads(bool wait)
{
    // Downloads are gathered under the lock but deleted after it is dropped: the delete can wait
    // for a thread, and Release on another download would otherwise be held up on the same mutex.
    std::vector<WWWCurl*> ended;
    {
        Mutex::AutoLock lock(ParkedMutex());
        std::vector<WWWCurl*>& parked = Parked();
        for (size_t i = 0; i < parked.size();)
        {
            if (wait || !parked[i]->IsThreadRunning())
            {
                ended.push_back(parked[i]);
                // The last entry fills the gap and i stays put, so the moved entry is examined
                // next. With A, B, C and A ended, the list becomes C, B and C is looked at again
                // at index 0.
                parked[i] = parked.back();
                parked.pop_back();
            }
            else
                ++i;
        }
    }
    // The destructor joins the thread.
    for (WWWCurl* download : ended)
        delete download;
}

WWWCurl::WWWCurl(char const* url, char const* postData, int postLength, WWWHeaders const& headers)
    : m_Capacity(2)
    , m_HeaderList(nullptr)
    , m_ReceivedSize(0)
    , m_Data(static_cast<UInt8*>(std::calloc(2, 1)))
    , m_Abort(false)
    , m_OutOfMemory(false)
    , m_HeadReceived(false)
    , m_InHead(false)
    , m_InvalidContentLength(false)
    , m_Progress(0.0f)
    , m_UploadProgress(0.0f)
    , m_Eta(std::numeric_limits<double>::infinity())
    , m_StartTime(GetTimeSinceStartup())
    , m_PostData(nullptr)
    , m_PostLength(-1)
    , m_PostPosition(0)
    , m_Url(url != nullptr ? url : "")
    , m_TransferUrl(m_Url)
    , m_Result(0)
    , m_RefCount(0)
{
    m_CurlError[0] = 0;
    if (char const* refusal = ValidateWWWRequest(postData, postLength, headers))
    {
        Refuse(refusal);
        return;
    }
    // Local files only from inside the data folder, opened by the path that was checked
    if (IsLocalFileURL(m_Url))
    {
        std::string folder = GetWWWSettings().localFileFolder;
        m_TransferUrl = ResolveLocalFileURL(m_Url, folder.empty() ? AppendPathName(GetApplicationPath(), "Data") : folder);
        if (m_TransferUrl.empty())
        {
            Refuse(kWWWErrLocalFileOutsideDataFolder);
            return;
        }
    }

    m_Headers = headers;
    if (postData != nullptr && postLength >= 0)
    {
        m_PostData = static_cast<UInt8*>(std::malloc(std::max<size_t>(size_t(postLength), 1)));
        if (m_PostData == nullptr)
        {
            Refuse(kOutOfMemoryWhileReceiving);
            return;
        }
        // The body is copied because the thread sends it after the constructor has returned, when
        // the caller's buffer may be gone.
        std::memcpy(m_PostData, postData, size_t(postLength));
        m_PostLength = postLength;
        // No header from the caller can clash with this entry, since validation refuses
        // Content-Length in any case.
        m_Headers["Content-Length"] = Format("%d", postLength);
    }
    if (m_Data == nullptr)
    {
        Refuse(kOutOfMemoryWhileReceiving);
        return;
    }

    // Starting the thread comes last: from here on it reads the headers, body and URL without a
    // lock, so they must be complete and may not change afterwards.
    if (!m_Thread.Run(WWW_ThreadEntryPoint, this))
    {
        ErrorString(kThreadStartFailed);
        Refuse(kThreadStartFailed);
    }
}

WWWCurl::~WWWCurl()
{
    // The abort flag goes first, or the join would last as long as the transfer. The buffers and
    // the header list are freed only after the join, because the thread uses them until it ends.
    m_Abort.store(true);
    m_Thread.WaitForExit();
    std::free(m_Data);
    std::free(m_PostData);
    curl_slist_free_all(m_HeaderList);
}

// Ends a download that has no running thread. The result -1 cannot be mistaken for a libcurl code,
// as those are not negative, and GetError reports the message for any result other than 0.
void WWWCurl::Refuse(char const* message)
{
    m_Error = message;
    m_Progress.store(1.0f);
    m_Result.store(-1, std::memory_order_release);
}

void WWWCurl::Finish(int result, std::string const& error)
{
    m_Error = error;
    // The release store pairs with the acquire load in GetError: whoever sees a nonzero result
    // also sees the whole error text. A result of 0 looks the same as a transfer still running.
    m_Result.store(result, std::memory_order_release);
}

void WWWCurl::Retain()
{
    Mutex::AutoLock lock(m_RefMutex);
    ++m_RefCount;
}

void WWWCurl::Release()
{
    // Locked by hand rather than with AutoLock, because the mutex is a member and must be unlocked
    // before the object is deleted.
    m_RefMutex.Lock();
    // Create hands out a count of 0, so a Release without any Retain gives -1 and also ends the
    // download.
    bool last = --m_RefCount <= 0;
    m_RefMutex.Unlock();
    if (!last)
        return;
    if (m_Thread.IsRunning())
    {
        // Abort, and destroy it once its thread has ended.
        m_Abort.store(true);
        Mutex::AutoLock lock(ParkedMutex());
        // Once parked, the object belongs to CleanupAbortedDownloads, which may delete it as soon
        // as the lock is dropped.
        Parked().push_back(this);
        return;
    }
    delete this;
}

void* WWWCurl::WWW_ThreadEntryPoint(void* download)
{
    WWWCurl& www = *static_cast<WWWCurl*>(download);
    int result = 0;
    std::string error;
    // A second attempt follows only a failure that received nothing; on the phone it woke the
    // network link first, which has nothing to do here.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        error.clear();
        result = www.GetURL(error);
        if (www.m_Abort.load())
        {
            printf_console("Download aborted\n");
            // The abort is tested before success, so a transfer that completed just as it was
            // cancelled still reports the cancellation. Its result of 0 is replaced, since
            // GetError would otherwise see no error.
            www.Finish(result != 0 ? result : int(CURLE_ABORTED_BY_CALLBACK), kWWWErrCancelled);
            return nullptr;
        }
        if (result == CURLE_OK)
        {
            // Tells the web stream step that no more bytes will come. This happens before Finish
            // and on this thread, as the decision state belongs to it.
            www.FeedKreloWebStream(true);
            www.Finish(CURLE_OK, std::string());
            return nullptr;
        }
        // An answer's head is received bytes too: its request reached the server.
        if (www.GetPartialSize() > 0 || www.m_HeadReceived || result == CURLE_HTTP_RETURNED_ERROR ||
            www.m_OutOfMemory)
            break;
    }
    // When a callback stops the transfer by returning 0, libcurl only knows of a failed write.
    // These flags put the real cause in place of that general text.
    if (www.m_OutOfMemory)
        error = kOutOfMemoryWhileReceiving;
    else if (www.m_InvalidContentLength)
        error = kWWWErrInvalidContentLength;
    www.Finish(result, error);
    return nullptr;
}

int WWWCurl::GetURL(std::string& error)
{
    m_CurlError[0] = 0;
    WWWSettings settings = GetWWWSettings();
    std::string userAgent = GetWWWUserAgent();
    // Nonzero from the start, so that a handle that cannot be created counts as a failed attempt.
    int result = 1;

    if (CURL* curl = curl_easy_init())
    {
        curl_easy_setopt(curl, CURLOPT_URL, m_TransferUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WWWCurl::WriteCallback);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WWWCurl::HeaderCallback);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (m_PostData != nullptr && m_PostLength >= 0)
        {
            // A second attempt must send the body from its first byte again.
            m_PostPosition = 0;
            // No post fields are set, so libcurl takes the body from ReadCallback, up to the size
            // given here.
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(m_PostLength));
            curl_easy_setopt(curl, CURLOPT_READDATA, this);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, &WWWCurl::ReadCallback);
        }
        // Drops the list of an earlier attempt. libcurl does not copy the list, so it has to
        // outlive the transfer; the last one is freed by the destructor.
        curl_slist_free_all(m_HeaderList);
        m_HeaderList = nullptr;
        for (WWWHeaders::value_type const& header : m_Headers)
            m_HeaderList = curl_slist_append(m_HeaderList, (header.first + ": " + header.second).c_str());
        if (m_HeaderList != nullptr)
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_HeaderList);
        // libcurl leaves the progress callback uncalled unless this is 0, and a stalled transfer
        // could then not be aborted.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WWWCurl::ProgressCallback);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        // A handle serves one attempt, so a connection would only be kept for a redirect to the same
        // host; a server closing it as the next request goes out costs one of libcurl's five reconnects
        // per transfer, and a loop of redirects then ended on "Connection died", not on its redirects.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // Narrower than the line above: the constructor checks the path of a file URL, but a
        // redirect's target never passes that check, so a redirect may not lead to a file.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_CurlError);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
        // Keeps libcurl from using signals for its timeouts, which do not suit a process with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimit);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedTimeSeconds);
        if (!settings.noProxy.empty())
            curl_easy_setopt(curl, CURLOPT_NOPROXY, settings.noProxy.c_str());

        result = curl_easy_perform(curl);
        if (result == CURLE_OK)
        {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // libcurl counts a 404 as a successful transfer, so the status is turned into an error
            // here. The body of such an answer has already been stored and stays readable. A file
            // URL has no status and leaves 0.
            if (status >= 400)
            {
                result = CURLE_HTTP_RETURNED_ERROR;
                error = Format("The requested URL returned error: %ld", status);
            }
        }
        else
            error = m_CurlError[0] != 0 ? m_CurlError : curl_easy_strerror(CURLcode(result));
        curl_easy_cleanup(curl);
    }
    else
        error = "Failed to create a libcurl handle.";

    m_Progress.store(1.0f);
    m_UploadProgress.store(1.0f);
    m_Eta.store(0.0);
    return result;
}

bool WWWCurl::AppendData(char const* bytes, size_t count)
{
    size_t received = m_ReceivedSize.load(std::memory_order_relaxed);
    if (count > SIZE_MAX - received)
        return false;
    size_t needed = received + count;
    if (needed > m_Capacity)
    {
        // Doubling keeps reallocations rare. From the initial capacity of 2, a first block of 10
        // bytes gives 2 * 2 + 10 = 14; if that sum would overflow, the exact need is used.
        size_t capacity = m_Capacity <= (SIZE_MAX - count) / 2 ? m_Capacity * 2 + count : needed;
        // realloc may move the block, so it waits for readers that hold the partial data lock.
        Mutex::AutoLock lock(m_PartialDataMutex);
        UInt8* grown = static_cast<UInt8*>(std::realloc(m_Data, capacity));
        if (grown == nullptr)
            return false;
        // Replaced only on success: after a failed realloc the old block is still valid and is the
        // one the destructor frees.
        m_Data = grown;
        m_Capacity = capacity;
    }
    // Readers only look below the received size, so the copy needs no lock.
    std::memcpy(m_Data + received, bytes, count);
    // Published after the copy, so a reader that acquires this size finds all the bytes below it
    // written.
    m_ReceivedSize.store(needed, std::memory_order_release);
    return true;
}

size_t WWWCurl::WriteCallback(char* bytes, size_t size, size_t count, void* download)
{
    WWWCurl& www = *static_cast<WWWCurl*>(download);
    if (www.m_Abort.load())
        return 0;
    size_t total = 0;
    if (__builtin_mul_overflow(size, count, &total) || !www.AppendData(bytes, total))
    {
        www.m_OutOfMemory = true;
        // Returning fewer bytes than were offered makes libcurl end the transfer.
        return 0;
    }
    www.FeedKreloWebStream(false);
    return total;
}

namespace
{
// A Content-Length value (RFC 9110 8.6: one or more decimal numbers separated by commas) as one number
// without leading zeros; "" when it is not one or its numbers differ.
std::string ContentLengthValue(std::string const& value)
{
    std::string number;
    size_t begin = 0;
    // The comparison includes the end so that a trailing comma counts: "5," has an empty second
    // element, and the whole value is rejected.
    while (begin <= value.size())
    {
        size_t end = std::min(value.find(',', begin), value.size());
        size_t first = value.find_first_not_of(" \t", begin);
        size_t last = value.find_last_not_of(" \t", end - 1);
        if (first == std::string::npos || first >= end || last < first)
            return std::string();
        std::string element = value.substr(first, last + 1 - first);
        if (element.find_first_not_of("0123456789") != std::string::npos)
            return std::string();
        // At least one digit is kept: "007" becomes "7" and "000" becomes "0".
        element.erase(0, std::min(element.find_first_not_of('0'), element.size() - 1));
        // Numbers are compared as text, so their length cannot overflow anything. "5, 005" gives
        // "5", while "5, 6" gives an empty string.
        if (!number.empty() && element != number)
            return std::string();
        number = element;
        begin = end + 1;
    }
    return number;
}
} // namespace

size_t WWWCurl::HeaderCallback(char* bytes, size_t size, size_t count, void* download)
{
    WWWCurl& www = *static_cast<WWWCurl*>(download);
    size_t total = size * count;
    if (www.m_Abort.load())
        return 0;
    www.m_HeadReceived = true;
    std::string line(bytes, total);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Every answer (each redirect's, each interim one) has a head of its own; trailers are not checked.
    if (BeginsWith(line, "HTTP/"))
    {
        www.m_InHead = true;
        // Forgotten with each new head, so the length of a redirect's answer is not held against
        // that of the answer that follows.
        www.m_ContentLength.clear();
        return total;
    }
    if (line.empty())
    {
        www.m_InHead = false;
        return total;
    }
    // The colon stands at index 14 exactly when the name has the length of "content-length", which
    // spares other lines the lowercase copy.
    size_t colon = line.find(':');
    if (!www.m_InHead || colon != 14 || ToLower(line.substr(0, colon)) != "content-length")
        return total;
    std::string length = ContentLengthValue(line.substr(colon + 1));
    if (length.empty() || (!www.m_ContentLength.empty() && length != www.m_ContentLength))
    {
        www.m_InvalidContentLength = true;
        return 0;
    }
    www.m_ContentLength = length;
    return total;
}

size_t WWWCurl::ReadCallback(char* buffer, size_t size, size_t count, void* download)
{
    WWWCurl& www = *static_cast<WWWCurl*>(download);
    if (www.m_Abort.load())
        return CURL_READFUNC_ABORT;
    size_t room = 0;
    if (__builtin_mul_overflow(size, count, &room))
        room = SIZE_MAX;
    // Sends the body in pieces: with 100 bytes to post and room for 64, the calls return 64, 36
    // and then 0, which means the end to libcurl.
    size_t left = size_t(www.m_PostLength) - www.m_PostPosition;
    size_t n = left < room ? left : room;
    std::memcpy(buffer, www.m_PostData + www.m_PostPosition, n);
    www.m_PostPosition += n;
    return n;
}

int WWWCurl::ProgressCallback(void* download, curl_off_t totalToReceive, curl_off_t received,
                              curl_off_t totalToSend, curl_off_t sent)
{
    WWWCurl& www = *static_cast<WWWCurl*>(download);
    // Stops a stalled transfer too: libcurl calls this about once a second while idle.
    if (www.m_Abort.load())
        return 1;
    // The total is 0 as long as the size is unknown; progress then keeps its value until GetURL
    // sets it to 1. A known answer size is taken to mean that the upload is complete.
    if (totalToReceive > 0)
    {
        www.m_Progress.store(float(double(received) / double(totalToReceive)));
        www.m_Eta.store(CalculateEta(double(received), double(totalToReceive), www.m_StartTime));
        www.m_UploadProgress.store(1.0f);
    }
    else if (totalToSend > 0)
        www.m_UploadProgress.store(float(double(sent) / double(totalToSend)));
    return 0;
}

double WWWCurl::CalculateEta(double received, double total, double startTime)
{
    if (!(received > 0.0))
        return std::numeric_limits<double>::infinity();
    double elapsed = GetTimeSinceStartup() - startTime;
    // Keeps the rate finite right after the start. The clock runs from construction, so connecting
    // and a failed first attempt count as elapsed time too.
    if (elapsed < 0.1)
        elapsed = 0.1;
    double remaining = total - received;
    if (remaining < 0.0)
        remaining = 0.0;
    // With 250 of 1000 bytes after 5 seconds the rate is 50 bytes per second, and the remaining
    // 750 bytes give 15 seconds.
    return float(remaining / (received / elapsed));
}

UInt8 const* WWWCurl::GetData()
{
    BlockUntilDone();
    return m_Data;
}

UInt8 const* WWWCurl::GetPartialData() const
{
    // AppendData may move the block while the transfer runs, so outside the download thread this
    // pointer holds only while the partial data lock is held.
    return m_Data;
}

size_t WWWCurl::GetSize()
{
    BlockUntilDone();
    return m_ReceivedSize.load(std::memory_order_acquire);
}

size_t WWWCurl::GetPartialSize() const
{
    return m_ReceivedSize.load(std::memory_order_acquire);
}

double WWWCurl::GetETA() const
{
    return IsDone() ? 0.0 : m_Eta.load();
}

void WWWCurl::LockPartialData()
{
    m_PartialDataMutex.Lock();
}

void WWWCurl::UnlockPartialData()
{
    m_PartialDataMutex.Unlock();
}

// Only asks for the end and does not wait for it. After the thread has ended it changes nothing,
// so a finished result is not turned into a cancelled one.
void WWWCurl::Cancel()
{
    // The thread ends the transfer at libcurl's next callback and reports kWWWErrCancelled.
    if (m_Thread.IsRunning())
        m_Abort.store(true);
}

bool WWWCurl::IsDone() const
{
    if (!m_Thread.IsRunning())
        return true;
    KreloWebStream* stream = GetKreloWebStream();
    // A web stream that is ready or has failed counts as done before the thread ends, so GetData
    // and GetSize can still block after this returned true.
    return stream != nullptr && (stream->IsReady() || stream->GetError() != nullptr);
}

float WWWCurl::GetProgress() const
{
    return m_Progress.load();
}

float WWWCurl::GetUploadProgress() const
{
    return m_UploadProgress.load();
}

char const* WWWCurl::GetError()
{
    // The transfer's own failure takes precedence over a web stream error. The text built further
    // down is overwritten by the next call, so its pointer is good only until then.
    if (m_Result.load(std::memory_order_acquire) != 0)
        return m_Error.c_str();
    KreloWebStream* stream = GetKreloWebStream();
    if (stream == nullptr || stream->GetError() == nullptr)
        return nullptr;
    // The query is left out: it may carry a signature.
    m_ReportedError = std::string(stream->GetError()) + " URL: " + URLForLogs(m_Url);
    if (m_ReportedError.size() > 255)
        m_ReportedError.resize(255);
    return m_ReportedError.c_str();
}

char const* WWWCurl::GetUrl() const
{
    return m_Url.c_str();
}

bool WWWCurl::HasDownloadedOrMayBlock()
{
    if (char const* error = GetError())
    {
        ErrorString(Format("You are trying to load data from a www stream which had the following error when "
                           "downloading.\n%s",
                           error));
        return false;
    }
    if (IsDone())
        return true;
    // Reading waits for the thread, which for a local file is short.
    if (BeginsWith(m_Url, "file://"))
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need "
                "to yield the download or wait until isDone returns true.");
    return false;
}

void WWWCurl::BlockUntilDone()
{
    m_Thread.WaitForExit();
}

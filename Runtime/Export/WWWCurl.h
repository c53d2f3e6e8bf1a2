#pragma once

// WWW over libcurl's easy interface: one easy handle per attempt, on the download's own thread.
//
// Ownership: the download thread never holds a reference. A download is destroyed only once its
// thread has been joined: when the last reference goes while the thread still runs, abort is set and
// the download is parked until its thread has ended (WWW::CleanupAbortedDownloads).

#include "Runtime/Export/WWW.h"
#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Thread.h"

#include <curl/curl.h>

#include <atomic>
#include <string>

class WWWCurl : public WWW
{
public:
    WWWCurl(char const* url, char const* postData, int postLength, WWWHeaders const& headers);
    ~WWWCurl() override;

    void Retain() override;
    void Release() override;
    UInt8 const* GetData() override;
    UInt8 const* GetPartialData() const override;
    size_t GetSize() override;
    size_t GetPartialSize() const override;
    double GetETA() const override;
    void LockPartialData() override;
    void UnlockPartialData() override;
    void Cancel() override;
    bool IsDone() const override;
    float GetProgress() const override;
    float GetUploadProgress() const override;
    char const* GetError() override;
    char const* GetUrl() const override;
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* download);
    // Each line of an answer's head: the head counts as received, and a Content-Length that is not a
    // decimal number or differs from an earlier one of the head fails the transfer (RFC 9112 6.3).
    static size_t HeaderCallback(char* bytes, size_t size, size_t count, void* download);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* download);
    static int ProgressCallback(void* download, curl_off_t totalToReceive, curl_off_t received,
                                curl_off_t totalToSend, curl_off_t sent);
    // Seconds left at the current average rate; plus infinity while nothing has been received.
    static double CalculateEta(double received, double total, double startTime);

private:
    static void* WWW_ThreadEntryPoint(void* download);
    // One attempt; returns the libcurl result (an HTTP error status gives CURLE_HTTP_RETURNED_ERROR)
    // and on failure its error text.
    int GetURL(std::string& error);
    bool AppendData(char const* bytes, size_t count);
    void Refuse(char const* message);
    // Publishes the outcome of the download thread; the error text must be final before.
    void Finish(int result, std::string const& error);

    size_t m_Capacity;
    curl_slist* m_HeaderList;
    mutable Mutex m_PartialDataMutex;
    std::atomic<size_t> m_ReceivedSize;
    UInt8* m_Data;
    char m_CurlError[CURL_ERROR_SIZE]; // download thread only
    std::string m_Error;               // final error text, written before m_Result is published
    std::string m_ReportedError;       // GetError's text for a web stream error (main thread)
    std::atomic<bool> m_Abort;
    bool m_OutOfMemory;                // download thread only
    bool m_HeadReceived;               // download thread only: an answer's head arrived
    bool m_InHead;                     // download thread only: between a status line and its blank line
    bool m_InvalidContentLength;       // download thread only
    std::string m_ContentLength;       // download thread only: the head's length, without leading zeros
    std::atomic<float> m_Progress;
    std::atomic<float> m_UploadProgress;
    std::atomic<double> m_Eta;
    double m_StartTime;
    UInt8* m_PostData;
    int m_PostLength;
    size_t m_PostPosition;
    WWWHeaders m_Headers;
    Thread m_Thread;
    std::string m_Url;
    std::string m_TransferUrl; // what libcurl opens: m_Url, or a local file's checked form
    std::atomic<int> m_Result;
    int m_RefCount;
    Mutex m_RefMutex;
};

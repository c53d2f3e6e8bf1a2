// Downloads through libcurl against a loopback server and from the data folder: refused requests, what
// a request sends, redirects, errors and retries, bad or stalled answers, web streams as they arrive,
// local files, log texts, and the per-frame completion calls.
//
// Sections (each marked "[SECTION] name" below):
//   Waiting and answers
//   Requests, redirects and errors
//   Cancels, releases and stalls
//   Web streams and local files
//   Log texts, thread failures and estimates
//   Completion calls

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/KreloWebStreamPaths.h"
#include "Runtime/Export/KreloWebStreamWriter.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCurl.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Utilities/PlatformTime.h"
#include "Runtime/Utilities/Thread.h"
#include "Runtime/Utilities/ThreadForTests.h"
#include "tests/Export/ExportTestUtils.h"
#include "tests/Export/TestHttpServer.h"
#include "tests/Export/WWWTestFixture.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

// [SECTION] Waiting and answers

namespace
{
double const kTimeout = 10.0;

// Polls IsDone like the per-frame completion call; false when time runs out.
bool WaitUntil(std::function<bool()> condition, double seconds = kTimeout)
{
    double end = GetTimeSinceStartup() + seconds;
    while (!condition())
    {
        if (GetTimeSinceStartup() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the creator's reference.
struct Download
{
    WWW* www;
    Download(std::string const& url, char const* postData = nullptr, int postLength = -1,
             WWWHeaders const& headers = WWWHeaders())
        : www(WWW::Create(url.c_str(), postData, postLength, headers))
    {
        www->Retain();
    }
    ~Download() { www->Release(); }
    WWW* operator->() { return www; }
    bool Wait() { return WaitUntil([this] { return www->IsDone(); }); }
    std::string Data() { return std::string(reinterpret_cast<char const*>(www->GetData()), www->GetSize()); }
    std::string Error()
    {
        char const* error = www->GetError();
        return error != nullptr ? error : "<none>";
    }
};

HttpResponse Answer(int status, std::string const& reason, std::string const& body)
{
    HttpResponse response;
    response.status = status;
    response.reason = reason;
    response.body = body;
    return response;
}

HttpResponse Redirect(std::string const& location)
{
    HttpResponse response = Answer(302, "Found", "");
    response.headers.emplace_back("Location", location);
    return response;
}

// Headers announcing announcedLength bytes, the body, then nothing.
HttpResponse Stalled(std::string const& body, size_t announcedLength)
{
    HttpResponse response = Answer(200, "OK", body);
    response.delivery = HttpResponse::kStallAfterBody;
    response.announcedLength = announcedLength;
    return response;
}

std::string AsText(std::vector<UInt8> const& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

// [SECTION] Requests, redirects and errors

TEST_F(WWWTest, RefusedRequestsAreDoneAtOnce)
{
    struct Case
    {
        char const* postData;
        int postLength;
        WWWHeaders headers;
        char const* error;
    };
    std::vector<Case> cases = {
        {nullptr, 5, {}, kWWWErrNULLPostDataWithPositiveLength},
        {nullptr, -1, {{"X-Score", "10"}}, kWWWErrCustomHeadersWithGET},
        {"abc", 0, {}, kWWWErrZeroPostData},
        {"abc", 3, {{"X-Evil", "a\r\nInjected: 1"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"X-Evil", "a\nb"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"X-Evil", std::string("a\0b", 3)}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"X-Evil: 1\r\nY", "1"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"X:Evil", "1"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"", "1"}}, kWWWErrInvalidHeader},
        // Headers the engine sets itself, in any case.
        {"abc", 3, {{"content-length", "1000"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"Content-Length", "3"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"HOST", "elsewhere"}}, kWWWErrInvalidHeader},
        {"abc", 3, {{"Transfer-encoding", "chunked"}}, kWWWErrInvalidHeader},
    };
    for (Case const& c : cases)
    {
        Download download("http://127.0.0.1:9/never", c.postData, c.postLength, c.headers);
        EXPECT_TRUE(download->IsDone()) << c.error;
        EXPECT_EQ(c.error, download.Error());
        EXPECT_EQ(1.0f, download->GetProgress());
        EXPECT_EQ(0.0, download->GetETA());
    }
}

TEST_F(WWWTest, GetSendsTheUserAgent)
{
    TestHttpServer server([](HttpRequest const&) { return Answer(200, "OK", "hello"); }, 8);
    WWWSettings settings = GetWWWSettings();
    for (char const* address : {"http://krelo.example", "https://scores.test/game"})
    {
        settings.userAgentAddress = address;
        SetWWWSettings(settings);
        Download download(server.Url("/hello.txt"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ("<none>", download.Error());
        EXPECT_EQ("hello", download.Data());
        EXPECT_EQ(1.0f, download->GetProgress());
        EXPECT_EQ(0.0, download->GetETA());
        EXPECT_EQ(nullptr, download->GetKreloWebStream());
        EXPECT_EQ("KreloPlayer/1.0.1f3 (" + std::string(address) + ")", server.Requests().back().Header("User-Agent"));
    }
    // No post data with length 0, and post data with a negative length, are GETs too.
    Download empty(server.Url("/empty"), nullptr, 0);
    Download ignored(server.Url("/ignored"), "abc", -1);
    ASSERT_TRUE(empty.Wait() && ignored.Wait());
    std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(4u, requests.size());
    for (HttpRequest const& request : requests)
    {
        EXPECT_EQ("GET", request.method) << request.target;
        EXPECT_EQ("", request.body) << request.target;
    }
    EXPECT_EQ("/hello.txt", requests[0].target);
}

TEST_F(WWWTest, PostSendsBodyAndHeadersInNameOrder)
{
    TestHttpServer server([](HttpRequest const& request) { return Answer(200, "OK", "got " + request.body); }, 2);
    std::string post("score=10\0&x", 11);
    Download download(server.Url("/submit?sig=1"), post.data(), int(post.size()),
                      {{"Z-Last", "z"}, {"A-First", "a"}});
    ASSERT_TRUE(download.Wait());
    EXPECT_EQ("<none>", download.Error());
    EXPECT_EQ("got " + post, download.Data());
    EXPECT_EQ(1.0f, download->GetUploadProgress());

    ASSERT_EQ(1u, server.Requests().size());
    HttpRequest const request = server.Requests()[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ(post, request.body);
    EXPECT_EQ("11", request.Header("Content-Length"));
    std::vector<std::string> order;
    for (std::pair<std::string, std::string> const& header : request.headers)
        if (header.first == "A-First" || header.first == "Content-Length" || header.first == "Z-Last")
            order.push_back(header.first);
    EXPECT_EQ((std::vector<std::string>{"A-First", "Content-Length", "Z-Last"}), order);
}

TEST_F(WWWTest, RedirectsAreFollowedUpToTen)
{
    TestHttpServer server(
        [](HttpRequest const& request) {
            // /hop/N redirects to /hop/N-1; /hop/0 answers; /away redirects out of http.
            if (request.target == "/away")
                return Redirect("file:///etc/passwd");
            int n = std::atoi(request.target.c_str() + 5);
            return n == 0 ? Answer(200, "OK", "landed") : Redirect("/hop/" + std::to_string(n - 1));
        },
        48);

    Download ten(server.Url("/hop/10"));
    ASSERT_TRUE(ten.Wait());
    EXPECT_EQ("<none>", ten.Error());
    EXPECT_EQ("landed", ten.Data());
    EXPECT_EQ(11u, server.Requests().size());

    Download eleven(server.Url("/hop/11"));
    ASSERT_TRUE(eleven.Wait());
    EXPECT_NE(std::string::npos, eleven.Error().find("redirects")) << eleven.Error();
    // The redirects' heads were received: no second attempt.
    EXPECT_EQ(11u + 11u, server.Requests().size());

    Download away(server.Url("/away"));
    ASSERT_TRUE(away.Wait());
    EXPECT_NE("<none>", away.Error());
    EXPECT_EQ(std::string::npos, away.Data().find("root:"));
}

TEST_F(WWWTest, HttpErrorStatusIsAnErrorThatKeepsTheBody)
{
    TestHttpServer server(
        [](HttpRequest const& request) {
            return request.target == "/missing" ? Answer(404, "Not Found", "no such page")
                                                : Answer(500, "Internal Server Error", "");
        },
        4);
    struct Case
    {
        char const* target;
        char const* error;
        char const* body;
    };
    for (Case c : {Case{"/missing", "The requested URL returned error: 404", "no such page"},
                   Case{"/broken", "The requested URL returned error: 500", ""}})
    {
        Download download(server.Url(c.target));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(c.error, download.Error());
        EXPECT_EQ(c.body, download.Data());

        LogRecorder recorder;
        EXPECT_FALSE(download->HasDownloadedOrMayBlock());
        ASSERT_EQ(1u, recorder.Messages().size());
        EXPECT_EQ("You are trying to load data from a www stream which had the following error when downloading.\n" +
                      std::string(c.error),
                  recorder.Messages()[0].message);
        EXPECT_EQ(kModeError, recorder.Messages()[0].mode);
    }
    // An answer is final: no second attempt.
    EXPECT_EQ(2u, server.Requests().size());
}

TEST_F(WWWTest, SecondAttemptOnlyAfterNothingWasReceived)
{
    std::atomic<int> calls{0};
    TestHttpServer server(
        [&calls](HttpRequest const& request) {
            int call = ++calls;
            if (request.target == "/down" || (request.target == "/flaky" && call == 1))
            {
                HttpResponse response;
                response.delivery = HttpResponse::kCloseWithoutReply;
                return response;
            }
            // The answer's head, then the connection ends before its content.
            if (request.target == "/head-only")
            {
                HttpResponse response = Answer(200, "OK", "");
                response.delivery = HttpResponse::kTruncatedBody;
                response.announcedLength = 5;
                return response;
            }
            return Answer(200, "OK", "second time lucky");
        },
        10);
    Download flaky(server.Url("/flaky"));
    ASSERT_TRUE(flaky.Wait());
    EXPECT_EQ("<none>", flaky.Error());
    EXPECT_EQ("second time lucky", flaky.Data());
    EXPECT_EQ(2u, server.Requests().size());

    Download down(server.Url("/down"));
    ASSERT_TRUE(down.Wait());
    EXPECT_NE("<none>", down.Error());
    EXPECT_EQ(4u, server.Requests().size());

    // A head is received bytes: the request reached the server, and is not sent again.
    Download headOnly(server.Url("/head-only"));
    ASSERT_TRUE(headOnly.Wait());
    EXPECT_NE("<none>", headOnly.Error());
    EXPECT_EQ("", headOnly.Data());
    EXPECT_EQ(5u, server.Requests().size());
}

// RFC 9112 6.3: a Content-Length that is not a number, or two that differ, leave the answer's end
// unknown: the download fails with its own error, keeps none of the content and is not sent again. The
// same length twice, or as a list, is one length.
TEST_F(WWWTest, AnAnswerWithAnInvalidOrConflictingContentLengthIsABadAnswer)
{
    // The server adds the content's own length ("2") after the case's fields.
    std::vector<std::pair<std::string, std::string>> extra;
    TestHttpServer server([&extra](HttpRequest const&) {
        HttpResponse response = Answer(200, "OK", "1|");
        response.headers = extra;
        return response;
    }, 16);
    struct Case
    {
        char const* name;
        std::vector<std::pair<std::string, std::string>> fields;
        // Null: the answer is taken; else the download's error ("" for libcurl's own).
        char const* error;
    };
    std::vector<Case> cases = {
        {"two lengths", {{"Content-Length", "9"}}, kWWWErrInvalidContentLength},
        {"a list of two lengths", {{"Content-Length", "2, 9"}}, kWWWErrInvalidContentLength},
        {"a sign", {{"Content-Length", "+2"}}, kWWWErrInvalidContentLength},
        {"an empty element", {{"Content-Length", "2,"}}, kWWWErrInvalidContentLength},
        {"not a number", {{"Content-Length", "two"}}, ""},
        {"the same length twice", {{"Content-Length", "2"}}, nullptr},
        {"a list of one length", {{"content-length", "2 , 02"}}, nullptr},
        {"other fields", {{"X-Length", "9"}}, nullptr},
    };
    size_t requests = 0;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        extra = c.fields;
        Download download(server.Url("/table"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(++requests, server.Requests().size());
        if (c.error == nullptr)
        {
            EXPECT_EQ("<none>", download.Error());
            EXPECT_EQ("1|", download.Data());
            continue;
        }
        EXPECT_NE("<none>", download.Error());
        if (*c.error != 0)
            EXPECT_EQ(c.error, download.Error());
        EXPECT_EQ("", download.Data());
    }
}

// [SECTION] Cancels, releases and stalls

TEST_F(WWWTest, CancelEndsAStalledTransferPromptly)
{
    HttpResponse stall = Stalled("partial", 100000);
    TestHttpServer server([&stall](HttpRequest const&) { return stall; }, 4, 30.0);

    Download download(server.Url("/slow"));
    ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 7; }));
    EXPECT_FALSE(download->IsDone());
    EXPECT_TRUE(std::isinf(download->GetETA()) || download->GetETA() > 0.0);
    {
        LogRecorder recorder;
        EXPECT_FALSE(download->HasDownloadedOrMayBlock());
        ASSERT_EQ(1u, recorder.Messages().size());
        EXPECT_EQ("You are trying to load data from a www stream which has not completed the download yet.\nYou need "
                  "to yield the download or wait until isDone returns true.",
                  recorder.Messages()[0].message);
    }

    StdoutCapture capture;
    double start = GetTimeSinceStartup();
    download->Cancel();
    ASSERT_TRUE(download.Wait());
    EXPECT_LT(GetTimeSinceStartup() - start, 3.0);
    EXPECT_EQ(kWWWErrCancelled, download.Error());
    EXPECT_NE(std::string::npos, capture.Finish().find("Download aborted\n"));
}

TEST_F(WWWTest, ReleasingTheLastReferenceAbortsAndDestroysAfterTheThread)
{
    HttpResponse stall = Stalled("x", 1000);
    TestHttpServer server([&stall](HttpRequest const&) { return stall; }, 4, 30.0);

    WWW* www = WWW::Create(server.Url("/slow").c_str(), nullptr, -1, WWWHeaders());
    www->Retain();
    ASSERT_TRUE(WaitUntil([&] { return www->GetPartialSize() == 1; }));
    StdoutCapture capture;
    double start = GetTimeSinceStartup();
    www->Release();
    WWW::CleanupAbortedDownloads(true); // joins the aborted thread, then destroys the download
    EXPECT_LT(GetTimeSinceStartup() - start, 3.0);
    EXPECT_NE(std::string::npos, capture.Finish().find("Download aborted\n"));
}

TEST_F(WWWTest, StalledTransferEndsAtTheLowSpeedLimit)
{
    HttpResponse stall = Stalled("x", 1000);
    TestHttpServer server([&stall](HttpRequest const&) { return stall; }, 4, 30.0);
    WWWSettings settings = GetWWWSettings();
    settings.lowSpeedTimeSeconds = 1;
    SetWWWSettings(settings);

    Download download(server.Url("/slow"));
    ASSERT_TRUE(download.Wait());
    EXPECT_NE("<none>", download.Error());
    EXPECT_EQ(1u, server.Requests().size()); // bytes had arrived: no second attempt
}

// [SECTION] Web streams and local files

TEST_F(WWWTest, WebStreamDeliveredByteByByteIsDoneBeforeItEnds)
{
    std::vector<UInt8> container;
    WebStreamWriteOptions options;
    options.levelsNeeded = 1;
    std::vector<UInt8> late = NoiseBytes(2500);
    ASSERT_EQ("", WriteKreloWebStream({{"CAB-main", ToBytes("first level"), 0}, {"CAB-late", late, 1}}, options,
                                      container));
    HttpResponse response = Answer(200, "OK", AsText(container));
    response.delivery = HttpResponse::kByteByByte;
    response.byteDelayMicroseconds = 200;
    TestHttpServer server([&response](HttpRequest const&) { return response; }, 2);

    Download download(server.Url("/bundle.krelo"));
    ASSERT_TRUE(download.Wait());
    // Ready with its first level while the rest is still arriving.
    EXPECT_LT(download->GetPartialSize(), container.size());
    KreloWebStream* stream = download->GetKreloWebStream();
    ASSERT_NE(nullptr, stream);
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(nullptr, download->GetError());

    download->BlockUntilDone();
    EXPECT_EQ(container.size(), download->GetSize());
    EXPECT_TRUE(stream->IsComplete());
    download->LockPartialData();
    DecompressedDataFile::FileMap files = stream->GetCompressedFile()->GetFiles();
    download->UnlockPartialData();
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ("first level", std::string(reinterpret_cast<char const*>(files.at("CAB-main").data),
                                         size_t(files.at("CAB-main").size)));
    EXPECT_EQ(AsText(late), std::string(reinterpret_cast<char const*>(files.at("CAB-late").data),
                                        size_t(files.at("CAB-late").size)));
    EXPECT_EQ("", ValidateWebStreamMembers(files, {"library/krelo default resources"}, {"mainData", "level0"}));
}

TEST_F(WWWTest, DamagedWebStreamsAreReportedWithoutTheQuery)
{
    // A file table with hostile offsets, and a body whose properties are invalid.
    std::vector<UInt8> hostileBody = {0, 0, 0, 2, 'o', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 2,
                                      'b', 'a', 'd', 0, 0x7F, 0xFF, 0xFF, 0xF0, 0x7F, 0xFF, 0xFF, 0xF0};
    std::vector<UInt8> hostile, invalid;
    ASSERT_EQ("", WriteKreloWebStreamBody(hostileBody, {{0, SInt32(hostileBody.size())}}, WebStreamWriteOptions(),
                                          hostile));
    ASSERT_EQ("", WriteKreloWebStream({{"a", {1}, 0}}, WebStreamWriteOptions(), invalid));
    KreloWebStreamHeader header;
    ASSERT_EQ(kStreamHeaderComplete, ParseStreamHeader(header, invalid.data(), invalid.data() + invalid.size()));
    invalid[size_t(header.m_HeaderSize)] = 0xFF;

    TestHttpServer server(
        [&](HttpRequest const& request) {
            return Answer(200, "OK", AsText(request.target == "/hostile" ? hostile : invalid));
        },
        4);
    Download good(server.Url("/hostile"));
    ASSERT_TRUE(good.Wait());
    EXPECT_EQ("<none>", good.Error());
    DecompressedDataFile::FileMap const& files = good->GetKreloWebStream()->GetCompressedFile()->GetFiles();
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(1u, files.count("ok"));

    Download bad(server.Url("/invalid.krelo?user=me&sig=0123secret#frag"));
    ASSERT_TRUE(bad.Wait());
    EXPECT_EQ("Invalid Krelo Web File. URL: " + server.Url("/invalid.krelo"), bad.Error());
}

TEST_F(WWWTest, LocalFileMayBeReadBeforeItIsDone)
{
    WWWSettings settings = GetWWWSettings();
    settings.localFileFolder = std::string(KRELO_FIXTURES) + "/Export";
    SetWWWSettings(settings);
    std::string path = std::string(KRELO_FIXTURES) + "/Export/handmade.krelo";
    Download download("file://" + path);
    EXPECT_TRUE(download->HasDownloadedOrMayBlock());
    EXPECT_EQ(AsText(ReadFixture("Export/handmade.krelo")), download.Data());
    ASSERT_NE(nullptr, download->GetKreloWebStream());
    EXPECT_TRUE(download->GetKreloWebStream()->IsComplete());
}

// Local files are read only from inside the folder, by the path that was checked.
TEST_F(WWWTest, LocalFileURLsStayInsideTheDataFolder)
{
    std::string const folder = std::string(KRELO_FIXTURES) + "/Export";
    WWWSettings settings = GetWWWSettings();
    settings.localFileFolder = folder;
    SetWWWSettings(settings);
    std::string const expected = AsText(ReadFixture("Export/handmade.krelo"));
    struct Case
    {
        std::string url;
        bool readable;
    };
    Case const cases[] = {
        {"file://" + folder + "/handmade.krelo", true},
        {"file://localhost" + folder + "/handmade.krelo", true},
        {"FILE://" + folder + "/./sub/../handmade.krelo", true},
        {"file://" + folder + "/handm%61de.krelo", true},
        {"file://" + folder + "/../Export/handmade.krelo", true},
        {"file://" + folder + "/../../CMakeLists.txt", false},
        {"file://" + folder + "/%2e%2e/%2e%2e/CMakeLists.txt", false},
        {"file://" + folder + "/..%2f..%2fCMakeLists.txt", false},
        {"file://" + folder + "Sibling/x", false},
        {"file:" + folder + "/../../CMakeLists.txt", false},
        {"file:///etc/passwd", false},
        {"file://otherhost" + folder + "/handmade.krelo", false},
        {"file://" + folder + "/handmade.krelo%00.txt", false},
        {"  file:///etc/passwd", false},
    };
    for (Case const& c : cases)
    {
        Download download(c.url);
        ASSERT_TRUE(download.Wait()) << c.url;
        if (c.readable)
        {
            EXPECT_EQ("<none>", download.Error()) << c.url;
            EXPECT_EQ(expected, download.Data()) << c.url;
        }
        else
        {
            EXPECT_EQ(kWWWErrLocalFileOutsideDataFolder, download.Error()) << c.url;
            EXPECT_EQ(0u, download->GetPartialSize()) << c.url;
        }
    }
}

// [SECTION] Log texts, thread failures and estimates

TEST(WWW, URLsInLogsLeaveOutCredentialsAndQueries)
{
    struct Case
    {
        char const* url;
        char const* shown;
    };
    Case const cases[] = {
        {"http://example.com/a.krelo", "http://example.com/a.krelo"},
        {"https://user:secret@example.com/a?sig=1", "https://example.com/a"},
        {"http://a@b@example.com:8080/x#frag", "http://example.com:8080/x"},
        {"http://example.com/path@not-a-user", "http://example.com/path@not-a-user"},
        {"no scheme@host", "no scheme@host"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.shown, URLForLogs(c.url)) << c.url;
}

TEST_F(WWWTest, ThreadStartFailureIsReported)
{
    SetThreadCreateFunctionForTests(
        [](pthread_t*, pthread_attr_t const*, void* (*)(void*), void*) -> int { return EAGAIN; });
    LogRecorder recorder;
    Download download("http://127.0.0.1:9/never");
    SetThreadCreateFunctionForTests(nullptr);
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ("Failed to start the download thread.", download.Error());
    ASSERT_EQ(1u, recorder.Messages().size());
    EXPECT_EQ(kModeError, recorder.Messages()[0].mode);
}

TEST(WWW, EstimateOfTimeLeft)
{
    double now = GetTimeSinceStartup();
    EXPECT_TRUE(std::isinf(WWWCurl::CalculateEta(0, 100, now)));
    EXPECT_NEAR(2.0, WWWCurl::CalculateEta(50, 100, now - 2.0), 0.05);
    EXPECT_EQ(0.0, WWWCurl::CalculateEta(150, 100, now - 2.0));
    // The elapsed time counts as at least 0.1 s.
    EXPECT_NEAR(0.1, WWWCurl::CalculateEta(50, 100, now + 5.0), 0.001);
}

// [SECTION] Completion calls

namespace
{
struct Completion
{
    int called = 0;
    int cleanedUp = 0;
    Object* object = nullptr;
    static void Callback(Object* object, void* self)
    {
        ++static_cast<Completion*>(self)->called;
        static_cast<Completion*>(self)->object = object;
    }
    static void Cleanup(void* self) { ++static_cast<Completion*>(self)->cleanedUp; }
};

// The time and delayed-call managers in their slots; objects for the completion calls.
class WWWCallWhenDoneTest : public WWWTest
{
protected:
    void SetUp() override
    {
        WWWTest::SetUp();
        time = new TimeManager(kObjectCreationDefault);
        GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;
        calls = new DelayedCallManager(kObjectCreationDefault);
        GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = calls;
    }
    void TearDown() override
    {
        // Runs the clean-ups still pending, which release their downloads.
        if (calls != nullptr)
            DestroyObject(calls);
        DestroyObject(time);
        for (SInt32 id : objectIDs)
            DestroyObject(Object::IDToPointer(id));
        WWWTest::TearDown();
    }

    // A new frame: the time manager moves on, then the two frame updates of the player loop; the
    // returned counts are those after each update.
    std::pair<int, int> Frame(Completion const& completion)
    {
        time->Update();
        calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        int afterFirst = completion.called;
        calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        return {afterFirst, completion.called};
    }
    Object* NewObject()
    {
        Object* object = new EditorExtension(kObjectCreationDefault);
        objectIDs.push_back(object->GetInstanceID());
        return object;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    std::vector<SInt32> objectIDs;
    // Outlive every pending call.
    Completion completions[4];
};
} // namespace

TEST_F(WWWCallWhenDoneTest, DoneDownloadCallsBackInTheFirstFrameUpdateOfTheNextFrame)
{
    Completion& completion = completions[0];
    Object* object = NewObject();
    Download refused("http://127.0.0.1:9/never", nullptr, 5);
    ASSERT_TRUE(refused->IsDone());
    refused->CallWhenDone(&Completion::Callback, object, &completion, &Completion::Cleanup);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(0, completion.called) << "held in the frame it was scheduled in";
    time->Update();
    calls->Update(DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunAfterInput |
                  DelayedCallManager::kAfterLoadingCompleted | DelayedCallManager::kEndOfFrame);
    EXPECT_EQ(0, completion.called) << "run by the frame updates only";
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(1, completion.called);
    EXPECT_EQ(object, completion.object);
    EXPECT_EQ(1, completion.cleanedUp);
    EXPECT_FALSE(calls->HasDelayedCall(PPtr<Object>(object), &WWWDelayCall::Callback, nullptr, nullptr));
}

TEST_F(WWWCallWhenDoneTest, PollsEachFrameAndCallsBackOnceOnTheFirstUpdateAfterItIsDone)
{
    HttpResponse slow = Answer(200, "OK", "abcdefghij");
    slow.delivery = HttpResponse::kByteByByte;
    slow.byteDelayMicroseconds = 20000;
    TestHttpServer server([&slow](HttpRequest const&) { return slow; }, 2);

    Completion& completion = completions[0];
    Object* object = NewObject();
    Download download(server.Url("/slow"));
    download->CallWhenDone(&Completion::Callback, object, &completion, &Completion::Cleanup);
    int pendingFrames = 0;
    ASSERT_TRUE(WaitUntil([&] {
        bool doneBefore = download->IsDone();
        std::pair<int, int> counts = Frame(completion);
        if (doneBefore)
            EXPECT_EQ(1, counts.first) << "done before the frame: called back in its first update";
        else if (counts.first == 0)
            ++pendingFrames;
        EXPECT_EQ(counts.first, counts.second) << "the second update of a frame never polls again";
        return counts.second > 0;
    }));
    EXPECT_GT(pendingFrames, 0);
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ("abcdefghij", download.Data());
    EXPECT_EQ(object, completion.object);
    EXPECT_EQ(1, completion.cleanedUp);
    EXPECT_FALSE(calls->HasDelayedCall(PPtr<Object>(object), &WWWDelayCall::Callback, nullptr, nullptr));
    for (int frame = 0; frame < 3; ++frame)
        Frame(completion);
    EXPECT_EQ(1, completion.called);
    EXPECT_EQ(1, completion.cleanedUp);
}

TEST_F(WWWCallWhenDoneTest, DroppedWaitsCleanUpAndNeverCallBack)
{
    struct Case
    {
        char const* name;
        bool withObject;
        // Drops the wait of the object; the first frame comes after it.
        std::function<void(Object*)> drop;
    };
    std::vector<Case> cases = {
        {"object destroyed", true, [](Object* object) { DestroyObject(object); }},
        {"cancelled", true,
         [this](Object* object) {
             calls->CancelCallDelayed(PPtr<Object>(object), &WWWDelayCall::Callback, nullptr, nullptr);
         }},
        {"no object", false, [](Object*) {}},
        {"manager destroyed", true,
         [this](Object*) {
             DestroyObject(calls);
             calls = new DelayedCallManager(kObjectCreationDefault);
             GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = calls;
         }},
    };
    ASSERT_LE(cases.size(), sizeof(completions) / sizeof(completions[0]));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Case const& c = cases[i];
        Completion& completion = completions[i];
        Object* object = c.withObject ? NewObject() : nullptr;
        // Refused, so done at once: any call that survives calls back in the next frame.
        Download download("http://127.0.0.1:9/never", nullptr, 5);
        download->CallWhenDone(&Completion::Callback, object, &completion, &Completion::Cleanup);
        c.drop(object);
        Frame(completion);
        Frame(completion);
        EXPECT_EQ(0, completion.called) << c.name;
        EXPECT_EQ(1, completion.cleanedUp) << c.name;
    }
}

TEST_F(WWWCallWhenDoneTest, WithoutADelayedCallManagerItCleansUpAtOnce)
{
    DestroyObject(calls);
    calls = nullptr;
    ASSERT_EQ(nullptr, GetDelayedCallManager());

    Completion& completion = completions[0];
    LogRecorder recorder;
    Download refused("http://127.0.0.1:9/never", nullptr, 5);
    refused->CallWhenDone(&Completion::Callback, NewObject(), &completion, &Completion::Cleanup);
    EXPECT_EQ(0, completion.called);
    EXPECT_EQ(1, completion.cleanedUp);
    ASSERT_EQ(1u, recorder.Messages().size());
    EXPECT_EQ(kModeError, recorder.Messages()[0].mode);
}

TEST_F(WWWCallWhenDoneTest, CallbackMayDestroyItsObject)
{
    struct Destroying
    {
        Completion completion;
        static void Callback(Object* object, void* self)
        {
            Completion::Callback(object, &static_cast<Destroying*>(self)->completion);
            DestroyObject(object);
        }
        static void Cleanup(void* self) { Completion::Cleanup(&static_cast<Destroying*>(self)->completion); }
    };
    static Destroying destroying;
    destroying = Destroying();
    Object* object = NewObject();
    SInt32 objectID = object->GetInstanceID();
    Download refused("http://127.0.0.1:9/never", nullptr, 5);
    refused->CallWhenDone(&Destroying::Callback, object, &destroying, &Destroying::Cleanup);
    Frame(destroying.completion);
    Frame(destroying.completion);
    EXPECT_EQ(nullptr, Object::IDToPointer(objectID));
    EXPECT_EQ(1, destroying.completion.called);
    EXPECT_EQ(1, destroying.completion.cleanedUp);
    EXPECT_FALSE(calls->HasDelayedCall(PPtr<Object>(objectID), &WWWDelayCall::Callback, nullptr, nullptr));
}

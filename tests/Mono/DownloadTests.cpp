// Downloads from scripts against the loopback server: coroutines waiting on a WWW through the player
// loop, stopping and destroying while a download is pending, broken answers, and the WWW members.

#include "tests/Export/TestHttpServer.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/kdata/WebStreamTestUtils.h"

#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PlatformTime.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

extern "C" void WWW_CUSTOM_DestroyWWW(MonoObject* self);

namespace
{
using Lines = std::vector<std::string>;

HttpResponse Answer(int status, std::string const& body)
{
    HttpResponse response;
    response.status = status;
    response.reason = status == 200 ? "OK" : "Failed";
    response.body = body;
    return response;
}

// Four bytes of a thousand announced, then nothing: the download stays pending.
HttpResponse StalledAnswer()
{
    HttpResponse response = Answer(200, "part");
    response.delivery = HttpResponse::kStallAfterBody;
    response.announcedLength = 1000;
    return response;
}

// Holds an answer on the server's thread until the test opens it (ten seconds at most): its download
// stays pending until then however the threads are scheduled.
void AwaitOpen(std::atomic<bool> const& open)
{
    double const end = GetTimeSinceStartup() + 10.0;
    while (!open.load() && GetTimeSinceStartup() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Frames of the player loop until the condition holds; false after ten seconds.
bool RunFramesUntil(std::function<bool()> condition)
{
    double const end = GetTimeSinceStartup() + 10.0;
    while (!condition())
    {
        if (GetTimeSinceStartup() > end)
            return false;
        RunLoopFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool HasLineStartingWith(ScriptLog& log, std::string const& prefix)
{
    for (std::string const& line : log.ScriptLines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

Lines LinesStartingWith(ScriptLog& log, std::string const& prefix)
{
    Lines lines;
    for (std::string const& line : log.ScriptLines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// The engine request a managed WWW field holds, retained until the holder goes.
struct HeldRequest
{
    WWW* request = nullptr;
    explicit HeldRequest(MonoObject* managed)
    {
        if (managed == nullptr)
            return;
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(managed), "m_Ptr");
        mono_field_get_value(managed, field, &request);
        if (request != nullptr)
            request->Retain();
    }
    ~HeldRequest()
    {
        if (request != nullptr)
            request->Release();
    }
};

MonoObject* FieldObject(MonoBehaviour* behaviour, char const* name)
{
    MonoObject* instance = behaviour->GetInstance();
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
    MonoObject* value = nullptr;
    mono_field_get_value(instance, field, &value);
    return value;
}

class DownloadTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        TimeManager* time = GetTimeManager();
        time->ResetTime();
        time->SetCaptureFramerate(64);
        m_Saved = GetWWWSettings();
        WWWSettings settings = m_Saved;
        settings.noProxy = "*";
        SetWWWSettings(settings);
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        WWW::CleanupAbortedDownloads(true);
        SetWWWSettings(m_Saved);
        GetTimeManager()->SetCaptureFramerate(0);
    }
    static MonoObject* Text(std::string const& text) { return reinterpret_cast<MonoObject*>(MonoStringNew(text)); }
    std::string Call(MonoBehaviour* behaviour, char const* method, MonoObject* argument = nullptr)
    {
        MonoObject* result = CallMethodChecked(behaviour->GetInstance(), method, argument, behaviour);
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "<null>";
    }
    std::string Call(MonoBehaviour* behaviour, char const* method, std::string const& argument)
    {
        return Call(behaviour, method, Text(argument));
    }
    // Polls the probe's request until it is done.
    bool WaitDone(MonoBehaviour* probe)
    {
        return RunFramesUntil([&] { return Call(probe, "IsDone") == "True"; });
    }

    WWWSettings m_Saved;
};

TEST_F(DownloadTest, ACoroutineResumesOnTheMainThreadAfterUpdateOnceItsDownloadIsDone)
{
    std::atomic<bool> open{false};
    TestHttpServer server([&](HttpRequest const&) {
        AwaitOpen(open);
        return Answer(200, "hello");
    });
    int const live = Coroutine::GetLiveCount();
    ScriptLog log;
    MonoBehaviour* waiter = Behaviour("W", "DownloadWaiter");
    ASSERT_NE(waiter->StartCoroutine("Fetch", Text(server.Url("/hello"))), nullptr);
    EXPECT_EQ(waiter->GetCoroutineCount(), 1u);
    open.store(true);
    ASSERT_TRUE(RunFramesUntil([&] { return HasLineStartingWith(log, "fetch data"); }));

    Lines lines = log.ScriptLines();
    EXPECT_EQ(lines.front(), "fetch begin False");
    auto resumed = std::find_if(lines.begin(), lines.end(), [](std::string const& l) { return l.rfind("fetch resumed", 0) == 0; });
    ASSERT_NE(resumed, lines.end());
    ASSERT_NE(resumed, lines.begin());
    // Resumed at the frame point after Update of the frame it found the download done
    std::string const update = *(resumed - 1);
    ASSERT_EQ(update.rfind("Update ", 0), 0u) << update;
    EXPECT_EQ(*resumed, "fetch resumed frame " + update.substr(7) + " done True main True");
    EXPECT_EQ(LinesStartingWith(log, "fetch error"), (Lines{"fetch error <null>"}));
    EXPECT_EQ(LinesStartingWith(log, "fetch data"), (Lines{"fetch data hello size 5 bytes 5"}));
    EXPECT_EQ(waiter->GetCoroutineCount(), 0u);
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
}

TEST_F(DownloadTest, YieldingAFinishedOrDisposedDownloadResumesNextFrame)
{
    TestHttpServer server([](HttpRequest const&) { return Answer(200, "again"); });
    ScriptLog log;
    MonoBehaviour* waiter = Behaviour("T", "DownloadWaiter");
    ASSERT_NE(waiter->StartCoroutine("FetchTwice", Text(server.Url("/again"))), nullptr);
    ASSERT_TRUE(RunFramesUntil([&] { return HasLineStartingWith(log, "second"); }));
    Lines first = LinesStartingWith(log, "first again "), second = LinesStartingWith(log, "second again ");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(std::stoi(second[0].substr(13)), std::stoi(first[0].substr(12)) + 1);

    ASSERT_NE(waiter->StartCoroutine("YieldDisposed", Text(server.Url("/unused"))), nullptr);
    for (int i = 0; i < 3; ++i)
        RunLoopFrame();
    EXPECT_EQ(LinesStartingWith(log, "disposed"), (Lines{"disposed resumed after 1 frame"}));
    EXPECT_EQ(waiter->GetCoroutineCount(), 0u);
}

TEST_F(DownloadTest, ACoroutineResumedByItsDownloadMayStopAllAndWaitOnAnother)
{
    TestHttpServer server([](HttpRequest const&) { return Answer(200, "next"); });
    int const live = Coroutine::GetLiveCount();
    ScriptLog log;
    MonoBehaviour* waiter = Behaviour("S", "DownloadWaiter");
    ASSERT_NE(waiter->StartCoroutine("FetchThenRestart", Text(server.Url("/next"))), nullptr);
    ASSERT_TRUE(RunFramesUntil([&] { return HasLineStartingWith(log, "fetch data"); }));
    for (int i = 0; i < 3; ++i)
        RunLoopFrame();
    EXPECT_EQ(LinesStartingWith(log, "restarted"), (Lines{"restarted"}));
    EXPECT_EQ(LinesStartingWith(log, "fetch data"), (Lines{"fetch data next size 4 bytes 4"}));
    EXPECT_TRUE(LinesStartingWith(log, "stopped coroutine").empty());
    EXPECT_EQ(waiter->GetCoroutineCount(), 0u);
    // The restarted coroutine came from an enumerator: its managed handle keeps its record
    EXPECT_LE(Coroutine::GetLiveCount(), live + 1);
}

TEST_F(DownloadTest, BrokenAnswersResumeTheCoroutineWithTheErrorText)
{
    TestHttpServer server([](HttpRequest const& request) {
        if (request.target == "/missing")
            return Answer(404, "no such page");
        if (request.target == "/broken")
            return Answer(500, "server fault");
        HttpResponse response = Answer(200, "abc");
        if (request.target == "/truncated")
        {
            response.delivery = HttpResponse::kTruncatedBody;
            response.announcedLength = 100;
        }
        else
            response.delivery = HttpResponse::kCloseWithoutReply;
        return response;
    });
    struct Case
    {
        std::string url;
        char const* error;
    };
    Case const cases[] = {
        {server.Url("/missing"), "The requested URL returned error: 404"},
        {server.Url("/broken"), "The requested URL returned error: 500"},
        {server.Url("/truncated"), "transfer closed with 97 bytes remaining to read"},
        {server.Url("/silent"), "Empty reply from server"},
        {"http://127.0.0.1:9/refused", "Couldn't connect to server"},
    };
    for (Case const& c : cases)
    {
        ScriptLog log;
        MonoBehaviour* waiter = Behaviour("B", "DownloadWaiter");
        ASSERT_NE(waiter->StartCoroutine("Fetch", Text(c.url)), nullptr) << c.url;
        ASSERT_TRUE(RunFramesUntil([&] { return HasLineStartingWith(log, "fetch data"); })) << c.url;
        Lines errors = LinesStartingWith(log, "fetch error ");
        ASSERT_EQ(errors.size(), 1u) << c.url;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // Reading the data of a failed download logs the error and gives nothing
        EXPECT_EQ(LinesStartingWith(log, "fetch data"), (Lines{"fetch data  size 0 bytes 0"})) << c.url;
        EXPECT_EQ(log.Find("You are trying to load data from a www stream which had the following error when "
                           "downloading.\n" + errors[0].substr(12))
                      .size(),
                  3u)
            << c.url;
        EXPECT_EQ(waiter->GetCoroutineCount(), 0u) << c.url;
    }
}

TEST_F(DownloadTest, StoppingOrDestroyingWhileADownloadIsPendingNeverResumes)
{
    std::atomic<bool> open{false};
    TestHttpServer server([&](HttpRequest const&) {
        AwaitOpen(open);
        return Answer(200, "late");
    });
    enum How
    {
        kStopAll,
        kStopByName,
        kDestroy,
        kStopByNameOfAnEnumerator
    };
    struct Case
    {
        How how;
        bool resumes;
    };
    Case const cases[] = {{kStopAll, false}, {kStopByName, false}, {kDestroy, false}, {kStopByNameOfAnEnumerator, true}};
    for (Case const& c : cases)
    {
        open.store(false);
        int const live = Coroutine::GetLiveCount();
        ScriptLog log;
        MonoBehaviour* waiter = Behaviour("P", "DownloadWaiter");
        if (c.how == kStopByNameOfAnEnumerator)
            Call(waiter, "FetchByEnumerator", server.Url("/late"));
        else
            ASSERT_NE(waiter->StartCoroutine("Fetch", Text(server.Url("/late"))), nullptr);
        for (int i = 0; i < 3; ++i)
            RunLoopFrame();
        HeldRequest held(FieldObject(waiter, "pending"));
        ASSERT_NE(held.request, nullptr) << c.how;
        EXPECT_FALSE(held.request->IsDone()) << c.how;
        EXPECT_EQ(waiter->GetCoroutineCount(), 1u) << c.how;

        if (c.how == kStopAll)
            Call(waiter, "StopAll");
        else if (c.how == kDestroy)
        {
            Krelo::GameObject* gameObject = waiter->GetGameObjectPtr();
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
            DestroyObject(gameObject);
            waiter = nullptr;
        }
        else
            Call(waiter, "StopByName");
        if (!c.resumes)
        {
            EXPECT_EQ(Coroutine::GetLiveCount(), live) << c.how;
            if (waiter != nullptr)
            {
                EXPECT_EQ(waiter->GetCoroutineCount(), 0u) << c.how;
            }
        }

        open.store(true);
        ASSERT_TRUE(RunFramesUntil([&] { return held.request->IsDone(); })) << c.how;
        for (int i = 0; i < 3; ++i)
            RunLoopFrame();
        EXPECT_EQ(HasLineStartingWith(log, "fetch resumed"), c.resumes) << c.how;
        EXPECT_TRUE(log.Find("Coroutine continue failure").empty()) << c.how;
        // A coroutine started from an enumerator keeps its record for its managed handle
        if (c.resumes)
        {
            EXPECT_EQ(waiter->GetCoroutineCount(), 0u);
        }
        else
        {
            EXPECT_EQ(Coroutine::GetLiveCount(), live) << c.how;
        }
    }
}

TEST_F(DownloadTest, RefusedRequestsAreDoneAtOnceWithTheirError)
{
    std::string const url = "http://127.0.0.1:9/never";
    struct Case
    {
        char const* method;
        std::string request;
        std::string state;
    };
    std::string const tail = " progress 1 upload 0 url ";
    Case const cases[] = {
        {"GetWithHeaders", url + "|X-A|1",
         "done True error Error when creating request. GET request with custom headers is not supported." + tail + url},
        {"Post", url + "|",
         "done True error Error when creating request. POST request with a zero-sized post buffer is not supported." +
             tail + url},
        {"Post", url + "|body|X-Bad|a\r\nInjected: 1",
         "done True error Error when creating request. A request header name or value holds a forbidden character." +
             tail + url},
        {"Post", url + "|body|Bad:Name|a",
         "done True error Error when creating request. A request header name or value holds a forbidden character." +
             tail + url},
        {"Get", "file:///etc/passwd",
         "done True error Error when creating request. A file URL must name a file inside the data folder." + tail +
             "file:///etc/passwd"},
    };
    MonoBehaviour* probe = Behaviour("R", "DownloadProbe");
    for (Case const& c : cases)
    {
        Call(probe, c.method, c.request);
        EXPECT_EQ(Call(probe, "State"), c.state) << c.request;
    }
}

TEST_F(DownloadTest, APostSendsItsBodyAndHeaders)
{
    TestHttpServer server([](HttpRequest const& request) { return Answer(200, request.method + " " + request.body); });
    MonoBehaviour* probe = Behaviour("O", "DownloadProbe");
    Call(probe, "Post", server.Url("/form") + "|name=ball&score=3|X-Token|abc");
    ASSERT_TRUE(WaitDone(probe));
    EXPECT_EQ(Call(probe, "Data"), "POST name=ball&score=3");
    EXPECT_EQ(Call(probe, "State"), "done True error <null> progress 1 upload 1 url " + server.Url("/form"));

    // An odd last element of the raw header array is ignored
    Call(probe, "PostWithRawHeaders", server.Url("/raw") + "|X-One|1|X-Odd");
    ASSERT_TRUE(WaitDone(probe));
    std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].Header("X-Token"), "abc");
    EXPECT_EQ(requests[0].Header("Content-Length"), "17");
    EXPECT_EQ(requests[0].Header("User-Agent"), GetWWWUserAgent());
    EXPECT_EQ(requests[1].Header("X-One"), "1");
    for (auto const& header : requests[1].headers)
        EXPECT_NE(header.first, "X-Odd");
}

TEST_F(DownloadTest, DataIsTextUpToTheFirstZeroByteAndBytesAreAllOfIt)
{
    std::vector<UInt8> png;
    {
        Texture2D* image = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        ASSERT_TRUE(image->InitTexture(2, 3, kTexFormatARGB32, 0, 1));
        ASSERT_TRUE(image->EncodeToPNG(png));
        DestroyObject(image);
    }
    std::string const pngText(png.begin(), png.end());
    TestHttpServer server([&](HttpRequest const& request) {
        if (request.target == "/zero")
            return Answer(200, std::string("ab\0cd", 5));
        if (request.target == "/latin1")
            return Answer(200, "\xff\xfe");
        if (request.target == "/utf8")
            return Answer(200, "h\xc3\xa9llo");
        if (request.target == "/png")
            return Answer(200, pngText);
        return Answer(404, "gone");
    });
    struct Case
    {
        char const* target;
        char const* data;
        char const* size;
        char const* received; // the bytes that arrived, an error's body too
        char const* bytes;
        char const* texture;
    };
    Case const cases[] = {
        {"/zero", "ab", "5", "5", "61-62-00-63-64", "8x8 RGB24 True"},
        {"/latin1", "", "2", "2", "FF-FE", "8x8 RGB24 True"},
        {"/utf8", "h\xc3\xa9llo", "6", "6", "68-C3-A9-6C-6C-6F", "8x8 RGB24 True"},
        {"/png", nullptr, nullptr, nullptr, nullptr, "2x3 ARGB32 True"},
        {"/gone", "", "0", "4", "", "8x8 RGB24 True"},
    };
    MonoBehaviour* probe = Behaviour("D", "DownloadProbe");
    for (Case const& c : cases)
    {
        ScriptLog log;
        Call(probe, "Get", server.Url(c.target));
        ASSERT_TRUE(WaitDone(probe)) << c.target;
        if (c.data != nullptr)
        {
            EXPECT_EQ(Call(probe, "Data"), c.data) << c.target;
            EXPECT_EQ(Call(probe, "Size"), c.size) << c.target;
            EXPECT_EQ(Call(probe, "Received"), c.received) << c.target;
            EXPECT_EQ(Call(probe, "Bytes"), c.bytes) << c.target;
        }
        EXPECT_EQ(Call(probe, "Texture"), c.texture) << c.target;
        bool const failed = std::string(c.target) == "/gone";
        EXPECT_EQ(log.Find("which had the following error when downloading.\nThe requested URL returned error: 404").empty(),
                  !failed)
            << c.target;
    }
    // A failed download leaves the texture as it was
    EXPECT_EQ(Call(probe, "LoadInto", std::string("4")), "4x4 ARGB32");
    Call(probe, "Get", server.Url("/png"));
    ASSERT_TRUE(WaitDone(probe));
    EXPECT_EQ(Call(probe, "LoadInto", std::string("4")), "2x3 ARGB32");
    EXPECT_EQ(Call(probe, "LoadIntoNull").rfind("NullReferenceException", 0), 0u);
}

TEST_F(DownloadTest, ReadingBeforeTheEndLogsAndDisposedRequestsRaise)
{
    TestHttpServer server([](HttpRequest const&) { return StalledAnswer(); });
    MonoBehaviour* probe = Behaviour("E", "DownloadProbe");
    ScriptLog log;
    Call(probe, "Get", server.Url("/slow?token=secret"));
    EXPECT_EQ(Call(probe, "IsDone"), "False");
    EXPECT_EQ(Call(probe, "Data"), "");
    EXPECT_EQ(Call(probe, "Size"), "0");
    EXPECT_EQ(Call(probe, "Bytes"), "");
    EXPECT_EQ(Call(probe, "Bundle"), "<null>");
    // The bytes so far can be read while the request runs, without a complaint
    EXPECT_TRUE(RunFramesUntil([&] { return Call(probe, "Received") == "4"; }));
    EXPECT_EQ(Call(probe, "IsDone"), "False");
    EXPECT_EQ(log.Find("You are trying to load data from a www stream which has not completed the download yet.\nYou "
                       "need to yield the download or wait until isDone returns true.")
                  .size(),
              4u);
    EXPECT_EQ(Call(probe, "Movie"), "<null>");

    // Disposing cancels; every guarded member raises, the error reads as cancelled
    HeldRequest held(FieldObject(probe, "www"));
    ASSERT_NE(held.request, nullptr);
    EXPECT_EQ(Call(probe, "Dispose"), "disposed");
    EXPECT_EQ(Call(probe, "Error"), "WWW request was cancelled");
    for (char const* method : {"IsDone", "Data", "Size", "Received", "Bytes", "Texture", "LoadIntoNull", "LoadKreloWeb", "Bundle"})
        EXPECT_EQ(Call(probe, method), "NullReferenceException: WWW class has already been disposed.") << method;
    EXPECT_TRUE(RunFramesUntil([&] { return held.request->IsDone(); }));
    EXPECT_STREQ(held.request->GetError(), "WWW request was cancelled");
}

// The finaliser's release runs on the runtime's finaliser thread: there the object only forgets its request,
// whose cancel and release wait for the main thread's queue.
TEST_F(DownloadTest, ARequestReleasedOnAnotherThreadIsCancelledOnTheMainThread)
{
    TestHttpServer server([](HttpRequest const&) { return StalledAnswer(); });
    MonoBehaviour* probe = Behaviour("C", "DownloadProbe");
    Call(probe, "Get", server.Url("/slow"));
    MonoObject* managed = FieldObject(probe, "www");
    HeldRequest held(managed);
    ASSERT_NE(held.request, nullptr);
    std::thread([managed] {
        MonoThread* thread = mono_thread_attach(mono_get_root_domain());
        WWW_CUSTOM_DestroyWWW(managed);
        mono_thread_detach(thread);
    }).join();
    // Disposed for the script at once; cancelled by the main thread's queue.
    EXPECT_EQ(Call(probe, "Error"), "WWW request was cancelled");
    EXPECT_FALSE(held.request->IsDone());
    EXPECT_GE(GetMainThreadQueue().RunPending(), 1);
    EXPECT_TRUE(RunFramesUntil([&] { return held.request->IsDone(); }));
    EXPECT_STREQ(held.request->GetError(), "WWW request was cancelled");
}

TEST_F(DownloadTest, EscapeURL)
{
    struct Case
    {
        char const* method;
        char const* text;
        char const* escaped;
    };
    Case const cases[] = {
        {"Escape", "<null>", "<null>"},
        {"Escape", "", ""},
        {"Escape", "a b", "a+b"},
        {"Escape", "Az09-_.~*()", "Az09-_.~*()"},
        {"Escape", "a/b?c=d&e#f%g+h", "a%2fb%3fc%3dd%26e%23f%25g%2bh"},
        {"Escape", "\xc3\xa9", "%c3%a9"},
        {"Escape", "tab\there\n", "tab%09here%0a"},
        {"EscapeLatin1", "\xc3\xa9", "%e9"},
    };
    MonoBehaviour* probe = Behaviour("U", "DownloadProbe");
    for (Case const& c : cases)
        EXPECT_EQ(Call(probe, c.method, std::string(c.text)), c.escaped) << c.text;
}

TEST_F(DownloadTest, GetURLReadsLocalFilesAndLoadKreloWebOnlyLogs)
{
    TempFolder folder;
    {
        std::ofstream(folder.File("note.txt")) << "local text";
    }
    WWWSettings settings = GetWWWSettings();
    settings.localFileFolder = folder.Path();
    SetWWWSettings(settings);
    std::atomic<bool> open{false};
    TestHttpServer server([&](HttpRequest const&) {
        AwaitOpen(open);
        return Answer(200, "remote");
    });
    MonoBehaviour* probe = Behaviour("L", "DownloadProbe");
    ScriptLog log;
    EXPECT_EQ(Call(probe, "GetURL", "file://" + folder.File("note.txt")), "local text");
    EXPECT_EQ(Call(probe, "GetURL", "file://" + folder.File("../note.txt")), "");
    EXPECT_EQ(log.Find("Error when creating request. A file URL must name a file inside the data folder.").size(), 1u);
    // A remote answer is never there at once
    EXPECT_EQ(Call(probe, "GetURL", server.Url("/now")), "");
    EXPECT_EQ(log.Find("has not completed the download yet").size(), 1u);
    open.store(true);

    std::string const secretUrl = "http://user:password@127.0.0.1:" + std::to_string(server.Port()) + "/a.krelo?sig=1";
    Call(probe, "Get", secretUrl);
    ASSERT_TRUE(WaitDone(probe));
    EXPECT_EQ(Call(probe, "LoadKreloWeb"), "asked");
    std::vector<LoggedMessage> asked = log.Find("Requested loading krelo web file ");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, "Requested loading krelo web file " + server.Url("/a.krelo") +
                                    ". This will only be loaded in the web player.");
    EXPECT_EQ(asked[0].mode & kModeLog, kModeLog);
}

TEST_F(DownloadTest, AWebStreamDownloadBecomesAnAssetBundle)
{
    TempFolder folder;
    std::vector<UInt8> container;
    ASSERT_TRUE(WritePinsContainer(folder, container));
    std::string const body(container.begin(), container.end());
    TestHttpServer server([&](HttpRequest const& request) { return Answer(200, request.target == "/pins.krelo" ? body : "plain"); });
    std::unique_ptr<PathNamePersistentManager> persistent(new PathNamePersistentManager(0, 2));
    MonoBehaviour* probe = Behaviour("A", "DownloadProbe");
    ScriptLog log;
    Call(probe, "Get", server.Url("/pins.krelo"));
    ASSERT_TRUE(WaitDone(probe));
    EXPECT_EQ(Call(probe, "Bundle"), "pins main ball pin pin same True");

    Call(probe, "Get", server.Url("/plain"));
    ASSERT_TRUE(WaitDone(probe));
    EXPECT_EQ(Call(probe, "Bundle"), "<null>");
    EXPECT_EQ(log.Find("Failed to load asset bundle").size(), 1u);

    // The bundle and the objects of its members
    std::set<SInt32> loaded;
    persistent->GetLoadedObjectIDsAtPath("pins.assets", &loaded);
    persistent->GetLoadedObjectIDsAtPath("pins.shared", &loaded);
    EXPECT_EQ(loaded.size(), 3u);
    for (SInt32 id : loaded)
        DestroyObject(Object::IDToPointer(id));
}
} // namespace

// Downloads dropped while pending and finalized between frames: the collector's thread only queues their
// cancel and release, which the next frame runs on the main thread.
TEST_F(DownloadTest, FinalizedDownloadsAreReleasedOnTheMainThread)
{
    // A frame of the player's loop, which runs the finalizers' queued work.
    auto RunFrame = [] {
        RunLoopFrame();
        GetMainThreadQueue().RunPending();
    };
    TestHttpServer server([](HttpRequest const&) { return Answer(200, "dropped"); }, 3 * 40);
    MonoBehaviour* dropper = Behaviour("D", "DownloadDropper");
    int const count = 40; // Drop's
    // Finalizer work of earlier tests goes first.
    CallMethodChecked(dropper->GetInstance(), "Collect", nullptr, dropper);
    RunFrame();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        Call(dropper, "Drop", server.Url("/drop"));
        RunFrame();
        CallMethodChecked(dropper->GetInstance(), "Collect", nullptr, dropper);
        // The conservative collector may keep a few alive; most were finalized and wait for the frame.
        EXPECT_GE(GetMainThreadQueue().GetPendingCount(), size_t(count / 2));
        RunFrame();
        EXPECT_EQ(0u, GetMainThreadQueue().GetPendingCount());
    }
}

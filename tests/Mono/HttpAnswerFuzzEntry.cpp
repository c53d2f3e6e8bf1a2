// HTTP answers from fuzz input through a script's download: a loopback server that answers every
// connection with the input's bytes, and a managed WWW reading them.

#include "tests/Mono/HttpAnswerFuzzEntry.h"

#include "Runtime/Export/WWW.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/PlatformTime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Answers each connection with the current answer: reads the request's head first (so closing does
// not reset the connection before the client read the answer), writes the answer, closes.
class AnswerServer
{
public:
    // The zeroed sin_port makes bind pick a free port, which getsockname then reads back for
    // Port(). The accepting thread is detached and uses this object for as long as it runs, so a
    // started server must stay alive until the process ends.
    bool Start()
    {
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 64) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_Port = ntohs(address.sin_port);
        std::thread([this] { AcceptLoop(); }).detach();
        return true;
    }

    int Port() const { return m_Port; }

    // Call this before the download starts: each connection copies the answer once its request is
    // read, so a later call changes only connections that have not reached that copy. An empty
    // answer is allowed and gives the client a plain end of stream.
    void SetAnswer(std::string answer, HttpAnswerClose close)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Answer = std::move(answer);
        m_Close = close;
    }

private:
    // Connections are served one after another on this one thread. Further ones wait in the listen
    // backlog, and Serve can return early because the connection is closed here in every case.
    void AcceptLoop()
    {
        for (;;)
        {
            int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            Serve(connection);
            close(connection);
        }
    }

    void Serve(int connection)
    {
        std::string head;
        char buffer[4096];
        pollfd waiting = {connection, POLLIN, 0};
        // The end mark is searched for in the whole collected text, so a "\r\n\r\n" split over two
        // reads is still found. Two seconds without data or 65536 collected bytes also end the
        // wait, and the answer is then sent anyway.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && poll(&waiting, 1, 2000) > 0)
        {
            ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            head.append(buffer, size_t(got));
        }
        std::string answer;
        HttpAnswerClose close;
        {
            // Copying under the lock keeps the answer and its close mode a pair, and leaves the
            // mutex free during the slow sends below.
            std::lock_guard<std::mutex> lock(m_Mutex);
            answer = m_Answer;
            close = m_Close;
        }
        int const on = 1;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // One send may take only part of the bytes, so sent marks where the next one goes on.
        // MSG_NOSIGNAL turns a client that has already left into an error return instead of a
        // SIGPIPE that would end the process.
        for (size_t sent = 0; sent < answer.size();)
        {
            ssize_t put = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return;
            sent += size_t(put);
        }
        // The latest close: the client's next request on this connection (or its own close) is waiting.
        if (close == HttpAnswerClose::kWhenTheClientMoves)
            poll(&waiting, 1, 2000);
        // Closes the sending side only: a client reading an answer without a length sees its end
        // here, while the loop below can still take in what the client sends. Closing with unread
        // bytes could reset the connection and lose the answer's tail.
        shutdown(connection, SHUT_WR);
        // Lets the client read to the end before the connection goes.
        while (poll(&waiting, 1, 2000) > 0 && recv(connection, buffer, sizeof(buffer), 0) > 0)
        {
        }
    }

    int m_Listener = -1;
    int m_Port = 0;
    // Guards m_Answer and m_Close, which the fuzzing thread writes and the server thread reads.
    // The listener and port need no lock, being set before that thread starts.
    std::mutex m_Mutex;
    std::string m_Answer;
    HttpAnswerClose m_Close = HttpAnswerClose::kAtOnce;
};

// Null until StartHttpAnswerFuzzing and not deleted afterwards, since the detached thread keeps
// using it.
AnswerServer* gAnswerServer = nullptr;

// Null stands for a missing method, a managed exception and a null or void result alike, so
// callers can't tell these apart. Bad input that makes a getter raise therefore doesn't stop the
// run.
MonoObject* InvokeOrNull(MonoMethod* method, MonoObject* self, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = method != nullptr ? mono_runtime_invoke(method, self, arguments, &exception) : nullptr;
    return exception == nullptr ? result : nullptr;
}

// A value-type property such as isDone comes back boxed and must be unboxed; strings and arrays
// are cast directly.
MonoObject* ReadWWWProperty(MonoClass* klass, MonoObject* self, char const* property)
{
    MonoProperty* found = mono_class_get_property_from_name(klass, property);
    return found != nullptr ? InvokeOrNull(mono_property_get_get_method(found), self, nullptr) : nullptr;
}


// Every scheme through the loopback server as proxy while a download runs, so a redirect or an https
// URL reaches it too; the environment and settings before are put back after.
class ProxiedThroughServer
{
public:
    // Needs the server to be running, for its port. The old settings are taken in the initializer,
    // before the body replaces them.
    ProxiedThroughServer() : m_Settings(GetWWWSettings())
    {
        std::string const proxy = "http://127.0.0.1:" + std::to_string(gAnswerServer->Port());
        for (char const* name : kNames)
        {
            char const* value = std::getenv(name);
            // The value is copied because the pointer from getenv may not survive the setenv
            // calls. An unset variable is kept as nullopt, apart from one set to an empty string,
            // so the destructor can restore either state.
            m_Saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            // An exclusion list could send some hosts past the proxy, so both spellings are
            // removed rather than set.
            if (strcasecmp(name, "no_proxy") == 0)
                unsetenv(name);
            else
                setenv(name, proxy.c_str(), 1);
        }
        WWWSettings settings;
        // Both limits lie below the 8 seconds FuzzHttpAnswer polls for, so a stalled transfer can
        // fail by itself before the polling gives up.
        settings.connectTimeoutSeconds = 5;
        settings.lowSpeedTimeSeconds = 5;
        SetWWWSettings(settings);
    }
    ~ProxiedThroughServer()
    {
        for (auto const& [name, value] : m_Saved)
        {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        SetWWWSettings(m_Settings);
    }

private:
    // libcurl reads http_proxy in lower case only, which is why it has no upper-case twin here.
    static constexpr char const* kNames[] = {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY",
                                             "no_proxy", "NO_PROXY"};
    WWWSettings m_Settings;
    std::vector<std::pair<char const*, std::optional<std::string>>> m_Saved;
};
} // namespace

void StartHttpAnswerFuzzing()
{
    if (gAnswerServer != nullptr)
        return;
    gAnswerServer = new AnswerServer();
    if (!gAnswerServer->Start())
        std::abort();
}

HttpAnswerReading FuzzHttpAnswer(uint8_t const* data, size_t size, HttpAnswerClose close)
{
    StartHttpAnswerFuzzing();
    gAnswerServer->SetAnswer(std::string(reinterpret_cast<char const*>(data), size), close);
    // Lives until the function returns, so the proxy also covers the disposal and cleanup at the
    // end.
    ProxiedThroughServer proxied;
    MonoClass* klass = GetMonoManager()->GetBuiltinMonoClass("WWW");
    if (klass == nullptr)
        std::abort();

    // new WWW(url), as a script makes it
    MonoObject* www = mono_object_new(mono_domain_get(), klass);
    // The object is held only through a native pointer across many managed calls; the pinned
    // handle keeps the collector from freeing or moving it.
    uint32_t const pin = mono_gchandle_new(www, true);
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    // Chosen by name and parameter count alone, without looking at the parameter's type; with
    // several matches the last one listed wins.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (std::string(mono_method_get_name(method)) == ".ctor" &&
            mono_signature_get_param_count(mono_method_signature(method)) == 1)
            constructor = method;
    // The .invalid domain is reserved and doesn't resolve, so the request can get an answer only
    // through the proxy.
    std::string const url = "http://fuzz.invalid/answer?q=1";
    void* arguments[] = {MonoStringNew(url)};
    InvokeOrNull(constructor, www, arguments);

    // Polled as a coroutine waiting on it would, reading what a script reads meanwhile
    double const end = GetTimeSinceStartup() + 8.0;
    HttpAnswerReading reading;
    // A reference into the result, so the loop's last value is also what the caller gets; it stays
    // false when the time runs out.
    bool& done = reading.done;
    while (!done && GetTimeSinceStartup() < end)
    {
        MonoObject* isDone = ReadWWWProperty(klass, www, "isDone");
        done = isDone != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(isDone));
        // The values are dropped: the reads are there to run these getters while the data is still
        // arriving.
        ReadWWWProperty(klass, www, "bytesReceived");
        ReadWWWProperty(klass, www, "progress");
        if (!done)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (done)
    {
        ReadWWWProperty(klass, www, "url");
        ReadWWWProperty(klass, www, "size");
        // A null or raising property leaves the reading's default: "" for error and text, -1 for
        // size. An empty byte array gives 0 instead.
        if (MonoObject* error = ReadWWWProperty(klass, www, "error"))
            reading.error = MonoStringToCpp(reinterpret_cast<MonoString*>(error));
        if (MonoObject* text = ReadWWWProperty(klass, www, "data"))
            reading.text = MonoStringToCpp(reinterpret_cast<MonoString*>(text));
        if (MonoObject* bytes = ReadWWWProperty(klass, www, "bytes"))
            reading.size = int(mono_array_length(reinterpret_cast<MonoArray*>(bytes)));
    }
    // Disposal also runs for a download that did not finish in time. The handle is freed only
    // after it, as this is the last use of the raw pointer.
    InvokeOrNull(mono_class_get_method_from_name(klass, "Dispose", 0), www, nullptr);
    mono_gchandle_free(pin);
    GetMainThreadQueue().RunPending();
    WWW::CleanupAbortedDownloads(true);
    return reading;
}

#pragma once

// A small HTTP/1.1 server for the download tests: 127.0.0.1, an ephemeral port, one request per
// connection, bounded in the number of requests it answers and in how long it runs.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpRequest
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;

    // The value of the first header with this name (ASCII case-insensitive), or "".
    std::string Header(std::string const& name) const;
};

struct HttpResponse
{
    enum Delivery
    {
        kWhole,            // headers and body in one write
        kByteByByte,       // the body one byte per write, byteDelayMicroseconds apart
        kStallAfterBody,   // headers and body, then nothing until the client gives up
        kCloseWithoutReply, // the connection is closed without an answer
        kTruncatedBody      // announces announcedLength bytes, sends the body, closes the connection
    };

    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Delivery delivery = kWhole;
    int byteDelayMicroseconds = 0;
    // Content-Length sent with a stalled or truncated answer: more than the body.
    size_t announcedLength = 0;
};

class TestHttpServer
{
public:
    typedef std::function<HttpResponse(HttpRequest const&)> Handler;

    explicit TestHttpServer(Handler handler, int maxRequests = 32, double maxSeconds = 60.0);
    ~TestHttpServer();
    TestHttpServer(TestHttpServer const&) = delete;
    TestHttpServer& operator=(TestHttpServer const&) = delete;

    int Port() const { return m_Port; }
    std::string Url(std::string const& target) const;
    std::vector<HttpRequest> Requests() const;
    // Ends every connection that is still open (stalled answers among them).
    void Stop();

private:
    void AcceptLoop();
    void Serve(int connection);
    bool TimeIsUp() const;

    Handler m_Handler;
    int m_MaxRequests;
    double m_Deadline;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Accepted{0};
    mutable std::mutex m_Mutex;
    std::vector<HttpRequest> m_Requests;
    std::vector<std::thread> m_Connections;
    std::thread m_AcceptThread;
};

#include "tests/Export/TestHttpServer.h"

#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SendAll(int socket, char const* data, size_t size)
{
    while (size > 0)
    {
        ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Waits up to timeoutMs for the socket to be readable; false on time-out.
bool WaitReadable(int socket, int timeoutMs)
{
    pollfd fd = {socket, POLLIN, 0};
    return poll(&fd, 1, timeoutMs) > 0;
}
} // namespace

std::string HttpRequest::Header(std::string const& name) const
{
    for (std::pair<std::string, std::string> const& header : headers)
        if (stricmp(header.first.c_str(), name.c_str()) == 0)
            return header.second;
    return std::string();
}

TestHttpServer::TestHttpServer(Handler handler, int maxRequests, double maxSeconds)
    : m_Handler(std::move(handler)), m_MaxRequests(maxRequests), m_Deadline(Now() + maxSeconds)
{
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 16) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    m_Port = ntohs(address.sin_port);
    m_AcceptThread = std::thread(&TestHttpServer::AcceptLoop, this);
}

TestHttpServer::~TestHttpServer()
{
    Stop();
    m_AcceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
}

void TestHttpServer::Stop()
{
    m_Stop.store(true);
}

std::string TestHttpServer::Url(std::string const& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + target;
}

std::vector<HttpRequest> TestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

bool TestHttpServer::TimeIsUp() const
{
    return m_Stop.load() || Now() > m_Deadline;
}

void TestHttpServer::AcceptLoop()
{
    while (!TimeIsUp() && m_Accepted.load() < m_MaxRequests)
    {
        if (!WaitReadable(m_Listener, 20))
            continue;
        int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        ++m_Accepted;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Connections.emplace_back(&TestHttpServer::Serve, this, connection);
    }
    // Later connections are refused rather than left waiting.
    close(m_Listener);
}

void TestHttpServer::Serve(int connection)
{
    // Read the request head, then a body of Content-Length bytes.
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && !TimeIsUp() && data.size() < 65536)
    {
        if (!WaitReadable(connection, 20))
            continue;
        ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        data.append(buffer, size_t(n));
    }
    if (headEnd == std::string::npos)
    {
        close(connection);
        return;
    }

    HttpRequest request;
    std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t space1 = requestLine.find(' '), space2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    for (size_t pos = lineEnd; pos != std::string::npos && pos < head.size();)
    {
        size_t start = pos + 2, next = head.find("\r\n", start);
        std::string line = head.substr(start, next == std::string::npos ? std::string::npos : next - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon),
                                         valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        pos = next;
    }
    if (stricmp(request.Header("Expect").c_str(), "100-continue") == 0)
        SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n", 25);
    size_t contentLength = size_t(std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10));
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < contentLength && !TimeIsUp())
    {
        if (!WaitReadable(connection, 20))
            continue;
        ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        request.body.append(buffer, size_t(n));
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
    }

    HttpResponse response = m_Handler(request);
    if (response.delivery == HttpResponse::kCloseWithoutReply)
    {
        close(connection);
        return;
    }
    bool const announcesMore =
        response.delivery == HttpResponse::kStallAfterBody || response.delivery == HttpResponse::kTruncatedBody;
    size_t length = announcesMore && response.announcedLength > 0
                        ? response.announcedLength
                        : response.body.size();
    std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (std::pair<std::string, std::string> const& header : response.headers)
        answer += header.first + ": " + header.second + "\r\n";
    answer += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";

    if (response.delivery == HttpResponse::kByteByByte)
    {
        bool ok = SendAll(connection, answer.data(), answer.size());
        for (size_t i = 0; ok && i < response.body.size() && !TimeIsUp(); ++i)
        {
            ok = SendAll(connection, &response.body[i], 1);
            if (response.byteDelayMicroseconds > 0)
                usleep(useconds_t(response.byteDelayMicroseconds));
        }
    }
    else
    {
        answer += response.body;
        SendAll(connection, answer.data(), answer.size());
    }

    if (response.delivery == HttpResponse::kStallAfterBody)
    {
        // Hold the connection until the client closes it or the server stops.
        while (!TimeIsUp())
        {
            if (WaitReadable(connection, 20) && recv(connection, buffer, sizeof(buffer), 0) <= 0)
                break;
        }
    }
    close(connection);
}

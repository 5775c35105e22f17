// A tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client tests: one thread per connection, one
// request per connection, answers chosen by the test, including answers that never come.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

struct ReceivedRequest {
    std::string method, path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct Reply {
    int status = 200;
    std::vector<std::string> headers;   // extra "Name: value" lines
    std::string body;
    bool contentLength = true;          // false: the body ends when the connection closes
    // Stall: read the request, then send nothing (or only `body` without ending it when
    // stallAfterBody) until the client goes away or the server stops.
    bool stall = false;
    bool stallAfterBody = false;
    // Drip: send the body one byte every `dripSeconds` (after a whole header that promises it all).
    double dripSeconds = 0;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();  // stops: closes every connection and joins every thread
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    std::vector<ReceivedRequest> received() const;
    int requestCount() const { return m_requests.load(); }
    int openConnections() const { return m_open.load(); }   // connections not yet closed by either side
    int stallingConnections() const { return m_stalling.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::vector<ReceivedRequest> m_received;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_open{0};
    std::atomic<int> m_stalling{0};
};

} // namespace testutil

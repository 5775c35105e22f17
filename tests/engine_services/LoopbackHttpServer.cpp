// The loopback HTTP server of the HTTP client tests.
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testutil {

namespace {

// Serves test-chosen HTTP/1.1 answers over loopback TCP. An accept thread gives each connection
// its own thread, which reads one request, asks the handler for a reply, records the request and
// then sends, drips or withholds the answer. The polls also watch the read end of a stop pipe, so
// one byte from the destructor wakes them together. The request log and the thread list share a
// mutex, while the counters are atomics that a test can read from its own thread.
const char* reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// send() may take only part of the bytes, so the loop resumes at `done`. MSG_NOSIGNAL turns a
// hung-up client into a false return instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Waits until the client closes (or sends anything more) or the server stops.
void waitForEnd(int fd, int stopFd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
    if (::pipe(m_stopPipe) != 0) return;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() then reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 64) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return;
    }
    m_port = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket and the stop pipe at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    if (m_stopPipe[1] >= 0) {
        char c = 1;
        (void)!::write(m_stopPipe[1], &c, 1);  // never read: stays readable for every poll
    }
    // The accept thread goes first: once it is joined, no connection can be added behind the swap
    // below.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        // The threads are moved out under the lock but joined without it, since a connection
        // thread takes the same mutex to record its request and would otherwise never finish.
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_connections);
    }
    for (auto& t : threads) t.join();
    if (m_listen >= 0) ::close(m_listen);
    for (int fd : m_stopPipe)
        if (fd >= 0) ::close(fd);
}

std::vector<ReceivedRequest> LoopbackHttpServer::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before accepting, so a stop wins over a client that is already waiting.
        if (fds[1].revents) return;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Raised before the thread exists, so its matching decrement cannot come first and take
        // the count below zero.
        ++m_open;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
            --m_open;
        });
    }
}

void LoopbackHttpServer::serve(int fd) {
    std::string data;
    size_t headerEnd = std::string::npos;
    char buffer[8192];
    auto readMore = [&]() {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // Ten silent seconds, a stop or the client's end of input each make readMore() fail, and
        // serve() then returns without an answer.
        if (::poll(fds, 2, 10000) <= 0 || fds[1].revents) return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        return true;
    };
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) return;
    }
    ReceivedRequest req;
    size_t lineEnd = data.find("\r\n");
    std::string requestLine = data.substr(0, lineEnd);
    // The path lies between the first and the last space: for "GET /a HTTP/1.1" these are at 3 and
    // 6, which gives the 2 characters from 4, "/a".
    size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    req.method = requestLine.substr(0, sp1);
    req.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd + 2;
    // The last header line ends exactly at headerEnd, so the search for its line break always
    // succeeds and `pos` then lands past headerEnd, ending the loop.
    while (pos < headerEnd) {
        size_t end = data.find("\r\n", pos);
        std::string line = data.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ') ++v;
            // A repeated header keeps its last value.
            req.headers[name] = line.substr(v);
        }
        pos = end + 2;
    }
    size_t length = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
    // The 4 is the blank-line marker: with headerEnd 60 and length 5, reading goes on until 69
    // bytes are there. Part of the body may have arrived with the header.
    while (data.size() < headerEnd + 4 + length) {
        if (!readMore()) return;
    }
    req.body = data.substr(headerEnd + 4, length);
    // Runs on the connection's thread without the lock, so handlers for parallel connections can
    // overlap.
    Reply reply = m_handler(req);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(req);
    }
    // Raised after the request is stored and before any answer, so a test that sees the count also
    // finds the request in received().
    ++m_requests;

    if (reply.stall && !reply.stallAfterBody) {
        ++m_stalling;
        waitForEnd(fd, m_stopPipe[0]);
        --m_stalling;
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    for (const std::string& h : reply.headers) head += h + "\r\n";
    if (reply.stallAfterBody) {
        head += "Content-Length: " + std::to_string(reply.body.size() + 1000) + "\r\n";  // promises more
    } else if (reply.contentLength) {
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (reply.dripSeconds > 0) {
        if (!sendAll(fd, head)) return;
        ++m_stalling;
        for (char c : reply.body) {
            pollfd stop = {m_stopPipe[0], POLLIN, 0};
            // The poll doubles as a pause that a stop can cut short: 0.05 s waits 50 ms, and a
            // result of 0 means that the time simply ran out.
            if (::poll(&stop, 1, int(reply.dripSeconds * 1000)) != 0) break;  // server stopping
            if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;                   // the client hung up
        }
        --m_stalling;
        return;
    }
    if (!sendAll(fd, head) || !sendAll(fd, reply.body)) return;
    if (reply.stallAfterBody) {
        ++m_stalling;
        waitForEnd(fd, m_stopPipe[0]);
        --m_stalling;
        return;
    }
    ::shutdown(fd, SHUT_WR);
}

} // namespace testutil

// HTTP client: requests run on one worker thread; each completion is delivered on the main thread
// (through the MainThreadQueue, which the scheduler runs each tick) during a later frame, never inside send(). TLS certificates
// and host names are verified, responses are capped in size, redirects are followed (at most 5)
// only when they stay on the request's host and do not drop from https to http.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HttpResponse {
    bool succeed = false;          // transfer completed (any HTTP status)
    long responseCode = 0;         // HTTP status, 0 when no answer came
    std::string errorBuffer;       // transfer error text when !succeed
    std::vector<char> data;        // body (at most maxResponseBytes)
    std::string tag;
};

struct HttpRequest {
    enum class Type { GET, POST };
    Type type = Type::POST;
    std::string url;
    std::string body;                       // e.g. a form body "a=1&b=2" (sent as form data)
    std::vector<std::string> headers;       // "Name: value"
    std::string tag;
    std::function<void(const HttpResponse&)> callback;  // called on the main thread
};

class HttpClient {
public:
    // Main thread only, like every member below.
    static HttpClient* getInstance();
    // Cancels requests in flight, joins the worker and drops the singleton; undelivered
    // completions are discarded (their callbacks are never called).
    static void destroyInstance();

    void send(HttpRequest request);
    // Time-outs are taken when a request is sent. Connect: seconds to establish the connection.
    // Read: the transfer fails when no byte arrives for this many seconds.
    void setTimeoutForConnect(int seconds);   // default 30
    void setTimeoutForRead(int seconds);      // default 60
    // Whole request: connecting, sending and receiving (redirects included) end in a failure after
    // this many seconds, however the server trickles its bytes.
    void setTimeoutForRequest(int seconds);   // default 90
    void setMaxResponseBytes(size_t bytes);   // default 4 MiB; a larger body fails the request
    // PEM file whose certificates are the only roots https servers are checked against, instead of
    // the system's store; "" (the default) goes back to the system's store. Verification of the
    // chain and the host name stays on either way; a file that cannot be read fails the request.
    void setCaFile(const std::string& path);
    int timeoutForConnect() const;
    int timeoutForRead() const;
    int timeoutForRequest() const;
    const std::string& caFile() const;

    struct Impl;

private:
    HttpClient();
    ~HttpClient();
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng

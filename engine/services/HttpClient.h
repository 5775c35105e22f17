// HTTP client: requests run on a worker thread; each completion is delivered on the main thread
// (through Scheduler::runOnMainThread) during a later frame. TLS certificates are verified, responses
// are capped in size, redirects never leave the request's host.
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
    std::string body;                       // e.g. a form body "a=1&b=2"
    std::vector<std::string> headers;       // "Name: value"
    std::string tag;
    std::function<void(const HttpResponse&)> callback;  // called on the main thread
};

class HttpClient {
public:
    static HttpClient* getInstance();
    // Cancels requests in flight, joins the worker and drops the singleton; undelivered
    // completions are discarded.
    static void destroyInstance();

    void send(HttpRequest request);
    void setTimeoutForConnect(int seconds);   // default 30
    void setTimeoutForRead(int seconds);      // default 60
    void setMaxResponseBytes(size_t bytes);   // default 4 MiB
    int timeoutForConnect() const;
    int timeoutForRead() const;

    struct Impl;

private:
    HttpClient();
    ~HttpClient();
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng

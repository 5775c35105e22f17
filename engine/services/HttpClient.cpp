// HTTP client on libcurl: one worker thread drives a multi handle; completions go to the main thread.
#include "engine/services/HttpClient.h"

#include "engine/services/CurlLibrary.h"
#include "engine/services/MainThreadQueue.h"
#include "engine/services/ServiceLog.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <strings.h>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace eng {

namespace {

constexpr int kMaxRedirects = 5;

HttpClient* g_instance = nullptr;

// Set by the first client made whose library loaded; every curl handle comes from it.
const CurlLibrary* g_curl = nullptr;
const CurlLibrary& curl() { return *g_curl; }

// One request on its way; owned by the worker from send() until its completion is queued.
struct Transfer {
    HttpRequest request;
    std::string url;          // current url (changes on a followed redirect)
    bool post = true;         // current method (a 303 turns a POST into a GET)
    int connectTimeout = 30;
    int readTimeout = 60;
    int requestTimeout = 90;
    std::chrono::steady_clock::time_point deadline;  // from send(); redirects share it
    size_t maxBytes = 0;
    std::string caFile;       // "" = the system's store
    int redirects = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;
    bool overCap = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl().easy_cleanup(easy);
        if (headers) curl().slist_free_all(headers);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->overCap = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

struct UrlParts {
    std::string scheme, host;
};

bool parseUrl(const std::string& url, UrlParts& out) {
    CURLU* u = curl().url();
    if (!u) return false;
    bool ok = curl().url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    if (ok) ok = curl().url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                 curl().url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        out.scheme = scheme;
        out.host = host;
    }
    curl().free(scheme);
    curl().free(host);
    curl().url_cleanup(u);
    return ok;
}

// Why a redirect from `from` to `to` may not be followed; "" when it may.
std::string redirectRefusal(const std::string& from, const std::string& to) {
    UrlParts a, b;
    if (!parseUrl(from, a) || !parseUrl(to, b)) return "redirect to an unreadable location refused";
    if (strcasecmp(a.host.c_str(), b.host.c_str()) != 0) return "redirect to another host refused: " + to;
    if (strcasecmp(a.scheme.c_str(), "https") == 0 && strcasecmp(b.scheme.c_str(), "https") != 0)
        return "redirect from https to " + b.scheme + " refused: " + to;
    return "";
}

} // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;  // set by the worker, before `ready`
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;                  // incoming or stopping, while not ready
    std::deque<std::unique_ptr<Transfer>> incoming;   // guarded by mutex
    bool stopping = false;                            // guarded by mutex
    bool ready = false;                               // guarded by mutex: library loaded, multi made
    // Worker-only state.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    // Main-thread-only settings.
    int connectTimeout = 30;
    int readTimeout = 60;
    int requestTimeout = 90;
    size_t maxBytes = 4u << 20;
    std::string caFile;
    // Shared with every queued completion; cleared by destroyInstance so that completions still in
    // the main-thread queue are dropped instead of called. Read and written on the main thread only.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void run();
    // Loads the library and makes the multi handle (false: `why` says what failed).
    bool open(std::string& why);
    // Without the library: every request fails with `why` until the client goes.
    void refuseAll(const std::string& why);
    bool start(Transfer& t);
    void finish(CURL* easy, CURLcode code);
    void deliver(std::unique_ptr<Transfer> t, HttpResponse response);
};

bool HttpClient::Impl::start(Transfer& t) {
    if (!t.easy) t.easy = curl().easy_init();
    else curl().easy_reset(t.easy);
    if (!t.easy) return false;
    CURL* e = t.easy;
    t.body.clear();
    t.overCap = false;
    t.error[0] = '\0';
    curl().easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked and followed here
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t.caFile.empty()) {
        curl().easy_setopt(e, CURLOPT_CAINFO, t.caFile.c_str());
        curl().easy_setopt(e, CURLOPT_CAPATH, nullptr);  // the built-in directory would add the system's roots
    }
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(t.connectTimeout));
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);  // fewer than 1 byte/s ...
    curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.readTimeout));  // ... for this long
    // What is left of the request's deadline; a redirect starts with less.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    curl().easy_setopt(e, CURLOPT_USERAGENT, "linkgame");
    if (!t.headers) {
        for (const std::string& h : t.request.headers) t.headers = curl().slist_append(t.headers, h.c_str());
        t.headers = curl().slist_append(t.headers, "Expect:");  // small forms: no 100-continue round trip
    }
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    if (t.post) {
        curl().easy_setopt(e, CURLOPT_POST, 1L);
        curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.request.body.c_str());
    } else {
        curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    return curl().multi_add_handle(multi, e) == CURLM_OK;
}

void HttpClient::Impl::deliver(std::unique_ptr<Transfer> t, HttpResponse response) {
    response.tag = t->request.tag;
    auto callback = std::move(t->request.callback);
    t.reset();  // the curl handle goes now, on this thread
    if (!callback) return;
    std::shared_ptr<bool> token = alive;
    MainThreadQueue::post([token, callback = std::move(callback), response = std::move(response)]() {
        if (*token) callback(response);
    });
}

void HttpClient::Impl::finish(CURL* easy, CURLcode code) {
    curl().multi_remove_handle(multi, easy);
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);

    HttpResponse response;
    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.responseCode = status;
    if (code == CURLE_OK) {
        char* location = nullptr;
        const bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                              curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location;
        if (redirect) {
            const std::string target = location;
            std::string refusal = redirectRefusal(t->url, target);
            if (refusal.empty() && t->redirects >= kMaxRedirects) refusal = "too many redirects";
            if (refusal.empty()) {
                ++t->redirects;
                t->url = target;
                if (status == 303 || ((status == 301 || status == 302) && t->post)) t->post = false;
                Transfer* raw = t.get();
                if (start(*raw)) {
                    active.emplace(raw->easy, std::move(t));
                    return;
                }
                refusal = std::chrono::steady_clock::now() >= raw->deadline
                              ? "no complete answer within the request's " + std::to_string(raw->requestTimeout) + " s"
                              : "redirect could not be started";
            }
            response.succeed = false;
            response.errorBuffer = refusal;
        } else {
            response.succeed = true;
            response.data = std::move(t->body);
        }
    } else {
        response.succeed = false;
        if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
            response.errorBuffer = "response larger than " + std::to_string(t->maxBytes) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT &&
                   std::chrono::steady_clock::now() + std::chrono::milliseconds(100) >= t->deadline) {
            // (curl counts its time-out from its own start, a moment after the deadline's)
            response.errorBuffer = "no complete answer within the request's " + std::to_string(t->requestTimeout) +
                                   " s (" + std::string(t->error[0] ? t->error : curl().easy_strerror(code)) + ")";
        } else {
            response.errorBuffer = t->error[0] ? t->error : curl().easy_strerror(code);
        }
    }
    if (!response.succeed)
        serviceLog("HTTP: %s: %s", t->request.url.c_str(), response.errorBuffer.c_str());
    deliver(std::move(t), std::move(response));
}

bool HttpClient::Impl::open(std::string& why) {
    // On the worker: loading the library and what it needs takes several milliseconds, which
    // the main thread's frame does not have.
    std::string error;
    g_curl = CurlLibrary::get(&error);
    if (!g_curl) {
        why = "HTTP is not available: " + error;
        return false;
    }
    curl().global_init(CURL_GLOBAL_DEFAULT);  // reference counted by curl; paired in the destructor
    multi = curl().multi_init();
    if (!multi) {
        curl().global_cleanup();
        why = "HTTP is not available: no transfer handle could be made";
        return false;
    }
    return true;
}

void HttpClient::Impl::refuseAll(const std::string& why) {
    serviceLog("HTTP: %s\n", why.c_str());
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return stopping || !incoming.empty(); });
            if (stopping) return;
            fresh.swap(incoming);
        }
        for (auto& t : fresh) {
            HttpResponse response;
            response.errorBuffer = why;
            deliver(std::move(t), std::move(response));
        }
    }
}

void HttpClient::Impl::run() {
    std::string why;
    const bool opened = open(why);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = opened;
    }
    if (!opened) {
        refuseAll(why);
        return;
    }
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
            fresh.swap(incoming);
        }
        for (auto& t : fresh) {
            Transfer* raw = t.get();
            if (start(*raw)) {
                active.emplace(raw->easy, std::move(t));
            } else {
                HttpResponse response;
                response.errorBuffer = "request could not be started";
                deliver(std::move(t), std::move(response));
            }
        }
        int running = 0;
        curl().multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl().multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
        }
        curl().multi_poll(multi, nullptr, 0, 1000, nullptr);  // woken early by send() and shutdown
    }
    // Shutdown: whatever is still in flight is cancelled without a completion.
    for (auto& [easy, t] : active) curl().multi_remove_handle(multi, easy);
    active.clear();
}

HttpClient* HttpClient::getInstance() {
    if (!g_instance) g_instance = new HttpClient();
    return g_instance;
}

void HttpClient::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

HttpClient::HttpClient() : m_impl(std::make_unique<Impl>()) {
    m_impl->worker = std::thread([impl = m_impl.get()] { impl->run(); });
}

HttpClient::~HttpClient() {
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->stopping = true;
        ready = m_impl->ready;
    }
    m_impl->changed.notify_all();
    if (ready) curl().multi_wakeup(m_impl->multi);
    m_impl->worker.join();
    *m_impl->alive = false;
    m_impl->incoming.clear();
    // The worker has finished: whether it opened the library no longer changes.
    if (m_impl->ready) {
        curl().multi_cleanup(m_impl->multi);
        curl().global_cleanup();
    }
}

void HttpClient::send(HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    t->url = request.url;
    t->post = request.type == HttpRequest::Type::POST;
    t->connectTimeout = m_impl->connectTimeout;
    t->readTimeout = m_impl->readTimeout;
    t->requestTimeout = m_impl->requestTimeout;
    t->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(t->requestTimeout);
    t->maxBytes = m_impl->maxBytes;
    t->caFile = m_impl->caFile;
    t->request = std::move(request);
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->incoming.push_back(std::move(t));
        ready = m_impl->ready;
    }
    // Before the worker is ready it takes the queue as it starts (or refuses it).
    m_impl->changed.notify_all();
    if (ready) curl().multi_wakeup(m_impl->multi);
}

void HttpClient::setTimeoutForConnect(int seconds) { m_impl->connectTimeout = std::max(1, seconds); }
void HttpClient::setTimeoutForRead(int seconds) { m_impl->readTimeout = std::max(1, seconds); }
void HttpClient::setTimeoutForRequest(int seconds) { m_impl->requestTimeout = std::max(1, seconds); }
void HttpClient::setMaxResponseBytes(size_t bytes) { m_impl->maxBytes = bytes; }
void HttpClient::setCaFile(const std::string& path) { m_impl->caFile = path; }
int HttpClient::timeoutForConnect() const { return m_impl->connectTimeout; }
int HttpClient::timeoutForRead() const { return m_impl->readTimeout; }
int HttpClient::timeoutForRequest() const { return m_impl->requestTimeout; }
const std::string& HttpClient::caFile() const { return m_impl->caFile; }

} // namespace eng

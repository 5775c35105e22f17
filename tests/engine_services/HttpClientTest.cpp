// HTTP client against a real server on loopback: form POST, delivery on the main thread only in a
// later tick, status codes, the response cap, read and connect time-outs, redirects, shutdown in
// flight, https certificates checked against the trusted roots and the host name, and libcurl
// loaded only with the first client.
#include "engine/services/HttpClient.h"

#include "LoopbackHttpServer.h"
#include "LoopbackTlsServer.h"
#include "TempDir.h"
#include "engine/core/Scheduler.h"
#include "engine/services/CurlLibrary.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using testutil::LoopbackHttpServer;
using testutil::Reply;
using Clock = std::chrono::steady_clock;

// Each test runs on the main thread and drives the client by hand: send() records completions, and
// they run only while tick() updates the scheduler. A test that does not tick can therefore see
// that nothing is delivered early.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is static and outlives any scheduler, so entries from an earlier test are
        // thrown away before this one starts.
        eng::Scheduler::discardMainThreadQueue();
        m_scheduler = new eng::Scheduler();
    }
    void TearDown() override {
        // The order matters. The client goes first so that it can add nothing more, the tick then
        // empties the queue while the scheduler still lives, and only then is the scheduler
        // released. Recorded callbacks hold a pointer to this fixture and must not run after it.
        HttpClient::destroyInstance();
        tick();  // drops whatever the old client left in the queue
        m_scheduler->release();
    }
    void tick() { m_scheduler->update(1.0f / 60.0f); }

    // Sends a request whose completion is recorded, with the thread it arrived on.
    void send(HttpRequest request) {
        // Replaces any callback the request had. Both vectors grow together, so the same index
        // means the same completion. They have no lock, because completions are expected on the
        // thread that ticks.
        request.callback = [this](const HttpResponse& r) {
            m_responses.push_back(r);
            m_callbackThreads.push_back(std::this_thread::get_id());
        };
        HttpClient::getInstance()->send(std::move(request));
    }
    HttpRequest post(const std::string& url, const std::string& body = "") {
        HttpRequest r;
        r.url = url;
        r.body = body;
        return r;
    }
    // Ticks until `count` completions arrived or `seconds` passed.
    bool tickUntil(size_t count, double seconds = 10) {
        // The steady clock keeps the limit right when the system time is changed.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (m_responses.size() < count && Clock::now() < end) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // True also when more than `count` arrived. Tests that loop over cases clear m_responses
        // first, or an old completion would satisfy the wait.
        return m_responses.size() >= count;
    }
    static std::string text(const HttpResponse& r) { return std::string(r.data.begin(), r.data.end()); }
    static std::string lower(std::string s) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    eng::Scheduler* m_scheduler = nullptr;
    std::vector<HttpResponse> m_responses;
    std::vector<std::thread::id> m_callbackThreads;
};

// Polls a condition without ticking, so completions stay in the queue meanwhile. Tests use it to
// watch the server's side; waiting for a response needs tickUntil instead.
template <class Pred>
bool waitFor(Pred pred, double seconds = 10) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(HttpClientTest, FormPostArrivesAndCompletesOnTheMainThreadOnlyInATick) {
    LoopbackHttpServer server([](const testutil::ReceivedRequest&) {
        Reply r;
        r.body = "server_ad=true\nsec_between_ad=40\n";
        return r;
    });
    EXPECT_EQ(HttpClient::getInstance()->timeoutForConnect(), 30);
    EXPECT_EQ(HttpClient::getInstance()->timeoutForRead(), 60);
    // The body is already percent-encoded and must reach the server byte for byte, not encoded a
    // second time.
    HttpRequest request = post(server.url("/hb"), "app_id=com.qz.link&app_title=%E6%B8%B8&qz_major=3");
    request.tag = "HEART_BEAT";
    send(request);
    // One request seen and no connection open means that the exchange is over on the server's
    // side, so an empty m_responses after the pause is due to the missing tick and not to a slow
    // answer.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1 && server.openConnections() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time for the worker to finish
    EXPECT_TRUE(m_responses.empty()) << "completion must wait for the main thread's tick";

    tick();
    ASSERT_EQ(m_responses.size(), 1u);
    EXPECT_EQ(m_callbackThreads[0], std::this_thread::get_id());
    const HttpResponse& r = m_responses[0];
    EXPECT_TRUE(r.succeed);
    EXPECT_EQ(r.responseCode, 200);
    EXPECT_EQ(r.tag, "HEART_BEAT");
    EXPECT_EQ(text(r), "server_ad=true\nsec_between_ad=40\n");

    const testutil::ReceivedRequest got = server.received().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/hb");
    EXPECT_EQ(got.body, "app_id=com.qz.link&app_title=%E6%B8%B8&qz_major=3");
    // The request names no content type, so the client has to set the form type itself. The
    // server's header names are looked up in lower case.
    EXPECT_EQ(got.headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, StatusCodesAreDeliveredWithTheirBodies) {
    LoopbackHttpServer server([](const testutil::ReceivedRequest& req) {
        // The path picks the answer: "/404" gives status 404 with the body "status 404". The 204
        // gets no body, as HTTP allows none there.
        Reply r;
        r.status = std::stoi(req.path.substr(1));
        r.body = r.status == 204 ? "" : "status " + req.path.substr(1);
        return r;
    });
    const int codes[] = {200, 204, 404, 500, 503};
    for (int code : codes) send(post(server.url("/" + std::to_string(code)), "x=1"));
    ASSERT_TRUE(tickUntil(std::size(codes)));
    // Five requests are under way together and may finish in any order, so the answers are matched
    // by status code rather than by position.
    std::map<long, std::string> byCode;
    for (const HttpResponse& r : m_responses) {
        // A 404 or 503 still counts as succeeded: the flag says that an answer arrived, and the
        // caller has to look at responseCode for its meaning.
        EXPECT_TRUE(r.succeed) << r.responseCode << " " << r.errorBuffer;
        byCode[r.responseCode] = text(r);
    }
    for (int code : codes) EXPECT_EQ(byCode[code], code == 204 ? "" : "status " + std::to_string(code));
}

TEST_F(HttpClientTest, ResponsesOverTheCapFailWithOrWithoutALength) {
    LoopbackHttpServer server([](const testutil::ReceivedRequest& req) {
        Reply r;
        // "/exact" sends 65,536 bytes, just the cap, and the other two send 196,608. Without a
        // length the client can notice the excess only while the body is coming in.
        r.body.assign(req.path == "/exact" ? 64 * 1024 : 3 * 64 * 1024, 'z');
        r.contentLength = req.path != "/unsized";
        return r;
    });
    HttpClient::getInstance()->setMaxResponseBytes(64 * 1024);
    for (const char* path : {"/sized", "/unsized", "/exact"}) {
        SCOPED_TRACE(path);
        m_responses.clear();
        send(post(server.url(path)));
        ASSERT_TRUE(tickUntil(1));
        const HttpResponse& r = m_responses[0];
        if (std::string(path) == "/exact") {
            // The cap is inclusive: a body of exactly 64 KiB is delivered whole.
            EXPECT_TRUE(r.succeed);
            EXPECT_EQ(r.data.size(), 64u * 1024);
        } else {
            EXPECT_FALSE(r.succeed);
            // A failed response may keep part of the body, but never more than the cap.
            EXPECT_LE(r.data.size(), 64u * 1024);
            EXPECT_NE(r.errorBuffer.find("larger than"), std::string::npos) << r.errorBuffer;
        }
    }
}

TEST_F(HttpClientTest, SilentServerTimesOutAfterTheReadTimeout) {
    LoopbackHttpServer server([](const testutil::ReceivedRequest& req) {
        Reply r;
        r.stall = true;
        r.stallAfterBody = req.path == "/partial";  // headers and some body, then nothing
        r.body = "half";
        return r;
    });
    // Set before the first send. The default of 60 s would outlast the 15 s wait below, so a pass
    // shows that the new value took effect.
    HttpClient::getInstance()->setTimeoutForRead(1);
    const auto start = Clock::now();
    send(post(server.url("/silent")));
    send(post(server.url("/partial")));
    ASSERT_TRUE(tickUntil(2, 15));
    // Taken once both completions are in, so it is the time of the slower one.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const HttpResponse& r : m_responses) {
        EXPECT_FALSE(r.succeed);
        EXPECT_FALSE(r.errorBuffer.empty());
    }
    EXPECT_GE(seconds, 0.9);  // not before the time-out
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; })) << "the client must hang up";
}

// Two bytes a second is never "silent", so only the request's own deadline can end it.
TEST_F(HttpClientTest, DrippingServerFailsAtTheRequestDeadline) {
    LoopbackHttpServer server([](const testutil::ReceivedRequest&) {
        Reply r;
        // At one byte each half second the 10,000 bytes would take 5,000 s, so the body cannot end
        // within the test.
        r.body = std::string(10000, 'd');
        r.dripSeconds = 0.5;
        return r;
    });
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->timeoutForRequest(), 90);
    // The read time-out stays at its default of 60 s, well above the 6 s limit checked below, so
    // the two cannot be confused.
    client->setTimeoutForRequest(2);
    const auto start = Clock::now();
    send(post(server.url("/drip")));
    ASSERT_TRUE(tickUntil(1, 20));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const HttpResponse& r = m_responses[0];
    EXPECT_FALSE(r.succeed);
    EXPECT_NE(r.errorBuffer.find("no complete answer within the request's 2 s"), std::string::npos) << r.errorBuffer;
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 6.0) << "the deadline, not the read time-out, ends it";
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; })) << "the client must hang up";
    client->setTimeoutForRequest(90);
}

TEST_F(HttpClientTest, UnreachableServerFailsWithoutAStatus) {
    // The port is left at 0 in the bind, so the kernel picks a free one, and getsockname reads
    // which. After the close nobody listens there and a connect is refused.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);  // a port that was free a moment ago
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(probe);
    send(post("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/hb", "a=1"));
    // This and the next request fail without a server being reached, yet they too must complete
    // through the callback with an error text.
    send(post("notaurl", "a=1"));
    send(post("file:///etc/hostname"));  // only http and https are spoken
    ASSERT_TRUE(tickUntil(3));
    for (const HttpResponse& r : m_responses) {
        EXPECT_FALSE(r.succeed);
        // A response code of 0 marks a request that never got an HTTP answer.
        EXPECT_EQ(r.responseCode, 0);
        EXPECT_TRUE(r.data.empty());
        EXPECT_FALSE(r.errorBuffer.empty());
    }
}

TEST_F(HttpClientTest, RedirectsStayOnTheSameHost) {
    // Captured by reference because the port is known only once the server exists. It is set below
    // before the first request, so the handler does not see the 0.
    int port = 0;
    LoopbackHttpServer server([&port](const testutil::ReceivedRequest& req) {
        Reply r;
        const std::string self = "http://127.0.0.1:" + std::to_string(port);
        if (req.path == "/same") {
            r.status = 302;
            r.headers.push_back("Location: /final");
        } else if (req.path == "/keep") {
            r.status = 307;
            r.headers.push_back("Location: " + self + "/final");
        } else if (req.path == "/other") {
            // The same machine under another name is another host.
            r.status = 302;
            r.headers.push_back("Location: http://localhost:" + std::to_string(port) + "/final");
        } else if (req.path == "/loop") {
            r.status = 302;
            r.headers.push_back("Location: /loop");
        } else {
            // Any other path, "/final" above all, echoes the method and body, which shows what the
            // client sent after following the redirect.
            r.body = req.method + " " + req.body;
        }
        return r;
    });
    port = server.port();
    struct Case { const char* path; bool succeed; std::string body; };
    const Case cases[] = {
        {"/same", true, "GET "},          // a 302 after a POST becomes a GET
        {"/keep", true, "POST k=v"},      // a 307 keeps method and body
        {"/other", false, ""},
        {"/loop", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_responses.clear();
        // The server counts requests over all cases, so each case compares with the count at its
        // own start.
        const int before = server.requestCount();
        send(post(server.url(c.path), "k=v"));
        ASSERT_TRUE(tickUntil(1));
        const HttpResponse& r = m_responses[0];
        EXPECT_EQ(r.succeed, c.succeed) << r.errorBuffer;
        if (c.succeed) {
            EXPECT_EQ(r.responseCode, 200);
            EXPECT_EQ(text(r), c.body);
        }
        if (std::string(c.path) == "/other") {
            EXPECT_NE(r.errorBuffer.find("another host"), std::string::npos) << r.errorBuffer;
            EXPECT_EQ(server.requestCount(), before + 1) << "the other host must never be asked";
        }
        if (std::string(c.path) == "/loop") {
            EXPECT_EQ(server.requestCount(), before + 6);  // the first try and five redirects
        }
    }
}

TEST_F(HttpClientTest, ShutdownWithRequestsInFlightCancelsThemAndDeliversNothing) {
    LoopbackHttpServer server([](const testutil::ReceivedRequest& req) {
        Reply r;
        r.stall = req.path != "/fast";
        r.body = "done";
        return r;
    });
    // The three slow requests never get an answer, and the fast one completes beside them. This
    // leaves both kinds of work for the shutdown: transfers still running and a completion not yet
    // delivered.
    for (int i = 0; i < 3; ++i) send(post(server.url("/slow" + std::to_string(i)), "i=" + std::to_string(i)));
    send(post(server.url("/fast")));
    // No tick runs in this wait, so the fast completion stays queued and must be dropped by the
    // shutdown too.
    ASSERT_TRUE(waitFor([&] { return server.stallingConnections() == 3 && server.requestCount() == 4; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the fast answer is in the queue by now

    const auto start = Clock::now();
    HttpClient::destroyInstance();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The read time-out is still the default 60 s, so finishing within 5 s means that the stalled
    // transfers were cancelled.
    EXPECT_LT(seconds, 5.0) << "shutdown waited for the read time-out";
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; })) << "connections left open";
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_TRUE(m_responses.empty()) << "a completion was delivered after shutdown";

    // A new client works as before.
    send(post(server.url("/fast")));
    ASSERT_TRUE(tickUntil(1));
    EXPECT_EQ(text(m_responses[0]), "done");
}

// A socket listening with a backlog of 0 that never accepts: once one connection waits in its
// queue, the kernel drops every further SYN, so a new connect hangs in SYN retries. Closes all on
// destruction.
class UnansweredListener {
public:
    // On failure the constructor returns early and port() stays 0, which the test checks before
    // going on. A socket already opened is still closed by the destructor.
    UnansweredListener() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 0) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        // Must be set before the fillers are started, since connectStarted() reads it.
        m_port = ntohs(addr.sin_port);
        // The first filler takes the place in the queue; the second is there in case one is not
        // enough.
        for (int i = 0; i < 2; ++i) m_fillers.push_back(connectStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the first one lands in the queue
    }
    ~UnansweredListener() {
        for (int fd : m_fillers)
            if (fd >= 0) ::close(fd);
        if (m_listen >= 0) ::close(m_listen);
    }
    int port() const { return m_port; }

    // True when a further connection attempt is still unanswered after `ms` milliseconds.
    bool newConnectionsHang(int ms) const {
        // A socket becomes writable when its connect succeeds and also when it fails, so only a
        // poll that runs out, returning 0, means no answer. A poll error counts as not hanging.
        const int fd = connectStarted();
        if (fd < 0) return false;
        pollfd p{fd, POLLOUT, 0};
        const bool hung = ::poll(&p, 1, ms) == 0;
        ::close(fd);
        return hung;
    }

private:
    // Starts a connect without waiting for it. EINPROGRESS is the normal result for a non-blocking
    // socket and counts as started. The caller owns the descriptor and must close it; -1 means
    // that no attempt was made.
    int connectStarted() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int m_listen = -1;
    int m_port = 0;
    // Held open for the object's whole life, so that the listen queue stays full; entries may be
    // -1.
    std::vector<int> m_fillers;
};

TEST_F(HttpClientTest, ConnectionNeverAnsweredFailsAfterTheConnectTimeout) {
    UnansweredListener listener;
    ASSERT_NE(listener.port(), 0);
    // Whether a full queue drops new connects depends on the kernel, so this is tried first;
    // without a hanging connect the test would prove nothing.
    if (!listener.newConnectionsHang(300))
        GTEST_SKIP() << "this kernel answers connections to a full listen queue; no hanging connect to test";

    HttpClient::getInstance()->setTimeoutForConnect(1);
    HttpClient::getInstance()->setTimeoutForRead(30);  // only the connect time-out can end it in time
    const auto start = Clock::now();
    send(post("http://127.0.0.1:" + std::to_string(listener.port()) + "/hb", "a=1"));
    ASSERT_TRUE(tickUntil(1, 10)) << "no completion 10 s after a 1 s connect time-out";
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const HttpResponse& r = m_responses[0];
    EXPECT_FALSE(r.succeed);
    EXPECT_EQ(r.responseCode, 0);
    // The wording of the error varies, so the text is compared in lower case and either form of
    // "time-out" will do.
    const std::string error = lower(r.errorBuffer);
    EXPECT_NE(error.find("connect"), std::string::npos) << r.errorBuffer;
    EXPECT_TRUE(error.find("timeout") != std::string::npos || error.find("timed out") != std::string::npos)
        << r.errorBuffer;
    EXPECT_EQ(m_callbackThreads[0], std::this_thread::get_id());
    // The clock started before the request was sent; the 0.1 s below the set value is slack for
    // timer rounding.
    EXPECT_GE(seconds, 0.9) << "failed before the time-out";
    EXPECT_LT(seconds, 5.0) << "the connect time-out did not end the attempt";
}

TEST_F(HttpClientTest, HttpsServersAreCheckedAgainstTheTrustedRootsAndTheHostName) {
    // Both certificates name the same address but have their own keys. Trusting one must not make
    // the other pass, which a check of the name alone would allow.
    const testutil::TlsIdentity good = testutil::makeSelfSignedIdentity("IP:127.0.0.1");
    const testutil::TlsIdentity stranger = testutil::makeSelfSignedIdentity("IP:127.0.0.1");  // same name, other key
    const testutil::TlsIdentity otherName = testutil::makeSelfSignedIdentity("DNS:other.example");
    // An empty certificate means that none could be made; stopping here keeps the later failures
    // from looking like client errors.
    for (const auto* id : {&good, &stranger, &otherName}) ASSERT_FALSE(id->certificatePem.empty());
    testutil::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // Returns the path for use as a trust file. The temporary stream is closed before the return,
    // so the file is complete when the client opens it.
    auto writePem = [&](const std::string& name, const std::string& pem) {
        std::ofstream(dir.file(name), std::ios::binary) << pem;
        return dir.file(name);
    };
    // A self-signed certificate is its own issuer, so the same PEM serves as the trusted root.
    const std::string goodCa = writePem("good.pem", good.certificatePem);
    const std::string otherNameCa = writePem("other-name.pem", otherName.certificatePem);

    testutil::LoopbackTlsServer goodServer(good, "secure");
    testutil::LoopbackTlsServer strangerServer(stranger, "secure");
    testutil::LoopbackTlsServer otherNameServer(otherName, "secure");
    for (const auto* s : {&goodServer, &strangerServer, &otherNameServer}) ASSERT_TRUE(s->ok());

    // One attempt: which server to ask, which roots to trust, and what must come of it. errorHas
    // is looked at only when the attempt should fail.
    struct Case {
        const char* what;
        testutil::LoopbackTlsServer* server;
        std::string caFile;      // "" = the system's store
        bool succeed;
        const char* errorHas;    // lower case
    };
    // The rows run in order on one client. The last repeats the first after the same server was
    // trusted in between, so neither the earlier trust nor a connection opened under it may be
    // used again.
    const Case cases[] = {
        {"self-signed, system store", &goodServer, "", false, "certificate"},
        {"self-signed, trusted", &goodServer, goodCa, true, ""},
        {"another key under the same name", &strangerServer, goodCa, false, "certificate"},
        {"trusted, issued for another name", &otherNameServer, otherNameCa, false, "certificate subject name"},
        {"unreadable trust file", &goodServer, dir.file("missing.pem"), false, "certificate"},
        {"back to the system store", &goodServer, "", false, "certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_responses.clear();
        // goodServer is asked in four of the rows, so its count is compared with the value before
        // each attempt.
        const int requestsBefore = c.server->requests();
        HttpClient::getInstance()->setCaFile(c.caFile);
        send(post(c.server->url("/hb"), "a=1"));
        ASSERT_TRUE(tickUntil(1));
        const HttpResponse& r = m_responses[0];
        EXPECT_EQ(r.succeed, c.succeed) << r.errorBuffer;
        if (c.succeed) {
            EXPECT_EQ(r.responseCode, 200);
            EXPECT_EQ(text(r), "secure");
            EXPECT_EQ(c.server->requests(), requestsBefore + 1);
        } else {
            // The failure comes before any HTTP is spoken, so there is neither a status nor a
            // body.
            EXPECT_EQ(r.responseCode, 0);
            EXPECT_TRUE(r.data.empty());
            EXPECT_NE(lower(r.errorBuffer).find(c.errorHas), std::string::npos) << r.errorBuffer;
            EXPECT_EQ(c.server->requests(), requestsBefore) << "the request went to an unverified server";
        }
    }
    // Four rows go to this server, but only the one that trusts its certificate gets through.
    EXPECT_EQ(goodServer.handshakes(), 1) << "only the trusted attempt may complete a handshake";
}

// A program that never makes a client never loads libcurl (nor the TLS and directory libraries
// it brings): checked in a fresh run of this test program, where nothing else has made one. The
// first client's worker loads it (off the main thread) before it takes any request; once the
// client has gone, its worker has done so.
TEST(HttpClientLibrary, IsLoadedByTheFirstClientAndNotBefore) {
    // This style starts the test program again for the child and runs only this test there. A
    // plain fork would copy a process in which earlier tests had already loaded the library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in the child, and its exit code carries the result back: 0 when the library
    // was absent before the client and present after it. _Exit ends the child at once, without
    // running static destructors or exit handlers.
    EXPECT_EXIT(
        {
            if (eng::CurlLibrary::isLoaded()) std::_Exit(3);
            HttpClient::getInstance();
            HttpClient::destroyInstance();
            std::_Exit(eng::CurlLibrary::isLoaded() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "")
        << "exit 3: loaded before any client; exit 4: not loaded by the first client";
}

} // namespace

// The heartbeat against a real HTTP server on loopback (request fields, answers good and bad, halt,
// a slow and an unreachable server) and the ad and promotion rules it steers, on a fake clock.
#include "tests/engine_services/LoopbackHttpServer.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefault.h"
#include "qzos/android/QZAdControl.h"
#include "qzos/android/QZAdInfo.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/android/QZHttpClientImpl.h"
#include "qzos/android/QZNet.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZSaveBlob.h"
#include "qzos/core/QZText.h"

#include <set>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testutil::LoopbackHttpServer;
using testutil::ReceivedRequest;
using testutil::Reply;
using Clock = std::chrono::steady_clock;

const std::string kGbkTitle = "\xD3\xCE\xCF\xB7";  // "游戏"

// The three-times encoded "halt" and "false" keys of the answer.
std::string enc3(const std::string& s) { return qz_base64EncodeString(qz_base64EncodeString(qz_base64EncodeString(s))); }

class HeartBeatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("qzhb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath((m_dir / "UserDefault.store").string());
        QZ_AD_INFO::destroyInstance();
        qz_adResetRun();
        qz_adSetClock([this] { return m_now; });
        QZDesktopHost& host = QZDesktopHost::getInstance();
        host.clearCalls();
        host.setInfo(QZHostInfo::AppID, L"org.linkgame.test");
        host.setInfo(QZHostInfo::AppTitle, L"\u6E38\u620F");
        host.setCanShowAdmob(true);
        QZDesktopPlatform::getInstance().setEchoToStderr(false);
        m_oldLog = QZDesktopPlatform::getInstance().setLogHook([this](const std::string& s) { m_log += s; });
        eng::Scheduler::discardMainThreadQueue();
    }
    void TearDown() override
    {
        eng::HttpClient::destroyInstance();
        eng::Scheduler::discardMainThreadQueue();
        eng::Director::destroyInstance();
        QZDesktopPlatform::getInstance().setLogHook(m_oldLog);
        QZDesktopPlatform::getInstance().setEchoToStderr(true);
        QZDesktopHost& host = QZDesktopHost::getInstance();
        host.setInfo(QZHostInfo::AppID, std::nullopt);
        host.setInfo(QZHostInfo::AppTitle, std::nullopt);
        host.setCanShowAdmob(false);
        host.setCanShowCB(false);
        qz_adSetClock(nullptr);
        qz_httpSetServerUrl("");
        QZ_AD_INFO::destroyInstance();
        qz_adResetRun();
        eng::UserDefault::destroyInstance();
        std::filesystem::remove_all(m_dir);
    }

    // Ticks the director's scheduler (HTTP completions arrive there) until `done` or `seconds` pass.
    template <class Pred>
    bool tickUntil(Pred done, double seconds = 10)
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < end) {
            eng::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Sends a heartbeat to `server` and waits until its answer was handled.
    void beat(LoopbackHttpServer& server)
    {
        qz_httpSetServerUrl(server.url("/heartbeat"));
        const size_t before = m_log.size();
        qz_httpSendHeartBeat();
        ASSERT_TRUE(tickUntil([&] {
            return m_log.find("Received http", before) != std::string::npos ||
                   m_log.find("HEARTBEAT:", before) != std::string::npos;
        })) << m_log;
    }
    bool logHas(const std::string& s) const { return m_log.find(s) != std::string::npos; }

    std::filesystem::path m_dir;
    double m_now = 1.0e9;
    std::string m_log;
    QZDesktopPlatform::LogHook m_oldLog;
};

std::map<std::string, std::string> formFields(const std::string& body, std::vector<std::string>* order = nullptr)
{
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        const std::string pair = body.substr(pos, amp - pos);
        const size_t eq = pair.find('=');
        const std::string k = pair.substr(0, eq);
        const std::string v = qz_netUrlDecode(pair.data() + eq + 1, pair.size() - eq - 1);
        fields[k] = v;
        if (order) order->push_back(k);
        pos = amp + 1;
    }
    return fields;
}

TEST_F(HeartBeatTest, RequestPostsEveryFieldFormEncodedInKeyOrder)
{
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply {200, {}, "server_ad=false\n"}; });
    beat(server);
    ASSERT_EQ(server.received().size(), 1u);
    const ReceivedRequest r = server.received()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/heartbeat");
    std::vector<std::string> order;
    auto fields = formFields(r.body, &order);
    const std::vector<std::string> keys = {"app_id", "app_title", "app_version", "device_id", "device_manufacturer",
                                           "device_model", "exe_file", "os_country", "os_lang", "os_localedate",
                                           "os_localetime", "os_localeweekday", "os_timezone", "os_type",
                                           "os_version", "qz_major", "qz_minor"};
    EXPECT_EQ(order, keys);
    EXPECT_EQ(fields["app_id"], "org.linkgame.test");
    EXPECT_NE(r.body.find("app_title=%E6%B8%B8%E6%88%8F&"), std::string::npos) << r.body;  // GBK -> UTF-8 -> %XX
    EXPECT_EQ(fields["qz_major"], "3");
    EXPECT_EQ(fields["qz_minor"], "406");
    EXPECT_EQ(fields["os_timezone"], qz_wcharToUtf8(QZDesktopHost::getInstance().getInfo(QZHostInfo::TimezoneInMinute)));
    EXPECT_FALSE(fields["device_id"].empty());
}

TEST_F(HeartBeatTest, AnAnswerSetsTheRulesAndOffersAndIsRestoredNextRun)
{
    const std::string answer = "\xEF\xBB\xBFserver_ad=true\r\nsec_between_ad=25\r\nboothappytime=60\r\n"
                               "v2_admob_percent=500\r\nv2_chartboost_enable=0\r\npromote_infos_size=2\r\n"
                               "promote_0_appid=org.other.game\r\npromote_0_yesbtn=\xE5\xA5\xBD\r\n"
                               "promote_0_nobtn=No\r\npromote_0_title=T=1\r\npromote_0_text=Try it\r\n"
                               "promote_0_url=https://example.org/a\r\n"
                               "promote_1_appid=org.third\r\npromote_1_yesbtn=Y\r\npromote_1_nobtn=N\r\n"
                               "promote_1_title=T\r\npromote_1_text=X\r\n"
                               "sec_between_ad=99\r\n";
    LoopbackHttpServer server([&](const ReceivedRequest&) { return Reply {200, {}, answer}; });
    beat(server);
    QZ_AD_INFO* info = QZ_AD_INFO::getInstance();
    EXPECT_TRUE(info->serverAd);
    EXPECT_EQ(info->secBetweenAd, 25);  // the first occurrence wins
    EXPECT_EQ(info->bootHappyTime, 60);
    EXPECT_EQ(info->admobPercent, 500);
    EXPECT_EQ(info->chartboostEnable, 0);
    EXPECT_EQ(info->chartboostPercent, 0);  // missing: 0
    ASSERT_EQ(qz_adOffers().size(), 1u);    // the second offer has no url
    EXPECT_EQ(qz_adOffers()[0].title, "T=1");
    EXPECT_EQ(qz_adOffers()[0].yesButton, "\xBA\xC3");  // "好" in GBK
    EXPECT_TRUE(logHas("offer 1 lacks one of"));

    // A new run restores the stored record; a record of another size is not used.
    QZ_AD_INFO::destroyInstance();
    EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 25);
    EXPECT_EQ(QZ_AD_INFO::getInstance()->bootHappyTime, 60);
    const uint8_t shortRecord[20] = {};
    qz_dataSave(QZ_AD_INFO_KEY, shortRecord, 20);
    QZ_AD_INFO::destroyInstance();
    EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 40);
}

TEST_F(HeartBeatTest, ParsingSplitsLinesAtTheFirstEqualsSign)
{
    const auto v = QZHttpClientImpl::parseAnswer("\xEF\xBB\xBF" "a=1=2\nnoequals\n\n=empty\nb=\r\na=3");
    EXPECT_EQ(v, (QZHttpParams {{"a", "1=2"}, {"noequals", ""}, {"", "empty"}, {"b", ""}}));
    // Too short for a byte-order mark: a line of two bytes, not valid UTF-8, hence "?" in GBK.
    EXPECT_EQ(QZHttpClientImpl::parseAnswer("\xEF\xBB"), (QZHttpParams {{"?", ""}}));
    EXPECT_EQ(QZHttpClientImpl::formBody({{"b", "x y"}, {"a", "1&2"}}), "a=1%262&b=x%20y");
}

// Answers that are handled without the network: the handler sees what the client would hand over.
struct BadAnswer {
    const char* name;
    bool success;
    long status;
    QZHttpParams values;
    bool wantServerAd;
    size_t wantOffers;
    const char* wantLog;
};

TEST_F(HeartBeatTest, BadAnswersAreLoggedAndChangeNothingUnsafe)
{
    const QZHttpParams goodOffer = {{"server_ad", "true"}, {"promote_infos_size", "1"}, {"promote_0_appid", "x"},
                                    {"promote_0_yesbtn", "y"}, {"promote_0_nobtn", "n"}, {"promote_0_title", "t"},
                                    {"promote_0_text", "t"}, {"promote_0_url", "https://e.org"}};
    auto with = [&](std::initializer_list<std::pair<const std::string, std::string>> changes) {
        QZHttpParams v = goodOffer;
        for (auto& c : changes) v[c.first] = c.second;
        return v;
    };
    const std::vector<BadAnswer> cases = {
        {"failed transfer", false, 0, {{"error", "Connection refused"}}, true, 1, "request failed"},
        {"error page", true, 500, {{"<html>", ""}}, true, 1, "HTTP status 500"},
        {"ads off", true, 200, {{"server_ad", "false"}}, false, 0, "Received http 1"},
        {"no server_ad", true, 200, {{"sec_between_ad", "5"}}, false, 0, "Received http 1"},
        {"not a number", true, 200, with({{"sec_between_ad", "12abc"}}), true, 1, "'12abc' is not a whole number"},
        {"script link", true, 200, with({{"promote_0_url", "javascript:alert(1)"}}), true, 0, "is not an http"},
        {"huge count", true, 200, with({{"promote_infos_size", "2147483647"}}), true, 1, "at most 1 offers"},
    };
    for (const BadAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a known state: one offer and the defaults.
        qz_httpOnHeartBeat(QZ_HEARTBEAT_REQUEST, qz_base64EncodeString("http://127.0.0.1:1/"), true, 200, 0, {},
                           goodOffer);
        ASSERT_EQ(qz_adOffers().size(), 1u);
        m_log.clear();
        qz_httpOnHeartBeat(QZ_HEARTBEAT_REQUEST, qz_base64EncodeString("http://127.0.0.1:1/"), c.success, c.status,
                           0.1f, {}, c.values);
        EXPECT_EQ(QZ_AD_INFO::getInstance()->serverAd, c.wantServerAd);
        EXPECT_EQ(qz_adOffers().size(), c.wantOffers);
        EXPECT_TRUE(logHas(c.wantLog)) << m_log;
    }
    // "server_ad" other than "true" stores nothing: the stored record is the last good one.
    QZ_AD_INFO::destroyInstance();
    EXPECT_TRUE(QZ_AD_INFO::getInstance()->serverAd);
}

TEST_F(HeartBeatTest, HaltClosesTheAppOnlyWhenTheConfiguredServerSendsIt)
{
    const std::string H = enc3("halt");
    std::string haltValue = "now";
    LoopbackHttpServer server([&](const ReceivedRequest&) {
        return Reply {200, {}, "server_ad=true\nsec_between_ad=7\n" + H + "=" + haltValue + "\n"};
    });
    // The encoded "false" is no halt (also with a "\r\n" line end): the answer is applied.
    haltValue = enc3("false") + "\r";
    beat(server);
    EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 7);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());

    // A halt from a url that is not the configured one is ignored.
    const std::string other = qz_base64EncodeString("http://example.org/heartbeat");
    qz_httpOnHeartBeat(QZ_HEARTBEAT_REQUEST, other, true, 200, 0, {}, {{H, "now"}, {"server_ad", "true"}});
    EXPECT_TRUE(logHas("halt command ignored"));
    // Configured, but plain http to another host: no way to know who answered.
    qz_httpSetServerUrl("http://example.org/heartbeat");
    m_log.clear();
    qz_httpOnHeartBeat(QZ_HEARTBEAT_REQUEST, other, true, 200, 0, {}, {{H, "now"}, {"server_ad", "true"}});
    EXPECT_TRUE(logHas("halt command ignored"));

    // The configured server: the app closes 5 to 10 s later, the rules stay as they were.
    QZ_AD_INFO::getInstance()->secBetweenAd = 33;
    haltValue = "1";
    beat(server);
    EXPECT_TRUE(logHas("halt command from the server"));
    EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 33);
    eng::Scheduler* s = eng::Director::getInstance()->getScheduler();
    s->update(4.9f);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    s->update(5.2f);
    eng::Director::getInstance()->mainLoop(1.0f / 60.0f);  // the director ends at its next frame step
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

TEST_F(HeartBeatTest, ASlowOrUnreachableServerChangesNothing)
{
    QZ_AD_INFO::getInstance()->secBetweenAd = 12;
    {
        LoopbackHttpServer slow([](const ReceivedRequest&) {
            Reply r;
            r.stall = true;
            return r;
        });
        QZHttpClient::getInstance();                       // sets the 30 s / 60 s time-outs
        EXPECT_EQ(eng::HttpClient::getInstance()->timeoutForRead(), 60);
        eng::HttpClient::getInstance()->setTimeoutForRead(1);
        beat(slow);
        EXPECT_TRUE(logHas("request failed")) << m_log;
    }
    // A port nobody listens on (the server above has gone).
    int port = 0;
    {
        LoopbackHttpServer gone([](const ReceivedRequest&) { return Reply {}; });
        port = gone.port();
    }
    qz_httpSetServerUrl("http://127.0.0.1:" + std::to_string(port) + "/heartbeat");
    m_log.clear();
    qz_httpSendHeartBeat();
    ASSERT_TRUE(tickUntil([&] { return logHas("HEARTBEAT:"); }));
    EXPECT_TRUE(logHas("request failed")) << m_log;
    EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 12);
    EXPECT_TRUE(QZ_AD_INFO::getInstance()->serverAd);
}

// A server that takes every request and never answers: heartbeats asked for every few minutes
// must not pile up. One is on the wire, one waits; the request deadline ends the first.
TEST_F(HeartBeatTest, AStuckServerGetsAtMostOneHeartbeatAtATime)
{
    LoopbackHttpServer stuck([](const ReceivedRequest&) {
        Reply r;
        r.stall = true;
        return r;
    });
    qz_httpSetServerUrl(stuck.url("/heartbeat"));
    QZHttpClient::getInstance();
    EXPECT_EQ(eng::HttpClient::getInstance()->timeoutForRequest(), 90);
    eng::HttpClient::getInstance()->setTimeoutForRequest(2);
    for (int i = 0; i < 11; ++i) {
        qz_httpSendHeartBeat();
        tickUntil([] { return false; }, 0.05);
    }
    EXPECT_EQ(stuck.requestCount(), 1);
    EXPECT_LE(stuck.openConnections(), 1);
    // The deadline ends the first; the one that waited goes then, and no other.
    ASSERT_TRUE(tickUntil([&] { return stuck.requestCount() == 2; }, 10)) << m_log;
    ASSERT_TRUE(tickUntil([&] { return m_log.find("request failed") != m_log.rfind("request failed"); }, 10)) << m_log;
    tickUntil([] { return false; }, 0.3);
    EXPECT_EQ(stuck.requestCount(), 2);
    size_t waits = 0;
    for (size_t at = m_log.find("waits for it"); at != std::string::npos; at = m_log.find("waits for it", at + 1)) ++waits;
    EXPECT_EQ(waits, 1u) << m_log;
    // Nothing in flight any more: the next heartbeat goes at once.
    qz_httpSendHeartBeat();
    EXPECT_TRUE(tickUntil([&] { return stuck.requestCount() == 3; }, 5));
}

// An answer of hundreds of thousands of keys is refused before it is read on the main thread;
// one of the most keys allowed is read.
TEST_F(HeartBeatTest, AnAnswerOfTooManyKeysIsRefusedAndChangesNothing)
{
    const size_t cap = QZHttpClientImpl::maxAnswerLines;
    struct Case {
        size_t keys;
        bool read;
    } cases[] = {{466000, false}, {cap + 1, false}, {cap, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        QZ_AD_INFO::getInstance()->secBetweenAd = 12;
        std::string body = "server_ad=true\nsec_between_ad=77\n";
        char line[32];
        for (size_t i = 2; i < c.keys; ++i) body.append(line, size_t(std::snprintf(line, sizeof line, "%zx=1\n", i)));
        LoopbackHttpServer server([&body](const ReceivedRequest&) {
            Reply r;
            r.body = body;
            return r;
        });
        m_log.clear();
        qz_httpSetServerUrl(server.url("/heartbeat"));
        qz_httpSendHeartBeat();
        // The longest frame while the answer is delivered: the figure to hold against the budget.
        double longestMs = 0;
        ASSERT_TRUE(tickUntil([&] {
            const auto t0 = Clock::now();
            eng::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            return logHas("Received http") || logHas("HEARTBEAT:");
        })) << m_log;
        std::printf("answer of %zu keys (%zu bytes): longest frame %.2f ms\n", c.keys, body.size(), longestMs);
        if (c.read) {
            EXPECT_TRUE(logHas("Received http")) << m_log;
            EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 77);
        } else {
            EXPECT_TRUE(logHas("refused")) << m_log;
            EXPECT_EQ(QZ_AD_INFO::getInstance()->secBetweenAd, 12);
        }
    }
}

TEST_F(HeartBeatTest, NoConfiguredServerSendsNothing)
{
    qz_httpSetServerUrl("");
    qz_httpSendHeartBeat();
    EXPECT_TRUE(logHas("HEARTBEAT: no server configured"));
}

size_t adsShown()
{
    size_t n = 0;
    for (const auto& c : QZDesktopHost::getInstance().calls())
        n += c == "showAdmob()" || c == "showCB()";
    return n;
}

TEST_F(HeartBeatTest, AdsWaitForTheBootTimeAndKeepTheirSpacing)
{
    qz_adShowAd();
    EXPECT_EQ(adsShown(), 0u);  // the first request starts the boot time
    m_now += 299;
    qz_adShowAd();
    EXPECT_EQ(adsShown(), 0u);
    m_now += 2;
    qz_adShowAd();
    EXPECT_EQ(adsShown(), 1u);
    m_now += 30;
    qz_adShowAd();
    EXPECT_EQ(adsShown(), 1u);  // 40 s between ads
    m_now += 11;
    qz_adShowAd();
    EXPECT_EQ(adsShown(), 2u);
    // The rating chance comes first, once per run.
    int asked = 0;
    qz_adSetRatePrompt([] { return true; }, [&] { ++asked; });
    qz_adResetRun();
    qz_adShowAd();
    m_now += 301;
    qz_adShowAd();
    m_now += 41;
    qz_adShowAd();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(adsShown(), 3u);
    qz_adSetRatePrompt(nullptr, nullptr);
    // Server ads off: nothing at all.
    QZ_AD_INFO::getInstance()->serverAd = false;
    m_now += 100;
    qz_adShowAd();
    EXPECT_EQ(adsShown(), 3u);
}

TEST_F(HeartBeatTest, PromotionsShowEachOfferOnceBeforeRepeatingAndNeverThisApp)
{
    auto offer = [](const std::string& id) { return QZManagerInfo {id, "Y", "N", "T" + id, "X", "https://e.org/" + id}; };
    qz_adOffers() = {offer("a"), offer("b"), offer("c")};
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(qz_osCanShowPromote());
        QZDesktopHost::getInstance().clearCalls();
        qz_osShowPromote();
        ASSERT_EQ(QZDesktopHost::getInstance().calls().size(), 1u);
        seen.insert(QZDesktopHost::getInstance().calls()[0]);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.count("confirmURL(Ta|X|https://e.org/a|Y|N)"));
    // This app's own offer alone is never shown.
    qz_adOffers() = {offer("org.linkgame.test")};
    EXPECT_FALSE(qz_osCanShowPromote());
    QZDesktopHost::getInstance().clearCalls();
    qz_osShowPromote();
    EXPECT_TRUE(QZDesktopHost::getInstance().calls().empty());
}

TEST_F(HeartBeatTest, LaterHeartbeatsFollowAdRequestsAndPromotionChecks)
{
    int requests = 0;
    LoopbackHttpServer server([&](const ReceivedRequest&) { ++requests; return Reply {200, {}, "server_ad=true\n"}; });
    qz_httpSetServerUrl(server.url("/hb"));
    qz_adShowAd();          // sets the heartbeat time, sends nothing
    m_now += 21601;
    qz_adShowAd();          // six hours later: one heartbeat
    ASSERT_TRUE(tickUntil([&] { return server.requestCount() == 1; }));
    EXPECT_FALSE(qz_osCanShowPromote());  // first check sets its time
    m_now += 301;
    EXPECT_FALSE(qz_osCanShowPromote());  // no offers: retried after 5 minutes
    ASSERT_TRUE(tickUntil([&] { return server.requestCount() == 2; }));
}

} // namespace

// Heartbeat request and answer, ad spacing, network choice and promotion offers.
#include "qzos/android/QZAdControl.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "qzos/android/QZAdInfo.h"
#include "qzos/android/QZAndroidSettings.h"
#include "qzos/android/QZHost.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZText.h"
#include "qzos/core/QZTime.h"
#include "qzos/core/QZVersion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Decides when an advert, the rating prompt or a promotion offer may appear, by rules fetched from
// a server. qz_httpSendHeartBeat posts app and device details; qz_httpOnHeartBeat puts the answer
// into QZ_AD_INFO and the offer list, or schedules the app's end. qz_adShowAdEx applies those
// rules, trying the rating prompt, then the two networks, then an offer. The heartbeat timers
// advance only when the advert functions are called. Times and flags of the run sit in s_run,
// which qz_adResetRun puts back to the start.
constexpr double kUnset = -9999.0;
constexpr double kAdHeartbeatSeconds = 21600.0;     // 6 hours
constexpr double kPromoteRetrySeconds = 300.0;      // while no offers are known
constexpr double kPromoteRefreshSeconds = 3600.0;   // with offers

// kUnset marks a time not yet taken; being negative, it is caught by tests such as `adHeartbeat <
// 0` and `lastAd <= 0`.
struct RunState {
    double adHeartbeat = kUnset;
    double promoteHeartbeat = kUnset;
    double bootTime = kUnset;
    double lastAd = kUnset;
    bool rateChanceUsed = false;
    // At most one heartbeat on the wire: a stuck server must not pile up requests and sockets.
    bool heartbeatInFlight = false;
    bool heartbeatWaiting = false;  // one was asked for meanwhile; it goes when the first ends
    // Kept apart from QZ_AD_INFO::serverAd: it starts false in each run and turns true only on an
    // answer that allows adverts.
    bool serverAllowed = false;
};

RunState s_run;
std::string s_serverUrl = QZ_SERVER_URL_DEFAULT;
std::function<double()> s_clock;
std::function<bool()> s_isNeedRate;
std::function<void()> s_showRate;
int s_haltTarget = 0;  // the scheduler target of the halt callback

// The heartbeat and spacing rules take their time from here, so a clock set with qz_adSetClock
// drives them together.
double now() { return s_clock ? s_clock() : qz_timeNowSec(); }

// Each text is encoded once and kept. The returned reference stays valid because std::map does not
// move its elements when others are added.
const std::string& encodedThreeTimes(const char* text)
{
    static std::map<std::string, std::string> cache;
    auto it = cache.find(text);
    if (it == cache.end())
        it = cache.emplace(text, qz_base64EncodeString(qz_base64EncodeString(qz_base64EncodeString(text)))).first;
    return it->second;
}

// A missing key and an empty value look the same to the caller. The reference may point into
// `values`, so it must not outlive that map.
const std::string& value(const QZHttpParams& values, const char* key)
{
    static const std::string kEmpty;
    auto it = values.find(key);
    return it == values.end() ? kEmpty : it->second;
}

// atoi as the server's numbers are meant, without its undefined overflow: a leading optional sign
// and digits, clamped to int32; anything else after them, or no digits at all, is logged.
int32_t number(const QZHttpParams& values, const char* key, const std::string& url)
{
    auto it = values.find(key);
    // A missing key reads as 0 and is not logged.
    if (it == values.end())
        return 0;
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    // "12abc" is logged and read as 12, "abc" is logged and read as 0.
    if (end == s || *end != '\0')
        __QZLOG2("HEARTBEAT: %s: key %s: '%s' is not a whole number, read as %lld\n", qz_base64DecodeString(url).c_str(),
                 key, s, v);
    // strtoll stops at the limits of long long on overflow, so the clamp still lands on the right
    // side: 3000000000 becomes 2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

// A halt is obeyed only from the configured server, reached over TLS (the engine's client checks
// the certificate and never follows a redirect to another host or down to http); a loopback
// server has no network peer in between.
bool haltAllowed(const std::string& encodedUrl)
{
    // The URL arrives in base64, as it was given to the HTTP client, and is compared with the
    // server configured now. An answer to a request sent before the setting changed therefore
    // cannot halt the app.
    const std::string url = qz_base64DecodeString(encodedUrl);
    if (s_serverUrl.empty() || url != s_serverUrl)
        return false;
    if (url.rfind("https://", 0) == 0)
        return true;
    // Each prefix includes the character that ends the host, so a longer host name that merely
    // begins with "localhost" does not match.
    for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                              "http://[::1]"})
        if (url.rfind(local, 0) == 0)
            return true;
    return false;
}

bool linkAllowed(const std::string& url)
{
    for (const char* scheme : {"https://", "http://", "market://"})
        if (url.rfind(scheme, 0) == 0)
            return true;
    return false;
}

// Used to keep the app from promoting itself.
std::string thisAppId()
{
    return qz_wcharToGbk(qz_osGetHostInfo(QZHostInfo::AppID));
}

} // namespace

// Applies from the next heartbeat on; an empty URL turns heartbeats off.
void qz_httpSetServerUrl(const std::string& url) { s_serverUrl = url; }
const std::string& qz_httpGetServerUrl() { return s_serverUrl; }

void qz_httpSendHeartBeat()
{
    if (s_serverUrl.empty()) {
        // Not part of s_run, so the message appears once per process even after qz_adResetRun.
        static bool s_told = false;
        if (!s_told)
            __QZLOG2("HEARTBEAT: no server configured (build setting QZ_SERVER_URL), nothing sent\n");
        s_told = true;
        return;
    }
    static const std::pair<const char*, QZHostInfo> kFields[] = {
        {"app_id", QZHostInfo::AppID},
        {"device_id", QZHostInfo::DeviceID},
        {"device_manufacturer", QZHostInfo::Manufacturer},
        {"device_model", QZHostInfo::ModelType},
        {"exe_file", QZHostInfo::ExeFile},
        {"app_title", QZHostInfo::AppTitle},
        {"app_version", QZHostInfo::AppVersionName},
        {"os_type", QZHostInfo::OSType},
        {"os_version", QZHostInfo::OSVersion},
        {"os_lang", QZHostInfo::Language},
        {"os_country", QZHostInfo::Country},
        {"os_timezone", QZHostInfo::TimezoneInMinute},
        {"os_localedate", QZHostInfo::LocaleDate},
        {"os_localetime", QZHostInfo::LocaleTime},
        {"os_localeweekday", QZHostInfo::LocaleWeekDay},
    };
    // Calls made while a request runs collapse into one flag: three of them give one log line and
    // one further heartbeat.
    if (s_run.heartbeatInFlight) {
        if (!s_run.heartbeatWaiting)
            __QZLOG2("HEARTBEAT: the previous heartbeat has not finished; the next one waits for it\n");
        s_run.heartbeatWaiting = true;
        return;
    }
    QZHttpParams params;
    for (const auto& [key, which] : kFields)
        params[key] = qz_wcharToGbk(qz_osGetHostInfo(which));
    params["qz_major"] = std::to_string(QZ_VERSION_MAJOR);
    params["qz_minor"] = std::to_string(QZ_VERSION_MINOR);
    // Set before doPost: if the callback ran inside that call, setting it afterwards would leave
    // it true and hold back every later heartbeat.
    s_run.heartbeatInFlight = true;
    QZHttpClient::getInstance()->doPost(
        QZ_HEARTBEAT_REQUEST, qz_base64EncodeString(s_serverUrl), params,
        [](const std::string& requestName, const std::string& url, bool success, long responseCode,
           float elapsedSeconds, const QZHttpParams& sent, const QZHttpParams& values) {
            // Cleared first, or the follow-up below would find a request in flight and only mark
            // itself as waiting again.
            s_run.heartbeatInFlight = false;
            qz_httpOnHeartBeat(requestName, url, success, responseCode, elapsedSeconds, sent, values);
            // The follow-up goes out whether or not this request succeeded.
            if (s_run.heartbeatWaiting) {
                s_run.heartbeatWaiting = false;
                qz_httpSendHeartBeat();
            }
        });
}

void qz_httpOnHeartBeat(const std::string& requestName, const std::string& url, bool success, long responseCode,
                        float elapsedSeconds, const QZHttpParams& params, const QZHttpParams& values)
{
    if (!success) {
        __QZLOG2("HEARTBEAT: %s: request failed after %.1f s (%s); ad rules unchanged\n",
                 qz_base64DecodeString(url).c_str(), elapsedSeconds, value(values, "error").c_str());
        return;
    }
    // An error page is not an answer: it would otherwise read as "server_ad missing".
    if (responseCode < 200 || responseCode > 299) {
        __QZLOG2("HEARTBEAT: %s: HTTP status %ld; ad rules unchanged\n", qz_base64DecodeString(url).c_str(),
                 responseCode);
        return;
    }

    // Both the key and the value "false" are compared in their encoded form. A missing key or the
    // encoded "false" means no halt; any other value, even an empty one, asks for one.
    auto halt = values.find(encodedThreeTimes("halt"));
    if (halt != values.end() && halt->second != encodedThreeTimes("false")) {
        if (!haltAllowed(url)) {
            __QZLOG2("HEARTBEAT: %s: halt command ignored: not the configured server over https\n",
                     qz_base64DecodeString(url).c_str());
        } else {
            // The wait is 5 s plus a random part of up to 5 s: a draw of 2.5 closes the app after
            // 7.5 s. An obeyed halt leaves the ad rules as they were, while a refused one goes on
            // to read them.
            const float delay = 5.0f + qz_randFloat(0.0f, 5.0f);
            __QZLOG2("HEARTBEAT: halt command from the server: the app closes in %.1f s\n", delay);
            eng::Director::getInstance()->getScheduler()->scheduleOnce(
                [](float) { eng::Director::getInstance()->end(); }, &s_haltTarget, delay, "qz_halt");
            return;
        }
    }

    __QZLOG2("\nReceived http %d\n", static_cast<int>(values.size()));
    QZ_AD_INFO* info = QZ_AD_INFO::getInstance();
    // Starting from the defaults keeps settings of an earlier answer from lingering.
    info->setDefaults();
    auto& offers = qz_adOffers();
    // Only the exact text "true" allows adverts; a missing key or "1" turns them off and drops the
    // offers.
    if (value(values, "server_ad") != "true") {
        info->serverAd = false;
        s_run.serverAllowed = false;
        offers.clear();
        return;
    }
    s_run.serverAllowed = true;
    info->secBetweenAd = number(values, "sec_between_ad", url);
    info->chartboostPercent = number(values, "v2_chartboost_percent", url);
    info->chartboostEnable = number(values, "v2_chartboost_enable", url);
    info->admobPercent = number(values, "v2_admob_percent", url);
    info->admobEnable = number(values, "v2_admob_enable", url);
    info->bootHappyTime = number(values, "boothappytime", url);
    int32_t n = number(values, "promote_infos_size", url);
    offers.clear();
    if (n == 0)
        return;
    // Each offer needs six lines: a larger count cannot be real and must not keep the main thread
    // busy for billions of lookups.
    const auto most = static_cast<int32_t>(values.size() / 6);
    // An answer of 20 values allows 20 / 6 = 3 offers, so a claimed 50 is cut to 3. A negative
    // count passes this test and gives a loop of no rounds.
    if (n > most) {
        __QZLOG2("HEARTBEAT: promote_infos_size %d but the answer holds at most %d offers\n", n, most);
        n = most;
    }
    for (int32_t i = 0; i < n; ++i) {
        const std::string p = "promote_" + std::to_string(i);
        QZManagerInfo offer;
        offer.appId = value(values, (p + "_appid").c_str());
        offer.yesButton = value(values, (p + "_yesbtn").c_str());
        offer.noButton = value(values, (p + "_nobtn").c_str());
        offer.title = value(values, (p + "_title").c_str());
        offer.text = value(values, (p + "_text").c_str());
        offer.url = value(values, (p + "_url").c_str());
        // Missing keys read as empty, so a gap in any field drops this offer alone and the loop
        // goes on with the next index.
        if (offer.appId.empty() || offer.yesButton.empty() || offer.noButton.empty() || offer.title.empty() ||
            offer.text.empty() || offer.url.empty()) {
            __QZLOG2("HEARTBEAT: %s: offer %d lacks one of _appid _yesbtn _nobtn _title _text _url; skipped\n",
                     p.c_str(), i);
            continue;
        }
        if (!linkAllowed(offer.url)) {
            __QZLOG2("HEARTBEAT: %s_url: '%s' is not an http, https or market link; skipped\n", p.c_str(),
                     offer.url.c_str());
            continue;
        }
        offers.push_back(std::move(offer));
    }
    info->save();
    (void)requestName;
    (void)params;
}

void qz_adShowAd()
{
    qz_adShowAdEx(true, true, true, true);
}

// Shows one thing at most per call. The flags only rule out kinds of content; the heartbeat timer
// runs whatever they are.
void qz_adShowAdEx(bool allowRate, bool allowAdmob, bool allowChartboost, bool allowPromote)
{
    const double t = now();
    // The first call only starts the clock; a heartbeat goes out on a later call, once more than
    // six hours have passed.
    if (s_run.adHeartbeat < 0) {
        s_run.adHeartbeat = t;
    } else if (t - s_run.adHeartbeat > kAdHeartbeatSeconds) {
        s_run.adHeartbeat = t;
        qz_httpSendHeartBeat();
    }
    // The first call counts as both the start and the last advert. With bootHappyTime 60 and
    // secBetweenAd 180, a first call at 1000 lets nothing appear before 1180.
    if (s_run.lastAd <= 0) {
        s_run.bootTime = t;
        s_run.lastAd = t;
    }
    const QZ_AD_INFO* info = QZ_AD_INFO::getInstance();
    // Placed after the heartbeat timer, so with adverts off a later answer can still turn them on.
    if (!info->serverAd)
        return;
    if (t - s_run.bootTime < info->bootHappyTime)
        return;
    if (t - s_run.lastAd < info->secBetweenAd)
        return;
    // Set before anything is chosen, so a call that finds nothing to show also starts a new gap.
    s_run.lastAd = t;
    if (allowRate && !s_run.rateChanceUsed) {
        // The one chance per run is spent even if the prompt turns out not to be needed; if it is
        // needed, no advert follows in this call.
        s_run.rateChanceUsed = true;
        if (s_isNeedRate && s_isNeedRate()) {
            if (s_showRate)
                s_showRate();
            return;
        }
    }
    if (qz_osIsShowingAdmob() || qz_osIsShowingCB())
        return;
    if (allowAdmob || allowChartboost) {
        qz_randSeedNow();
        // 1 tries Chartboost first, 0 AdMob first, and either falls back on the other when it is
        // not allowed or not ready.
        const int draw = qz_randInt(0, 1);
        if (draw == 1 && allowChartboost && qz_osCanShowCB()) {
            qz_osShowCB();
            return;
        }
        if (allowAdmob && qz_osCanShowAdmob()) {
            qz_osShowAdmob();
            return;
        }
        if (allowChartboost && qz_osCanShowCB()) {
            qz_osShowCB();
            return;
        }
    }
    if (allowPromote && qz_osCanShowPromote())
        qz_osShowPromote();
}

namespace {
bool s_banner = false;
}

// Only remembers the wanted state and logs a change; repeating the same state logs nothing.
void qz_adShowBanner(bool on)
{
    if (on != s_banner) __QZLOG2("AD: banner %s\n", on ? "on" : "off");
    s_banner = on;
}

bool qz_adIsBannerShown() { return s_banner; }

bool qz_adServerAllowsAds()
{
    return s_run.serverAllowed && QZ_AD_INFO::getInstance()->serverAd;
}

// Says only that neither network is showing an advert; server rules and spacing are not
// considered.
bool qz_canShowAd()
{
    return !qz_osIsShowingCB() && !qz_osIsShowingAdmob();
}

// Also runs the promotion timer, which the first call merely starts. The answer is worked out
// before the heartbeat goes, so offers that it brings count from a later call.
bool qz_osCanShowPromote()
{
    const auto& offers = qz_adOffers();
    bool result = false;
    // A single offer must be for another app. Two or more pass without a look at their ids, which
    // qz_osShowPromote filters itself.
    if (QZ_AD_INFO::getInstance()->serverAd && !offers.empty())
        result = offers.size() >= 2 || offers[0].appId != thisAppId();
    const double t = now();
    if (s_run.promoteHeartbeat == kUnset) {
        s_run.promoteHeartbeat = t;
    } else if (t - s_run.promoteHeartbeat > (offers.empty() ? kPromoteRetrySeconds : kPromoteRefreshSeconds)) {
        s_run.promoteHeartbeat = t;
        qz_httpSendHeartBeat();
    }
    return result;
}

// Picks at random among offers not yet shown and clears the marks once all have been. With offers
// A, B and this app's own, A and B each appear once per round; if only the app's own are left,
// nothing is shown.
void qz_osShowPromote()
{
    if (!QZ_AD_INFO::getInstance()->serverAd)
        return;
    auto& offers = qz_adOffers();
    const std::string self = thisAppId();
    // The list holds pointers into `offers`, so no offer may be added or removed while it is in
    // use.
    auto eligible = [&] {
        std::vector<QZManagerInfo*> list;
        for (auto& o : offers)
            if (o.appId != self && !o.shown)
                list.push_back(&o);
        return list;
    };
    std::vector<QZManagerInfo*> list = eligible();
    if (list.empty()) {
        for (auto& o : offers)
            o.shown = false;
        list = eligible();
        if (list.empty())
            return;
    }
    qz_randSeedNow();
    const int k = qz_randInt(0, static_cast<int32_t>(list.size()) - 1);
    QZManagerInfo* offer = list[static_cast<size_t>(k)];
    offer->shown = true;
    qz_osConfirmURL(offer->title, offer->text, offer->url, offer->yesButton, offer->noButton);
}

// Without isNeedRate no prompt comes and the call goes on to the adverts.
void qz_adSetRatePrompt(std::function<bool()> isNeedRate, std::function<void()> showRate)
{
    s_isNeedRate = std::move(isNeedRate);
    s_showRate = std::move(showRate);
}

// An empty function brings back the system time. Times already in s_run come from the earlier
// clock, so a change belongs together with qz_adResetRun.
void qz_adSetClock(std::function<double()> clock)
{
    s_clock = std::move(clock);
}

// The server URL, clock, rating callbacks and QZ_AD_INFO stay as they are. It also clears
// heartbeatInFlight, so it belongs at a moment when no request is running.
void qz_adResetRun()
{
    s_run = RunState {};
    qz_adOffers().clear();
}

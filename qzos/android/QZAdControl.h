// The server heartbeat and what its answer steers: whether, how often and how long after the first
// request interstitial ads may show, the promotion offers of the maker's other apps, and the halt
// command. All on the main thread.
//
// Of the answer only these act: the ad rules of QZ_AD_INFO, the offers (shown in the host's
// confirmation dialog, links http, https or market only) and the halt command, which closes the app
// 5-10 s later and is obeyed only from the configured server over https (or on the loopback host).
#pragma once

#include "qzos/android/QZHttpClient.h"

#include <functional>
#include <string>

inline constexpr const char* QZ_HEARTBEAT_REQUEST = "HEART_BEAT";

// The heartbeat endpoint: the build setting QZ_SERVER_URL until set here (plain URL; empty: no
// heartbeat is sent). The game may pass a value from its configuration at start-up.
void qz_httpSetServerUrl(const std::string& url);
const std::string& qz_httpGetServerUrl();

// Posts the app and device fields (from the host, as GBK) with "qz_major" / "qz_minor". At most one
// heartbeat is on its way: a call while one is makes the next one wait and go when the first ends
// (the engine's request deadline ends every request).
void qz_httpSendHeartBeat();
// The heartbeat's completion handler (public for the desktop tools and tests).
void qz_httpOnHeartBeat(const std::string& requestName, const std::string& url, bool success, long responseCode,
                        float elapsedSeconds, const QZHttpParams& params, const QZHttpParams& values);

// qz_adShowAdEx(true, true, true, true).
void qz_adShowAd();
// May show one rating prompt, interstitial or promotion, by the server's rules.
void qz_adShowAdEx(bool allowRate, bool allowAdmob, bool allowChartboost, bool allowPromote);
// True when no interstitial of either network is on screen.
bool qz_canShowAd();
bool qz_osCanShowPromote();
void qz_osShowPromote();

// The rating prompt comes from the rate and share module: it says whether the player should be
// asked and shows the prompt. Until set, nobody is asked.
void qz_adSetRatePrompt(std::function<bool()> isNeedRate, std::function<void()> showRate);
// The wall clock of the ad rules (seconds since 1970); null restores qz_timeNowSec.
void qz_adSetClock(std::function<double()> now);
// The advertising banner of the screens: the phone's host has no banner method, so this only keeps
// and logs the state.
void qz_adShowBanner(bool on);
bool qz_adIsBannerShown();
// True once a server answer of this run allowed ads ("server_ad" true); the desktop shows its
// house promotion only then.
bool qz_adServerAllowsAds();
// Forgets the timers, the rating chance and the offers: the state of a fresh run.
void qz_adResetRun();

// The game's settings for sharing and rating, gathered once.
#include "qzos/android/QZAppSettings.h"

#include "qzos/android/QZAdControl.h"
#include "qzos/android/QZSettings.h"
#include "qzos/android/QZShare.h"
#include "qzos/core/QZLog.h"

namespace {
std::function<void()> s_callback;
bool s_called = false;
std::string s_appName;
std::string s_appUrl;
}

void qz_setSettingsCallback(std::function<void()> callback) { s_callback = std::move(callback); }

void qz_call_callback()
{
    if (s_called) return;
    // Set before the game's callback runs, so a getter used inside that callback returns from its
    // nested call at once instead of recursing without end.
    s_called = true;
    qz_osCreateMoreAppsURL();
    if (s_callback) s_callback();
    qz_checkAdSettings();
    qz_adSetRatePrompt(&qz_isNeedRate, &qz_osShowRate);
}

void qz_set_share_url_android(const std::string& appName, const std::string& appUrl)
{
    if (appUrl.find("details?id=") == std::string::npos) {
        qz_msgBox("ERROR", "Need Google Play URL. Invalid URL: %s", appUrl.c_str());
        return;
    }
    // Name and address change together; a refused address leaves the earlier pair in place.
    s_appName = appName;
    s_appUrl = appUrl;
}

std::string qz_get_app_name()
{
    qz_call_callback();
    return s_appName.empty() ? "\xD3\xCE\xCF\xB7\xC3\xFB\xB3\xC6" : s_appName;  // 游戏名称
}

std::string qz_get_app_url()
{
    qz_call_callback();
    return s_appUrl.empty() ? "\xD3\xCE\xCF\xB7\xCD\xF8\xD6\xB7" : s_appUrl;  // 游戏网址
}

void qz_resetAppSettings()
{
    // The installed callback is kept, so the next getter runs it again and can fill both values
    // anew.
    s_called = false;
    s_appName.clear();
    s_appUrl.clear();
}

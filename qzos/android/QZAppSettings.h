// The settings the game hands the framework once, on first use: the app's display name and the
// address of its store page (a "details?id=" link), used by sharing and the rating prompt.
#pragma once

#include <functional>
#include <string>

// The game's settings callback (it calls the setters below). Set before the first use of a setting.
void qz_setSettingsCallback(std::function<void()> callback);
// Runs once: builds the more-apps address, runs the game's callback, checks the ad identifiers
// (qz_checkAdSettings, QZSettings.h) and puts the rating prompt behind the ad requests. Later
// calls do nothing.
void qz_call_callback();
// Stores both when `appUrl` holds "details?id="; otherwise the message box "ERROR" /
// "Need Google Play URL. Invalid URL: %s" and nothing is stored. GBK.
void qz_set_share_url_android(const std::string& appName, const std::string& appUrl);
// Run the settings callback if needed; the stored value, or "游戏名称" / "游戏网址" when empty. GBK.
std::string qz_get_app_name();
std::string qz_get_app_url();
// Forgets the settings and the once flag (tests).
void qz_resetAppSettings();

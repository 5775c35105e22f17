// The game's fixed settings for the framework: app name and store link, and the ad services'
// identifiers (kept in the offset base64 form of QZBase64.h). The game supplies qz_callback(),
// which calls the setters; the framework runs it once, on the first use of a setting.
#pragma once

#include <string>

// Supplied by the game: calls the setters below. The framework's own default does nothing, so a
// game without one meets the settings check's messages.
void qz_callback();
// Once per process: qz_callback(), then the check that the three ad identifiers are not empty
// (a message box for each empty one).
void qz_call_callback();

// Stores both when `appUrl` holds "details?id="; otherwise the message box "ERROR" and nothing.
void qz_set_share_url_android(const char* appName, const char* appUrl);
// The Chartboost app id and signature, in offset base64 form.
void qz_set_android_admob(const char* chartboostId, const char* chartboostSignature);
// Other-platform settings: ignored here.
void qz_set_share_url_iphone(const char* appName, const char* appUrl);
void qz_set_iphone_admob(const char* first, const char* second);

// The stored values; the name and url fall back to "游戏名称" / "游戏网址" (GBK) when empty.
std::string qz_get_app_name();
std::string qz_get_app_url();
// Offset base64 form; the AdMob unit id is a build setting of the framework (QZ_ADMOB_UNIT_ID).
std::string qz_get_cb_key();
std::string qz_get_cb_sign();
std::string qz_get_admob_key();

// Desktop aids: nothing on the phone; on the desktop they keep their value for the desktop host.
void qz_win32SetCBCanShow(bool canShow);
void qz_win32SetAdmobCanShow(bool canShow);
bool qz_win32GetCBCanShow();
bool qz_win32GetAdmobCanShow();
// Logs a line when the framework start-up has not run yet.
void qz_InitedAssert();

// Tests: forgets the settings and that the callback ran.
void qz_settingsResetForTest();

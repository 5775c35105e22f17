// The game's fixed settings for the framework beyond its name and store link (QZAppSettings.h):
// the ad services' identifiers, kept in the offset base64 form of QZBase64.h, and the
// other-platform setters. The game's settings callback calls the setters; the framework runs it
// once, on the first use of a setting (qz_call_callback), and then checks the identifiers.
#pragma once

#include "qzos/android/QZAppSettings.h"

#include <string>

// The settings check after the game's callback: a message box for each empty ad identifier.
void qz_checkAdSettings();
// The Chartboost app id and signature, in offset base64 form.
void qz_set_android_admob(const char* chartboostId, const char* chartboostSignature);
// Other-platform settings: ignored here.
void qz_set_share_url_iphone(const char* appName, const char* appUrl);
void qz_set_iphone_admob(const char* first, const char* second);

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

// Tests: another AdMob unit id in place of the build's ("" for none) until the next reset.
void qz_setAdmobKeyForTest(const std::string& offsetBase64);
// Tests: forgets the settings (those of QZAppSettings.h too) and that the callback ran; the AdMob
// unit id is the build's again.
void qz_settingsResetForTest();

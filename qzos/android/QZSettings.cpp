// The settings callback and its getters (see QZSettings.h).
#include "qzos/android/QZSettings.h"

#include "qzos/android/QZAndroidSettings.h"
#include "qzos/android/QZInit.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZLog.h"


namespace {

// The AdMob unit id of the build, in offset base64 form ("" when the build has none).
std::string buildAdmobKey() { return *QZ_ADMOB_UNIT_ID ? qz_base64EncodeString(QZ_ADMOB_UNIT_ID) : std::string(); }

// Holds the ad identifiers and two desktop flags in one process-wide object reached through
// settings(). The game's callback fills in the Chartboost pair, so the getters of that pair run
// qz_call_callback before they read. The AdMob id comes from the build and needs no callback.
struct Settings {
    std::string cbId, cbSign;
    std::string admobKey = buildAdmobKey();
    bool cbCanShow = true, admobCanShow = true;
};

Settings& settings()
{
    // Built on the first call, which is also when the AdMob id is encoded. Callers get a
    // reference, so their writes change the shared object.
    static Settings s;
    return s;
}

} // namespace

void qz_checkAdSettings()
{
    // "需要创建有内容的qz_callback()函数" with the number of the missing identifier.
    const char* const need = "\xD0\xE8\xD2\xAA\xB4\xB4\xBD\xA8\xD3\xD0\xC4\xDA\xC8\xDD\xB5\xC4qz_callback()\xBA\xAF\xCA\xFD";
    // The fields are read directly, not through the Chartboost getters, so the check does not
    // itself start the callback. The numbers shown are 3 for AdMob, 4 for the Chartboost id and 5
    // for its signature.
    const std::string ids[] = {settings().admobKey, settings().cbId, settings().cbSign};
    for (int i = 0; i < 3; ++i)
        if (ids[i].empty()) qz_msgBox((std::string(need) + " " + std::to_string(i + 3)).c_str(), "%s", need);
}

void qz_set_android_admob(const char* chartboostId, const char* chartboostSignature)
{
    // A std::string cannot be assigned from a null pointer, so null is stored as empty text, which
    // qz_checkAdSettings then reports.
    settings().cbId = chartboostId ? chartboostId : "";
    settings().cbSign = chartboostSignature ? chartboostSignature : "";
}

void qz_set_share_url_iphone(const char*, const char*) {}
void qz_set_iphone_admob(const char*, const char*) {}

std::string qz_get_cb_key()
{
    qz_call_callback();
    return settings().cbId;
}

std::string qz_get_cb_sign()
{
    qz_call_callback();
    return settings().cbSign;
}

std::string qz_get_admob_key() { return settings().admobKey; }

void qz_setAdmobKeyForTest(const std::string& offsetBase64) { settings().admobKey = offsetBase64; }

void qz_win32SetCBCanShow(bool canShow) { settings().cbCanShow = canShow; }
void qz_win32SetAdmobCanShow(bool canShow) { settings().admobCanShow = canShow; }
bool qz_win32GetCBCanShow() { return settings().cbCanShow; }
bool qz_win32GetAdmobCanShow() { return settings().admobCanShow; }

void qz_InitedAssert()
{
    if (!qz_initIsDone()) __QZLOG2("QZ: qz_init() has not run yet\n");
}

void qz_settingsResetForTest()
{
    // A fresh object runs the member initialisers again, which brings back the build's AdMob id
    // and sets both flags to true.
    settings() = Settings();
    qz_resetAppSettings();
}

// Rating switch, account lookup, more apps, privacy page and sharing.
#include "qzos/android/QZShare.h"

#include "engine/services/UserDefault.h"
#include "qzos/android/QZAppSettings.h"
#include "qzos/android/QZHost.h"
#include "qzos/android/QZJniNatives.h"
#include "qzos/android/QZSnapShoot.h"
#include "qzos/core/QZImage.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"

namespace {

// Connects the rating, more-apps, privacy and sharing actions to the host, using the app's
// version, its package id and the game's settings. The package id selects a store account from a
// fixed table, and that account supplies the page addresses. This string keeps the more-apps
// address between qz_osCreateMoreAppsURL, which fills it, and qz_osShowMoreApps, which passes it
// on. Actions that use the app's settings run qz_call_callback first so that the game has supplied
// them.
std::string s_moreAppsUrl;

std::string rateKey()
{
    // The version name is part of the key, so a refusal counts for that version only: "1.2" uses
    // "1.2NeverRate", and a later version starts without the setting.
    return qz_wcharToUtf8(qz_osGetHostInfo(QZHostInfo::AppVersionName)) + "NeverRate";
}

const QZStoreAccount* thisAccount()
{
    return qz_findStoreAccount(qz_wcharToUtf8(qz_osGetHostInfo(QZHostInfo::AppID)));
}

} // namespace

const std::vector<QZStoreAccount>& qz_storeAccounts()
{
    // Configuration of the maker's store accounts (placeholder domain until the real pages exist).
    static const std::vector<QZStoreAccount> kAccounts = {
        {".linkgame.", "https://example.org/store/linkgame", "https://example.org/privacy/linkgame"},
        {".linkgames.", "https://example.org/store/linkgames", "https://example.org/privacy/linkgames"},
        {".puzzlefarm.", "https://example.org/store/puzzlefarm", "https://example.org/privacy/puzzlefarm"},
        {".candyland.", "https://example.org/store/candyland", "https://example.org/privacy/candyland"},
        {".tilestudio.", "https://example.org/store/tilestudio", "https://example.org/privacy/tilestudio"},
        {".fruitlink.", "https://example.org/store/fruitlink", "https://example.org/privacy/fruitlink"},
        {".casualfun.", "https://example.org/store/casualfun", "https://example.org/privacy/casualfun"},
        {".funbox.", "https://example.org/store/funbox", "https://example.org/privacy/funbox"},
    };
    return kAccounts;
}

const QZStoreAccount* qz_findStoreAccount(const std::string& appIdUtf8)
{
    const std::string id = qz_stringToLower(appIdUtf8);
    // The full stops around a fragment make it match a whole part of the id: "com.linkgames.farm"
    // matches ".linkgames." but not ".linkgame.".
    for (const QZStoreAccount& a : qz_storeAccounts())
        if (id.find(a.fragment) != std::string::npos) return &a;
    return nullptr;
}

bool qz_isNeedRate()
{
    // The default of false makes a missing key mean that the player may still be asked.
    return !eng::UserDefault::getInstance()->getBoolForKey(rateKey(), false);
}

void qz_setNeverRate()
{
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(rateKey(), true);
    settings->flush();
}

void qz_osShowRate()
{
    qz_call_callback();
    qz_osRate(qz_get_app_name(), qz_get_app_url());
}

void qz_osCreateMoreAppsURL()
{
    // Cleared first, so a failed lookup leaves no address from an earlier run.
    s_moreAppsUrl.clear();
    if (const QZStoreAccount* a = thisAccount()) s_moreAppsUrl = a->developerPage;
    if (s_moreAppsUrl.empty()) qz_msgBox("error", "invalid app id, can't get moreapps url");
}

const std::string& qz_osGetMoreAppsURL() { return s_moreAppsUrl; }

void qz_osShowMoreApps()
{
    qz_call_callback();  // builds the address on the first use
    qz_osShowMoreApps(s_moreAppsUrl);
}
void qz_adShowMoreApps() { qz_osShowMoreApps(); }

void qz_show_privacypolicy()
{
    const QZStoreAccount* a = thisAccount();
    if (!a) {
        qz_msgBox("Invalid App ID", "Invalid App ID");
        return;
    }
    // The host call for the more-apps page serves here to open the privacy page; passing a string
    // selects it over the local function without parameters.
    qz_osShowMoreApps(std::string(a->privacyPage));
}

std::string qz_shareGetText()
{
    return "Check out " + qz_get_app_name() + " on Google Play! " + qz_get_app_url();
}

void qz_shareScreen()
{
    // qz_shareGetText reads the app's name and address but does not run the callback itself, so it
    // has to happen here.
    qz_call_callback();
    qz_osShareScreen(qz_shareGetText());
}

void qz_shareScreenText(const std::string& textGbk) { qz_osShareScreen(textGbk); }

void qz_osShareScreen(const std::string& textGbk)
{
    // Checked before the screenshot, because the picture has to be written to this storage for the
    // host to pick it up.
    if (!qz_osHasSDCard()) {
        qz_msgBox("Need SDCard", "Need SDCard");
        return;
    }
    eng::Image* shot = qz_snapShootImage(true, false);
    const std::string path = qz_wcharToGbk(qz_osGetSDCardPath()) + "/_screen_.jpg";
    qz_imageSaveToFile(shot, path);  // a file that cannot be written is not reported here
    qz_osShareScreen(qz_gbkToWchar(textGbk), path);
}

void qz_shareSetAppStore(const std::string&, const std::string&) {}
void qz_shareSetGooglePlay(const std::string&, const std::string&) {}

// The Java virtual machine can find a native method by its exported name, so this name must match
// the Java package, class and method, and extern "C" keeps C++ from altering it.
extern "C" JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_doNeverRateGL(JNIEnv*, jobject)
{
    qz_setNeverRate();
}

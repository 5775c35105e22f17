// Selection of the host services and forwarding of the qz_os* host calls.
#include "qzos/android/QZHost.h"

#include "qzos/android/QZDesktopHost.h"
#include "qzos/android/QZJni.h"
#include "qzos/android/QZJniPlatform.h"
#include "qzos/android/QZUtilJni.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZPlatform.h"

namespace {
// Keeps one pointer to the installed host and sends each qz_os* call through qz_osGetHost(), which
// looks the host up anew per call, so a swap takes effect from the next call on. Null stands for
// the desktop host, so the calls work before anything is installed. qz_osUseJavaHost() sets host,
// platform and developer aids together at start-up. The pointer is not owned.
QZHost* s_host = nullptr;
}

const char* qz_hostInfoMethod(QZHostInfo which)
{
    // Indexed by the enum's value, so the order must follow QZHostInfo: LocaleDate is value 12 and
    // finds "getLocaleDate" at index 12. A new fact needs its entry here at the same position and
    // a higher QZ_HOST_INFO_COUNT.
    static constexpr const char* kMethods[QZ_HOST_INFO_COUNT] = {
        "getAppID", "getDeviceID", "getAppVersionName", "getAppTitle", "getAndroidOSType",
        "getAndroidOSVersion", "getManufacturer", "getAndroidModelType", "getExeFile", "getLanguage",
        "getCountry", "getTimezoneInMinute", "getLocaleDate", "getLocaleTime", "getLocaleWeekDay",
    };
    const auto i = static_cast<int>(which);
    // A value cast from outside 0 to 14 gives an empty name instead of reading past the table.
    return i >= 0 && i < QZ_HOST_INFO_COUNT ? kMethods[i] : "";
}

QZHost* qz_osSetHost(QZHost* host)
{
    QZHost* before = s_host;
    s_host = host;
    // Never null: the desktop host is named when none was installed, so the result can be passed
    // back later to restore the same behaviour.
    return before ? before : &QZDesktopHost::getInstance();
}

QZHost& qz_osGetHost()
{
    return s_host ? *s_host : QZDesktopHost::getInstance();
}

bool qz_osUseJavaHost()
{
    if (!qz_jniHasHost()) {
        // Null puts both host and platform back to their defaults, so a Java pair set by an
        // earlier call does not stay behind.
        qz_osSetHost(nullptr);
        qz_osSetPlatform(nullptr);
        qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
        return false;
    }
    qz_osSetHost(&QZUtilJni::getInstance());
    qz_osSetPlatform(&QZJniPlatform::getInstance());
    qz_osSetDeveloperAids(false);  // the phone has none
    return true;
}

void qz_osConfirmURL(const std::string& title, const std::string& text, const std::string& url,
                     const std::string& yesCaption, const std::string& noCaption)
{
    qz_osGetHost().confirmURL(title, text, url, yesCaption, noCaption);
}

void qz_osRate(const std::string& appName, const std::string& appUrl) { qz_osGetHost().rate(appName, appUrl); }
void qz_osShowMoreApps(const std::string& url) { qz_osGetHost().showMoreApps(url); }
void qz_osShareScreen(const std::wstring& text, const std::string& screenshotPath)
{
    qz_osGetHost().shareScreen(text, screenshotPath);
}
bool qz_osHasSDCard() { return qz_osGetHost().hasSDCard(); }
std::wstring qz_osGetSDCardPath() { return qz_osGetHost().getSDCardPath(); }
bool qz_osIsShowingCB() { return qz_osGetHost().isShowingCB(); }
bool qz_osIsShowingAdmob() { return qz_osGetHost().isShowingAdmob(); }
bool qz_osCanShowCB() { return qz_osGetHost().canShowCB(); }
bool qz_osCanShowAdmob() { return qz_osGetHost().canShowAdmob(); }
void qz_osShowCB() { qz_osGetHost().showCB(); }
void qz_osShowAdmob() { qz_osGetHost().showAdmob(); }
std::wstring qz_osGetHostInfo(QZHostInfo which) { return qz_osGetHost().getInfo(which); }

// The host services of the platform layer (qz_os*): store and rating pages, the promotion dialog,
// sharing, interstitial ads and device information. On the phone they are methods of the host class
// QZUtil (QZUtilJni); the desktop answers them itself (QZDesktopHost). One is picked at start-up.
#pragma once

#include <string>

// The device and app facts the host reports, each answered by one parameterless host method.
enum class QZHostInfo {
    AppID,            // getAppID: the app's package identifier
    DeviceID,         // getDeviceID
    AppVersionName,   // getAppVersionName
    AppTitle,         // getAppTitle
    OSType,           // getAndroidOSType
    OSVersion,        // getAndroidOSVersion
    Manufacturer,     // getManufacturer
    ModelType,        // getAndroidModelType
    ExeFile,          // getExeFile: the app's package file
    Language,         // getLanguage
    Country,          // getCountry
    TimezoneInMinute, // getTimezoneInMinute
    LocaleDate,       // getLocaleDate
    LocaleTime,       // getLocaleTime
    LocaleWeekDay,    // getLocaleWeekDay
};
inline constexpr int QZ_HOST_INFO_COUNT = 15;

// The host method that answers `which` ("getAppID", ...).
const char* qz_hostInfoMethod(QZHostInfo which);

class QZHost {
public:
    virtual ~QZHost() = default;

    // Texts in GBK unless said otherwise; none of these waits for the player.
    virtual void confirmURL(const std::string& title, const std::string& text, const std::string& url,
                            const std::string& yesCaption, const std::string& noCaption) = 0;
    virtual void rate(const std::string& appName, const std::string& appUrl) = 0;
    virtual void showMoreApps(const std::string& url) = 0;
    virtual void shareScreen(const std::wstring& text, const std::string& screenshotPath) = 0;

    virtual bool hasSDCard() = 0;
    virtual std::wstring getSDCardPath() = 0;

    // Interstitials of the two ad networks: on screen, ready, show one.
    virtual bool isShowingCB() = 0;
    virtual bool isShowingAdmob() = 0;
    virtual bool canShowCB() = 0;
    virtual bool canShowAdmob() = 0;
    virtual void showCB() = 0;
    virtual void showAdmob() = 0;

    virtual std::wstring getInfo(QZHostInfo which) = 0;
};

// Installs `host` (not owned; it must outlive its use); nullptr restores the desktop host. Returns the
// host installed before.
QZHost* qz_osSetHost(QZHost* host);
QZHost& qz_osGetHost();
// Start-up choice of the platform layer: with a Java VM and host object stored (nativeInitOnGL), the
// Java host and its message boxes; otherwise the desktop host and platform. True when Java is used.
bool qz_osUseJavaHost();

// The platform calls of the framework, forwarded to the installed host.
void qz_osConfirmURL(const std::string& title, const std::string& text, const std::string& url,
                     const std::string& yesCaption, const std::string& noCaption);
void qz_osRate(const std::string& appName, const std::string& appUrl);
void qz_osShowMoreApps(const std::string& url);
void qz_osShareScreen(const std::wstring& text, const std::string& screenshotPath);
bool qz_osHasSDCard();
std::wstring qz_osGetSDCardPath();
bool qz_osIsShowingCB();
bool qz_osIsShowingAdmob();
bool qz_osCanShowCB();
bool qz_osCanShowAdmob();
void qz_osShowCB();
void qz_osShowAdmob();
std::wstring qz_osGetHostInfo(QZHostInfo which);

// The desktop host: system facts, logged dialogs and pages, no ads.
#include "qzos/android/QZDesktopHost.h"

#include "qzos/android/QZAndroidSettings.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZText.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::wstring w(const std::string& utf8) { return qz_utf8ToWchar(utf8); }

std::string envOr(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// "de_CH.UTF-8" -> language "de", country "CH"; "C" / unset -> "en", "US".
std::pair<std::string, std::string> locale()
{
    std::string lang = envOr("LC_ALL", "");
    if (lang.empty()) lang = envOr("LANG", "");
    const size_t dot = lang.find_first_of(".@");
    if (dot != std::string::npos) lang.resize(dot);
    const size_t bar = lang.find('_');
    if (lang.empty() || lang == "C" || lang == "POSIX" || bar == std::string::npos)
        return {"en", "US"};
    return {lang.substr(0, bar), lang.substr(bar + 1)};
}

std::string formatNow(const char* format)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    char buf[64];
    return std::strftime(buf, sizeof buf, format, &tm) ? buf : "";
}

std::string systemInfo(QZHostInfo which)
{
    utsname u {};
    ::uname(&u);
    switch (which) {
    case QZHostInfo::AppID: return "org.linkgame.desktop";
    case QZHostInfo::DeviceID: {
        std::ifstream in("/etc/machine-id");
        std::string id;
        in >> id;
        return id.empty() ? std::string("desktop-") + u.nodename : id.substr(0, 16);
    }
    case QZHostInfo::AppVersionName: return QZ_APP_VERSION_NAME;
    case QZHostInfo::AppTitle: return "linkgame";
    case QZHostInfo::OSType: return u.sysname;
    case QZHostInfo::OSVersion: return u.release;
    case QZHostInfo::Manufacturer: return "desktop";
    case QZHostInfo::ModelType: return u.machine;
    case QZHostInfo::ExeFile: {
        char buf[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }
    case QZHostInfo::Language: return locale().first;
    case QZHostInfo::Country: return locale().second;
    case QZHostInfo::TimezoneInMinute: {
        const std::time_t t = std::time(nullptr);
        std::tm tm {};
        localtime_r(&t, &tm);
        return std::to_string(tm.tm_gmtoff / 60);
    }
    case QZHostInfo::LocaleDate: return formatNow("%Y-%m-%d");
    case QZHostInfo::LocaleTime: return formatNow("%H:%M:%S");
    case QZHostInfo::LocaleWeekDay: return formatNow("%A");
    }
    return "";
}

} // namespace

QZDesktopHost& QZDesktopHost::getInstance()
{
    static QZDesktopHost instance;
    return instance;
}

void QZDesktopHost::record(const std::string& utf8)
{
    __QZUTF8LOG2("HOST: %s\n", utf8.c_str());
    m_calls.push_back(utf8);
}

void QZDesktopHost::confirmURL(const std::string& title, const std::string& text, const std::string& url,
                               const std::string& yesCaption, const std::string& noCaption)
{
    record("confirmURL(" + qz_gbkToUtf8(title) + "|" + qz_gbkToUtf8(text) + "|" + qz_gbkToUtf8(url) + "|" +
           qz_gbkToUtf8(yesCaption) + "|" + qz_gbkToUtf8(noCaption) + ")");
}

void QZDesktopHost::rate(const std::string& appName, const std::string& appUrl)
{
    record("rate(" + qz_gbkToUtf8(appName) + "|" + qz_gbkToUtf8(appUrl) + ")");
}

void QZDesktopHost::showMoreApps(const std::string& url)
{
    record("showMoreApps(" + qz_gbkToUtf8(url) + ")");
}

void QZDesktopHost::shareScreen(const std::wstring& text, const std::string& screenshotPath)
{
    record("shareScreen(" + qz_wcharToUtf8(text) + "|" + qz_gbkToUtf8(screenshotPath) + ")");
}

bool QZDesktopHost::hasSDCard()
{
    struct stat st {};
    return ::stat(getenv("HOME") ? getenv("HOME") : "/", &st) == 0 && S_ISDIR(st.st_mode);
}

std::wstring QZDesktopHost::getSDCardPath()
{
    return w(envOr("HOME", "/"));
}

void QZDesktopHost::showCB()
{
    record("showCB()");
}

void QZDesktopHost::showAdmob()
{
    record("showAdmob()");
}

std::wstring QZDesktopHost::getInfo(QZHostInfo which)
{
    const auto i = static_cast<size_t>(which);
    if (i < m_info.size() && m_info[i])
        return *m_info[i];
    return w(systemInfo(which));
}

void QZDesktopHost::setInfo(QZHostInfo which, std::optional<std::wstring> value)
{
    const auto i = static_cast<size_t>(which);
    if (i < m_info.size())
        m_info[i] = std::move(value);
}

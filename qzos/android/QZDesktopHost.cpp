// The desktop host: system facts, the game's own dialogs for links, rating and sharing, and the
// house promotion.
#include "qzos/android/QZDesktopHost.h"

#include "qzos/android/QZAdControl.h"
#include "qzos/android/QZAndroidSettings.h"
#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZShare.h"
#include "qzos/android/QZSnapShoot.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"

#include <filesystem>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::wstring w(const std::string& utf8) { return qz_utf8ToWchar(utf8); }

// A variable that is set but empty counts as unset.
std::string envOr(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// "de_CH.UTF-8" -> language "de", country "CH"; "C" / unset -> "en", "US".
std::pair<std::string, std::string> locale()
{
    // LC_ALL takes precedence over LANG. The cut at "." or "@" also turns "sr_RS@latin" into "sr"
    // and "RS". A language without a country, such as "de", falls back to the English pair as a
    // whole.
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
    // strftime returns 0 when the result does not fit, and the buffer's content is then
    // unspecified, so an empty text is returned instead.
    return std::strftime(buf, sizeof buf, format, &tm) ? buf : "";
}

std::string systemInfo(QZHostInfo which)
{
    // Zeroed first, so the fields read as empty strings if uname fails.
    utsname u {};
    ::uname(&u);
    switch (which) {
    case QZHostInfo::AppID: return "org.linkgame.desktop";
    case QZHostInfo::DeviceID: {
        std::ifstream in("/etc/machine-id");
        std::string id;
        in >> id;
        // Without a readable machine id the host name identifies the device, so renaming the
        // machine then changes the id.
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
        // readlink adds no terminating zero, so the text is built from the returned length; a
        // failure (-1) gives an empty text.
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }
    case QZHostInfo::Language: return locale().first;
    case QZHostInfo::Country: return locale().second;
    case QZHostInfo::TimezoneInMinute: {
        const std::time_t t = std::time(nullptr);
        std::tm tm {};
        localtime_r(&t, &tm);
        // tm_gmtoff counts seconds east of UTC: 19800 becomes "330" and -18000 becomes "-300". It
        // includes daylight saving time when that is in force.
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
    // Lives until the program ends, so the dialog actions that capture `this` can run long after
    // the call that created them.
    static QZDesktopHost instance;
    return instance;
}

void QZDesktopHost::record(const std::string& utf8)
{
    __QZUTF8LOG2("HOST: %s\n", utf8.c_str());
    m_calls.push_back(utf8);
}

void QZDesktopHost::open(const std::string& url)
{
    if (!m_opener) {
        __QZUTF8LOG2("HOST: no browser opener installed; not opening %s\n", url.c_str());
        return;
    }
    if (!m_opener(url)) __QZUTF8LOG2("HOST: the browser could not be started for %s\n", url.c_str());
}

void QZDesktopHost::confirmAndOpen(const std::string& title, const std::string& text, const std::string& url,
                                   const std::string& yes, const std::string& no)
{
    // rfind with position 0 tests only the start of the address, and case matters. A "market:"
    // link or an empty address therefore gets a notice with a single OK and is never passed to the
    // opener.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) {
        QZDesktopDialog::show(title, "There is no web page to open for this app" +
                                         (url.empty() ? std::string(".") : ": \"" + url + "\"."), {{"OK", nullptr}});
        return;
    }
    // The address is captured by value because show() returns at once and the answer comes in a
    // later frame. The second choice has no action and just closes the dialog.
    QZDesktopDialog::show(title, text + "\n" + url, {{yes, [this, url] { open(url); }}, {no, nullptr}});
}

void QZDesktopHost::confirmURL(const std::string& title, const std::string& text, const std::string& url,
                               const std::string& yesCaption, const std::string& noCaption)
{
    // The arguments arrive as GBK, while the record and the dialog take UTF-8, so each one is
    // converted on its own.
    record("confirmURL(" + qz_gbkToUtf8(title) + "|" + qz_gbkToUtf8(text) + "|" + qz_gbkToUtf8(url) + "|" +
           qz_gbkToUtf8(yesCaption) + "|" + qz_gbkToUtf8(noCaption) + ")");
    confirmAndOpen(qz_gbkToUtf8(title), qz_gbkToUtf8(text) + "\nOpen this address in your browser?", qz_gbkToUtf8(url),
                   qz_gbkToUtf8(yesCaption), qz_gbkToUtf8(noCaption));
}

void QZDesktopHost::rate(const std::string& appName, const std::string& appUrl)
{
    record("rate(" + qz_gbkToUtf8(appName) + "|" + qz_gbkToUtf8(appUrl) + ")");
    const std::string name = qz_gbkToUtf8(appName), url = qz_gbkToUtf8(appUrl);
    QZDesktopDialog::show("Rate " + name, "Enjoying " + name + "? Rate it on its store page:\n" + url,
                          {{"Rate", [this, url] {
                                open(url);
                                qz_setNeverRate();  // rated: this version asks no more
                            }},
                           {"Later", nullptr},
                           {"Never", [] { qz_setNeverRate(); }}});
}

void QZDesktopHost::showMoreApps(const std::string& url)
{
    record("showMoreApps(" + qz_gbkToUtf8(url) + ")");
    // The phone's host opens both kinds of page through this one call; the title tells them apart.
    const std::string address = qz_gbkToUtf8(url);
    bool privacy = false;
    // One exact match with an account's privacy page is enough; an address that differs even by a
    // trailing slash gets the title "More games".
    for (const QZStoreAccount& a : qz_storeAccounts()) privacy = privacy || address == a.privacyPage;
    confirmAndOpen(privacy ? "Privacy policy" : "More games", "Open this address in your browser?", address, "Open",
                   "Cancel");
}

std::string QZDesktopHost::sharedFolder()
{
    // Joined without a separator, so the save folder has to end in a slash.
    return qz_gbkToUtf8(qz_fileGetSaveDir()) + "shared/";
}

void QZDesktopHost::shareScreen(const std::wstring& text, const std::string& screenshotPath)
{
    record("shareScreen(" + qz_wcharToUtf8(text) + "|" + qz_gbkToUtf8(screenshotPath) + ")");
    namespace fs = std::filesystem;
    const std::string folder = sharedFolder();
    std::error_code ec;
    // The error_code forms report failure through `ec` instead of throwing. The return value is
    // not used, because it is also false when the folder already exists, which is no error here.
    fs::create_directories(folder, ec);
    // One name for the picture and its text, from the time of sharing.
    const std::string stem = qz_snapShootFileName(0, 0, "");
    // Zero sizes are passed only to get the time part: the name is cut before "_0x0", and kept
    // whole if that is not found. The picture and the text then differ only in their extension.
    const std::string base = folder + stem.substr(0, stem.find("_0x0"));
    bool ok = !ec;
    // Each step runs only if the one before succeeded, so no text file is written for a picture
    // that could not be copied.
    if (ok) fs::copy_file(qz_gbkToUtf8(screenshotPath), base + ".jpg", fs::copy_options::overwrite_existing, ec);
    ok = ok && !ec;
    if (ok) {
        std::ofstream out(base + ".txt", std::ios::binary | std::ios::trunc);
        out << qz_wcharToUtf8(text) << '\n';
        // Closed before the check, so an error while writing out the buffered text is noticed too.
        // `ec` stays clear in that case, and the log then says "write failed".
        out.close();
        ok = bool(out);
    }
    if (!ok) {
        __QZUTF8LOG2("HOST: sharing failed: %s: %s\n", folder.c_str(), ec ? ec.message().c_str() : "write failed");
        QZDesktopDialog::show("Share", "The screenshot could not be saved in\n" + folder, {{"OK", nullptr}});
        return;
    }
    QZDesktopDialog::show("Share", "Screenshot and text saved as\n" + base + ".jpg\n" + base + ".txt",
                          {{"OK", nullptr}});
}

// The save folder takes the card's place on the desktop; getSDCardPath() names the same folder.
bool QZDesktopHost::hasSDCard()
{
    return qz_osMakeSurePathExistWin32Only(qz_fileGetSaveDir());
}

std::wstring QZDesktopHost::getSDCardPath()
{
    // The trailing slashes are stripped, so "/data/save//" becomes "/data/save"; the size test
    // keeps a lone "/" from becoming empty.
    std::string dir = qz_fileGetSaveDir();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return qz_gbkToWchar(dir);
}

bool QZDesktopHost::canShowAdmob()
{
    return m_admobReady || qz_adServerAllowsAds();
}

const std::vector<std::string>& QZDesktopHost::housePromotions()
{
    static const std::vector<std::string> kTexts = {
        "Chains of six or more make row and column clearers: link them for a cross blast.",
        "Stuck on a level? The hammer smashes any one piece, ice and nets included.",
        "Sign in every day: the seventh day of the ladder pays the most masonry.",
        "Share the game from the map and earn masonry for boosters and extra moves.",
    };
    return kTexts;
}

// Only records the call: nothing is shown, and no dialog opens.
void QZDesktopHost::showCB()
{
    record("showCB()");
}

void QZDesktopHost::showAdmob()
{
    record("showAdmob()");
    const auto& texts = housePromotions();
    // Successive calls step through the texts in order and start over after the last. The
    // reference stays good because the list is static.
    const std::string& text = texts[m_nextPromotion++ % texts.size()];
    QZDesktopDialog::show("Promotion: a tip from Link Buddies", text, {{"Close", nullptr}});
}

std::wstring QZDesktopHost::getInfo(QZHostInfo which)
{
    const auto i = static_cast<size_t>(which);
    // A value set through setInfo() wins over the system's answer, even when it is an empty text.
    if (i < m_info.size() && m_info[i])
        return *m_info[i];
    return w(systemInfo(which));
}

// Passing no value removes the override, and getInfo() asks the system again. An index beyond the
// table is ignored.
void QZDesktopHost::setInfo(QZHostInfo which, std::optional<std::wstring> value)
{
    const auto i = static_cast<size_t>(which);
    if (i < m_info.size())
        m_info[i] = std::move(value);
}

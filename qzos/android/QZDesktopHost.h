// The desktop's answers to the host services, each shown in a dialog of the game (QZDesktopDialog)
// and recorded: a link (more apps, privacy page, promotion offer, store page) is shown with its
// address and opened in the browser only when the player confirms; the rating prompt offers
// rate / later / never; a shared screenshot and its text are kept in the "shared" folder of the save
// directory; the interstitial is a marked house promotion of this game, ready only once the
// server's answer allowed ads. Device facts come from the system.
#pragma once

#include "qzos/android/QZHost.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QZDesktopHost : public QZHost {
public:
    static QZDesktopHost& getInstance();

    void confirmURL(const std::string& title, const std::string& text, const std::string& url,
                    const std::string& yesCaption, const std::string& noCaption) override;
    void rate(const std::string& appName, const std::string& appUrl) override;
    void showMoreApps(const std::string& url) override;
    void shareScreen(const std::wstring& text, const std::string& screenshotPath) override;
    bool hasSDCard() override;
    std::wstring getSDCardPath() override;
    bool isShowingCB() override { return false; }
    bool isShowingAdmob() override { return false; }
    bool canShowCB() override { return m_cbReady; }
    // The house promotion stands in for the interstitial: ready once the server allowed ads.
    bool canShowAdmob() override;
    void showCB() override;
    void showAdmob() override;
    std::wstring getInfo(QZHostInfo which) override;

    // Opens an address in the browser; true when handed over. None installed: nothing opens (a log
    // line says so). Tests install a recorder; the desktop program installs the system's opener.
    using UrlOpener = std::function<bool(const std::string& url)>;
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }
    // Where shared screenshots and their texts go: "<save directory>shared/".
    static std::string sharedFolder();
    // The house promotions, in the order they are shown.
    static const std::vector<std::string>& housePromotions();

    // Desktop aids: pretend an interstitial of that network is ready.
    void setCanShowCB(bool ready) { m_cbReady = ready; }
    void setCanShowAdmob(bool ready) { m_admobReady = ready; }
    // Replaces the system's answer for one fact (nullopt: the system's answer again).
    void setInfo(QZHostInfo which, std::optional<std::wstring> value);

    // Every call above that the player would see, as "name(arg|arg...)" in UTF-8, oldest first.
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    QZDesktopHost() = default;
    void record(const std::string& utf8);
    void open(const std::string& url);
    void confirmAndOpen(const std::string& title, const std::string& text, const std::string& url,
                        const std::string& yes, const std::string& no);

    bool m_cbReady = false;
    bool m_admobReady = false;
    std::array<std::optional<std::wstring>, QZ_HOST_INFO_COUNT> m_info;
    std::vector<std::string> m_calls;
    UrlOpener m_opener;
    size_t m_nextPromotion = 0;
};

// The desktop's answers to the host services: device facts from the system, no real ads (the
// networks report "ready" only when told so), dialogs and pages logged under "HOST:" and recorded so
// that the desktop window or a test can act on them.
#pragma once

#include "qzos/android/QZHost.h"

#include <array>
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
    bool canShowAdmob() override { return m_admobReady; }
    void showCB() override;
    void showAdmob() override;
    std::wstring getInfo(QZHostInfo which) override;

    // Desktop aids: pretend an interstitial of that network is ready (nothing real is shown).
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

    bool m_cbReady = false;
    bool m_admobReady = false;
    std::array<std::optional<std::wstring>, QZ_HOST_INFO_COUNT> m_info;
    std::vector<std::string> m_calls;
};

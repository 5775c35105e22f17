// The C++ wrapper of the host's Java class QZUtil: one member per host method, each with the exact
// Java name and signature, texts converted at this edge (GBK or wide in, UTF-8 Java strings across).
// Every call goes through the stored host object (qz_jniSetQZUtil); without one it does nothing.
#pragma once

#include "qzos/android/QZHost.h"

#include <string>

class QZUtilJni : public QZHost {
public:
    static QZUtilJni& getInstance();

    // void doConfirmURLOnGL(String title, String text, String url, String yes, String no); GBK texts.
    void doConfirmURLOnGL(const std::string& title, const std::string& text, const std::string& url,
                          const std::string& yesCaption, const std::string& noCaption);
    // void doRateOnGL(String appName, String appUrl); GBK texts.
    void doRateOnGL(const std::string& appName, const std::string& appUrl);
    // void doMsgBoxOnGL(String title, String text).
    void doMsgBoxOnGL(const std::wstring& title, const std::wstring& text);
    // void doShowMoreAppsGL(String url); GBK (a url is ASCII).
    void doShowMoreAppsGL(const std::string& url);
    // void doShareScreenGL(String text, String screenshotPath); the path is GBK.
    void doShareScreenGL(const std::wstring& text, const std::string& screenshotPath);
    bool hasSDCard() override;                 // boolean hasSDCard()
    std::wstring getSDCardPath() override;     // String getSDCardPath()
    bool isShowingCBGL();
    bool isShowingAdmobGL();
    bool canShowCBGL();
    bool canShowAdmobGL();
    void doShowCBGL();
    void doShowAdmobGL();

    // QZHost
    void confirmURL(const std::string& title, const std::string& text, const std::string& url,
                    const std::string& yesCaption, const std::string& noCaption) override
    {
        doConfirmURLOnGL(title, text, url, yesCaption, noCaption);
    }
    void rate(const std::string& appName, const std::string& appUrl) override { doRateOnGL(appName, appUrl); }
    void showMoreApps(const std::string& url) override { doShowMoreAppsGL(url); }
    void shareScreen(const std::wstring& text, const std::string& path) override { doShareScreenGL(text, path); }
    bool isShowingCB() override { return isShowingCBGL(); }
    bool isShowingAdmob() override { return isShowingAdmobGL(); }
    bool canShowCB() override { return canShowCBGL(); }
    bool canShowAdmob() override { return canShowAdmobGL(); }
    void showCB() override { doShowCBGL(); }
    void showAdmob() override { doShowAdmobGL(); }
    // String get...(): the method of qz_hostInfoMethod(which).
    std::wstring getInfo(QZHostInfo which) override;

private:
    QZUtilJni() = default;
};

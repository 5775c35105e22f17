// The platform layer while the Java host is in use: message boxes are the host's dialog
// (QZUtil.doMsgBoxOnGL); log entries go to the system log (standard error off the phone).
#pragma once

#include "qzos/core/QZPlatform.h"

class QZJniPlatform : public QZPlatform {
public:
    static QZJniPlatform& getInstance();
    void log(const std::string& utf8) override;
    void msgBox(const std::wstring& title, const std::wstring& text) override;

private:
    QZJniPlatform() = default;
};

// The desktop platform layer: log entries go to standard error, one line each; message boxes are
// logged under the category "MSGBOX" and handed to an optional hook (the host's window or a test).
#pragma once

#include "qzos/core/QZPlatform.h"

#include <functional>
#include <string>

class QZDesktopPlatform : public QZPlatform {
public:
    using MsgBoxHook = std::function<void(const std::wstring& title, const std::wstring& text)>;
    using LogHook = std::function<void(const std::string& utf8)>;

    static QZDesktopPlatform& getInstance();

    void log(const std::string& utf8) override;
    void msgBox(const std::wstring& title, const std::wstring& text) override;

    // Called for every message box after it was logged; returns the hook it replaces. The hook must
    // not block (the desktop host queues a window, tests record the call).
    MsgBoxHook setMsgBoxHook(MsgBoxHook hook);
    // Called with every log entry before it goes to standard error; returns the hook it replaces.
    LogHook setLogHook(LogHook hook);
    // Turns the copy to standard error off and on (tests that provoke many messages); on by default.
    void setEchoToStderr(bool on) { m_echo = on; }

private:
    QZDesktopPlatform() = default;
    MsgBoxHook m_msgBoxHook;
    LogHook m_logHook;
    bool m_echo = true;
};

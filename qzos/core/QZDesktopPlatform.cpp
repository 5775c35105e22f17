// The desktop platform layer: standard error as the system log, non-blocking message boxes.
#include "qzos/core/QZDesktopPlatform.h"

#include "qzos/core/QZText.h"

#include <cstdio>

QZDesktopPlatform& QZDesktopPlatform::getInstance()
{
    static QZDesktopPlatform instance;
    return instance;
}

void QZDesktopPlatform::log(const std::string& utf8)
{
    if (m_logHook)
        m_logHook(utf8);
    if (!m_echo)
        return;
    // One line per entry: the entry's own line break (often "\r\n") is replaced by one "\n".
    size_t end = utf8.size();
    while (end > 0 && (utf8[end - 1] == '\n' || utf8[end - 1] == '\r'))
        --end;
    std::fwrite(utf8.data(), 1, end, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void QZDesktopPlatform::msgBox(const std::wstring& title, const std::wstring& text)
{
    log("MSGBOX: " + qz_wcharToUtf8(title) + ": " + qz_wcharToUtf8(text));
    if (m_msgBoxHook)
        m_msgBoxHook(title, text);
}

QZDesktopPlatform::MsgBoxHook QZDesktopPlatform::setMsgBoxHook(MsgBoxHook hook)
{
    MsgBoxHook before = std::move(m_msgBoxHook);
    m_msgBoxHook = std::move(hook);
    return before;
}

QZDesktopPlatform::LogHook QZDesktopPlatform::setLogHook(LogHook hook)
{
    LogHook before = std::move(m_logHook);
    m_logHook = std::move(hook);
    return before;
}

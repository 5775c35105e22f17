// The platform layer of the Java host: the system log and the host's message box.
#include "qzos/android/QZJniPlatform.h"

#include "qzos/android/QZUtilJni.h"
#include "qzos/core/QZDesktopPlatform.h"

#if defined(__ANDROID__)
#include <android/log.h>
#endif

QZJniPlatform& QZJniPlatform::getInstance()
{
    static QZJniPlatform instance;
    return instance;
}

void QZJniPlatform::log(const std::string& utf8)
{
#if defined(__ANDROID__)
    __android_log_print(ANDROID_LOG_ERROR, "QZQZ", "%s", utf8.c_str());
#else
    QZDesktopPlatform::getInstance().log(utf8);
#endif
}

void QZJniPlatform::msgBox(const std::wstring& title, const std::wstring& text)
{
    QZUtilJni::getInstance().doMsgBoxOnGL(title, text);
}

// Forwarding of the qz_os* platform calls to the installed platform back end.
#include "qzos/core/QZPlatform.h"

#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZText.h"

#include <cerrno>
#include <sys/stat.h>

namespace {
// Not owned. Null means that no back end is installed, and qz_osGetPlatform then falls back to the
// desktop singleton.
QZPlatform* s_platform = nullptr;
}

QZPlatform* qz_osSetPlatform(QZPlatform* platform)
{
    QZPlatform* before = s_platform;
    s_platform = platform;
    // The result is non-null, so it can be passed back to qz_osSetPlatform as it is to undo a
    // switch.
    return before ? before : &QZDesktopPlatform::getInstance();
}

QZPlatform& qz_osGetPlatform()
{
    return s_platform ? *s_platform : QZDesktopPlatform::getInstance();
}

void qz_osLog(const std::wstring& text)
{
    qz_osGetPlatform().log(qz_wcharToUtf8(text));
}

void qz_osMsgBox(const std::wstring& title, const std::wstring& text)
{
    qz_osGetPlatform().msgBox(title, text);
}

bool qz_osMakeSurePathExistWin32Only(const std::string& path)
{
#if defined(__ANDROID__)
    (void)path;
    return false;
#else
    size_t end = path.rfind('/');
    if (end == std::string::npos)
        return true;
    std::string dir;
    for (size_t i = 0; i <= end; ++i) {
        // For "a/b/c.txt" this makes "a", then "a/b"; the text after the last slash is never
        // created. The two tests on dir skip the root of an absolute path.
        if (path[i] == '/' && !dir.empty() && dir != "/") {
            if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        dir += path[i];
    }
    // EEXIST is also reported when a plain file has the name, so the last directory is checked
    // here.
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

// The platform layer of the framework: the few services that differ between the phone and the desktop
// (system log, developer message boxes). The qz_os* functions forward to the installed QZPlatform.
#pragma once

#include <string>

// One platform back end. The phone build registers its own at start-up; until then (and on the
// desktop) the desktop implementation of QZDesktopPlatform.h is used.
class QZPlatform {
public:
    virtual ~QZPlatform() = default;

    // One complete log entry, UTF-8, written at error priority under the tag "QZQZ".
    virtual void log(const std::string& utf8) = 0;

    // A developer message box. Must return at once: the frame loop never waits for the user.
    virtual void msgBox(const std::wstring& title, const std::wstring& text) = 0;
};

// Installs `platform` (not owned; it must outlive its use). nullptr restores the desktop default.
// Returns the platform that was installed before.
QZPlatform* qz_osSetPlatform(QZPlatform* platform);
QZPlatform& qz_osGetPlatform();

// Writes wide text, converted to UTF-8, to the system log.
void qz_osLog(const std::wstring& text);
// Shows a developer message box through the platform; does not wait for the user.
void qz_osMsgBox(const std::wstring& title, const std::wstring& text);

// Desktop only: creates every directory named in `path` up to its last "/" (so "a/b/" and "a/b/c.txt"
// both make "a/b"). True when they all exist afterwards. On the phone it does nothing and returns false.
bool qz_osMakeSurePathExistWin32Only(const std::string& path);

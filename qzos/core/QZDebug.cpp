// Developer switches: on in desktop developer builds, off on the phone and in release builds.
#include "qzos/core/QZDebug.h"

#include <cstring>
#include <optional>

namespace {
#ifdef NDEBUG
bool s_aids = false;
#else
bool s_aids = true;
#endif
std::function<bool()> s_ctrlQuery;
std::optional<bool> s_bootCtrl;
}

bool qz_osIsDeveloperBuild()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

bool qz_dbgIsDebuggerPresent() { return qz_osIsDebuggerPresent(); }
bool qz_osIsDebuggerPresent() { return s_aids; }
bool qz_dbgIsSystemFontEnabled() { return false; }

bool qz_dbgIsBootupWithCtrl()
{
    if (!s_bootCtrl) s_bootCtrl = qz_osIsCtrlDown();
    return *s_bootCtrl;
}

bool qz_osIsCtrlDown() { return s_ctrlQuery ? s_ctrlQuery() : false; }
void qz_osSetCtrlDownQuery(std::function<bool()> query) { s_ctrlQuery = std::move(query); }

QZStackInfo qz_dbgStackInfo(const QZSourceSite& site)
{
    if (!qz_osIsDebuggerPresent() || !site.fileName || site.line == 0) return {};
    // The compiler names files by the path it was given: keep the part below the source tree,
    // which this file's own name shows ("<tree>/qzos/core/QZDebug.cpp").
    static const size_t tree = [] {
        const char* self = __FILE__;
        const char* tail = std::strstr(self, "qzos/core/QZDebug.cpp");
        return tail ? size_t(tail - self) : size_t(0);
    }();
    std::string file = site.fileName;
    if (tree > 0 && file.size() > tree && file.compare(0, tree, __FILE__, tree) == 0) file.erase(0, tree);
    return {std::move(file), int32_t(site.line)};
}

void qz_osSetDeveloperAids(bool on)
{
    s_aids = on;
    s_bootCtrl.reset();
}

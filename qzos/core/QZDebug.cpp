// Developer switches: on in desktop developer builds, off on the phone and in release builds.
#include "qzos/core/QZDebug.h"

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

void qz_osSetDeveloperAids(bool on)
{
    s_aids = on;
    s_bootCtrl.reset();
}

// The screens' ad requests, forwarded to the installed handlers.
#include "qzos/core/QZAdRequest.h"

#include "qzos/core/QZLog.h"

namespace {
// Requests go straight to the handlers kept here. Before an install both are empty: showAd falls
// to the log branch, banner does nothing.
QZAdRequestHandlers s_handlers;
}

void qz_adInstallRequestHandlers(QZAdRequestHandlers handlers) { s_handlers = std::move(handlers); }

void qz_adRequestShowAd()
{
    if (s_handlers.showAd) s_handlers.showAd();
    else __QZLOG2("AD: no ad service installed; request ignored\n");
}

void qz_adRequestBanner(bool on)
{
    if (s_handlers.banner) s_handlers.banner(on);
}

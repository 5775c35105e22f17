// The ad requests of the screens. The screens sit below the platform services, so they ask through
// this seam; the platform services install the answers at start-up (installPlatformServices).
// Until then a request only writes a log line.
#pragma once

#include <functional>

struct QZAdRequestHandlers {
    std::function<void()> showAd;             // the interstitial request (qz_adShowAd)
    std::function<void(bool on)> banner;      // the advertising banner at the bottom of the screen
};

void qz_adInstallRequestHandlers(QZAdRequestHandlers handlers);
// What the play scene's onEnter asks for: an interstitial (by the server's rules) and the banner.
void qz_adRequestShowAd();
void qz_adRequestBanner(bool on);

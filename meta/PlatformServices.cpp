// installPlatformServices: settings callback, map and title hooks, the desktop's browser.
#include "meta/PlatformServices.h"

#include "engine/backend/SdlOpenUrl.h"
#include "meta/MapHooks.h"
#include "qzos/android/QZAppSettings.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/android/QZShare.h"

void installPlatformServices()
{
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    qz_setSettingsCallback([] { qz_set_share_url_android(GAME_NAME, GAME_STORE_URL); });
    MapHooks::setShareScreen(&qz_shareScreen);
    MapHooks::setShowMoreApps(&qz_adShowMoreApps);
    // Only what the player confirmed in the game's dialog reaches the browser.
    QZDesktopHost::getInstance().setUrlOpener(&eng::sdlOpenUrl);
}

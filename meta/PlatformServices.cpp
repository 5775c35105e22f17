// installPlatformServices: settings callback, map and title hooks.
#include "meta/PlatformServices.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "meta/MapHooks.h"
#include "qzos/android/QZAdControl.h"
#include "qzos/android/QZAppSettings.h"
#include "qzos/android/QZShare.h"
#include "qzos/core/QZAdRequest.h"
#include "qzos/core/QZText.h"
#include "qzos/core/QZTiledMap.h"
#include "qzos/ui/QZScanLine.h"

void installPlatformServices()
{
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    qz_setSettingsCallback([] { qz_set_share_url_android(GAME_NAME, GAME_STORE_URL); });
    MapHooks::setShareScreen(&qz_shareScreen);
    MapHooks::setShowMoreApps(&qz_adShowMoreApps);
    qz_adInstallRequestHandlers({&qz_adShowAd, &qz_adShowBanner});
    // Back from the background: an ad or a promotion may appear, never the rating prompt.
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        eng::EVENT_COME_TO_FOREGROUND, [](eng::EventCustom*) { qz_adShowAdEx(false, true, true, true); });
    qz_scanLineInstallKey();
    // Map files are UTF-8; the game's texts are GBK.
    qz_setUTF82GBKFunction([](const std::string& s) { return qz_utf8ToGbk(s); });  // developer builds: F2 shows the measuring grid
}

// installPlatformServices: settings callback, map and title hooks.
#include "meta/PlatformServices.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "meta/AppDelegate.h"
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
    qz_setSettingsCallback(&qz_callback);
    MapHooks::setShareScreen(&qz_shareScreen);
    MapHooks::setShowMoreApps(&qz_adShowMoreApps);
    qz_adInstallRequestHandlers({&qz_adShowAd, &qz_adShowBanner});
    // Back from the background an ad or a promotion may appear: qz_init's foreground hook asks.
    qz_scanLineInstallKey();  // developer builds: F2 shows the measuring grid
}

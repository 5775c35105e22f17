// The application shell and the game's settings for the framework (see AppDelegate.h).
#include "meta/AppDelegate.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/services/AudioEngine.h"
#include "meta/MetaPages.h"
#include "meta/PageMain.h"
#include "meta/shared/PageData.h"
#include "qzos/android/QZInit.h"
#include "qzos/android/QZSettings.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZHooks.h"
#include "qzos/core/QZPlayer.h"
#include "qzos/core/QZScene.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

using __vesk__::hSNode;
using __vesk__::hTimer;

// The game's fixed settings. The store pages are addresses of our own until the game has its store
// entries; the ad identifiers are placeholders on the desktop, where no ad network is reached.
void qz_callback()
{
    qz_set_share_url_android(kGameTitle, GAME_STORE_URL);
    // Static, so the strings and the c_str() pointers passed below remain valid after this
    // function returns. Both platforms' calls use the same pair.
    static const std::string cbId = qz_base64EncodeString("desktop-placeholder-chartboost-app");
    static const std::string cbSign = qz_base64EncodeString("desktop-placeholder-chartboost-signature");
    qz_set_android_admob(cbId.c_str(), cbSign.c_str());
    qz_set_share_url_iphone(kGameTitle, "https://example.org/store/ios/org.linkgame");
    qz_set_iphone_admob(cbId.c_str(), cbSign.c_str());
}

// Shared by the normal launch and by the host's other ways in, so nothing here may depend on which
// screen comes first. It stops short of creating a scene, which is left to the caller.
void appStartUp()
{
    installPlatformServices();
    qz_init();
    qz_multiTouchSetEnabled(false);
    QZPlayer* player = QZPlayer::getInstance();
    // The player gets functions rather than values, so each time it asks, it sees the current
    // switch in the save data.
    player->setSoundEnableFunc([] { return PageData::getInstance()->soundOn != 0; });
    player->setMusicEnableFunc([] { return PageData::getInstance()->musicOn != 0; });
    eng::Director* d = eng::Director::getInstance();
    // A view that is already set is kept, so a caller may provide its own before start-up.
    if (!d->getOpenGLView()) d->setOpenGLView(eng::GLView::create("My Game"));
    d->setAnimationInterval(1.0 / 60.0);
    hTimer::getInstance()->setOverlay(eng::Layer::create());
    // Called only for its effect of creating the singleton; the result isn't needed.
    hSNode::getInstance();
    hSNode::setMusicOn(PageData::getInstance()->soundOn != 0);
    registerMetaPages();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    appStartUp();
    QZScene* title = PageMain::createScene();
    // Without a title scene the launch reports failure, though the start-up steps above have
    // already been carried out.
    if (!title) return false;
    eng::Director::getInstance()->runWithScene(title);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    eng::Director::getInstance()->pause();
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground()
{
    eng::Director::getInstance()->resume();
    if (PageData::getInstance()->soundOn) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}

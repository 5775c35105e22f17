// The game's start-up and end on the desktop (see GameStart.h).
#include "host/GameStart.h"

#include "board/nodefile.h"
#include "engine/backend/SdlAudioBackend.h"
#include "engine/backend/SdlOpenUrl.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "meta/AppDelegate.h"
#include "meta/shared/PageData.h"
#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZPlayer.h"
#include "qzos/core/QZText.h"

namespace host {

namespace {

AppDelegate s_app;

} // namespace

const char* gameTitle() { return kGameTitle; }

bool startApp(eng::SdlApp& app, const HostOptions& o)
{
    if (!app.init(o.app)) return false;
    eng::SdlAudioBackend::install();
    app.input().onBackground = [](bool background) {
        if (background)
            s_app.applicationDidEnterBackground();
        else
            s_app.applicationWillEnterForeground();
    };
    nodefile::setSource([] { return eng::FileUtils::getInstance()->getDataFromFile("nodesave.dat"); }, "nodesave.dat");
    // Links the player confirmed in the game's dialog open in the system's browser.
    QZDesktopHost::getInstance().setUrlOpener(&eng::sdlOpenUrl);
    // The developer aids ask once whether Ctrl was held at start (a purchase then shows its id).
    qz_osSetCtrlDownQuery(&eng::sdlIsCtrlDown);
    qz_dbgIsBootupWithCtrl();
    // In a window the framework's message boxes ("Thank you.", a purchase that failed) show as the
    // game's own dialog, as the phone's host shows its own; headless runs only log them.
    if (!app.isHeadless())
        QZDesktopPlatform::getInstance().setMsgBoxHook([](const std::wstring& title, const std::wstring& text) {
            QZDesktopDialog::show(qz_wcharToUtf8(title), qz_wcharToUtf8(text), {{"OK", nullptr}});
        });
    return true;
}

bool startGame(eng::SdlApp& app, const HostOptions& o)
{
    if (!startApp(app, o)) return false;
    appStartUp();
    return true;
}

bool launchGame(eng::SdlApp& app, const HostOptions& o)
{
    if (!startApp(app, o)) return false;
    if (s_app.applicationDidFinishLaunching()) return true;
    endGame(app);
    return false;
}

void endGame(eng::SdlApp& app)
{
    PageData::getInstance()->saveNow();
    app.input().onBackground = nullptr;
    QZPlayer::destroyInstance();
    eng::AudioEngine::getInstance()->setBackend(nullptr);
    app.shutdown();
}

} // namespace host

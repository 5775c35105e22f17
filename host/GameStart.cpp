// The game's start-up and end on the desktop (see GameStart.h).
#include "host/GameStart.h"

#include "board/nodefile.h"
#include "engine/backend/SdlOpenUrl.h"
#include "engine/services/FileUtils.h"
#include "meta/MetaPages.h"
#include "meta/shared/PageData.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/core/QZGateAtlas.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

namespace host {

bool startGame(eng::SdlApp& app, const HostOptions& o)
{
    if (!app.init(o.app)) return false;
    nodefile::setSource([] { return eng::FileUtils::getInstance()->getDataFromFile("nodesave.dat"); }, "nodesave.dat");
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    __vesk__::hTimer::getInstance();
    __vesk__::hSNode::setMusicOn(PageData::getInstance()->soundOn != 0);
    registerMetaPages();
    // Links the player confirmed in the game's dialog open in the system's browser.
    QZDesktopHost::getInstance().setUrlOpener(&eng::sdlOpenUrl);
    return true;
}

void endGame(eng::SdlApp& app)
{
    PageData::getInstance()->saveNow();
    app.shutdown();
}

} // namespace host

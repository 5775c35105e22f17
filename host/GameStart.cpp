// The game's start-up and end on the desktop (see GameStart.h).
#include "host/GameStart.h"

#include "board/hPermutation.h"
#include "board/h_rand.h"
#include "board/nodefile.h"
#include "engine/backend/SdlAudioBackend.h"
#include "engine/backend/SdlOpenUrl.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "meta/AppDelegate.h"
#include "meta/shared/PageData.h"
#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZPlayer.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZText.h"
#include "vesk/hTimer.h"

#include "engine/services/UserDefault.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace host {

namespace {

AppDelegate s_app;

// QZ_SAVE_ACK_FD=n (the crash tests): every write of the store is told on file descriptor n, one
// line each, as "begin <generation> <save record text>" before it and "done <generation>" once it
// is durable, so that a test killing the game knows what it had saved and what was in flight.
void reportSavesTo(int fd)
{
    eng::UserDefault::setFlushObserver(
        [fd](eng::UserDefault::FlushPhase phase, uint64_t generation, const std::map<std::string, std::string>& values) {
            std::string line = phase == eng::UserDefault::FlushPhase::Begin ? "begin " : "done ";
            line += std::to_string(generation);
            if (phase == eng::UserDefault::FlushPhase::Begin) {
                auto data = values.find(PageData::dataKey);
                line += " " + (data == values.end() ? std::string("-") : data->second);
            }
            line += "\n";
            // One write per line: a pipe keeps lines below its atomic size whole.
            for (size_t done = 0; done < line.size();) {
                const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                done += size_t(n);
            }
        });
}

} // namespace

const char* gameTitle() { return kGameTitle; }

bool startApp(eng::SdlApp& app, const HostOptions& o)
{
    if (!app.init(o.app)) return false;
    if (const char* fd = std::getenv("QZ_SAVE_ACK_FD"); fd && *fd) reportSavesTo(std::atoi(fd));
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

void prefetchFirstScreen(std::vector<std::string> (*files)())
{
    // The start-up's walk of the resource list, ahead of it: each picture's sheet is known before
    // the window opens (the framework's start-up then finds every sheet recorded).
    qz_gateRecordResources();
    eng::SdlApp::prefetchPictures(files());
}

void seedAll(uint32_t seed)
{
    // The colour shuffle draws from the board's generator when it is first made: made before the
    // seeding, a game started later in the same process sees the same numbers as the first.
    __vesk__::hPermutation<0, 9>::getInstance();
    __vesk__::h_srand(seed);
    qz_randSeed(seed);
    eng::ParticleSystem::setDefaultRandomSeed(seed);
    // The timer's coin cycles through its tests by count: a game started later in the same process
    // must start the cycle afresh too.
    __vesk__::hTimer::getInstance()->rboolCount = 0;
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

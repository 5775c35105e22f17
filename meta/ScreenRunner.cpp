// ScreenRunner: start-up of the game's services for the meta screens, and the run loop.
#include "meta/ScreenRunner.h"

#include "board/nodefile.h"
#include "engine/backend/SdlApp.h"
#include "engine/backend/TouchScript.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/services/FileUtils.h"
#include "meta/PageHelp.h"
#include "meta/PageMain.h"
#include "meta/PageMap.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZScene.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Turns a command line into one running meta screen. parse fills an Options; runScreen then starts
// the app with it, sets up the services, creates the chosen scene and plays the touch script if
// there is one. After that it either steps a fixed number of frames or hands over to the app's own
// loop. The order matters: the app is initialised before the services and scenes, and the save is
// written before shutdown.
struct Options {
    eng::SdlAppOptions app;
    std::string screen;
    // Negative means no limit, so runScreen uses app.run(); 0 is a real limit that adds no steps
    // after the script.
    long frames = -1;
    std::string screenshot;
    std::string script;
};

bool parse(int argc, char** argv, Options& o)
{
    o.app.title = "linkgame";
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        // Null at the last argument, so an option that needs a value falls through to the error
        // branch instead of reading past the end.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (s == "--headless") {
            o.app.headless = true;
        } else if ((s == "--screen" || s == "--frames" || s == "--screenshot" || s == "--script") && value) {
            // Steps over the value so it is not read as an option: with "--frames" at i = 1 and
            // "60" at i = 2, the next round starts at i = 3.
            ++i;
            if (s == "--screen") o.screen = value;
            if (s == "--frames") o.frames = std::strtol(value, nullptr, 10);
            if (s == "--screenshot") o.screenshot = value;
            if (s == "--script") o.script = value;
        } else {
            std::fprintf(stderr, "SCREEN: unknown or incomplete option %s\n", s.c_str());
            return false;
        }
    }
    // A command line without --screen leaves the text empty and is refused here too.
    if (o.screen != "map" && o.screen != "title" && o.screen != "help") {
        std::fprintf(stderr, "SCREEN: --screen takes map, title or help (not \"%s\")\n", o.screen.c_str());
        return false;
    }
    return true;
}


} // namespace

bool wantsScreen(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--screen")) return true;
    return false;
}

int runScreen(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) return 2;
    eng::SdlApp app;
    if (!app.init(o.app)) return 1;
    nodefile::setSource([] { return eng::FileUtils::getInstance()->getDataFromFile("nodesave.dat"); }, "nodesave.dat");
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    __vesk__::hTimer::getInstance();
    __vesk__::hSNode::setMusicOn(PageData::getInstance()->soundOn != 0);

    QZScene* first = o.screen == "map" ? PageMap::createScene() : o.screen == "help" ? PageHelp::createScene()
                                                                                       : PageMain::createScene();
    if (!first) {
        app.shutdown();
        return 1;
    }
    eng::Director::getInstance()->runWithScene(first);
    app.step(1);

    int status = 0;
    if (!o.script.empty() && !eng::playTouchScript(app, o.script, status, "SCREEN")) {
        app.shutdown();
        return 2;
    }
    if (o.frames >= 0) {
        for (long i = 0; i < o.frames && !app.quitRequested(); ++i) {
            app.step(1);
            if (!app.isHeadless()) app.present();
        }
        // Reached only with a frame limit; without --frames the screenshot option has no effect.
        if (!o.screenshot.empty() && !app.saveScreenshot(o.screenshot)) status = 1;
    } else {
        status = app.run();
    }
    PageData::getInstance()->saveNow();
    app.shutdown();
    return status;
}
